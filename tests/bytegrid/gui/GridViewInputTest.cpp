// The widget's input offscreen, through real key and mouse events: typing lands in the owner's
// array, the clipboard and the context menu carry bytes, and the keys the dialog owns pass on.
#include "bytegrid/gui/GridView.h"

#include "bytegrid/GridTestData.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace bytegrid {
namespace {

using Bytes = std::vector<unsigned char>;

// A parent that records the keys its child let go.
class KeyRecorder : public QWidget {
public:
    // Key codes in order of arrival, without their modifiers: Ctrl+Return is stored as Key_Return.
    std::vector<int> keys;

protected:
    // Qt passes a key event on to the parent widget only when the child ignores it, so whatever
    // arrives here is a key the grid did not take. The base class is not called, so the key ends
    // here.
    void keyPressEvent(QKeyEvent* event) override {
        // QTest presses the modifiers of a click as keys of their own.
        const int key = event->key();
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt &&
            key != Qt::Key_Meta) {
            keys.push_back(key);
        }
    }
};

class GridViewInput : public ::testing::Test {
protected:
    // Ten bytes in eight columns give two rows, offsets 0 to 7 and 8 to 9, so the tests can move
    // and drag across a row boundary.
    void SetUp() override {
        buffer.assign({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99});
        document->attach(&buffer.variant);
        layout->setRequestedColumns(8);
        parent.resize(700, 300);
        // The parent owns the view and deletes it, so the fixture never does.
        view = new GridView(document, layout, &parent);
        view->setGeometry(0, 0, 600, 240);
        parent.show();
        // The tests send keys and clicks to a window that must be on screen and a view that has
        // the focus. A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        view->setFocus();
    }

    // Reads the owner's SAFEARRAY directly and not through the document, so it shows what the
    // owner would find. Pointer and length are fetched again on each call, since an edit can
    // change the array's size. There must be an array, though it may have no elements.
    Bytes content() const {
        const SAFEARRAY* array = buffer.variant.parray;
        const auto* data = static_cast<const unsigned char*>(array->pvData);
        return Bytes(data, data + array->rgsabound[0].cElements);
    }

    void type(const char* text) { QTest::keyClicks(view, text); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(view, k, modifiers);
    }

    // The centre of the cell a place is drawn in, in viewport pixels.
    QPoint cellCentre(const GridPosition& place) const {
        // The ASCII column has one cell for a byte, so nibble matters only in the hex column,
        // where 0 is the first digit and 1 the second.
        const int x = place.area == Area::Ascii ? layout->asciiCellX(place.offset)
                                                : layout->digitX(place.offset, place.nibble);
        // Rows are counted from the first visible one. With eight columns and no scrolling, offset
        // 9 is in row 1, so y is the header, one full row and half a row.
        const auto row = static_cast<int>(layout->rowOf(place.offset) - view->firstRow());
        return {x + layout->cellWidth() / 2,
                layout->headerHeight() + row * layout->rowHeight() + layout->rowHeight() / 2};
    }

    // Compares the label exactly as set on the action, with its & and any shortcut text after the
    // tab, so a changed mnemonic has to be changed in the tests too. Only the menu's own entries
    // are searched, not submenus.
    QAction* menuAction(QMenu& menu, const QString& text) {
        for (QAction* action : menu.actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        ADD_FAILURE() << "no menu entry " << text.toStdString();
        return nullptr;
    }

    // The order of these members matters: parent comes after buffer, document and layout, so it is
    // destroyed first and takes the view with it while they still exist.
    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    KeyRecorder parent;
    GridView* view = nullptr;
};

// Ctrl+A, Delete beyond the undo budget: the grid asks in a box over its window, where Enter
// takes No, the default, and changes nothing; Yes makes the change.
TEST_F(GridViewInput, AChangeThatCannotBeUndoneIsAskedAboutInABoxOverTheWindow) {
    // Room for the cost of (4, 0) only. Deleting all ten bytes here, or the six further down, goes
    // over it, so the grid has to ask.
    document->setHistoryBudget(EditHistory::costOf(4, 0));
    const Bytes before = content();
    // What the box showed, copied while it is open, because it has closed by the time key()
    // returns.
    struct Seen {
        QString text;
        QWidget* owner = nullptr;
        bool noIsDefault = false;
    };
    // Must be called before the key that opens the box: the box runs its own event loop inside
    // that key event, and the waiting timer fires there. The timer writes through the reference,
    // so seen has to live until then, while button is copied because the parameter is gone by that
    // time.
    const auto answer = [](Seen& seen, QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [&seen, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = {box->text(), box->parentWidget(),
                    box->defaultButton() == box->button(QMessageBox::No)};
            // No is given with Enter on the box itself, not by a click, so the test also proves
            // that Enter means No.
            if (button == QMessageBox::No) {
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                box->button(button)->click();
            }
        });
    };
    Seen seen;
    answer(seen, QMessageBox::No);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    EXPECT_EQ(seen.text.toStdString(), "This change cannot be undone. Do it anyway?");
    EXPECT_EQ(seen.owner, &parent);
    EXPECT_TRUE(seen.noIsDefault);
    EXPECT_EQ(content(), before);
    EXPECT_EQ(view->session().message(), "nothing was changed");

