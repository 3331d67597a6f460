// The grid's widget offscreen: what it paints, how much of it, and scrolling past 2^31 rows.
#include "bytegrid/GridView.h"

#include "FontCheck.h"
#include "GridTestData.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <QFontMetrics>
#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace bytegrid {
namespace {

// Drives a GridView with keys, mouse, wheel and scroll bar, and judges it by its painted pixels,
// its first row and its session's cursor and selection. Test and view share one Document and one
// Layout, so the expected rectangles come from the same geometry the view paints with. The owner's
// VARIANT is attached in SetUp while still empty; a test then fills the buffer, shows the view and
// refreshes it, directly or through paint(), before it looks at the result.
class GridViewTest : public ::testing::Test {
protected:
    // Sixteen columns are fixed here so that row r starts at offset 16 * r; tests that need other
    // widths set the columns again before they show the view.
    void SetUp() override {
        document->attach(&buffer.variant);
        layout->setRequestedColumns(16);
        view = std::make_unique<GridView>(document, layout);
        view->resize(640, 240);
    }

    // Returns void because ASSERT_TRUE leaves a function with a plain return.
    void showView() {
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Layout positions are measured from the start of the content, so a mouse position in the
    // viewport is the layout's x less this value.
    [[nodiscard]] int horizontalScroll() const { return view->horizontalScrollBar()->value(); }

    // Refreshes first, because the owner can change its array without the view hearing of it. The
    // viewport is grabbed rather than the whole widget, so image coordinates leave out the frame
    // and match the layout's.
    QImage paint() {
        view->refresh();
        return view->viewport()->grab().toImage();
    }

    // Pixels of the given colour (within a tolerance) inside rect.
    static int countColour(const QImage& image, const QRect& rect, QColor colour) {
        int count = 0;
        // QRect's bottom() and right() are the last pixels inside, hence <=. A rectangle of zero
        // width or height gives no passes and a count of 0.
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // All three channels must differ by less than 40, which also takes in blended
                // glyph edges close to the colour. Pure red (255) and the 0xC0 red (192) of
                // changed bytes are 63 apart, so neither counts as the other.
                count += std::abs(c.red() - colour.red()) < 40 &&
                         std::abs(c.green() - colour.green()) < 40 &&
                         std::abs(c.blue() - colour.blue()) < 40;
            }
        }
        return count;
    }

    // Declared first and so destroyed last: the document points at this VARIANT, and the view uses
    // the document.
    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    std::unique_ptr<GridView> view;
};

TEST_F(GridViewTest, PaintsTextInTheStoredColoursOnlyWhereRowsAre) {
    buffer.assign({0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x21}); // one row
    Appearance appearance;
    appearance.textColour = 0x0000FF; // COLORREF: red in the low byte
    appearance.backColour = 0x00FF00; // green
    appearance.focusRectangle = false;
    view->setAppearance(appearance);
    showView();
    const QImage image = paint();
    const int rowHeight = layout->rowHeight();
    const int top = layout->headerHeight();
    const QRect firstRow(0, top, image.width(), rowHeight);
    // Down to the status row, which is pinned at the bottom.
    const QRect belowRows(0, top + rowHeight, image.width(),
                          image.height() - top - rowHeight - layout->statusHeight());
    EXPECT_GT(countColour(image, firstRow, Qt::red), 20) << "text of row 0 in the text colour";
    EXPECT_EQ(countColour(image, belowRows, Qt::red), 0) << "nothing below the last row";
    // Leaves out the top pixel line of the status row, so the count rests on what is drawn below
    // that line.
    const QRect status(0, image.height() - layout->statusHeight() + 1, image.width(),
                       layout->statusHeight() - 1);
    EXPECT_GT(countColour(image, status, Qt::red), 20) << "the status row's text";
    // The count must equal the area, so a single pixel below the rows in another colour fails the
    // test.
    EXPECT_EQ(countColour(image, belowRows, Qt::green), belowRows.width() * belowRows.height());
    // Six bytes: nothing is painted right of the sixth ASCII character.
    const QRect pastAscii(layout->asciiX(6), top, image.width() - layout->asciiX(6), rowHeight);
    EXPECT_EQ(countColour(image, pastAscii, Qt::red), 0);
    EXPECT_GT(
        countColour(image,
                    QRect(layout->asciiX(0), top, layout->asciiX(6) - layout->asciiX(0), rowHeight),
                    Qt::red),
        0);
}

