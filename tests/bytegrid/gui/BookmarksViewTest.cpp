// Bookmarks in the view offscreen: Ctrl+B and the keys to the next and previous one as a person
// presses them, what a screen reader is told, the tick on the byte, and the Bookmarks window.
#include "bytegrid/gui/GridView.h"

#include "bytegrid/gui/Announcer.h"
#include "bytegrid/gui/GridColours.h"

#include "bytegrid/GridTestData.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bytegrid {
namespace {

std::vector<std::string>& said() {
    static std::vector<std::string> phrases;
    return phrases;
}

void listen(const QString& phrase) {
    said().push_back(phrase.toStdString());
}

class BookmarksView : public ::testing::Test {
protected:
    void SetUp() override {
        previous = SetAnnouncementSink(&listen);
        buffer.assign(std::vector<unsigned char>(0x400, 0)); // 128 rows of 8
        document->attach(&buffer.variant);
        layout->setRequestedColumns(8);
        dialog.resize(700, 300);
        view = new GridView(document, layout, &dialog);
        view->setGeometry(0, 0, 600, 240);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        view->setFocus();
        said().clear();
    }
    void TearDown() override { SetAnnouncementSink(previous); }

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(view, static_cast<Qt::Key>(k), modifiers);
    }
    void at(std::uint64_t offset) {
        ASSERT_TRUE(view->session().goTo(offset));
        view->refresh();
    }
    [[nodiscard]] std::string lastSaid() const { return said().empty() ? "" : said().back(); }

    // The context menu's action with this text.
    QAction* action(QMenu& menu, const QString& text) {
        for (QAction* a : menu.actions()) {
            if (a->text() == text) {
                return a;
            }
        }
        return nullptr;
    }

    AnnouncementSink previous = nullptr;
    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    QWidget dialog;
    GridView* view = nullptr;
};

TEST_F(BookmarksView, CtrlBTogglesAndTheKeysGoRoundThemScrollingThere) {
    at(0x10);
    key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_NE(view->document().bookmarks().at(0x10), nullptr);
    EXPECT_EQ(lastSaid().rfind("Bookmark set at 00000010", 0), 0u) << lastSaid();
    EXPECT_NE(view->statusRow().line().shown.find("Bookmark set at 00000010"), std::string::npos)
        << view->statusRow().line().shown;
    at(0x3F8); // the last row, out of view from the top
    key(Qt::Key_B, Qt::ControlModifier);

    // From the top: F2 to the first, again to the last, again round to the first.
    at(0);
    key(Qt::Key_F2);
    EXPECT_EQ(view->session().cursor().offset, 0x10u);
    key(Qt::Key_F2);
    EXPECT_EQ(view->session().cursor().offset, 0x3F8u);
    EXPECT_GT(view->firstRow(), 0u) << "scrolled to it";
    EXPECT_LE(view->firstRow(), layout->rowOf(0x3F8));
    key(Qt::Key_F2);
    EXPECT_EQ(view->session().cursor().offset, 0x10u);
    EXPECT_EQ(lastSaid().rfind("Bookmark, back at the first", 0), 0u) << lastSaid();
    key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(view->session().cursor().offset, 0x3F8u);
    key(Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(view->session().cursor().offset, 0x10u);
    key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(view->session().cursor().offset, 0x3F8u);

    // Ctrl+B again clears it; the menu names the command for the cursor's byte.
    std::unique_ptr<QMenu> menu = view->createContextMenu();
    ASSERT_NE(action(*menu, "Clear Book&mark"), nullptr);
    key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(lastSaid().rfind("Bookmark cleared at 000003F8", 0), 0u) << lastSaid();
    menu = view->createContextMenu();
    ASSERT_NE(action(*menu, "Set Book&mark"), nullptr);
    EXPECT_EQ(view->document().bookmarks().size(), 1u);

    // Arrowing onto it says so once, on its first digit; where-am-I names it.
    ASSERT_TRUE(document->bookmarks().rename(0x10, "header"));
    at(0x8);
    said().clear();
    key(Qt::Key_Down);
    EXPECT_EQ(lastSaid(), "00, 10, bookmarked");
    key(Qt::Key_Right);
    EXPECT_EQ(lastSaid(), "00, 10, second digit");
    key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(lastSaid().rfind("Offset 10, value 00, bookmark header", 0), 0u) << lastSaid();

    // A delete before it moves it back with its byte.
    at(0);
    key(Qt::Key_Delete);
    EXPECT_NE(view->document().bookmarks().at(0xF), nullptr);
}

// A tick in the corner of the bookmarked byte's hex and ASCII cells, in the text's colour, light
// and dark.
TEST_F(BookmarksView, TheBookmarkedByteHasATickInItsCorners) {
    ASSERT_TRUE(document->bookmarks().set(2));
    Appearance appearance;
    appearance.focusRectangle = false; // its dotted line runs along the first row's top
    view->setAppearance(appearance);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QPalette palette;
        palette.setColor(QPalette::Base, dark ? QColor(0x1E, 0x1E, 0x1E) : Qt::white);
        palette.setColor(QPalette::AlternateBase, palette.color(QPalette::Base));
        palette.setColor(QPalette::Text, dark ? QColor(0xE6, 0xE6, 0xE6) : Qt::black);
        view->setPalette(palette);
        at(0x20); // the cursor away from the first row
        view->viewport()->repaint();
        const QImage image = view->viewport()->grab().toImage();
        const GridColours colours =
            gridColours(view->palette(), QPalette::Active, view->appearance());
        const int top = layout->headerHeight();
        const auto textPixels = [&](int x) {
            int count = 0;
            for (int y = top; y < top + 2; ++y) {
                for (int dx = 0; dx < 3; ++dx) {
                    count += image.pixelColor(x + dx, y).rgb() == colours.text.rgb();
                }
            }
            return count;
        };
        EXPECT_GE(textPixels(layout->digitX(2, 0)), 5) << "hex cells";
        EXPECT_GE(textPixels(layout->asciiCellX(2)), 5) << "ASCII cell";
        EXPECT_EQ(textPixels(layout->digitX(3, 0)), 0) << "an unmarked byte";
    }
}

