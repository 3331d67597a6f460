/*
 * Shows the document as rows of text and scrolls through them. The first visible row is kept as a
 * 64-bit number, and the vertical bar, whose values are ints, only mirrors it through a mapping
 * that may be scaled. Changes of size or appearance go through refresh(), which updates the
 * layout, then the bars, then asks for a repaint. Painting measures the buffer again, because its
 * owner can resize it without telling the grid, and formats just the rows that the exposed area
 * touches.
 */
#include "bytegrid/GridView.h"

#include "bytegrid/RowText.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

namespace bytegrid {

namespace {

// A COLORREF keeps red in its lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
QColor colourOf(COLORREF colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                  static_cast<int>(colour >> 16 & 0xFF));
}

constexpr int kWheelRowsPerNotch = 3;
constexpr int kWheelNotch = 120;

} // namespace

GridView::GridView(std::shared_ptr<const Document> document, std::shared_ptr<Layout> layout,
                   QWidget* parent)
    : QAbstractScrollArea(parent), m_document(std::move(document)), m_layout(std::move(layout)) {
    setFocusPolicy(Qt::StrongFocus);
    // Always shown, so that the width left for automatic columns does not depend on the rows
    // those columns make.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Qt no longer clears the viewport before painting, so paintEvent must fill the whole exposed
    // area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Gives the layout its cell size before anything is measured or painted.
    setAppearance(m_appearance);
}

QFont GridView::fontFor(int pixelHeight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // Qt requires a pixel size above zero.
    font.setPixelSize(std::max(pixelHeight, 1));
    return font;
}

QSize GridView::cellSizeOf(const QFont& font) {
    // The widest printable character, so that a cell holds any of them even when the system
    // has no true monospace font and a proportional one stands in.
    const QFontMetrics metrics(font);
    int width = 1;
    for (char c = 0x20; c < 0x7F; ++c) {
        width = std::max(width, metrics.horizontalAdvance(QLatin1Char(c)));
    }
    return QSize(width, std::max(metrics.height(), 1));
}

// Works from the outer width and the style's metrics, not from the viewport, whose size may not be
// settled yet. An outer width of 600 with a frame of 1 and a bar of 16 leaves 600 - 2 - 16 = 582;
// a widget too narrow for both gives 0.
int GridView::viewportWidthFor(int outerWidth, bool sunkenBorder) {
    const QStyle* style = QApplication::style();
    const int frame = sunkenBorder ? style->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const int bar = style->pixelMetric(QStyle::PM_ScrollBarExtent);
    return std::max(outerWidth - 2 * frame - bar, 0);
}

// The order matters: the font decides the cell size, and refresh() derives rows and scroll ranges
// from that cell.
void GridView::setAppearance(const Appearance& appearance) {
    m_appearance = appearance;
    setFrameStyle(appearance.sunkenBorder ? (QFrame::StyledPanel | QFrame::Sunken)
                                          : QFrame::NoFrame);
    const QFont font = fontFor(appearance.fontHeight);
    setFont(font);
    const QSize cell = cellSizeOf(font);
    m_layout->setCellSize(cell.width(), cell.height());
    refresh();
}

void GridView::refresh() {
    syncLayout();
    updateScrollBars();
    viewport()->update();
}

void GridView::syncLayout() {
    m_layout->setDataLength(m_document->length());
    m_layout->setViewportWidth(viewportWidthFor(width(), m_appearance.sunkenBorder));
}

// Counts whole rows: a viewport of 300 with a header of 20 and rows of 16 gives 280 / 16 = 17,
// though paintEvent also draws the part of an 18th. At least 1, so that paging still moves in a
// tiny window.
int GridView::visibleRows() const {
    return std::max(1, (viewport()->height() - m_layout->headerHeight()) / m_layout->rowHeight());
}

// The first row that puts the last one at the bottom: 1000 rows with 17 visible give 983. The
// comparison keeps the unsigned subtraction from wrapping when all rows fit.
std::uint64_t GridView::maxFirstRow() const {
    const std::uint64_t rows = m_layout->rowCount();
    const auto visible = static_cast<std::uint64_t>(visibleRows());
    return rows > visible ? rows - visible : 0;
}

