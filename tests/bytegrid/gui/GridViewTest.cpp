// The grid's widget offscreen: what it paints, how much of it, and scrolling past 2^31 rows.
#include "bytegrid/gui/GridView.h"

#include "bytegrid/gui/Contrast.h"
#include "bytegrid/gui/GridPainter.h"

#include "bytegrid/FontCheck.h"
#include "bytegrid/GridTestData.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWheelEvent>

#include <QFontMetrics>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace bytegrid {
namespace {

// Shows a real GridView offscreen and judges it from outside: by the pixels of its grabbed
// viewport, by its count of painted rows, and by its cursor and scroll bar positions. The tests
// and the view share one layout, so the rectangles a test inspects come from the same geometry the
// view paints with. Most tests fill the buffer, show the view, then grab an image, which refreshes
// first; comparisons between states grab once before and once after the change. The focus tests
// wait for focus to really arrive or leave before each grab, since the cursor and the cue look
// different then.
class GridViewTest : public ::testing::Test {
protected:
    // The document is given the address of the variant while the buffer has nothing in it yet.
    // Tests fill the buffer afterwards and depend on a refresh to bring the new contents into
    // view.
    void SetUp() override {
        document->attach(&buffer.variant);
        layout->setRequestedColumns(16);
        view = std::make_unique<GridView>(document, layout);
        view->resize(640, 240);
    }

    // The fatal assertion returns from this helper, not from the calling test. Sizes and focus can
    // be relied on once the window is exposed, so call it before measuring or painting.
    void showView() {
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    [[nodiscard]] int horizontalScroll() const { return view->horizontalScrollBar()->value(); }

    // Refreshes first, so that bytes, layout or appearance changed since the last paint are picked
    // up. The viewport alone is grabbed: (0, 0) is the header's top left corner, and the scroll
    // bars and the frame are not in the image.
    QImage paint() {
        view->refresh();
        return view->viewport()->grab().toImage();
    }

    // Pixels of the given colour (within a tolerance) inside rect.
    static int countColour(const QImage& image, const QRect& rect, QColor colour) {
        // A QRect's right() and bottom() are its last column and row, hence the inclusive loops.
        // The rect must lie inside the image.
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Each channel may be off by up to 39, which lets in the softened edges of glyphs.
                // For pure red that is red 216 to 255 with green and blue 0 to 39. The comparison
                // adds 1 or 0.
                count += std::abs(c.red() - colour.red()) < 40 &&
                         std::abs(c.green() - colour.green()) < 40 &&
                         std::abs(c.blue() - colour.blue()) < 40;
            }
        }
        return count;
    }

    // Declaration order matters: members are destroyed from the last to the first, so the view
    // goes before the layout and the document it was given, and the variant outlives the document
    // that was attached to it.
    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    std::unique_ptr<GridView> view;
};