TEST_F(BookmarksView, TheWindowListsRenamesJumpsAndStaysCurrent) {
    ASSERT_TRUE(document->bookmarks().set(0x200));
    ASSERT_TRUE(document->bookmarks().set(0x30, "header"));
    std::unique_ptr<QMenu> menu = view->createContextMenu();
    QAction* open = action(*menu, "B&ookmarks...");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B));
    open->trigger();
    BookmarksWindow* window = view->tools().bookmarksWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), &dialog) << "owned by the dialog";
    BookmarkListModel& model = window->model();
    const auto item = [&](int row) {
        return model.data(model.index(row), Qt::DisplayRole).toString().toStdString();
    };
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(item(0), "00000030  header");
    EXPECT_EQ(item(1), "00000200");
    EXPECT_EQ(window->message(), "2 bookmarks");

    // Renamed in the Name field, and in place with F2.
    window->list()->setFocus();
    window->list()->setCurrentIndex(model.index(1));
    window->nameField()->setText("table");
    emit window->nameField()->editingFinished();
    EXPECT_EQ(item(1), "00000200  table");
    QTest::keyClick(window->list(), Qt::Key_F2);
    auto* editor = window->list()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "strings");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits in a queued call
    EXPECT_EQ(item(1), "00000200  strings");
    EXPECT_EQ(document->bookmarks().at(0x200)->name, "strings");

    // Enter moves the grid's cursor there and says the name.
    window->list()->setFocus();
    QTest::keyClick(window->list(), Qt::Key_Return);
    EXPECT_EQ(view->session().cursor().offset, 0x200u);
    EXPECT_EQ(lastSaid().rfind("Bookmark strings", 0), 0u) << lastSaid();

    // An insert before both moves them; the list follows.
    at(0);
    QTest::keyClick(view, Qt::Key_Insert);
    QTest::keyClicks(view, "ab");
    EXPECT_EQ(item(0), "00000031  header");
    EXPECT_EQ(item(1), "00000201  strings");

    // Delete clears the current one; Escape closes and gives the grid the focus.
    window->list()->setFocus();
    window->list()->setCurrentIndex(model.index(0));
    QTest::keyClick(window->list(), Qt::Key_Delete);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(item(0), "00000201  strings");
    EXPECT_EQ(window->nameField()->text(), "strings") << "the next one is current";
    QTest::keyClick(window->list(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return view->hasFocus(); }));

    // A Load (a new attach) takes them away.
    OwnedBuffer other;
    other.assign({1, 2, 3});
    document->attach(&other.variant);
    view->refresh();
    window = &view->tools().showBookmarks();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(window->message(), "No bookmarks: Ctrl+B sets one on the cursor's byte.");
    window->close();
    document->attach(&buffer.variant);
}

} // namespace
} // namespace bytegrid