TEST_F(GridViewTest, ChangedBytesStandOutUntilSaved) {
    buffer.assign({0x41, 0x42, 0x43, 0x44});
    showView();
    ASSERT_TRUE(document->overwrite(2, std::array{std::byte{0x5A}}));
    const int top = layout->headerHeight();
    const int cell = layout->cellWidth();
    // Both hex digits of a byte, from the left edge of the first one. The rectangle is placed in
    // row 0, which holds for offsets below 16.
    const auto digits = [&](std::uint64_t offset) {
        return QRect(layout->digitX(offset, 0), top, 2 * cell, layout->rowHeight());
    };
    const QRect character(layout->asciiCellX(2), top, cell, layout->rowHeight());
    const QColor changed(0xC0, 0x00, 0x00);

    const QImage edited = paint();
    EXPECT_GT(countColour(edited, digits(2), changed), 5);
    EXPECT_GT(countColour(edited, character, changed), 2);
    // The neighbours on both sides stay plain, so the mark belongs to the byte and not to its row.
    EXPECT_EQ(countColour(edited, digits(1), changed), 0);
    EXPECT_EQ(countColour(edited, digits(3), changed), 0);

    // Clearing the modified flag also drops the marks of changed bytes; the next paint shows them
    // in the normal colour.
    document->setModified(false);
    const QImage saved = paint();
    EXPECT_EQ(countColour(saved, digits(2), changed), 0);
    EXPECT_EQ(countColour(saved, character, changed), 0);
}

// The header shows which columns are on even with nothing to show in them.
TEST_F(GridViewTest, HeaderShowsTheColumnsInUseWithoutABuffer) {
    Appearance appearance;
    appearance.textColour = 0x0000FF;
    appearance.focusRectangle = false;
    view->setAppearance(appearance);
    layout->setRequestedColumns(4);
    showView();
    const int top = layout->headerHeight();
    // Ink of the captions, above the rule that closes the header.
    const auto inkIn = [&](const QImage& image, int left, int right) {
        return countColour(image, QRect(left, 0, right - left, top - 1), Qt::red);
    };
    // Measures the three captions apart: from the address to the first unit, from the first unit
    // to the right edge of the fourth, and from the ASCII column to the edge of the image.
    const auto columnInk = [&](const QImage& image) {
        return std::array<int, 3>{
            inkIn(image, layout->addressX(), layout->unitX(0)),
            inkIn(image, layout->unitX(0), layout->unitX(3) + layout->unitWidth()),
            inkIn(image, layout->asciiX(0), image.width())};
    };
    const QImage all = paint();
    const auto ink = columnInk(all);
    EXPECT_GT(ink[0], 10) << "address caption";
    EXPECT_GT(ink[1], 10) << "unit offsets";
    EXPECT_GT(ink[2], 10) << "ASCII caption";
    // The status row has text of its own in the same red, so its height is taken off as well as
    // the header's.
    const int rowsHeight = all.height() - top - layout->statusHeight();
    EXPECT_EQ(countColour(all, QRect(0, top, all.width(), rowsHeight), Qt::red), 0) << "no rows";
    EXPECT_EQ(view->lastPaintedRows(), 0u);

    layout->setAddressShown(false);
    layout->setAsciiRequested(false);
    // The lambdas ask the layout for positions at the time of the call, so the checks below use
    // the places the units have once the address is hidden.
    const QImage bare = paint();
    EXPECT_EQ(inkIn(bare, 0, layout->unitX(0)), 0) << "no address caption";
    EXPECT_EQ(inkIn(bare, layout->unitX(3) + layout->unitWidth(), bare.width()), 0)
        << "no ASCII caption";
    EXPECT_GT(inkIn(bare, layout->unitX(0), layout->unitX(3) + layout->unitWidth()), 10);
}

TEST_F(GridViewTest, PaletteColoursWhenNotOwnColours) {
    buffer.assign({0x41});
    Appearance appearance;
    appearance.ownColours = false;
    // A green that must not show: with ownColours off the stored colour is ignored and the
    // palette's base is painted.
    appearance.backColour = 0x00FF00;
    view->setAppearance(appearance);
    showView();
    const QImage image = paint();
    const QColor base = view->palette().color(QPalette::Base);
    // One byte fills part of row 0, so the middle of the image is plain background.
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), base);
}