    answer(seen, QMessageBox::Yes);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    EXPECT_EQ(content(), Bytes{});
    // The deletion went through without an undo step, as the question had warned.
    EXPECT_FALSE(view->session().canUndo());

    // A test may answer instead of the box.
    buffer.assign({1, 2, 3, 4, 5, 6});
    // The owner's buffer was refilled behind the grid's back, so the view is told to read it
    // again.
    view->refresh();
    int asked = 0;
    // Returning false stands for No. With this set no box opens, so no timer is needed to close
    // one.
    view->setChangeQuestion([&](const QString&) {
        ++asked;
        return false;
    });
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(content(), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST_F(GridViewInput, TypingLandsInTheOwnersArray) {
    // Overwriting goes digit by digit: 4 and d turn 00 into 4D, then 5 replaces just the first
    // digit of 11 and gives 51. The cursor is left on the second digit of byte 1.
    type("4d5");
    EXPECT_EQ(content(), (Bytes{0x4D, 0x51, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99}));
    key(Qt::Key_Right);
    key(Qt::Key_Insert);
    // The inserted byte gets its second digit as 0 until one is typed, so e gives E0 and the array
    // grows from 10 to 11.
    type("e");
    EXPECT_EQ(content().size(), 11u);
    EXPECT_EQ(content()[2], 0xE0) << "insert mode: a new byte before the cursor";
    EXPECT_EQ(content()[3], 0x22);
    key(Qt::Key_Tab, Qt::ControlModifier); // to the ASCII column, same byte
    type("OK");
    EXPECT_EQ(content()[2], 'O');
    EXPECT_EQ(content()[3], 'K');
    EXPECT_EQ(content()[4], 0xE0);
    // The cursor is on E0 at offset 4. Backspace removes the K before it, then Delete removes E0
    // itself, so of the three inserted bytes only the O remains: 13 - 2 = 11.
    key(Qt::Key_Backspace);
    key(Qt::Key_Delete);
    EXPECT_EQ(content(), (Bytes{0x4D, 0x51, 'O', 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99}));
    EXPECT_TRUE(document->isModified());
    // The steps: the digits, the inserted digit, the characters, Backspace, Delete.
    for (int i = 0; i < 5; ++i) {
        key(Qt::Key_Z, Qt::ControlModifier);
    }
    EXPECT_EQ(content(), (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99}));
    EXPECT_FALSE(document->isModified()) << "undone to the state of the attach";
    key(Qt::Key_Y, Qt::ControlModifier);
    // Ctrl+Shift+Z is a second key for redo. Ctrl+Y has brought back the typed digits, and this
    // one brings back the inserted E0.
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(content()[0], 0x4D);
    EXPECT_EQ(content()[2], 0xE0);
    EXPECT_TRUE(parent.keys.empty()) << "all these were the grid's";
}

TEST_F(GridViewInput, KeysOfTheDialogGoOnToTheParent) {
    for (const Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        key(k);
    }
    EXPECT_EQ(parent.keys, (std::vector<int>{Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}));
    key(Qt::Key_Return, Qt::ControlModifier);
    key(Qt::Key_F4, Qt::AltModifier);
    // Three plain keys and two with modifiers. The recorder drops Control and Alt themselves, or
    // the count would be higher.
    EXPECT_EQ(parent.keys.size(), 5u) << "with modifiers too";
    EXPECT_EQ(content()[0], 0x00) << "none of them edited";

    // Tab leaves the grid for the next widget.
    QWidget next(&parent);
    // Tab moves only to widgets whose focus policy accepts it, and a plain QWidget takes no focus
    // by default.
    next.setFocusPolicy(Qt::StrongFocus);
    next.setGeometry(620, 0, 50, 20);
    // A child added to a parent that is already visible stays hidden until it is shown, and a
    // hidden widget is skipped by Tab.
    next.show();
    view->setFocus();
    key(Qt::Key_Tab);
    EXPECT_TRUE(next.hasFocus());
}

TEST_F(GridViewInput, ClicksDragsAndShiftClicks) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre({9, 1, Area::Hex}));
    EXPECT_EQ(view->session().cursor(), (GridPosition{9, 1, Area::Hex}));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre({3, 0, Area::Ascii}));
    EXPECT_EQ(view->session().cursor(), (GridPosition{3, 0, Area::Ascii})) << "a click switches";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      cellCentre({6, 0, Area::Ascii}));
    // The range is half-open and a Shift+click puts its end before the clicked byte: bytes 3, 4
    // and 5 are selected.
    EXPECT_EQ(view->session().selection(), (ByteRange{3, 6}));

    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cellCentre({1, 0, Area::Hex}));
    QTest::mouseMove(view->viewport(), cellCentre({8, 0, Area::Hex}));
    // QTest's move carries no button; a real drag does.
    QMouseEvent drag(QEvent::MouseMove, QPointF(cellCentre({8, 0, Area::Hex})),
                     view->viewport()->mapToGlobal(QPointF(cellCentre({8, 0, Area::Hex}))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drag);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cellCentre({8, 0, Area::Hex}));
    // A drag, unlike the Shift+click above, includes the byte under the pointer: from 1 to 8 gives
    // {1, 9}. Deleting these eight of ten bytes leaves the first and the last.
    EXPECT_EQ(view->session().selection(), (ByteRange{1, 9}));
    key(Qt::Key_Delete);
    EXPECT_EQ(content(), (Bytes{0x00, 0x99}));
}

