// The overview strip offscreen: it sits between the rows and the scroll bar, draws the kinds of
// the buffer's regions apart, moves the grid by click and by keys, says the marker's block to a
// screen reader, catches up after a pause in editing, and a new buffer never waits on it.
#include "bytegrid/gui/GridView.h"

#include "bytegrid/GridTestData.h"
#include "bytegrid/gui/Announcer.h"
#include "bytegrid/gui/Contrast.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace bytegrid {
namespace {

// Two MiB is 512 blocks of 4096 bytes, so the buffer's 8 MiB make 2048 blocks: 0 to 511 zeros, 512
// to 1023 text, 1024 to 1535 noise, 1536 to 2047 zeros. The block numbers and offsets expected
// below follow from this.
constexpr std::size_t kQuarter = std::size_t{2} << 20;

// Four regions of 2 MiB: zeros, text, noise, and zeros again.
std::vector<unsigned char> regions() {
    std::vector<unsigned char> bytes(4 * kQuarter, 0);
    // The string is 40 characters long with its newline; the index taken modulo 40 below repeats
    // it without its terminating zero, which would put a zero byte into the text.
    const char* words = "Overview of the whole buffer, in words.\n";
    for (std::size_t i = 0; i < kQuarter; ++i) {
        bytes[kQuarter + i] = static_cast<unsigned char>(words[i % 40]);
    }
    // A fixed seed gives the same noise on each run, so the kinds and colours found do not vary.
    // The shift keeps the top byte of each 32-bit number.
    std::mt19937 engine(5);
    for (std::size_t i = 0; i < kQuarter; ++i) {
        bytes[2 * kQuarter + i] = static_cast<unsigned char>(engine() >> 24);
    }
    return bytes;
}

// Shows a grid inside a parent widget and lets the overview finish before a test begins, so a test
// that sees pending blocks knows that its own edit or new buffer caused them.
class OverviewStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        buffer.assign(regions());
        document->attach(&buffer.variant);
        // With eight columns a row starts at a multiple of eight, which the tests use to turn an
        // offset into a row.
        layout->setRequestedColumns(8);
        parent.resize(700, 420);
        view = new GridView(document, layout, &parent);
        view->setGeometry(0, 0, 600, 400);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        view->setFocus();
        // The blocks are computed while events are served, hence a wait with a limit instead of a
        // plain check. A failure here is fatal and the test body is not run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return blocks().complete(); }, 5000));
    }

    const BlockOverview& blocks() { return view->overview().work().blocks(); }
    // Takes the colour in the middle of the strip at a share of its height, from 0 up to but not
    // including 1. Working from the image's own size keeps this right where the screen is scaled.
    QRgb pixelAt(double share) {
        const QImage image = view->overview().grab().toImage();
        return image.pixel(image.width() / 2, static_cast<int>(share * image.height()));
    }
    QString spoken() {
        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(&view->overview());
        return strip ? strip->text(QAccessible::Description) : QString();
    }

    // The buffer is declared first and so destroyed last, after the document that refers to it and
    // after the parent, which owns the view and deletes it.
    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    QWidget parent;
    GridView* view = nullptr;
};

TEST_F(OverviewStripTest, BesideTheScrollBarDrawingEachRegionApart) {
    const OverviewStrip& strip = view->overview();
    const QRect rows = view->viewport()->geometry();
    const QRect bar = view->verticalScrollBar()->geometry();
    // A widget's geometry is relative to its direct parent, which for the scroll bar need not be
    // the view, so its left edge is mapped into the view's coordinates before the two are
    // compared.
    const QPoint barLeft = view->verticalScrollBar()->mapTo(view, QPoint(0, 0));
    EXPECT_EQ(strip.geometry().left(), rows.right() + 1);
    EXPECT_LE(strip.geometry().right(), barLeft.x() - 1) << "left of the bar " << bar.x();
    EXPECT_GT(strip.height(), 100);
    EXPECT_TRUE(strip.isVisible());
    EXPECT_EQ(blocks().blockCount(), 2048u);

    const QColor zeros = strip.colourOf(BlockKind::Zeros);
    const QColor text = strip.colourOf(BlockKind::Text);
    const QColor noise = strip.colourOf(BlockKind::Random);
    // The shares lie near the middle of the quarters, away from the borders between regions: 0.37
    // of 2048 blocks is block 757, well inside the text.
    EXPECT_EQ(QColor(pixelAt(0.12)), zeros);
    EXPECT_EQ(QColor(pixelAt(0.37)), text);
    EXPECT_EQ(QColor(pixelAt(0.62)), noise);
    EXPECT_EQ(QColor(pixelAt(0.87)), zeros);
    // Zeros are left out of the contrast check but stay in the inner loop, so the other kinds must
    // still differ from them.
    for (const BlockKind a :
         {BlockKind::Fill, BlockKind::Text, BlockKind::Code, BlockKind::Random}) {
        EXPECT_GE(contrastRatio(strip.colourOf(a), strip.palette().color(QPalette::Base)), 3.0)
            << kindName(a);
        for (const BlockKind b : {BlockKind::Zeros, BlockKind::Fill, BlockKind::Text,
                                  BlockKind::Code, BlockKind::Random}) {
            EXPECT_TRUE(a == b || strip.colourOf(a) != strip.colourOf(b)) << kindName(a);
        }
    }
}

