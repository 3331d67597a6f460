/*
 * Holds the status line's text for tooltips and screen readers. setLine() stores the line and,
 * when the shown text changed, sends a name-change event; the accessible object keeps no copy and
 * reads line() from the widget whenever it is asked.
 */
#include "bytegrid/gui/StatusRow.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace bytegrid {

namespace {

class StatusRowAccessible final : public QAccessibleWidget {
public:
    explicit StatusRowAccessible(StatusRow* row) : QAccessibleWidget(row, QAccessible::StatusBar) {}

    [[nodiscard]] QString text(QAccessible::Text t) const override {
        const StatusLine& line = static_cast<const StatusRow*>(widget())->line();
        switch (t) {
        case QAccessible::Name:
            return QString::fromStdString(line.shown);
        case QAccessible::Description:
            return line.whole != line.shown ? QString::fromStdString(line.whole) : QString();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

// Goes by the object's type and not the class name: StatusRow has no Q_OBJECT, so Qt knows it by
// its base class's name.
QAccessibleInterface* statusRowFactory(const QString&, QObject* object) {
    if (auto* row = dynamic_cast<StatusRow*>(object)) {
        return new StatusRowAccessible(row); // owned by Qt's accessibility cache
    }
    return nullptr;
}

} // namespace

StatusRow::StatusRow(QWidget* viewport) : QWidget(viewport) {
    // Installed once per process, by the first row built.
    static const bool installed = [] {
        QAccessible::installFactory(&statusRowFactory);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("statusRow"));
    setFocusPolicy(Qt::NoFocus);
}

void StatusRow::setLine(const StatusLine& line) {
    if (line.shown == m_line.shown && line.whole == m_line.whole) {
        return;
    }
    // Compared before m_line is overwritten. A change in whole alone updates the tooltip but sends
    // no event.
    const bool nameChanged = line.shown != m_line.shown;
    m_line = line;
    setToolTip(line.whole != line.shown ? QString::fromStdString(line.whole) : QString());
    if (nameChanged && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace bytegrid