TEST_F(GridViewTest, PaintsTextInTheStoredColoursOnlyWhereRowsAre) {
    // Six bytes in a row of sixteen leave ten places empty, which is what the check to the right
    // of the ASCII text needs.
    buffer.assign({0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x21}); // one row
    Appearance appearance;
    appearance.textColour = 0x0000FF; // COLORREF: red in the low byte
    appearance.backColour = 0x00FF00; // green
    appearance.ownColours = true;
    // The focus cue would put other pixels among the rows and spoil the check that the area below
    // them is plain background.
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
    // Ink is checked against a low bound, not an exact number, since the count depends on the
    // font's glyphs. Absence is checked as exactly 0.
    EXPECT_GT(countColour(image, firstRow, Qt::red), 20) << "text of row 0 in the text colour";
    EXPECT_EQ(countColour(image, belowRows, Qt::red), 0) << "nothing below the last row";
    const QRect status(0, image.height() - layout->statusHeight() + 1, image.width(),
                       layout->statusHeight() - 1);
    EXPECT_GT(countColour(image, status, Qt::red), 20) << "the status row's text";
    // The count equals the area, so every pixel between the last row and the status row has the
    // background colour.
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
    // Byte 2 goes from 0x43 to 0x5A through the document, not by writing to the buffer, so that
    // the document knows which byte changed.
    ASSERT_TRUE(document->overwrite(2, std::array{std::byte{0x5A}}));
    const int top = layout->headerHeight();
    const int cell = layout->cellWidth();
    const auto digits = [&](std::uint64_t offset) {
        return QRect(layout->digitX(offset, 0), top, 2 * cell, layout->rowHeight());
    };
    const QRect character(layout->asciiCellX(2), top, cell, layout->rowHeight());
    // With the tolerance of 39 this matches red from 153 to 231 and green and blue up to 39, so
    // neither black text nor pure red is counted as a change mark.
    const QColor changed(0xC0, 0x00, 0x00);

    const QImage edited = paint();
    EXPECT_GT(countColour(edited, digits(2), changed), 5);
    EXPECT_GT(countColour(edited, character, changed), 2);
    // The neighbours on both sides stay unmarked, which shows that the mark belongs to the byte
    // and not to its row.
    EXPECT_EQ(countColour(edited, digits(1), changed), 0);
    EXPECT_EQ(countColour(edited, digits(3), changed), 0);

    // Nothing is written to a file here: clearing the modified flag is by itself what must take
    // the marks away.
    document->setModified(false);
    const QImage saved = paint();
    EXPECT_EQ(countColour(saved, digits(2), changed), 0);
    EXPECT_EQ(countColour(saved, character, changed), 0);
}

// The header shows which columns are on even with nothing to show in them.
TEST_F(GridViewTest, HeaderShowsTheColumnsInUseWithoutABuffer) {
    Appearance appearance;
    appearance.textColour = 0x0000FF;
    appearance.ownColours = true;
    appearance.focusRectangle = false;
    view->setAppearance(appearance);
    // Four columns give units 0 to 3, so unitX(3) + unitWidth() is the right edge of the last unit
    // in the checks below.
    layout->setRequestedColumns(4);
    showView();
    const int top = layout->headerHeight();
    // Ink of the captions, above the rule that closes the header.
    const auto inkIn = [&](const QImage& image, int left, int right) {
        return countColour(image, QRect(left, 0, right - left, top - 1), Qt::red);
    };
    // Splits the header into three bands: from the address to the first unit, across the units,
    // and from the ASCII column to the image's edge. Counted apart, one caption can't make up for
    // another that is missing.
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
    const int rowsHeight = all.height() - top - layout->statusHeight();
    EXPECT_EQ(countColour(all, QRect(0, top, all.width(), rowsHeight), Qt::red), 0) << "no rows";
    EXPECT_EQ(view->lastPaintedRows(), 0u);

    // Hiding columns can move the others, so the bounds below are asked of the layout again after
    // the paint instead of being kept from the first image.
    layout->setAddressShown(false);
    layout->setAsciiRequested(false);
    const QImage bare = paint();
    EXPECT_EQ(inkIn(bare, 0, layout->unitX(0)), 0) << "no address caption";
    EXPECT_EQ(inkIn(bare, layout->unitX(3) + layout->unitWidth(), bare.width()), 0)
        << "no ASCII caption";
    EXPECT_GT(inkIn(bare, layout->unitX(0), layout->unitX(3) + layout->unitWidth()), 10);
}

