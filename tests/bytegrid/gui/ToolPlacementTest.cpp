// The grid's tool windows take the dialog's font and open beside the dialog, never over the
// rows around the cursor where the screen allows. ctest runs these at QT_SCALE_FACTOR=2 too.
#include "bytegrid/gui/GridView.h"

#include "bytegrid/gui/KeysWindow.h"
#include "bytegrid/gui/ToolPlacement.h"

#include "bytegrid/GridTestData.h"

#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace bytegrid {
namespace {

// Every test calls open() first: view is null until then, and tools() goes through it. owner is
// the parent of view, and members are destroyed in reverse, so the widgets go before the document
// and the buffer it is attached to.
class ToolPlacement : public ::testing::Test {
protected:
    // A dialog stand-in with its own font, at rect, its grid filling it, the cursor at offset.
    void open(const QRect& rect, std::uint64_t offset) {
        std::vector<unsigned char> bytes(0x400);
        buffer.assign(bytes);
        document->attach(&buffer.variant);
        layout->setRequestedColumns(8);
        owner = std::make_unique<QWidget>();
        owner->setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
        owner->setGeometry(rect);
        view = new GridView(document, layout, owner.get());
        view->setGeometry(owner->rect());
        owner->show();
        // The tests compare frameGeometry(), which takes in the window's frame only once the
        // window system has put the window up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
        ASSERT_TRUE(view->session().goTo(offset));
        view->showCursor();
    }

    [[nodiscard]] QRect screen() const {
        return QGuiApplication::primaryScreen()->availableGeometry();
    }

    // Each tool window, opened.
    std::vector<QWidget*> tools() {
        // The braces evaluate left to right, and all three windows are open together by the time
        // the caller has the list.
        return {&view->showInspector(), &view->showReplace(), &view->showKeys()};
    }

    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    std::unique_ptr<QWidget> owner;
    GridView* view = nullptr;
};

TEST_F(ToolPlacement, ToolWindowsTakeTheDialogsFont) {
    open(QRect(screen().topLeft(), screen().size() / 3), 0);
    for (QWidget* tool : tools()) {
        SCOPED_TRACE(tool->windowTitle().toStdString());
        // open() set 7 point DejaVu Sans on the dialog alone, so a tool can match it only by
        // taking it over. Children are held to family and size, which leaves them free to be bold,
        // say.
        EXPECT_EQ(tool->font(), owner->font()) << "not the desktop's";
        for (const QWidget* child : tool->findChildren<QWidget*>()) {
            EXPECT_EQ(child->font().family(), owner->font().family());
            EXPECT_EQ(child->font().pointSize(), owner->font().pointSize());
        }
    }
}

TEST_F(ToolPlacement, TheKeysWindowFitsTheScreen) {
    open(QRect(screen().topLeft(), screen().size() / 3), 0);
    const QRect keys = view->showKeys().frameGeometry();
    EXPECT_LE(keys.width(), screen().width());
    EXPECT_LE(keys.height(), screen().height() / 2) << "the rows around the cursor can stay clear";
}

TEST_F(ToolPlacement, BesideTheDialogWhereThereIsRoom) {
    const QRect room = screen();
    const struct {
        const char* name;
        QRect dialog;
    } cases[] = {
        {"room on the right", QRect(room.topLeft(), QSize(room.width() / 3, room.height() / 2))},
        {"room on the left only", QRect(room.right() - room.width() / 3 + 1, room.top(),
                                        room.width() / 3, room.height() / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.dialog, 0);
        for (QWidget* tool : tools()) {
            SCOPED_TRACE(tool->windowTitle().toStdString());
            const QRect placed = tool->frameGeometry();
            // Only a tool that fits beside the dialog with 8 pixels to spare is held to this: 1200
            // less 400 leaves 800, so one up to 792 wide must stay clear of it.
            if (room.width() - c.dialog.width() >= placed.width() + 8) {
                EXPECT_FALSE(placed.intersects(owner->frameGeometry()));
            }
        }
        for (QWidget* tool : tools()) {
            tool->close();
        }
        // view goes first, which takes it off owner's children. After owner.reset() it would
        // already be deleted, and this would delete it twice.
        delete view;
        owner.reset();
    }
}

TEST_F(ToolPlacement, WithoutRoomBesideItTheRowsAroundTheCursorStayClear) {
    const QRect room = screen();
    // 0x400 bytes in rows of 8 are 128 rows, so offset 0 is in the first and 0x3F8 (127 * 8)
    // starts the last.
    for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{0x3F8}}) {
        SCOPED_TRACE(offset);
        open(room, offset); // the dialog fills the screen
        const QRect clear = rowsAroundCursor(view);
        // A null rectangle intersects nothing, so the check below would pass without having tested
        // anything.
        ASSERT_FALSE(clear.isEmpty());
        for (QWidget* tool : tools()) {
            SCOPED_TRACE(tool->windowTitle().toStdString());
            const QRect placed = tool->frameGeometry();
            EXPECT_TRUE(room.contains(placed) || placed.height() > room.height());
            // The tool and the rows can be kept apart when their heights together fit: with rows
            // 100 high on a screen of 1000, a tool up to 900 must leave them clear.
            if (placed.height() + clear.height() <= room.height()) {
                EXPECT_FALSE(placed.intersects(clear))
                    << "placed at " << placed.y() << ".." << placed.bottom() << ", rows "
                    << clear.y() << ".." << clear.bottom();
            }
            tool->close();
        }
        delete view;
        owner.reset();
    }
}

} // namespace
} // namespace bytegrid