TEST_F(GridViewInput, CopyAndPasteThroughTheClipboard) {
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), "00 11 22") << "hex text from the hex column";
    // The length is given because the data begins with a zero byte, at which a plain string
    // literal would end.
    EXPECT_EQ(copied->data(ClipboardController::kBytesMimeType), QByteArray("\x00\x11\x22", 3));

    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(content().size(), 13u) << "pasted at the append place";
    EXPECT_EQ(content()[12], 0x22);

    // setText replaces all the clipboard held, including the grid's own byte format, so this paste
    // has to read the text.
    QApplication::clipboard()->setText("de ad"); // another program's hex text
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(content()[0], 0xDE);
    EXPECT_EQ(content()[1], 0xAD);
    key(Qt::Key_Tab, Qt::ControlModifier);
    // "ab" would also be valid hex for the single byte AB, so the result shows that the column
    // decides how text is read.
    QApplication::clipboard()->setText("ab");
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(content()[2], 'a') << "the ASCII column pastes text as text";
    EXPECT_EQ(content()[3], 'b');

    // Raw text of the ASCII column, and a cut.
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    // The paste left the cursor at 4, so two steps back select bytes 2 and 3. The cut takes them
    // out: 13 - 2 = 11.
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "ab");
    EXPECT_EQ(content().size(), 11u);
}

TEST_F(GridViewInput, FindPreviousWithoutAnEarlierSearchAsksAndSearchesBackwards) {
    int asked = 0;
    view->setSearchPrompt([&](const QString&, const QString&, const QString&) {
        ++asked;
        return std::optional<QString>("11 22");
    });
    buffer.assign({0x00, 0x11, 0x22, 0x33, 0x11, 0x22, 0x44});
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(asked, 1);
    // From the end at 7, the nearest earlier match is at 4. A search that started over from the
    // front would have stopped at 1.
    EXPECT_EQ(view->session().selection(), (ByteRange{4, 6})) << "the match before the cursor";
}