// A dark theme's palette, as a desktop sets it for every window.
QPalette darkPalette() {
    // The constructor takes the button and window colours and derives the other roles from them.
    // The roles listed below then replace the derived ones, Button included.
    QPalette palette(QColor(0x35, 0x35, 0x35), QColor(0x30, 0x30, 0x30));
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::Base, QColor(0x24, 0x24, 0x24)},
        {QPalette::AlternateBase, QColor(0x2E, 0x2E, 0x2E)},
        {QPalette::Text, QColor(0xE0, 0xE0, 0xE0)},
        {QPalette::Button, QColor(0x40, 0x40, 0x40)},
        {QPalette::ButtonText, QColor(0xF0, 0xF0, 0xF0)},
        {QPalette::Highlight, QColor(0x2A, 0x5A, 0xA0)},
        {QPalette::HighlightedText, Qt::white},
    };
    // Active and Inactive get the same colours, so the expected values hold whether or not the
    // test window is the active one.
    for (const auto& [role, colour] : roles) {
        palette.setColor(QPalette::Active, role, colour);
        palette.setColor(QPalette::Inactive, role, colour);
    }
    // Differs from the 0x24 grey of the enabled Base, so a grid that went on painting with the
    // enabled colours after being disabled would be noticed.
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    return palette;
}

// The commonest colour in rect, and the greatest contrast any pixel there has against it.
std::pair<QColor, double> backgroundAndInk(const QImage& image, const QRect& rect) {
    // Counts exact colours. The background is taken to be the commonest one, which holds as long
    // as glyphs cover less of the rect than the space around them. The rect must have at least one
    // pixel, or there is no commonest colour to read.
    std::map<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
    const QColor back = QColor::fromRgb(most->first);
    // 1.0 is the contrast of a colour with itself. A rect of one single colour therefore gives
    // exactly 1.0, and the check of the empty area below the rows compares with that.
    double ink = 1.0;
    for (const auto& [rgb, count] : counts) {
        ink = std::max(ink, contrastRatio(QColor::fromRgb(rgb), back));
    }
    return {back, ink};
}

TEST_F(GridViewTest, DarkPaletteCellsHeaderAndStatusRow) {
    std::vector<BYTE> bytes(40, 0x41);
    buffer.assign(bytes); // rows 0 and 1 whole, row 2 half
    // Offset 20 is row 1, column 4 (20 = 16 + 4), so the change mark sits on the alternate
    // background and away from the cursor on byte 0.
    ASSERT_TRUE(document->overwrite(20, std::array{std::byte{0x5A}}));
    const QPalette palette = darkPalette();
    view->setPalette(palette);
    showView();
    view->activateWindow();
    view->setFocus();
    // The cursor is filled only while the grid has the focus, and its fill is measured below, so
    // the grab has to wait for the focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }));
    const QImage image = paint();
    const int top = layout->headerHeight();
    const int height = layout->rowHeight();
    const int width = image.width();
    const QRect header(0, 0, width, top - 1); // above its rule
    // Starts at byte 2 to keep the hex cursor on byte 0 out of the measurement.
    const QRect row0(layout->digitX(2, 0), top, width - layout->digitX(2, 0), height);
    const QRect row1(0, top + height, layout->digitX(4, 0), height); // before the change
    const QRect status(0, image.height() - layout->statusHeight() + 1, width,
                       layout->statusHeight() - 1);
    const struct {
        const char* name;
        QRect rect;
        QPalette::ColorRole background;
    } regions[] = {{"header", header, QPalette::Button},
                   {"row 0", row0, QPalette::Base},
                   {"row 1", row1, QPalette::AlternateBase},
                   {"status row", status, QPalette::Button}};
    for (const auto& region : regions) {
        const auto [back, ink] = backgroundAndInk(image, region.rect);
        // The palette's current group is Active unless set otherwise, so these are the enabled
        // colours. The contrast check then asks for text that can be read on that background,
        // whatever its exact colour.
        EXPECT_EQ(back, palette.color(region.background)) << region.name;
        EXPECT_GE(ink, kReadableContrast) << region.name << ": its text";
    }
    // The widget below the vertical scroll bar lies outside the viewport, so the image grabbed
    // above doesn't include it and it is grabbed by itself.
    const QList<QWidget*> underBar = view->scrollBarWidgets(Qt::AlignBottom);
    ASSERT_EQ(underBar.size(), 1);
    const QImage corner = underBar.front()->grab().toImage();
    EXPECT_EQ(backgroundAndInk(corner, corner.rect().adjusted(0, 1, 0, 0)).first,
              palette.color(QPalette::Button))
        << "the status row's band goes on under the scroll bar";
    // Inside the focus cue, which frames the rows.
    const QRect empty(3, top + 4 * height, width - 6,
                      image.height() - layout->statusHeight() - top - 4 * height - 3);
    // Forty bytes end in the middle of row 2, so the rect, which starts where row 4 would be, must
    // be blank. A contrast of exactly 1.0 means that not one pixel differs from Base.
    EXPECT_EQ(backgroundAndInk(image, empty), std::make_pair(palette.color(QPalette::Base), 1.0))
        << "nothing but Base below the rows";

    // The cursor (byte 0) and the change mark (byte 20) against the rows they sit on.
    const QRect cursor(layout->digitX(0, 0), top, layout->cellWidth(), height);
    // Within the cursor's cell the commonest colour is the fill and the greatest contrast is its
    // digit. Both must hold: the fill has to stand out from the row, and the digit from the fill.
    const auto [cursorFill, cursorInk] = backgroundAndInk(image, cursor);
    EXPECT_GE(contrastRatio(cursorFill, palette.color(QPalette::Base)), kReadableContrast);
    EXPECT_GE(cursorInk, kReadableContrast) << "its digit";
    const QRect changed(layout->digitX(20, 0), top + height, 2 * layout->cellWidth(), height);
    // Looks for one pixel that is clearly red, at least 61 above green, and that also reaches a
    // contrast of 4.5 with the row's background. The shade itself is left open, unlike the fixed
    // colour checked with the default palette.
    bool readableRed = false;
    for (int y = changed.top(); y <= changed.bottom(); ++y) {
        for (int x = changed.left(); x <= changed.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            readableRed =
                readableRed || (c.red() > c.green() + 60 &&
                                contrastRatio(c, palette.color(QPalette::AlternateBase)) >= 4.5);
        }
    }
    EXPECT_TRUE(readableRed) << "the changed byte's digits in a readable red";

    view->setEnabled(false);
    const QImage disabled = paint();
    EXPECT_EQ(backgroundAndInk(disabled, row0).first,
              palette.color(QPalette::Disabled, QPalette::Base));
}

