// The value inspector window offscreen, through real keys: what it shows at the cursor, what a
// typed value writes, and what it refuses.
#include "bytegrid/gui/GridView.h"

#include "bytegrid/GridTestData.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace bytegrid {
namespace {

using Bytes = std::vector<unsigned char>;

// Tests call open() first, as shown() and enter() go through view->inspector(), and then compare
// the fields, the message and the array itself. Keys sent to the view move the cursor; after a
// direct session or buffer change, refresh() is what brings the inspector up to date. The dialog
// owns the view and is destroyed before the document and the buffer.
class ValueInspectorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Little-endian, the first four bytes are -2 as int32 and a number near the top of the
        // range as uint32, so a mixed-up sign shows. Six bytes are too few for the 8-byte fields.
        buffer.assign({0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x02});
        document->attach(&buffer.variant);
        layout->setRequestedColumns(8);
        dialog.resize(700, 300);
        view = new GridView(document, layout, &dialog);
        view->setGeometry(0, 0, 600, 240);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        view->setFocus();
    }

    // Copies the bytes out of the array itself, so a write that reached only the grid's own state
    // would not pass.
    Bytes content() const {
        const SAFEARRAY* array = buffer.variant.parray;
        const auto* data = static_cast<const unsigned char*>(array->pvData);
        return Bytes(data, data + array->rgsabound[0].cElements);
    }

    ValueInspector& open() {
        QTest::keyClick(view, Qt::Key_I, Qt::ControlModifier);
        EXPECT_NE(view->inspector(), nullptr);
        return *view->inspector();
    }

    QString shown(ValueField field) { return view->inspector()->field(field)->text(); }

    // Types text into a field and confirms it with Enter.
    void enter(ValueField field, const QString& text) {
        QLineEdit* edit = view->inspector()->field(field);
        edit->setFocus();
        // The field already shows the value at the cursor; selected, it is replaced by the first
        // key instead of being added to.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    QWidget dialog;
    GridView* view = nullptr;
};

const QString kNoValue = QString::fromUtf16(ValueInspector::kNoValue);

TEST_F(ValueInspectorWindow, OpensOverTheDialogAndFollowsTheCursor) {
    ValueInspector& inspector = open();
    EXPECT_TRUE(inspector.isVisible());
    EXPECT_EQ(inspector.windowTitle(), "Value inspector");
    EXPECT_TRUE(inspector.isWindow());
    EXPECT_EQ(inspector.windowType(), Qt::Tool);
    EXPECT_EQ(inspector.parentWidget(), &dialog) << "owned by the dialog";

    EXPECT_EQ(shown(ValueField::Binary), "11111110");
    EXPECT_EQ(shown(ValueField::UInt8), "254");
    EXPECT_EQ(shown(ValueField::Int8), "-2");
    // FE FF with the low byte first is FFFE, 65534. Four bytes give FFFFFFFE, which is 4294967294
    // unsigned and -2 signed.
    EXPECT_EQ(shown(ValueField::UInt16), "65534");
    EXPECT_EQ(shown(ValueField::UInt32), "4294967294");
    EXPECT_EQ(shown(ValueField::Int32), "-2");
    EXPECT_EQ(shown(ValueField::UInt64), kNoValue) << "6 bytes are too few";
    EXPECT_EQ(shown(ValueField::Float64), kNoValue);

    // The cursor stops at both hex digits of a byte, so it takes two presses to reach the next
    // offset.
    QTest::keyClick(view, Qt::Key_Right); // the low digit of the same byte
    EXPECT_EQ(shown(ValueField::UInt8), "254");
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(shown(ValueField::UInt8), "255");
    // Low byte first this is 01FFFFFF; the same bytes read big-endian below are FFFFFF01.
    EXPECT_EQ(shown(ValueField::UInt32), "33554431"); // FF FF FF 01

    // The fields are read anew as soon as the order changes, with no move of the cursor.
    inspector.setByteOrder(ByteOrder::Big);
    EXPECT_EQ(shown(ValueField::UInt32), "4294967041"); // FF FF FF 01
    // Ctrl+End goes to offset 6, behind the last byte, where no field has a value. Left then
    // stands on the last byte, enough for uint8 but not for uint16.
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(shown(ValueField::UInt8), kNoValue) << "the place after the end";
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(shown(ValueField::UInt8), "2");
    EXPECT_EQ(shown(ValueField::UInt16), kNoValue);

    // The owner replacing its array is followed too.
    buffer.assign({0x41});
    view->refresh();
    EXPECT_EQ(shown(ValueField::Latin1), "A");
}

