// Changed bytes as painted, light and dark: a colour of their own and an underline, where plain
// bytes have neither. A picture of each lands in build/artifacts/.
#include "bytegrid/gui/GridView.h"

#include "bytegrid/gui/GridColours.h"
#include "bytegrid/gui/GridPainter.h"

#include "bytegrid/GridTestData.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace bytegrid {
namespace {

// Paints a real grid, changes one byte through key events, then counts pixels of exact colours in
// a grab of the viewport to tell the changed byte from a plain one. The same steps run over a
// light and a dark palette built here. The rectangles to count in come from the layout the view
// draws with, and the expected colours from gridColours on the view's own palette, so neither is
// written out as numbers. Order matters: the image is taken after the edit and after the cursor
// has left the edited row.
QPalette themed(bool dark) {
    QPalette palette;
    const QColor base = dark ? QColor(0x1E, 0x1E, 0x1E) : Qt::white;
    const QColor text = dark ? QColor(0xE6, 0xE6, 0xE6) : Qt::black;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Window, base);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Button, dark ? QColor(0x30, 0x30, 0x30) : QColor(0xE0, 0xE0, 0xE0));
    palette.setColor(QPalette::ButtonText, text);
    return palette;
}

// Pixels of exactly this colour inside rect.
int pixelsOf(const QImage& image, const QRect& rect, const QColor& colour) {
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=: a rect with
    // top 20 and height 16 ends at 35.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // Adds 1 on a match. The comparison is exact, so the blended edge pixels of smoothed
            // digits do not count.
            count += image.pixelColor(x, y).rgb() == colour.rgb();
        }
    }
    return count;
}

TEST(ChangeMarksPaint, AColourAndAnUnderlineLightAndDark) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        OwnedBuffer buffer;
        buffer.assign({0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48});
        auto document = std::make_shared<Document>();
        auto layout = std::make_shared<Layout>();
        // The document works on the variant through this pointer, so buffer is declared first and
        // outlives both the document and the view.
        document->attach(&buffer.variant);
        layout->setRequestedColumns(8);
        GridView view(document, layout);
        view.setPalette(themed(dark));
        Appearance appearance;
        appearance.focusRectangle = false;
        view.setAppearance(appearance);
        view.resize(420, 120);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QTest::keyClick(&view, Qt::Key_Right);
        QTest::keyClick(&view, Qt::Key_Right); // byte 1
        // Both digits are typed, so byte 1 goes from 42 to FF and the cursor moves on to byte 2,
        // still in the same row.
        QTest::keyClicks(&view, "ff");
        QTest::keyClick(&view, Qt::Key_Down); // the cursor away from the row
        view.viewport()->repaint();
        const QImage image = view.viewport()->grab().toImage();
        const QString folder = QCoreApplication::applicationDirPath() + "/../artifacts";
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(
            folder + (dark ? "/grid-change-marks-dark.png" : "/grid-change-marks-light.png")));

        const GridColours colours = gridColours(view.palette(), QPalette::Active, appearance);
        // If the two colours were equal, the counts below could not tell a mark from plain text.
        ASSERT_NE(colours.changedText, colours.text);
        const int top = layout->headerHeight();
        const int cell = layout->cellWidth();
        const auto hexCells = [&](std::uint64_t offset) {
            return QRect(layout->digitX(offset, 0), top, 2 * cell, layout->rowHeight());
        };
        const auto underline = [&](const QRect& cells) {
            // The lower part of the row, below the digits' baseline.
            const int ascent = QFontMetrics(view.font()).ascent();
            return QRect(cells.left(), top + ascent + 1, cells.width(),
                         layout->rowHeight() - ascent - 1);
        };
        const QRect changed = hexCells(1);
        const QRect plain = hexCells(2);
        EXPECT_GT(pixelsOf(image, changed, colours.changedText), 0) << "drawn in its colour";
        EXPECT_EQ(pixelsOf(image, plain, colours.changedText), 0);
        // A line one pixel thick under two cells gives 2 * cell pixels, and two may be missing:
        // with cells 8 wide, at least 14 of 16.
        EXPECT_GE(pixelsOf(image, underline(changed), colours.changedText), 2 * cell - 2)
            << "and underlined across both digits";
        EXPECT_EQ(pixelsOf(image, underline(plain), colours.text), 0) << "plain bytes are not";
        const QRect character(layout->asciiCellX(1), top, cell, layout->rowHeight());
        EXPECT_GE(pixelsOf(image, underline(character), colours.changedText), cell - 2)
            << "the ASCII column too";
    }
}

} // namespace
} // namespace bytegrid