TEST_F(GridViewTest, APaletteOrStyleChangeRepaints) {
    // Counts the viewport's paint events. Returning false lets each event go on to the viewport,
    // so watching doesn't stop the painting.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    showView();
    // Lets the paints caused by showing the window run out before counting starts; otherwise one
    // of them could pass for the answer to the palette change.
    QTest::qWait(50);
    view->viewport()->installEventFilter(&counter);
    QApplication::setPalette(QPalette(Qt::darkGreen));
    const bool repainted = QTest::qWaitFor([&] { return counter.paints > 0; }, 2000);
    // The palette belongs to the whole application, so it is put back before the result is checked
    // and later tests in the same process don't start with a green one.
    QApplication::setPalette(QPalette());
    EXPECT_TRUE(repainted) << "the application's palette";
    counter.paints = 0;
    view->setPalette(darkPalette());
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000)) << "the grid's own";
    counter.paints = 0;
    // setStyle() doesn't take ownership. The style is a local of this test while the view is a
    // member of the fixture and would outlive it, hence the explicit reset at the end.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    view->setStyle(fusion.get());
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000)) << "style";
    view.reset(); // before its style
}

TEST_F(GridViewTest, PaintsOnlyTheRowsInTheUpdatedArea) {
    ASSERT_TRUE(buffer.allocate(1 << 20)); // 65536 rows of 16
    showView();
    view->refresh();
    view->viewport()->repaint();
    const int rowHeight = layout->rowHeight();
    const int visible = view->visibleRows();
    // One row more than the whole visible ones is allowed, for a last row that is partly cut off
    // by the bottom edge.
    EXPECT_GE(view->lastPaintedRows(), static_cast<std::uint64_t>(visible));
    EXPECT_LE(view->lastPaintedRows(), static_cast<std::uint64_t>(visible + 1));
    // Exactly row 1, below the header row.
    view->viewport()->repaint(QRect(0, layout->headerHeight() + rowHeight, 50, rowHeight));
    // The rect covers a single row from its first pixel line to its last. One line more on either
    // side would touch a neighbour and raise the count.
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
    EXPECT_TRUE(LinesFit(view->font(), 20));
    EXPECT_TRUE(view->font().fixedPitch());
    EXPECT_EQ(view->focusPolicy(), Qt::StrongFocus);
    appearance.sunkenBorder = false;
    view->setAppearance(appearance);
    EXPECT_EQ(view->frameShape(), QFrame::NoFrame);

    buffer.assign({1, 2, 3});
    showView();
    view->clearFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->hasFocus(); }));
    // Serves as the reference for both focused images below, so it must be taken after the focus
    // has really gone.
    const QImage unfocused = paint();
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
    // These four rects cover the whole image except the cursor's cell: above, below, left and
    // right of it. bottom() is the last line inside the cell, so a cell from y 30 to 49 in an
    // image 240 high leaves 240 - 49 - 1 = 190 lines below.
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

