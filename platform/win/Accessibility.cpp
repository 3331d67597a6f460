#include "platform/win/Accessibility.h"

#include "platform/win/ButtonClass.h"
#include "platform/win/CommCtrl.h"
#include "platform/win/DialogNavigation.h"
#include "platform/win/WidgetWindow.h"
#include "platform/win/Window.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QPushButton>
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

QRect geometryOf(HWND hWnd) {
    return hWnd->widget ? hWnd->widget->geometry() : QRect();
}

// A group box's name: its title, else the caption of the control on its top edge (a check box
// that switches what the box holds on and off).
QString groupBoxName(HWND box) {
    if (!box->text.empty()) {
        return AccessibleTextOf(box->text);
    }
    const QRect frame = geometryOf(box);
    const QRect topEdge(frame.left(), frame.top(), frame.width(), 1);
    for (HWND h = GetWindow(box, GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (geometryOf(h).intersects(topEdge) && !h->text.empty() && !isCaptionless(h)) {
            return AccessibleTextOf(h->text);
        }
    }
    return {};
}

// The name of the group box that frames the control: the nearest one before it in template
// order whose frame holds it.
QString enclosingGroupName(HWND hWnd) {
    const QPoint centre = geometryOf(hWnd).center();
    for (HWND h = GetWindow(hWnd, GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV)) {
        if (IsGroupBox(h) && geometryOf(h).contains(centre)) {
            return groupBoxName(h);
        }
    }
    return {};
}

class GroupBoxAccessible final : public QAccessibleWidget {
public:
    explicit GroupBoxAccessible(QWidget* box) : QAccessibleWidget(box, QAccessible::Grouping) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            HWND box = WindowOfWidget(widget());
            return IsLive(box) ? groupBoxName(box) : QString();
        }
        return QAccessibleWidget::text(kind);
    }
};

// A push button, check box or radio button: its name from its text, its states, and its
// actions, each of which clicks the button as the mouse would, so that the dialog hears
// BN_CLICKED (Qt's own check box only toggles its mark on "Toggle"). A radio button's
// description names its group box, so that two radios of the same caption in two groups can
// be told apart.
class ButtonAccessible final : public QAccessibleWidget {
public:
    ButtonAccessible(QAbstractButton* button, QAccessible::Role role)
        : QAccessibleWidget(button, role) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return AccessibleTextOf(button()->text().toStdString());
        }
        if (kind == QAccessible::Accelerator) {
            const char mnemonic = MnemonicOf(button()->text().toStdString());
            return mnemonic ? QStringLiteral("Alt+") + QChar::fromLatin1(mnemonic) : QString();
        }
        if (kind == QAccessible::Description && role() == QAccessible::RadioButton &&
            widget()->accessibleDescription().isEmpty()) {
            HWND radio = WindowOfWidget(widget());
            return IsLive(radio) ? enclosingGroupName(radio) : QString();
        }
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (role() == QAccessible::Button) {
            s.pressed = button()->isDown();
            if (auto* push = qobject_cast<QPushButton*>(button())) {
                s.defaultButton = push->isDefault();
            }
            return s;
        }
        s.checkable = true;
        if (auto* box = qobject_cast<QCheckBox*>(button())) {
            s.checked = box->checkState() == Qt::Checked;
            s.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
        } else {
            s.checked = button()->isChecked();
        }
        return s;
    }
    QStringList actionNames() const override {
        const QString own = role() == QAccessible::CheckBox ? toggleAction() : pressAction();
        return QStringList{own} + QAccessibleWidget::actionNames();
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
        accessible = new GroupBoxAccessible(widget);
        break;
    case AccessibleRole::RadioButton:
        accessible =
            new ButtonAccessible(static_cast<QAbstractButton*>(widget), QAccessible::RadioButton);
        break;
    case AccessibleRole::CheckBox:
        accessible =
            new ButtonAccessible(static_cast<QAbstractButton*>(widget), QAccessible::CheckBox);
        break;
    case AccessibleRole::PushButton:
        accessible =
            new ButtonAccessible(static_cast<QAbstractButton*>(widget), QAccessible::Button);
        break;
    }
    QAccessible::registerAccessibleInterface(accessible); // the cache owns it from here
}

} // namespace win
