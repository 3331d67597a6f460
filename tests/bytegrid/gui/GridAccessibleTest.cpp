// What a screen reader hears of the grid: its name and role, and the cursor's offset with the
// byte under it, following the cursor.
#include "bytegrid/GridTestData.h"

#include "bytegrid/gui/Announcer.h"
#include "bytegrid/gui/CursorCell.h"
#include "bytegrid/gui/GridAccessible.h"
#include "bytegrid/gui/GridView.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bytegrid;

// Asks Qt for the accessible interface of a grid and checks what it reports while key events move
// the cursor, select, edit and undo. Two paths are watched: the interface, read again after a
// change to see that it follows the view, and the spoken phrases, which reach a sink the fixture
// swaps in and which collects them in one shared list. The list is cleared before the key under
// test, so that it holds that key's phrases alone. The last test uses a timer to catch the context
// menu while it is open.
TEST(GridAccessible, NamesTheGridAndFollowsTheCursor) {
    OwnedBuffer buffer;
    auto document = std::make_shared<Document>();
    auto layout = std::make_shared<Layout>();
    GridView view(document, layout);
    view.resize(640, 240);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::EditableText);
    EXPECT_EQ(face->text(QAccessible::Name), "Byte grid");
    // Nothing is attached yet. The same interface object is read again after the attach, so it has
    // to report the current state and not one kept from its creation.
    EXPECT_EQ(face->text(QAccessible::Value), "No buffer");

    buffer.assign({0x4D, 0x5A, 0x90});
    document->attach(&buffer.variant);
    view.refresh();
    EXPECT_EQ(face->text(QAccessible::Value), "Offset 00000000 (0), value 4D");
    for (int digit = 0; digit < 4; ++digit) { // two digits a byte
        QTest::keyClick(&view, Qt::Key_Right);
    }
    EXPECT_EQ(face->text(QAccessible::Value), "Offset 00000002 (2), value 90");
    // Ctrl+End goes one past the last byte: with three bytes that is offset 3, which has no value
    // to read out.
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(face->text(QAccessible::Value), "Offset 00000003 (3), end of the buffer");
}

namespace {

// The sink is a plain function with no fixture to write to, so the phrases go into one list for
// the whole process. It outlives each test, which is why SetUp clears it.
std::vector<std::string>& said() {
    static std::vector<std::string> phrases;
    return phrases;
}

void listen(const QString& phrase) {
    said().push_back(phrase.toStdString());
}

// A grid of nine bytes, which the tests see as a full row of eight and a second row holding the
// byte at offset 8 alone.
class GridText : public ::testing::Test {
protected:
    void SetUp() override {
        previous = SetAnnouncementSink(&listen);
        buffer.assign({0x4D, 0x5A, 0x90, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46});
        document->attach(&buffer.variant);
        view.resize(640, 240);
        view.refresh();
        face = QAccessible::queryAccessibleInterface(&view);
        text = face->textInterface();
        // Cleared last, so that nothing said during the attach and the refresh counts as a test's
        // phrase.
        said().clear();
    }
    // The sink belongs to the process, not to the view, so the former one is put back for the
    // tests that follow.
    void TearDown() override { SetAnnouncementSink(previous); }

    AnnouncementSink previous = nullptr;
    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    // Built from document and layout, so it must stay below them; being last of the four, it is
    // also destroyed before them and the buffer.
    GridView view{document, layout};
    // Qt keeps the interface for as long as the view lives, so neither this pointer nor text is
    // deleted here.
    QAccessibleInterface* face = nullptr;
    QAccessibleTextInterface* text = nullptr;
};

} // namespace

TEST_F(GridText, TheTextIsTheCursorsRowAndTheCaretItsPlace) {
    ASSERT_NE(text, nullptr);
    ASSERT_NE(face->valueInterface(), nullptr);
    EXPECT_EQ(face->text(QAccessible::Description), "Bytes");
    const QString first = text->text(0, text->characterCount());
    EXPECT_TRUE(first.startsWith("00000000  4D 5A 90 41 42 43 44 45  MZ.ABCDE"))
        << first.toStdString();
    // Eight offset digits and two spaces put byte 0 at position 10. Each byte takes three
    // characters, so byte n starts at 10 + 3n and byte 1 at 13.
    EXPECT_EQ(text->cursorPosition(), 10);
    EXPECT_EQ(face->valueInterface()->currentValue().toULongLong(), 0x4Du);

    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(text->cursorPosition(), 11) << "the low digit";
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_TRUE(text->text(0, -1).startsWith("00000008  46")) << "the next row";
    EXPECT_EQ(text->cursorPosition(), 11);

    // A reader can move the caret within the row, and reads where each character is.
    QTest::keyClick(&view, Qt::Key_Up);
    text->setCursorPosition(13);
    EXPECT_EQ(view.session().cursor(), (GridPosition{1, 0, Area::Hex}));
    const QRect cell = text->characterRect(13);
    EXPECT_FALSE(cell.isEmpty());
    // The round trip: the middle of the rectangle given for a character must lead back to that
    // same character.
    EXPECT_EQ(text->offsetAtPoint(cell.center()), 13);

    // Shift+Right selects the byte under the cursor: one unit of the row.
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(text->selectionCount(), 1);
    int start = 0, end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 13);
    // The end is exclusive: positions 13 and 14 are the two digits of byte 1, and the space after
    // them is left out.
    EXPECT_EQ(end, 15);

    // The description and the value follow the unit.
    layout->setUnitSize(UnitSize::Word);
    view.refresh();
    EXPECT_EQ(face->text(QAccessible::Description), "Words");
    EXPECT_EQ(face->valueInterface()->maximumValue().toULongLong(), 0xFFFFu);
}