// Cells are one advance of the font drawn with; another font lays the grid out again, and an
// automatic count follows the new cells.
TEST_F(GridViewTest, CellsFollowTheFontDrawnWith) {
    // Measures the widest letter and a digit separately. The cell must match both, the digit to
    // within half a pixel of rounding, which can hold only for a font with one advance.
    const auto expectCellsOf = [&](const QFont& font) {
        const qreal advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
        EXPECT_EQ(layout->cellWidth(), QFontMetrics(font).horizontalAdvance(QLatin1Char('W')))
            << "one advance for every character";
        EXPECT_NEAR(layout->cellWidth(), advance, 0.5) << font.family().toStdString();
        EXPECT_EQ(layout->rowHeight(), QFontMetrics(font).height());
    };
    layout->setRequestedColumns(Layout::kAutomaticColumns);
    showView();
    expectCellsOf(view->font());
    // The automatic count with the first font, kept to compare with the count after the cells have
    // grown in the same window.
    const int columns = layout->columns();

    QFont larger = GridView::fontFor(28);
    view->setFont(larger);
    expectCellsOf(view->font());
    EXPECT_LT(layout->columns(), columns) << "fewer units fit in wider cells";
    // The automatic count must leave the content no wider than the viewport, which is also why no
    // horizontal scroll bar may appear.
    EXPECT_LE(layout->contentWidth(), view->viewport()->width());
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
}

