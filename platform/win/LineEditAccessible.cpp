/*
 * Answers an assistive tool's questions about a QLineEdit: its text, caret, selection and text
 * attributes. A factory registered with Qt creates one object for a line edit, and that object
 * keeps no text of its own but reads the widget at each call. Lengths and ranges are counted on
 * shown(), so they agree with the text handed out even when the echo mode masks it.
 */
#include "platform/win/LineEditAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

namespace win {
namespace {

class LineEditAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return shown();
        }
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !edit()->isReadOnly();
        s.readOnly = edit()->isReadOnly();
        s.selectableText = true;
        s.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        s.multiLine = false;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            // With two base classes the text interface sits at its own address, so the cast must
            // come before the pointer turns into void*.
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // The end is one past the last character: "ell" selected in "hello" gives 1 and 4.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index == 0 && edit()->hasSelectedText()) {
            *start = edit()->selectionStart();
            *end = *start + static_cast<int>(edit()->selectedText().size());
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { edit()->deselect(); }
    void setSelection(int, int start, int end) override {
        // QLineEdit wants a length, so 1 to 4 becomes start 1, length 3.
        edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    // Offsets are clamped to the text, and a negative end means its end. For "hello", (2, 99)
    // gives "llo" and (3, 1) gives an empty string, since end is never below start.
    QString text(int start, int end) const override {
        const QString all = shown();
        start = std::clamp(start, 0, static_cast<int>(all.size()));
        end = end < 0 ? static_cast<int>(all.size())
                      : std::clamp(end, start, static_cast<int>(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(shown().size()); }
    QRect characterRect(int offset) const override {
        // From the caret's rectangle at the offset: the line edit scrolls its text itself.
        const int saved = edit()->cursorPosition();
        QLineEdit* e = edit();
        // The caret really moves for the measurement; blocked signals keep connected slots from
        // seeing it go and come back.
        const bool blocked = e->blockSignals(true);
        e->setCursorPosition(offset);
        const QRect caret = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        e->setCursorPosition(saved);
        e->blockSignals(blocked);
        const QString all = shown();
        const int width =
            offset < all.size() ? QFontMetrics(e->font()).horizontalAdvance(all.at(offset)) : 1;
        const QRect local(caret.center().x(), caret.top(), width, caret.height());
        return QRect(e->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int) override { edit()->setCursorPosition(start); }
    // For "8", offset 0 gives the run 0 to 1; an offset outside the text gives an empty run at
    // that offset.
    QString attributes(int offset, int* start, int* end) const override {
        const int count = characterCount();
        const bool inside = offset >= 0 && offset < count;
        *start = inside ? 0 : offset;
        *end = inside ? count : offset;
        return {};
    }

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    // In Password mode displayText() holds mask characters, so the typed text is not given out.
    QString shown() const {
        return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : edit()->displayText();
    }
};

QAccessibleInterface* lineEditFactory(const QString&, QObject* object) {
    if (auto* edit = qobject_cast<QLineEdit*>(object)) {
        return new LineEditAccessible(edit); // owned by Qt's accessibility cache
    }
    // Null leaves other objects to Qt's remaining factories.
    return nullptr;
}

} // namespace

void InstallLineEditAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&lineEditFactory);
        return true;
    }();
    (void)installed;
}

} // namespace win