TEST_F(OverviewStripTest, DarkPaletteKeepsTheKindsVisible) {
    QPalette dark = view->palette();
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Text, Qt::white);
    // The palette is set on the strip alone, so its colours have to follow its own palette and not
    // the grid's.
    view->overview().setPalette(dark);
    for (const BlockKind kind :
         {BlockKind::Fill, BlockKind::Text, BlockKind::Code, BlockKind::Random}) {
        EXPECT_GE(contrastRatio(view->overview().colourOf(kind), Qt::black), 3.0) << kindName(kind);
    }
}

TEST_F(OverviewStripTest, ClickMovesTheGridThere) {
    OverviewStrip& strip = view->overview();
    // Five eighths is the middle of the noise. The formula leaves a pixel free at either end: a
    // strip 380 high gives 1 + 378 * 5 / 8 = 237.
    const int y = 1 + (strip.height() - 2) * 5 / 8;
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(strip.width() / 2, y));
    const std::uint64_t cursor = view->session().cursor().offset;
    const double share = static_cast<double>(cursor) / static_cast<double>(4 * kQuarter);
    // One pixel stands for many blocks, so the offset cannot be exact. The tolerance of 0.01 is
    // about 20 blocks of the 2048.
    EXPECT_NEAR(share, 5.0 / 8.0, 0.01);
    EXPECT_EQ(view->firstRow(), cursor / 8) << "the row clicked is the grid's top";
    EXPECT_TRUE(view->hasFocus()) << "the keys stay with the grid";
    QApplication::processEvents();
    EXPECT_EQ(strip.visibleRange().begin, view->firstRow() * 8);

    // Hovering says what the block under the mouse holds.
    const QPoint noise(strip.width() / 2, strip.height() * 5 / 8);
    // The event is sent directly, which spares the test the hover delay. It needs the position
    // both in the strip and on the screen.
    QHelpEvent help(QEvent::ToolTip, noise, strip.mapToGlobal(noise));
    QApplication::sendEvent(&strip, &help);
    EXPECT_TRUE(QToolTip::text().endsWith("compressed or random"))
        << QToolTip::text().toStdString();
}