// A window whose rows area ends inside a row: the scroll bar stops above the status row, the
// focus cue runs along the rows' edge, and the cut row never reaches into the status row.
TEST_F(GridViewTest, ACleanFrameAroundAPartlyVisibleLastRow) {
    ASSERT_TRUE(buffer.allocate(16 * 100));
    showView();
    // The height the view loses around its viewport. Adding it back below makes the viewport come
    // out at the height meant.
    const int frame = view->height() - view->viewport()->height();
    // Evaluated from left to right, this gives five and a half rows: a row height of 17 makes 187
    // / 2 = 93 pixels, which is five rows and 8 pixels. With 11 / 2 in brackets it would be five
    // whole rows and nothing would be cut.
    view->resize(640, frame + layout->headerHeight() + layout->rowHeight() * 11 / 2 +
                          layout->statusHeight());
    QApplication::processEvents();
    const QRect rows = GridPainter::rowsRect(*layout, view->viewport()->size());
    ASSERT_NE(rows.height() % layout->rowHeight(), 0) << "the last row is partly visible";

    QScrollBar* bar = view->verticalScrollBar();
    // The bar and the viewport have their own coordinates, so both bottom edges are mapped to the
    // view before they are compared.
    const QPoint barBottom = bar->mapTo(view.get(), bar->rect().bottomLeft());
    const QPoint rowsBottom = view->viewport()->mapTo(view.get(), rows.bottomLeft());
    EXPECT_EQ(barBottom.y(), rowsBottom.y()) << "the bar ends where the rows end";

    view->clearFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->hasFocus(); }));
    const QImage unfocused = paint();
    view->activateWindow();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }));
    const QImage focused = paint();
    // The cursor turns from a frame into a fill; elsewhere only the cue differs.
    const int cell = layout->cellWidth();
    const QRect cursor(layout->digitX(0, 0), rows.top(), cell, layout->rowHeight());
    const QRect twin(layout->asciiCellX(0), rows.top(), cell, layout->rowHeight());
    int onEdge = 0;
    int elsewhere = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            const QPoint p(x, y);
            // Skips pixels that didn't change, and byte 0's cells in the hex and ASCII columns,
            // where the cursor itself looks different with the focus.
            if (focused.pixel(p) == unfocused.pixel(p) || cursor.contains(p) || twin.contains(p)) {
                continue;
            }
            // The edge is the frame one pixel wide: inside the rows, but outside the same rect
            // shrunk by one on each side.
            const bool edge = rows.contains(p) && !rows.adjusted(1, 1, -1, -1).contains(p);
            (edge ? onEdge : elsewhere) += 1;
        }
    }
    // A loose bound, since a dotted cue changes just part of the edge's pixels.
    EXPECT_GT(onEdge, rows.width() / 2) << "the cue is drawn, dotted";
    EXPECT_EQ(elsewhere, 0) << "pixels the focus changed off the rows' edge";

    // The cut row stays out of the status row, whatever the unit and columns.
    const QRect status(0, rows.bottom() + 1, focused.width(), focused.height() - rows.bottom() - 1);
    const struct {
        UnitSize unit;
        bool ascii;
    } modes[] = {{UnitSize::Byte, true},
                 {UnitSize::Byte, false},
                 {UnitSize::Word, false},
                 {UnitSize::DoubleWord, false}};
    // Compares a buffer that runs past the cut row with one that ends far above it. Columns count
    // units, so sixteen double words make rows of 64 bytes, and 1600 bytes still give 25 rows,
    // well past the five and a half in view.
    for (const auto& mode : modes) {
        layout->setUnitSize(mode.unit);
        layout->setAsciiRequested(mode.ascii);
        ASSERT_TRUE(buffer.allocate(16 * 100));
        const QImage many = paint();
        ASSERT_TRUE(buffer.allocate(16));
        const QImage one = paint();
        EXPECT_EQ(many.copy(status), one.copy(status)) << "unit of " << bytesOf(mode.unit);
        // The two pixel lines just above the last one of the rows, which is left out because the
        // focus cue runs there.
        const QRect cut(0, rows.bottom() - 2, focused.width(), 2);
        EXPECT_NE(many.copy(cut), one.copy(cut)) << "the cut row is drawn";
    }
}

TEST_F(GridViewTest, KeysMoveTheCursorAndTheViewFollowsIt) {
    ASSERT_TRUE(buffer.allocate(16 * 1000)); // 1000 rows, and the append row
    showView();
    view->refresh();
    const auto visible = static_cast<std::uint64_t>(view->visibleRows());
    const EditSession& session = view->session();
    // Presses Down visible - 1 times, which puts the cursor on the last whole row. With ten
    // visible rows that is row 9, offset 144, and nothing has scrolled yet.
    for (std::uint64_t i = 0; i + 1 < visible; ++i) {
        QTest::keyClick(view.get(), Qt::Key_Down);
    }
    EXPECT_EQ(session.cursor().offset, 16 * (visible - 1));
    EXPECT_EQ(view->firstRow(), 0u) << "the cursor is still in view";
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(view->firstRow(), 1u) << "scrolled by one row to keep the cursor in view";
    QTest::keyClick(view.get(), Qt::Key_PageDown);
    // The cursor goes one page on, from row visible to row 2 * visible, and stays on the last
    // whole row. With ten visible rows it reaches row 20, offset 320, and the view shows rows 11
    // to 20.
    EXPECT_EQ(session.cursor().offset, 16 * (2 * visible));
    EXPECT_EQ(view->firstRow(), 1 + visible);
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(session.cursor().offset, 16000u) << "the append place";
    EXPECT_EQ(view->firstRow(), view->maxFirstRow());
    // The append row counts as a row, so there are 1001. With ten visible the last first row is
    // 991, showing rows 991 to 1000.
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
    // One wheel notch, an angle of 120, scrolls by Qt's default of three lines.
    EXPECT_EQ(view->firstRow(), 3u);
    view->verticalScrollBar()->setValue(500); // a user's drag
    EXPECT_EQ(view->firstRow(), 500u);
    EXPECT_EQ(session.cursor().offset, 0u);
}