TEST_F(GridViewInput, FindFindNextAndGoToAskAndMoveTheCursor) {
    // Answers for the prompts to come, taken from the front. A step must put in one for each
    // prompt it causes, because the callback reads front() without checking; nullopt stands for a
    // cancelled prompt.
    std::vector<std::optional<QString>> answers;
    std::vector<QString> asked;
    view->setSearchPrompt([&](const QString& title, const QString&, const QString& initial) {
        asked.push_back(title + ": " + initial);
        std::optional<QString> answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    buffer.assign({0x00, 0x11, 0x22, 0x33, 0x11, 0x22});

    answers = {QString("11 22")};
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(view->session().selection(), (ByteRange{1, 3}));
    key(Qt::Key_F3);
    EXPECT_EQ(view->session().selection(), (ByteRange{4, 6})) << "F3 asks nothing";
    key(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(view->session().selection(), (ByteRange{1, 3})) << "Shift+F3 goes back";
    // Moves on to the second match, so that the cancelled search below has a selection it could
    // wrongly move.
    key(Qt::Key_F3);

    answers = {std::nullopt};
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(view->session().selection(), (ByteRange{4, 6})) << "cancelled: nothing moves";

    answers = {QString("#3")};
    key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(view->session().cursor().offset, 3u);
    EXPECT_EQ(view->session().selection(), std::nullopt);

    answers = {QString("zz")};
    key(Qt::Key_G, Qt::ControlModifier);
    // Text that is no offset leaves the cursor at 3 and only sets a message.
    EXPECT_EQ(view->session().cursor().offset, 3u);
    EXPECT_NE(view->session().message().find("is not an offset"), std::string::npos);

    std::unique_ptr<QMenu> menu = view->createContextMenu();
    answers = {QString("\"q\"")};
    menuAction(*menu, "&Find...")->trigger();
    EXPECT_EQ(view->session().message(), "not found: 71");
    // Find and Go To each remember their own last text: the fifth prompt offers "11 22" although
    // Go To was used in between. The cancelled Find did not clear it either.
    EXPECT_EQ(asked, (std::vector<QString>{"Find: ", "Find: 11 22", "Go To: ", "Go To: #3",
                                           "Find: 11 22"}))
        << "each prompt starts from the last text";
    EXPECT_FALSE(document->isModified());
}

TEST_F(GridViewInput, TheContextMenuOffersWhatCanBeDone) {
    std::unique_ptr<QMenu> menu = view->createContextMenu();
    EXPECT_FALSE(menuAction(*menu, "&Undo")->isEnabled()) << "nothing to undo yet";
    EXPECT_FALSE(menuAction(*menu, "&Copy as Hex")->isEnabled()) << "nothing selected";
    EXPECT_FALSE(menuAction(*menu, "&Insert Mode\tIns, Ctrl+Shift+I")->isChecked());

    menuAction(*menu, "Select &All")->trigger();
    EXPECT_EQ(view->session().selection(), (ByteRange{0, 10}));
    // The menu is built again because its entries are enabled and checked for the state at the
    // time it was created.
    menu = view->createContextMenu();
    menuAction(*menu, "Copy as Te&xt")->trigger();
    // One character for each byte, also for those with no printable form such as 00.
    EXPECT_EQ(QApplication::clipboard()->text().size(), 10);
    menuAction(*menu, "&Copy as Hex")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "00 11 22 33 44 55 66 77 88 99");

    QApplication::clipboard()->setText("AB CD");
    key(Qt::Key_Home, Qt::ControlModifier);
    menu = view->createContextMenu();
    menuAction(*menu, "Paste as T&ext")->trigger();
    EXPECT_EQ(content()[0], 'A');
    // Read as text, "AB CD" is five characters, space included. They overwrite bytes 0 to 4, so
    // the size stays 10 and the cursor ends at 5.
    EXPECT_EQ(content()[4], 'D');
    menuAction(*menu, "&Insert Mode\tIns, Ctrl+Shift+I")->trigger();
    EXPECT_TRUE(view->session().insertMode());
    menu = view->createContextMenu();
    EXPECT_TRUE(menuAction(*menu, "&Insert Mode\tIns, Ctrl+Shift+I")->isChecked());
    menuAction(*menu, "Paste as &Hex")->trigger();
    // The same clipboard read as hex is two bytes, AB and CD. Insert mode is on now, so they go in
    // at 5 and the size becomes 12.
    EXPECT_EQ(content().size(), 12u);
    EXPECT_EQ(content()[5], 0xAB);
    menuAction(*menu, "&Undo")->trigger();
    EXPECT_EQ(content().size(), 10u);

    view->session().setReadOnly(true);
    menu = view->createContextMenu();
    EXPECT_FALSE(menuAction(*menu, "&Paste")->isEnabled());
    // The text paste could still be undone, so it is the read-only state that disables Undo here,
    // not an empty history.
    EXPECT_FALSE(menuAction(*menu, "&Undo")->isEnabled());
}

} // namespace
} // namespace bytegrid