TEST_F(OverviewStripTest, KeysMoveTheMarkerAndEnterMovesTheGrid) {
    OverviewStrip& strip = view->overview();
    QTest::keyClick(view, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(strip.hasFocus());
    EXPECT_EQ(strip.marker(), 0u) << "starts at the grid's rows";
    // Blocks are said counting from 1, while the marker counts from 0.
    EXPECT_EQ(spoken(),
              "Block 1 of 2048: offsets 00000000 to 00000FFF, entropy 0.00 bits per byte, zeros");
    QTest::keyClick(&strip, Qt::Key_End);
    EXPECT_EQ(strip.marker(), 2047u);
    EXPECT_EQ(LastAnnounced(), strip.textOf(2047)) << "each move is said";
    // Block 2047 starts at 2047 * 4096, which is 007FF000.
    EXPECT_TRUE(LastAnnounced().startsWith("Block 2048 of 2048: offsets 007FF000 to 007FFFFF"));
    QTest::keyClick(&strip, Qt::Key_Home);
    QTest::keyClick(&strip, Qt::Key_PageDown);
    QTest::keyClick(&strip, Qt::Key_PageDown);
    QTest::keyClick(&strip, Qt::Key_Down);
    // A page is 204 blocks, so two pages and one step down from block 0 reach 409. Up then gives
    // 408, and three more pages give 408 + 612 = 1020.
    EXPECT_EQ(strip.marker(), 2u * 204u + 1u);
    QTest::keyClick(&strip, Qt::Key_Up);
    QTest::keyClick(&strip, Qt::Key_PageDown);
    QTest::keyClick(&strip, Qt::Key_PageDown);
    QTest::keyClick(&strip, Qt::Key_PageDown); // block 1020: the text
    EXPECT_TRUE(spoken().startsWith("Block 1021 of 2048: offsets 003FC000 to 003FCFFF, entropy "))
        << spoken().toStdString();
    EXPECT_TRUE(spoken().endsWith("text")) << spoken().toStdString();
    QTest::keyClicks(&strip, "a1"); // not typed into the grid behind it
    EXPECT_FALSE(document->isModified());
    QTest::keyClick(&strip, Qt::Key_Return);
    // Enter goes to the first byte of the marker's block: 1020 * 4096 is 003FC000.
    EXPECT_EQ(view->session().cursor().offset, 1020u * 4096u);
    EXPECT_TRUE(view->hasFocus());
    QTest::keyClick(view, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&strip, Qt::Key_Escape);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(view->session().cursor().offset, 1020u * 4096u) << "Escape goes nowhere";
}

TEST_F(OverviewStripTest, AnEditIsCaughtUpWithAfterAPause) {
    QTest::keyClicks(view, "41"); // the first zero byte becomes 'A'
    ASSERT_TRUE(document->isModified());
    EXPECT_EQ(blocks().pendingCount(), 1u) << "only the block it touched";
    EXPECT_EQ(blocks().lastSummary(0)->kind, BlockKind::Zeros) << "drawn as it was meanwhile";
    const auto typed = std::chrono::steady_clock::now();
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocks().complete(); }, 5000));
    // The clock is read after the keys were handled, so the pause may have begun a little earlier;
    // the 50 ms allow for that.
    EXPECT_GE(std::chrono::steady_clock::now() - typed,
              OverviewWork::kPause - std::chrono::milliseconds(50));
    // One 'A' among 4095 zeros is enough to make the block Fill instead of Zeros.
    EXPECT_EQ(blocks().summary(0)->kind, BlockKind::Fill);

    // An insert moves every block behind it: all of those wait for the pause too.
    QTest::keyClick(view, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(view, "00");
    EXPECT_EQ(blocks().length(), 4 * kQuarter + 1);
    EXPECT_EQ(blocks().pendingCount(), blocks().blockCount());
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocks().complete(); }, 5000));
    // The 8 MiB and one byte need a last block that holds a single byte.
    EXPECT_EQ(blocks().blockCount(), 2049u);
}

// A new buffer while the old one is computed: the next slice starts on the new one, and between
// slices the old array is never locked, so its owner may destroy it.
TEST_F(OverviewStripTest, ANewBufferNeverWaitsOnTheOverview) {
    OwnedBuffer large;
    // At 256 MiB the work is still going on when the checks below run.
    ASSERT_TRUE(large.allocate(ULONG{256} << 20));
    document->attach(&large.variant);
    view->refresh();
    ASSERT_FALSE(blocks().complete());
    for (int i = 0; i < 3; ++i) {
        // Waiting serves events, so slices can run; back in the test none is running, and the lock
        // count must be zero again.
        QTest::qWait(1);
        EXPECT_EQ(large.variant.parray->cLocks, 0u);
    }
    // SafeArrayDestroy refuses a locked array, so S_OK confirms the count read above.
    EXPECT_EQ(SafeArrayDestroy(large.variant.parray), S_OK) << "no lock left between slices";
    // The variant no longer owns an array; left as it was, it would still point to the destroyed
    // one. No events are served until the document has its new buffer, so no slice can start on
    // the old array.
    large.variant.vt = VT_EMPTY;
    buffer.assign({0x41, 0x42, 0x43});
    document->attach(&buffer.variant);
    view->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocks().complete(); }, 5000));
    EXPECT_EQ(blocks().length(), 3u);
    EXPECT_EQ(blocks().summary(0)->kind, BlockKind::Text);
}

} // namespace
} // namespace bytegrid