void GridView::updateScrollBars() {
    const ScrollMapping mapping = verticalMapping();
    // Remembers which length the bars stand for; paintEvent compares it with the current one.
    m_scrolledLength = m_layout->dataLength();
    // A buffer that shrank may have left the first row beyond the new end.
    m_firstRow = std::min(m_firstRow, maxFirstRow());
    {
        QScrollBar* bar = verticalScrollBar();
        // Without the blocker, setting the range or value would reach scrollContentsBy, which
        // would replace the exact first row with the one the bar's value maps to.
        const QSignalBlocker blocker(bar);
        bar->setRange(0, mapping.maximum());
        const int page = visibleRows();
        // On a scaled bar a page can map to less than one step, hence the minimum of 1.
        bar->setPageStep(mapping.isScaled() ? std::max(1, mapping.valueFor(page)) : page);
        bar->setSingleStep(1);
        bar->setValue(mapping.valueFor(m_firstRow));
    }
    QScrollBar* bar = horizontalScrollBar();
    const QSignalBlocker blocker(bar);
    bar->setRange(0, std::max(0, m_layout->contentWidth() - viewport()->width()));
    bar->setPageStep(std::max(1, viewport()->width()));
    bar->setSingleStep(m_layout->cellWidth());
}

// Callers may pass a row past the end, as Down and Page Down do, since it is clamped here. The
// exact row stays in m_firstRow while the bar, with its signals blocked, takes the nearest value
// it can express.
void GridView::setFirstRow(std::uint64_t row) {
    m_firstRow = std::min(row, maxFirstRow());
    QScrollBar* bar = verticalScrollBar();
    const QSignalBlocker blocker(bar);
    bar->setValue(verticalMapping().valueFor(m_firstRow));
    viewport()->update();
}

// Reached when the bars are moved other than by the blocked updates here. The distance serves only
// to tell that the vertical bar moved; the row comes from its value, and paintEvent reads the
// horizontal position itself.
void GridView::scrollContentsBy(int /*dx*/, int dy) {
    if (dy != 0) {
        m_firstRow = verticalMapping().rowFor(verticalScrollBar()->value());
    }
    viewport()->update();
}