TEST_F(GridViewTest, ScrollsOverMoreThanTwoToTheThirtyOneRows) {
    // One byte to a row makes row numbers and offsets equal, so the smallest possible buffer
    // reaches past 2^31 rows.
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
    // A QScrollBar holds ints, and 2148532224 bytes give more rows than INT_MAX (2147483647). The
    // bar therefore runs over a scaled range, and ScrollMapping converts between its values and
    // rows.
    EXPECT_EQ(bar->maximum(), ScrollMapping::kScaledMaximum);
    bar->setValue(bar->maximum());
    EXPECT_EQ(view->firstRow(), maxFirst);
    bar->setValue(bar->maximum() / 2);
    // The scaled bar can't name each row, so its middle is expected to land within four rows of
    // half way. The two ends must be met exactly.
    EXPECT_NEAR(static_cast<double>(view->firstRow()), static_cast<double>(maxFirst) / 2, 4.0);
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->session().cursor().offset, length) << "the append place";
    EXPECT_EQ(view->firstRow(), maxFirst);
    EXPECT_EQ(bar->value(), bar->maximum());
    static_cast<BYTE*>(buffer.variant.parray->pvData)[length - 1] = 0x5A;
    view->viewport()->repaint();
    EXPECT_LE(view->lastPaintedRows(), 64u) << "a paint costs the window, not the buffer";
    // At the end the last whole row shown is the last displayed one, the append row included, with
    // no blank space after it.
    EXPECT_EQ(view->firstRow() + static_cast<std::uint64_t>(view->visibleRows()),
              layout->displayedRowCount());
    QTest::keyClick(view.get(), Qt::Key_PageUp);
    // The bar must show the scaled value of the row the view is really on, even when the view was
    // moved by a key and not by the bar.
    EXPECT_EQ(bar->value(), ScrollMapping(maxFirst).valueFor(view->firstRow()));

    // A click on the last byte's cell, rows past 2^31 down, finds that byte.
    const int lastRowTop = layout->headerHeight() +
                           static_cast<int>(length - 1 - view->firstRow()) * layout->rowHeight();
    // Aims a pixel or two inside the second digit's cell, with the sideways scroll taken off to
    // get viewport coordinates. The row above is subtracted in 64 bits and only then cast to int:
    // the difference is a few rows, while the row number itself wouldn't fit.
    const QPoint lastByte(layout->digitX(0, 1) - horizontalScroll() + 1, lastRowTop + 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, lastByte);
    EXPECT_EQ(view->session().cursor(), (GridPosition{length - 1, 1, Area::Hex}));
    // A row is one byte here, so Shift+Up moves the cursor back by one byte. The clicked byte
    // stays the anchor, and length - 1 remains the range's second bound in both selections.
    QTest::keyClick(view.get(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(view->session().selection(), (ByteRange{length - 2, length - 1}));
    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->session().selection(), (ByteRange{0, length - 1}));
    EXPECT_EQ(view->firstRow(), 0u);
}

} // namespace
} // namespace bytegrid
