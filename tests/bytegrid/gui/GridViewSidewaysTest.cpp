// Scrolling sideways: the address column and the header's address cell stay put, the cells pass
// under them, and clicks and the cursor follow what is shown.
#include "bytegrid/gui/GridView.h"

#include "bytegrid/gui/GridPainter.h"

#include "bytegrid/GridTestData.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace bytegrid {
namespace {

class GridViewSideways : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<unsigned char> bytes;
        for (int i = 0; i < 96; ++i) {
            bytes.push_back(static_cast<unsigned char>(0x10 + i));
        }
        buffer.assign(bytes);
        document->attach(&buffer.variant);
        layout->setUnitSize(UnitSize::DoubleWord);
        layout->setRequestedColumns(8); // wider than the window
        view = std::make_unique<GridView>(document, layout);
        view->resize(300 + OverviewStrip::kWidth, 200); // 300 beside the overview strip
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->refresh();
    }

    QImage grab() {
        view->viewport()->repaint();
        return view->viewport()->grab().toImage();
    }

    QScrollBar& bar() { return *view->horizontalScrollBar(); }

    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    std::unique_ptr<GridView> view;
};

TEST_F(GridViewSideways, TheAddressColumnStaysPutAndTheCellsPassUnderIt) {
    const QImage before = grab();
    ASSERT_GT(bar().maximum(), 0) << "the rows must be wider than the window";
    bar().setValue(bar().maximum());
    const QImage after = grab();
    const QString folder = QCoreApplication::applicationDirPath() + "/../artifacts";
    QDir().mkpath(folder);
    EXPECT_TRUE(after.save(folder + "/grid-scrolled-sideways.png"));

    const int pinned = layout->pinnedWidth();
    ASSERT_EQ(pinned, (Layout::kMarginCells + 8 + Layout::kAddressGapCells) * layout->cellWidth());
    const QRect header(0, 0, pinned, layout->headerHeight() - 1); // above the header's rule
    const QRect rows = GridPainter::rowsRect(*layout, view->viewport()->size());
    const QRect addresses(0, rows.top(), pinned, rows.height());
    EXPECT_EQ(before.copy(header), after.copy(header)) << "the caption \"Address\" is whole";
    EXPECT_EQ(before.copy(addresses), after.copy(addresses)) << "every address is whole";
    const QRect cells(pinned, rows.top(), rows.width() - pinned, rows.height());
    EXPECT_NE(before.copy(cells), after.copy(cells)) << "the cells did scroll";
    bar().setValue(0);
    EXPECT_EQ(grab(), before) << "and scroll back as they were";
}

TEST_F(GridViewSideways, ClicksAndTheCursorSeeOnlyTheCellsShown) {
    bar().setValue(bar().maximum());
    const QRect rows = GridPainter::rowsRect(*layout, view->viewport()->size());
    const int y = rows.top() + layout->rowHeight() / 2;
    // The first cell right of the address column is the one the scroll brought there...
    const int x = layout->pinnedWidth() + layout->cellWidth() / 2;
    const std::optional<GridPosition> shown =
        layout->positionAt(x + bar().value(), layout->rowHeight() / 2);
    ASSERT_TRUE(shown);
    ASSERT_NE(shown->offset, 0u);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_EQ(view->session().cursor(), *shown);
    // ...and a click on the address lands there too, never on a cell scrolled under it.
    QTest::keyClick(view.get(), Qt::Key_Right);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(layout->addressX() + 2, y));
    EXPECT_EQ(view->session().cursor(), *shown);
    // Home brings the first unit out from under the address column.
    QTest::keyClick(view.get(), Qt::Key_Home);
    EXPECT_EQ(bar().value(), 0);
    EXPECT_EQ(view->viewportX(layout->digitX(3, 0)), layout->pinnedWidth());
}

} // namespace
} // namespace bytegrid