TEST_F(GridViewTest, PaintsOnlyTheRowsInTheUpdatedArea) {
    ASSERT_TRUE(buffer.allocate(1 << 20)); // 65536 rows of 16
    showView();
    view->refresh();
    // repaint() paints before it returns, so lastPaintedRows() describes this paint; update()
    // would only queue one.
    view->viewport()->repaint();
    const int rowHeight = layout->rowHeight();
    const int visible = view->visibleRows();
    EXPECT_GE(view->lastPaintedRows(), static_cast<std::uint64_t>(visible));
    // visibleRows() counts whole rows; the one extra allows for a row cut off at the bottom.
    EXPECT_LE(view->lastPaintedRows(), static_cast<std::uint64_t>(visible + 1));
    // Exactly row 1, below the header row.
    view->viewport()->repaint(QRect(0, layout->headerHeight() + rowHeight, 50, rowHeight));
    // The area ends on the last pixel line of row 1. Counting row 2 as well would mean that the
    // view rounds the lower edge one pixel too far.
    EXPECT_EQ(view->lastPaintedRows(), 1u);
    view->viewport()->repaint(QRect(0, 0, 50, layout->headerHeight())); // the header alone
    EXPECT_EQ(view->lastPaintedRows(), 0u);
}

TEST_F(GridViewTest, FrameFontAndFocus) {
    Appearance appearance;
    appearance.fontHeight = 20;
    view->setAppearance(appearance);
    EXPECT_EQ(view->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(view->frameShadow(), QFrame::Sunken);
    // The stored height is a line height, so the font must be the largest whose lines fit in 20
    // pixels, not one of pixel size 20.
    EXPECT_TRUE(LinesFit(view->font(), 20));
    EXPECT_TRUE(view->font().fixedPitch());
    EXPECT_EQ(view->focusPolicy(), Qt::StrongFocus);
    appearance.sunkenBorder = false;
    view->setAppearance(appearance);
    EXPECT_EQ(view->frameShape(), QFrame::NoFrame);

    buffer.assign({1, 2, 3});
    showView();
    view->clearFocus();
    // Focus changes arrive through the event loop, so the image is taken once the view has really
    // lost it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->hasFocus(); }));
    const QImage unfocused = paint();
    // A widget has focus only in the active window, so setFocus() alone may not be enough.
    view->activateWindow();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }));
    EXPECT_NE(paint(), unfocused) << "the focus is shown";
    appearance.focusRectangle = false;
    view->setAppearance(appearance);
    // Without the rectangle the cursor alone shows the focus: filled instead of framed.
    const QImage focused = paint();
    const QRect cursor(layout->digitX(0, 0), layout->headerHeight(), layout->cellWidth(),
                       layout->rowHeight());
    // The four parts lie above, below, left and right of the cursor's cell and together cover the
    // rest of the image. If the cell's top is 20 and its height 16, bottom() is 35, so the lower
    // part starts at 36.
    for (const QRect& part :
         {QRect(0, 0, focused.width(), cursor.top()),
          QRect(0, cursor.bottom() + 1, focused.width(), focused.height() - cursor.bottom() - 1),
          QRect(0, cursor.top(), cursor.left(), cursor.height()),
          QRect(cursor.right() + 1, cursor.top(), focused.width() - cursor.right() - 1,
                cursor.height())}) {
        EXPECT_EQ(focused.copy(part), unfocused.copy(part)) << "outside the cursor's cell";
    }
    EXPECT_NE(focused.copy(cursor), unfocused.copy(cursor));
}

