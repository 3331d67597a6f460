#include "platform/win/Accessibility.h"

#include "platform/win/ButtonClass.h"
#include "platform/win/CommCtrl.h"
#include "platform/win/Window.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QWidget>

namespace win {
namespace {

// Class names compare without regard to ASCII case, as the registry does.
bool hasClass(HWND hWnd, const char* name) {
    return QString::fromStdString(hWnd->className)
               .compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isCaptionless(HWND hWnd) {
    return hasClass(hWnd, "Edit") || hasClass(hWnd, UPDOWN_CLASS);
}

// A radio button: its name, checked state and press action, as Qt gives a check box.
class RadioButtonAccessible final : public QAccessibleWidget {
public:
    explicit RadioButtonAccessible(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return AccessibleTextOf(button()->text().toStdString());
        }
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() || action == toggleAction()) {
            if (button()->isEnabled()) {
                button()->click();
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

} // namespace

QString AccessibleTextOf(const std::string& text) {
    QString name;
    const QString source = QString::fromStdString(text);
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (source[i] == '&' && i + 1 < source.size()) {
            ++i; // the marker goes, the character after it stays ("&&" is one '&')
        }
        name += source[i];
    }
    return name;
}

void NameAfterPrecedingLabel(HWND hWnd) {
    QWidget* widget = IsLive(hWnd) ? hWnd->widget.data() : nullptr;
    if (!widget) {
        return;
    }
    HWND previous = GetWindow(hWnd, GW_HWNDPREV);
    while (previous && isCaptionless(previous)) {
        previous = GetWindow(previous, GW_HWNDPREV);
    }
    if (previous && (IsGroupBox(previous) || hasClass(previous, "Static")) &&
        !previous->text.empty()) {
        widget->setAccessibleName(AccessibleTextOf(previous->text));
    }
}

void ExposeAs(QWidget* widget, AccessibleRole role) {
    QAccessibleInterface* accessible = nullptr;
    switch (role) {
    case AccessibleRole::Dialog:
        accessible = new QAccessibleWidget(widget, QAccessible::Dialog);
        break;
    case AccessibleRole::Grouping:
        accessible = new QAccessibleWidget(widget, QAccessible::Grouping);
        break;
    case AccessibleRole::RadioButton:
        accessible = new RadioButtonAccessible(static_cast<QAbstractButton*>(widget));
        break;
    }
    QAccessible::registerAccessibleInterface(accessible); // the cache owns it from here
}

} // namespace win