TEST_F(ValueInspectorWindow, ATypedValueOverwritesItsBytesAsOneUndoStep) {
    open();
    ASSERT_TRUE(view->session().goTo(1));
    // 305419896 is 12345678 in hex, written low byte first over offsets 1 to 4.
    enter(ValueField::UInt32, "305419896");
    EXPECT_EQ(content(), (Bytes{0xFE, 0x78, 0x56, 0x34, 0x12, 0x02}));
    EXPECT_EQ(view->session().cursor().offset, 1u) << "the cursor stays";
    EXPECT_EQ(shown(ValueField::UInt32), "305419896");
    EXPECT_TRUE(document->isModified());

    view->inspector()->setByteOrder(ByteOrder::Big);
    // -2 as int16 is FFFE, now written high byte first, over offsets 1 and 2 only.
    enter(ValueField::Int16, "-2");
    EXPECT_EQ(content(), (Bytes{0xFE, 0xFF, 0xFE, 0x34, 0x12, 0x02}));

    // The two values come off one at a time, the last typed first.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(content(), (Bytes{0xFE, 0x78, 0x56, 0x34, 0x12, 0x02}));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(content(), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x02}));
    // Undone all the way, the document counts as unmodified again, though it was written to twice.
    EXPECT_FALSE(document->isModified());
}

TEST_F(ValueInspectorWindow, RefusedValuesWriteNothingAndSayWhy) {
    struct Refused {
        ValueField field;
        std::uint64_t offset;
        const char* text;
        const char* message;
    };
    // The offsets run up to the end: from 0 six bytes are left for a uint64, from 5 one for a
    // uint16, from 6 none. goTo() accepts 6, the place after the last byte, and the wording
    // follows the numbers ("1 byte is", "0 bytes are").
    const std::vector<Refused> refused = {
        {ValueField::UInt8, 0, "256", "\"256\" is out of range for uint8 (0 to 255)"},
        {ValueField::Float32, 0, "abc", "\"abc\" is not a number"},
        {ValueField::UInt64, 0, "1",
         "the value's 8 bytes run past the end: 6 bytes are left from the cursor"},
        {ValueField::UInt16, 5, "1",
         "the value's 2 bytes run past the end: 1 byte is left from the cursor"},
        {ValueField::UInt8, 6, "1",
         "the value's 1 byte runs past the end: 0 bytes are left from the cursor"},
    };
    open();
    for (const Refused& r : refused) {
        ASSERT_TRUE(view->session().goTo(r.offset));
        view->refresh();
        enter(r.field, r.text);
        EXPECT_EQ(view->inspector()->message().toStdString(), r.message) << r.text;
        EXPECT_EQ(content(), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x02})) << r.text;
        // Checked after every case: a refused value may not even leave an empty undo step.
        EXPECT_FALSE(document->canUndo()) << r.text;
    }

    view->session().setReadOnly(true);
    ASSERT_TRUE(view->session().goTo(0));
    view->refresh();
    // In a read-only grid the field itself takes no typing, so there is no refusal to word.
    EXPECT_TRUE(view->inspector()->field(ValueField::UInt8)->isReadOnly());
}

// A message belongs to where it was said: another buffer, another offset or an Enter with
// nothing typed leave no word of an earlier field behind.
TEST_F(ValueInspectorWindow, AMessageGoesWhenTheBufferOrTheCursorMovesOn) {
    open();
    enter(ValueField::Float32, "abc");
    EXPECT_EQ(view->inspector()->message().toStdString(), "\"abc\" is not a number");
    // Nothing was typed here, so Enter has no value to judge; it only clears what the other field
    // said.
    QTest::keyClick(view->inspector()->field(ValueField::UInt16), Qt::Key_Return);
    EXPECT_EQ(view->inspector()->message().toStdString(), "") << "Enter alone in another field";

    enter(ValueField::Float32, "abc");
    ASSERT_TRUE(view->session().goTo(2));
    view->refresh();
    EXPECT_EQ(view->inspector()->message().toStdString(), "") << "the cursor moved";

    enter(ValueField::Float32, "abc");
    // The cursor may not move on its own account here; the change of buffer alone must clear the
    // message.
    buffer.assign({});
    view->refresh();
    EXPECT_EQ(view->inspector()->message().toStdString(), "") << "an empty buffer in its place";
    enter(ValueField::UInt8, "1");
    // With no bytes at all the message speaks of the empty buffer, not of 0 bytes left from the
    // cursor.
    EXPECT_EQ(view->inspector()->message(),
              "the buffer is empty: a value is written over bytes, and it has none");
    EXPECT_EQ(content(), Bytes{});
}