void GridView::paintEvent(QPaintEvent* event) {
    // Must come before the layout is used below, as the row count follows from the buffer's
    // present length.
    syncLayout();
    if (m_layout->dataLength() != m_scrolledLength) {
        updateScrollBars(); // the owner resized its array behind the grid's back
    }
    const Layout& layout = *m_layout;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const bool own = m_appearance.ownColours;
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor back =
        own ? colourOf(m_appearance.backColour) : palette().color(group, QPalette::Base);
    // A disabled grid greys its text whatever its own colours.
    const QColor text = own && isEnabled() ? colourOf(m_appearance.textColour)
                                           : palette().color(group, QPalette::Text);
    painter.fillRect(area, back);
    painter.setPen(text);
    painter.setFont(font());

    m_lastPaintedRows = 0;
    const std::uint64_t rows = layout.rowCount();
    const int rowHeight = layout.rowHeight();
    const int headerHeight = layout.headerHeight();
    const int dx = -horizontalScrollBar()->value();
    const int ascent = QFontMetrics(font()).ascent();
    // Leaving the header out keeps y - headerHeight from going negative in rowOf, where the cast
    // would turn it into a huge row.
    const QRect rowsArea = area.intersected(
        QRect(0, headerHeight, viewport()->width(), viewport()->height() - headerHeight));
    // Also ensures that rows is not 0 where rows - 1 is taken.
    if (rows > m_firstRow && !rowsArea.isEmpty()) {
        // With a header of 20, rows of 16 and first row 100, y = 60 gives 100 + 40 / 16 = 102.
        const auto rowOf = [&](int y) {
            return m_firstRow + static_cast<std::uint64_t>((y - headerHeight) / rowHeight);
        };
        const std::uint64_t top = rowOf(rowsArea.top());
        // QRect::bottom() is the last pixel inside the area, so a row that is only partly exposed
        // is drawn too.
        const std::uint64_t bottom = std::min(rows - 1, rowOf(rowsArea.bottom()));
        for (std::uint64_t row = top; row <= bottom; ++row) {
            // drawText takes the baseline, not the top: with an ascent of 12, the third visible
            // row has 20 + 2 * 16 + 12 = 64.
            const int baseline =
                headerHeight + static_cast<int>(row - m_firstRow) * rowHeight + ascent;
            const RowText line = formatRow(*m_document, layout, row, m_appearance.upperCaseHex);
            if (!line.address.empty()) {
                painter.drawText(dx + layout.addressX(), baseline,
                                 QString::fromLatin1(line.address));
            }
            for (std::size_t i = 0; i < line.units.size(); ++i) {
                painter.drawText(dx + layout.unitX(static_cast<int>(i)), baseline,
                                 QString::fromLatin1(line.units[i]));
            }
            if (!line.ascii.empty()) {
                painter.drawText(dx + layout.asciiX(0), baseline, QString::fromLatin1(line.ascii));
            }
            ++m_lastPaintedRows;
        }
    }
    if (area.top() < headerHeight) {
        paintHeader(painter, back, text, dx, ascent);
    }

    // Drawn here rather than by the style, which may show focus only after keyboard moves.
    if (hasFocus() && m_appearance.focusRectangle) {
        painter.setPen(QPen(text, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
        // height. In a viewport 100 wide it covers pixels 1 to 98, leaving one free at each side.
        painter.drawRect(viewport()->rect().adjusted(1, 1, -2, -2));
    }
}

// Uses the same dx as the rows, so that the headings stay above their columns when scrolled
// sideways.
void GridView::paintHeader(QPainter& painter, const QColor& back, const QColor& text, int dx,
                           int ascent) const {
    // A faint band and a rule set the header apart from the rows, in any colours.
    const Layout& layout = *m_layout;
    const QRect band(0, 0, viewport()->width(), layout.headerHeight());
    QColor shade = back;
    // Nine parts background to one part text: white behind black text gives 0.9 in each channel.
    shade.setRgbF(back.redF() * 0.9F + text.redF() * 0.1F,
                  back.greenF() * 0.9F + text.greenF() * 0.1F,
                  back.blueF() * 0.9F + text.blueF() * 0.1F);
    painter.fillRect(band, shade);
    painter.setPen(text);
    painter.drawLine(band.bottomLeft(), band.bottomRight());
    const HeaderText header = formatHeader(layout, m_appearance.upperCaseHex);
    if (!header.address.empty()) {
        painter.drawText(dx + layout.addressX(), ascent, QString::fromLatin1(header.address));
    }
    for (std::size_t i = 0; i < header.units.size(); ++i) {
        painter.drawText(dx + layout.unitX(static_cast<int>(i)), ascent,
                         QString::fromLatin1(header.units[i]));
    }
    if (!header.ascii.empty()) {
        painter.drawText(dx + layout.asciiX(0), ascent, QString::fromLatin1(header.ascii));
    }
}

// A new width can change the automatic column count and with it the number of rows, so everything
// is worked out again.
void GridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    refresh();
}

void GridView::keyPressEvent(QKeyEvent* event) {
    const std::uint64_t page = static_cast<std::uint64_t>(visibleRows());
    switch (event->key()) {
    case Qt::Key_Up:
        // The row is unsigned, so moving up from 0 would wrap to a huge number and be clamped to
        // the end.
        setFirstRow(m_firstRow == 0 ? 0 : m_firstRow - 1);
        break;
    case Qt::Key_Down:
        setFirstRow(m_firstRow + 1);
        break;
    case Qt::Key_PageUp:
        // Subtracts no more than there is: from row 5, a page of 17 goes to row 0.
        setFirstRow(m_firstRow - std::min(m_firstRow, page));
        break;
    case Qt::Key_PageDown:
        setFirstRow(m_firstRow + page);
        break;
    case Qt::Key_Home:
        setFirstRow(0);
        break;
    case Qt::Key_End:
        setFirstRow(maxFirstRow());
        break;
    default:
        // Keys not handled here keep the base class's behaviour, and it decides whether the event
        // is accepted.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void GridView::wheelEvent(QWheelEvent* event) {
    // A positive delta scrolls towards the start. Two notches, 240, give 240 / 120 * 3 = 6 rows.
    const int rows = event->angleDelta().y() / kWheelNotch * kWheelRowsPerNotch;
    if (rows > 0) {
        setFirstRow(m_firstRow -
                    std::min<std::uint64_t>(m_firstRow, static_cast<std::uint64_t>(rows)));
    } else if (rows < 0) {
        setFirstRow(m_firstRow + static_cast<std::uint64_t>(-rows));
    }
    event->accept();
}

void GridView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The focus rectangle is part of the painted content, so gaining or losing focus needs a
    // repaint.
    viewport()->update();
}

void GridView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace bytegrid