TEST_F(GridText, EachKeySpeaksWhatItChangedShortly) {
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* phrase; // nullptr: nothing is said
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // The steps share one grid and each starts where the one before left off, so they cannot be
    // reordered. For example, F typed on the second digit of byte 8 turns 46 into 4F and moves on
    // to the append place 9, from where Shift+Left selects byte 8.
    const std::vector<Step> steps = {
        {Qt::Key_Right, none, "4D, 0, second digit"},
        {Qt::Key_Right, none, "5A, 1"},
        {Qt::Key_Down, none, "end, 9"}, // the next row has one byte: the append place
        {Qt::Key_Left, none, "46, 8, second digit"},
        {Qt::Key_F, none, "4F"}, // the typed digit's unit, which the cursor left
        {Qt::Key_Left, Qt::ShiftModifier, "Selected 1 byte from 8"},
        {Qt::Key_Home, Qt::ControlModifier, "4D, 0"},
        {Qt::Key_Tab, Qt::ControlModifier, "M, 4D, 0"}, // the ASCII column: the character first
        {Qt::Key_I, ctrlShift, "Insert"},
        {Qt::Key_L, ctrlShift, "Offset 0, value 4D, insert"},
        {Qt::Key_Home, Qt::ControlModifier, nullptr}, // already there
        {Qt::Key_Y, Qt::ControlModifier, "There is nothing to redo"},
        {Qt::Key_Y, Qt::ControlModifier, "There is nothing to redo"}, // said again
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.phrase ? step.phrase : "(nothing)");
        said().clear();
        QTest::keyClick(&view, step.key, step.modifiers);
        if (step.phrase) {
            ASSERT_EQ(said().size(), 1u);
            EXPECT_EQ(said()[0], step.phrase);
        } else {
            // The message is evaluated only when the check fails, so front() is not called on an
            // empty list.
            EXPECT_TRUE(said().empty()) << said().front();
        }
    }
}

TEST_F(GridText, UndoAndRedoSayWhatTheyDidAndWhere) {
    QTest::keyClick(&view, Qt::Key_F);
    said().clear();
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    // F had turned 4D into FD. Undo says two phrases in this order: what was done, then the byte
    // and offset the cursor is back on.
    EXPECT_EQ(said(), (std::vector<std::string>{"Undone", "4D, 0"}));
    said().clear();
    QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(said().size(), 2u);
    EXPECT_EQ(said()[0], "Redone");
}

TEST_F(GridText, EditableWithABufferAndOneAttributeRunPerRow) {
    EXPECT_TRUE(face->state().editable);
    EXPECT_FALSE(face->state().readOnly);
    // A reader joins the runs to speak a line: a run must reach the row's last character.
    const int count = text->characterCount();
    for (int offset : {0, 10, count - 1}) {
        // Both start at -1, a value no run can have, so a call that leaves them unset fails the
        // checks.
        int start = -1, end = -1;
        (void)text->attributes(offset, &start, &end);
        EXPECT_EQ(start, 0) << offset;
        EXPECT_EQ(end, count) << offset;
    }

    document->attach(nullptr);
    view.refresh();
    EXPECT_FALSE(face->state().editable) << "no buffer";
    EXPECT_TRUE(face->state().readOnly);
}

TEST_F(GridText, ShiftF10OpensTheContextMenuAtTheCursorsCell) {
    view.show();
    QTest::keyClick(&view, Qt::Key_Down); // the cursor's cell is not the viewport's corner
    const QRect cell = cursorCellRect(view);
    ASSERT_FALSE(cell.isEmpty());
    QPoint shownAt;
    // Queued before the key is sent, because the open menu holds up keyClick until it is closed.
    // The timer fires inside the menu's own event loop, notes the position and closes it.
    QTimer::singleShot(0, &view, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shownAt = menu->pos();
            menu->close();
        }
    });
    QTest::keyClick(&view, Qt::Key_F10, Qt::ShiftModifier);
    // bottomLeft() is still inside the cell, so one pixel is added: a cell with top 20 and height
    // 16 ends at 35, and the menu opens at 36.
    EXPECT_EQ(shownAt, view.viewport()->mapToGlobal(cell.bottomLeft() + QPoint(0, 1)));
}