TEST_F(ValueInspectorWindow, EscapeClosesItAndTheContextMenuOpensItAgain) {
    ValueInspector& inspector = open();
    // Sent to a field, where the focus is while someone types, and it must still close the whole
    // window.
    QTest::keyClick(inspector.field(ValueField::UInt16), Qt::Key_Escape);
    EXPECT_FALSE(inspector.isVisible());
    // The focus comes back only after the window system has made the dialog active again, so this
    // waits instead of checking once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return view->hasFocus(); }));
    EXPECT_FALSE(document->isModified());

    std::unique_ptr<QMenu> menu = view->createContextMenu();
    QAction* item = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == "Value &inspector") {
            item = action;
        }
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    item->trigger();
    // The reference from the start is still good: Escape hid the window and did not delete it.
    EXPECT_TRUE(inspector.isVisible());
    EXPECT_EQ(view->inspector(), &inspector) << "the same window, with its byte order";
}

TEST_F(ValueInspectorWindow, EveryFieldIsNamedAndReachedByTab) {
    ValueInspector& inspector = open();
    std::vector<QString> names;
    for (QWidget* widget : inspector.findChildren<QWidget*>()) {
        // Hidden widgets and those Tab passes by need no name. The policy is a set of bits, so it
        // is masked and not compared.
        if (!widget->isVisible() || (widget->focusPolicy() & Qt::TabFocus) == 0) {
            continue;
        }
        // Asks the interface a screen reader uses, so a name counts however the widget came by it.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        const QString name = accessible->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << widget->metaObject()->className();
        names.push_back(name);
    }
    for (const ValueField field : kValueFields) {
        EXPECT_NE(std::find(names.begin(), names.end(), QString::fromUtf8(labelOf(field))),
                  names.end())
            << labelOf(field);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "Big-endian"), names.end());
    // Tab goes through the fields in order.
    QWidget* at = inspector.field(ValueField::Binary);
    // The focus chain runs through all widgets of the window, so hidden ones and those Tab would
    // skip are stepped over. kValueFields must be in screen order and start with Binary, and the
    // stop after the last field is not compared.
    for (const ValueField field : kValueFields) {
        EXPECT_EQ(at, inspector.field(field));
        at = at->nextInFocusChain();
        while (!at->isVisible() || (at->focusPolicy() & Qt::TabFocus) == 0) {
            at = at->nextInFocusChain();
        }
    }
}

// Real Tab presses from where the window opens: the fields top to bottom, the byte order, and
// round to the first field again, with no label in between.
TEST_F(ValueInspectorWindow, OpensOnTheFirstFieldAndTabFollowsTheScreen) {
    ValueInspector& inspector = open();
    inspector.activateWindow();
    // Activation comes through the event loop; until then focusWidget() could be null or a widget
    // of the dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &inspector; }));
    std::vector<QWidget*> expected;
    for (const ValueField field : kValueFields) {
        expected.push_back(inspector.field(field));
    }
    // Relies on the little-endian button being made before the big-endian one, as findChild()
    // returns the first match.
    auto* little = inspector.findChild<QRadioButton*>(); // the first, and checked
    ASSERT_TRUE(little->isChecked());
    // The byte order is a single stop: from the checked button Tab goes on to the first field, not
    // to the other button.
    expected.push_back(little);
    expected.push_back(inspector.field(kValueFields.front()));
    // The check comes before the press, so round 0 tests where the focus is when the window opens,
    // and the last round that Tab has come back to the first field.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "press " << i;
        EXPECT_EQ(focused, expected[i])
            << "press " << i << ": " << focused->metaObject()->className() << " "
            << QAccessible::queryAccessibleInterface(focused)
                   ->text(QAccessible::Name)
                   .toStdString();
        // Sent to the widget that really has the focus, not to the expected one, so the test
        // follows the path a person would take.
        QTest::keyClick(focused, Qt::Key_Tab);
    }
}

} // namespace
} // namespace bytegrid
