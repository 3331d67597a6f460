// What a screen reader hears of the grid: its name and role, and the cursor's offset with the
// byte under it, following the cursor.
#include "bytegrid/GridTestData.h"

#include "bytegrid/gui/GridAccessible.h"
#include "bytegrid/gui/GridView.h"

#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

using namespace bytegrid;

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
    EXPECT_EQ(face->text(QAccessible::Value), "No buffer");

    buffer.assign({0x4D, 0x5A, 0x90});
    document->attach(&buffer.variant);
    view.refresh();
    EXPECT_EQ(face->text(QAccessible::Value), "Offset 00000000 (0), value 4D");
    for (int digit = 0; digit < 4; ++digit) { // two digits a byte
        QTest::keyClick(&view, Qt::Key_Right);
    }
    EXPECT_EQ(face->text(QAccessible::Value), "Offset 00000002 (2), value 90");
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(face->text(QAccessible::Value), "Offset 00000003 (3), end of the buffer");
}

namespace {

// What the accessibility bridge would be handed.
struct HeardEvent {
    QAccessible::Event type = QAccessible::InvalidEvent;
    int caret = -1; // caret moved
    QString text;   // text changed: the new text
    QVariant value; // value changed
};

std::vector<HeardEvent>& heard() {
    static std::vector<HeardEvent> events;
    return events;
}

void listen(QAccessibleEvent* event) {
    HeardEvent e;
    e.type = event->type();
    if (event->type() == QAccessible::TextCaretMoved) {
        e.caret = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
    } else if (event->type() == QAccessible::TextUpdated) {
        e.text = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
    } else if (event->type() == QAccessible::ValueChanged) {
        e.value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
    }
    heard().push_back(e);
}

std::vector<QAccessible::Event> typesHeard() {
    std::vector<QAccessible::Event> types;
    for (const HeardEvent& e : heard()) {
        types.push_back(e.type);
    }
    return types;
}

class GridText : public ::testing::Test {
protected:
    void SetUp() override {
        previous = SetGridAnnouncementSink(&listen);
        buffer.assign({0x4D, 0x5A, 0x90, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46});
        document->attach(&buffer.variant);
        view.resize(640, 240);
        view.refresh();
        face = QAccessible::queryAccessibleInterface(&view);
        text = face->textInterface();
        heard().clear();
    }
    void TearDown() override { SetGridAnnouncementSink(previous); }

    GridAnnouncementSink previous = nullptr;
    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    GridView view{document, layout};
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
    EXPECT_EQ(text->offsetAtPoint(cell.center()), 13);

    // Shift+Right selects the byte under the cursor: one unit of the row.
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(text->selectionCount(), 1);
    int start = 0, end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 13);
    EXPECT_EQ(end, 15);

    // The description and the value follow the unit.
    layout->setUnitSize(UnitSize::Word);
    view.refresh();
    EXPECT_EQ(face->text(QAccessible::Description), "Words");
    EXPECT_EQ(face->valueInterface()->maximumValue().toULongLong(), 0xFFFFu);
}

TEST_F(GridText, MovesAndEditsAreHeard) {
    using E = QAccessible::Event;
    QTest::keyClick(&view, Qt::Key_Right);
    ASSERT_EQ(typesHeard(), (std::vector<E>{QAccessible::TextCaretMoved}))
        << "the row and the byte stay: only the caret";
    EXPECT_EQ(heard()[0].caret, 11);

    heard().clear();
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, 'f');
    QTest::keyClick(&view, 'f');
    std::vector<E> expected = {QAccessible::TextCaretMoved, QAccessible::TextUpdated,
                               QAccessible::TextCaretMoved, QAccessible::ValueChanged,
                               QAccessible::TextUpdated,    QAccessible::TextCaretMoved,
                               QAccessible::ValueChanged};
    EXPECT_EQ(typesHeard(), expected);
    EXPECT_TRUE(heard()[4].text.startsWith("00000000  FF 5A")) << heard()[4].text.toStdString();
    EXPECT_EQ(heard()[6].value.toULongLong(), 0x5Au) << "the cursor went on to the next byte";

    heard().clear();
    QTest::keyClick(&view, Qt::Key_Down); // another row: its text
    expected = {QAccessible::TextUpdated, QAccessible::TextCaretMoved, QAccessible::ValueChanged};
    EXPECT_EQ(typesHeard(), expected);

    QTest::keyClick(&view, Qt::Key_Left); // from the append place onto the row's one byte
    heard().clear();
    QTest::keyClick(&view, Qt::Key_Delete);
    ASSERT_FALSE(heard().empty());
    EXPECT_EQ(heard().front().type, QAccessible::TextUpdated) << "a deleted byte changes the row";
    EXPECT_FALSE(heard().front().text.contains("46"));
}
