// The grid as assistive technology sees it: an editable text named "Byte grid", described by
// its view ("Bytes", "Words", "Double words"). Its
// text is the cursor's row (SpokenRow.h), with the caret on the cursor's place and the selection
// where it falls in the row; its value is the unit under the cursor. The whole buffer cannot be the
// text: positions are int.
#pragma once

#include <QAccessibleWidget>

#include <string>

namespace bytegrid {

class GridView;

// "Offset 0000001F (31), value 4D"; "Offset 00000020 (32), end of the buffer"; "No buffer".
[[nodiscard]] std::string accessibleValueOf(const GridView& view);

class GridAccessible final : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleValueInterface {
public:
    explicit GridAccessible(GridView* view);

    [[nodiscard]] QString text(QAccessible::Text t) const override;
    [[nodiscard]] QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // Text
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    [[nodiscard]] int selectionCount() const override;
    // The selection belongs to the grid's own keys and mouse: a reader cannot make one.
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    [[nodiscard]] int cursorPosition() const override;
    void setCursorPosition(int position) override;
    [[nodiscard]] QString text(int startOffset, int endOffset) const override;
    [[nodiscard]] int characterCount() const override;
    [[nodiscard]] QRect characterRect(int offset) const override;
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override;
    [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // Value: the unit under the cursor, read only
    [[nodiscard]] QVariant currentValue() const override;
    void setCurrentValue(const QVariant&) override {}
    [[nodiscard]] QVariant maximumValue() const override;
    [[nodiscard]] QVariant minimumValue() const override;
    [[nodiscard]] QVariant minimumStepSize() const override;

private:
    [[nodiscard]] GridView* view() const;
    [[nodiscard]] QString rowText() const;
};

// Makes Qt's accessibility ask for GridAccessible for every grid view (once per process).
void InstallGridAccessibility();

// After anything that may have moved the cursor or changed the bytes: speaks what changed
// since the last call (SpokenCursor.h): a move the unit and offset, typing the new value, a
// selection its length, a switch of mode the mode, and a message of the status row. A Command
// speaks its message even when the last one was the same.
enum class GridChange { State, Command };
void AnnounceGridChange(GridView* view, GridChange change = GridChange::State);

// Speaks the cursor's offset, value, the selection and the mode (a key asks for it).
void SpeakWhereAmI(GridView* view);

} // namespace bytegrid