TEST_F(GridViewTest, KeysMoveTheCursorAndTheViewFollowsIt) {
    ASSERT_TRUE(buffer.allocate(16 * 1000)); // 1000 rows, and the append row
    showView();
    view->refresh();
    const auto visible = static_cast<std::uint64_t>(view->visibleRows());
    const EditSession& session = view->session();
    // Written as i + 1 < visible so that an unsigned visible of 0 cannot wrap. With 10 visible
    // rows this is 9 presses, which puts the cursor on row 9, the last whole row in view.
    for (std::uint64_t i = 0; i + 1 < visible; ++i) {
        QTest::keyClick(view.get(), Qt::Key_Down);
    }
    EXPECT_EQ(session.cursor().offset, 16 * (visible - 1));
    EXPECT_EQ(view->firstRow(), 0u) << "the cursor is still in view";
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(view->firstRow(), 1u) << "scrolled by one row to keep the cursor in view";
    QTest::keyClick(view.get(), Qt::Key_PageDown);
    // With 10 visible rows the cursor goes from row 10 to row 20 and the first row from 1 to 11,
    // so the cursor stays on the last whole row.
    EXPECT_EQ(session.cursor().offset, 16 * (2 * visible));
    EXPECT_EQ(view->firstRow(), 1 + visible);
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(session.cursor().offset, 16000u) << "the append place";
    EXPECT_EQ(view->firstRow(), view->maxFirstRow());
    // The 16000 bytes fill rows 0 to 999 exactly, so the append place needs row 1000, the 1001st.
    // With 10 visible rows the last first row is 991.
    EXPECT_EQ(view->maxFirstRow(), 1001 - visible);
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(session.cursor().offset, 0u);
    EXPECT_EQ(view->firstRow(), 0u);
    QTest::keyClick(view.get(), Qt::Key_Up);
    EXPECT_EQ(view->firstRow(), 0u);

    // The wheel and the scroll bar move the view, not the cursor.
    QWheelEvent wheel(QPointF(10, 40), view->mapToGlobal(QPointF(10, 40)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    // One wheel notch, an angle delta of -120, moves the view down three rows.
    EXPECT_EQ(view->firstRow(), 3u);
    view->verticalScrollBar()->setValue(500); // a user's drag
    // With about a thousand rows the bar's values are row numbers, so no scaling comes between 500
    // and row 500.
    EXPECT_EQ(view->firstRow(), 500u);
    EXPECT_EQ(session.cursor().offset, 0u);
}

TEST_F(GridViewTest, ScrollsOverMoreThanTwoToTheThirtyOneRows) {
    layout->setRequestedColumns(1);
    const ULONG length = 0x80100000u; // 2^31 + 2^20 rows of one byte
    if (!buffer.allocate(length)) {
        GTEST_SKIP() << "no address space for a 2 GiB buffer";
    }
    showView();
    view->refresh();
    QScrollBar* bar = view->verticalScrollBar();
    const std::uint64_t maxFirst = view->maxFirstRow();
    EXPECT_GT(maxFirst, static_cast<std::uint64_t>(INT_MAX));
    // The first row no longer fits the bar's int, so the bar runs over a fixed scaled range and
    // ScrollMapping converts between its values and rows.
    EXPECT_EQ(bar->maximum(), ScrollMapping::kScaledMaximum);
    bar->setValue(bar->maximum());
    // The end of the bar must reach the last first row exactly, or the final rows could not be
    // reached by dragging.
    EXPECT_EQ(view->firstRow(), maxFirst);
    bar->setValue(bar->maximum() / 2);
    // A step of the scaled bar can stand for more than one row, so the middle is held to within 4
    // rows and not to an exact one.
    EXPECT_NEAR(static_cast<double>(view->firstRow()), static_cast<double>(maxFirst) / 2, 4.0);
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->session().cursor().offset, length) << "the append place";
    EXPECT_EQ(view->firstRow(), maxFirst);
    EXPECT_EQ(bar->value(), bar->maximum());
    // Written straight into the owner's array, without the document or the view being told.
    static_cast<BYTE*>(buffer.variant.parray->pvData)[length - 1] = 0x5A;
    view->viewport()->repaint();
    EXPECT_LE(view->lastPaintedRows(), 64u) << "a paint costs the window, not the buffer";
    EXPECT_EQ(view->firstRow() + static_cast<std::uint64_t>(view->visibleRows()),
              layout->displayedRowCount());
    QTest::keyClick(view.get(), Qt::Key_PageUp);
    // The row is the exact position and the bar shows its scaled value, so the expected value is
    // computed from the row.
    EXPECT_EQ(bar->value(), ScrollMapping(maxFirst).valueFor(view->firstRow()));

    // A click on the last byte's cell, rows past 2^31 down, finds that byte.
    const int lastRowTop = layout->headerHeight() +
                           static_cast<int>(length - 1 - view->firstRow()) * layout->rowHeight();
    // With one column a byte's row number is its offset. The click goes a little inside the cell
    // of the second digit, which is why the cursor is then expected at digit 1 of the hex area.
    const QPoint lastByte(layout->digitX(0, 1) - horizontalScroll() + 1, lastRowTop + 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, lastByte);
    EXPECT_EQ(view->session().cursor(), (GridPosition{length - 1, 1, Area::Hex}));
    QTest::keyClick(view.get(), Qt::Key_Up, Qt::ShiftModifier);
    // The clicked byte stays as the anchor while Shift moves the cursor. One row is one byte here,
    // so Up goes back by one offset.
    EXPECT_EQ(view->session().selection(), (ByteRange{length - 2, length - 1}));
    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->session().selection(), (ByteRange{0, length - 1}));
    EXPECT_EQ(view->firstRow(), 0u);
}

} // namespace
} // namespace bytegrid
