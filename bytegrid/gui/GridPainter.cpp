/*
 * Draws one frame of the grid with the painter it is handed, and only reads the session. paint()
 * works out which rows meet the area to repaint, has paintRow() draw each of them, then lays the
 * cursor, the header, the status row and the focus rectangle over them; that order is the
 * layering. Horizontal places come from the Layout in content coordinates and are shifted by the
 * frame's dx, except for the address column, which stays put. What scrolls sideways is therefore
 * clipped to scrolledRect(). rowsRect(), statusRect() and statusOf() are static, so the view can
 * ask for the same geometry and status text without painting.
 */
#include "bytegrid/gui/GridPainter.h"

#include "bytegrid/core/HexDigits.h"
#include "bytegrid/core/RowText.h"
#include "bytegrid/core/StatusText.h"

#include <QPainter>
#include <QPen>
#include <QRegion>

#include <algorithm>
#include <array>
#include <span>
#include <string>

namespace bytegrid {

namespace {

constexpr int kInsertBarWidth = 2;

} // namespace

// Only references are kept: the painter, session, colours and frame must all outlive this object.
GridPainter::GridPainter(QPainter& painter, const EditSession& session, const GridColours& colours,
                         const GridFrame& frame)
    : m_painter(painter), m_session(session), m_layout(session.layout()), m_colours(colours),
      m_frame(frame) {}

// Takes the band to start at x 0. With a pinned width of 90, a band 500 wide gives x 90 and width
// 410; a viewport narrower than the pinned column gives width 0, which clips everything away.
QRect GridPainter::scrolledRect(const QRect& band) const {
    const int pinned = m_layout.pinnedWidth();
    return QRect(pinned, band.top(), std::max(band.width() - pinned, 0), band.height());
}

// With a viewport 300 high, a header of 20 and a status row of 21, the rows get y 20 to 278. The
// max() keeps the height at 0 rather than negative when the viewport is too short for both bands.
// The view's mouse handling uses this rectangle too, so a change here moves clicks along with the
// drawing.
QRect GridPainter::rowsRect(const Layout& layout, QSize viewport) {
    const int top = layout.headerHeight();
    const int bottom = std::max(top, viewport.height() - layout.statusHeight());
    return QRect(0, top, viewport.width(), bottom - top);
}

// Relies on one byte of text being one cell, hence Latin-1 and not UTF-8, where a byte above 0x7F
// would not stand for a character by itself.
void GridPainter::drawCells(int x, int baseline, std::string_view text) {
    if (m_frame.exactCells) {
        m_painter.drawText(x, baseline,
                           QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        return;
    }
    // A stand-in font without one advance for every character: one cell at a time.
    const int cell = m_layout.cellWidth();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ') {
            m_painter.drawText(x + static_cast<int>(i) * cell, baseline,
                               QString(QLatin1Char(text[i])));
        }
    }
}

// The return value counts only the rows handed to paintRow(), so a repaint confined to the header
// or the status row returns 0.
std::uint64_t GridPainter::paint() {
    m_painter.fillRect(m_frame.area, m_colours.back);
    m_painter.setPen(m_colours.text);
    const QRect rows = rowsRect(m_layout, m_frame.viewport);
    const QRect area = m_frame.area.intersected(rows);
    std::uint64_t painted = 0;
    const std::uint64_t count = m_layout.displayedRowCount();
    // Being greater than firstRow also means count is at least 1, so count - 1 below cannot wrap
    // round.
    if (count > m_frame.firstRow && !area.isEmpty()) {
        const int height = m_layout.rowHeight();
        // Needs y at or below rows.top(), which the intersection with rows ensures. With rows from
        // y 20, rows 16 high and firstRow 100, y 55 gives 35 / 16 = 2, so row 102.
        const auto rowAt = [&](int y) {
            return m_frame.firstRow + static_cast<std::uint64_t>((y - rows.top()) / height);
        };
        // The area may reach below the final row, so the last row is capped. QRect::bottom() is
        // the last pixel inside, which makes this bound inclusive.
        const std::uint64_t last = std::min(count - 1, rowAt(area.bottom()));
        m_painter.save();
        // A partly visible last row is drawn at its full height and would otherwise run into the
        // status row.
        m_painter.setClipRect(rows);
        for (std::uint64_t row = rowAt(area.top()); row <= last; ++row) {
            paintRow(row, rows.top() + static_cast<int>(row - m_frame.firstRow) * height);
            ++painted;
        }
        // The cursor comes after all the rows, since a row's background and text would cover it,
        // and under a clip that keeps it off the address column.
        m_painter.setClipRect(scrolledRect(rows));
        paintCursor();
        m_painter.restore();
    }
    if (m_frame.area.top() < rows.top()) {
        paintHeader();
    }
    if (m_frame.area.bottom() >= rows.bottom()) {
        paintStatus();
    }
    if (m_frame.focused && m_frame.focusRectangle) {
        // On the rows' outer edge: inside, it would cross a partly visible last row.
        m_painter.setPen(QPen(m_colours.text, 1, Qt::DotLine));
        m_painter.setBrush(Qt::NoBrush);
        // A one-pixel outline extends one pixel beyond the rectangle's width and height, so both
        // are reduced by one to stay inside. The cursor's frames do the same.
        m_painter.drawRect(rows.adjusted(0, 0, -1, -1));
    }
    return painted;
}

// The row's text may be drawn three times from the same positions: in the plain colour, then
// clipped to the changed cells, then clipped to the selected ones. The last pass wins, so a byte
// both changed and selected shows the selection's text colour.
void GridPainter::paintRow(std::uint64_t row, int top) {
    const Layout& layout = m_layout;
    const int dx = m_frame.dx;
    const int baseline = top + m_frame.ascent;
    const int cell = layout.cellWidth();
    const int height = layout.rowHeight();
    const RowText line = formatRow(m_session.document(), layout, row, m_frame.upperCase);
    // The parity is that of the absolute row number, so a stripe stays with its data while
    // scrolling.
    if (row % 2 == 1 && m_colours.alternateBack != m_colours.back) {
        m_painter.fillRect(QRect(0, top, m_frame.viewport.width(), height),
                           m_colours.alternateBack);
    }

    // The selection's band, over whole units where it covers them.
    QRegion selected;
    if (const std::optional<ByteRange> selection = m_session.selection()) {
        const std::uint64_t rowStart = layout.rowOffset(row);
        const std::uint64_t first = std::max(selection->begin, rowStart);
        // Cut to this row and to the data, since the append place holds no byte. If the selection
        // misses the row, first is not below end and nothing is added.
        const std::uint64_t end =
            std::min({selection->end, rowStart + layout.bytesPerRow(), layout.dataLength()});
        const auto unit = static_cast<std::uint64_t>(layout.unitBytes());
        // With 4-byte units, 16 bytes per row and bytes 2 to 8 selected (end 9), bytes 2 and 3 are
        // added singly, then 4 to 7 as a whole unit with the space after it, as 9 - 4 > 4, then
        // byte 8 singly.
        for (std::uint64_t offset = first; offset < end;) {
            const std::uint64_t unitStart = offset / unit * unit;
            if (offset == unitStart && end - offset >= unit) {
                // A unit's left edge is found from its last byte: within a unit the highest offset
                // stands leftmost.
                const int x = dx + layout.digitX(unitStart + unit - 1, 0);
                // The space after a unit joins the band when the next unit is selected too.
                const bool joined =
                    end - offset > unit && (unitStart + unit) % layout.bytesPerRow() != 0;
                selected += QRect(x, top, layout.unitWidth() + (joined ? cell : 0), height);
                offset += unit;
            } else {
                selected += QRect(dx + layout.digitX(offset, 0), top, 2 * cell, height);
                ++offset;
            }
        }
        // Characters have no gaps between them, so one rectangle covers the whole run.
        if (layout.showsAscii() && first < end) {
            const int x = dx + layout.asciiCellX(first);
            selected += QRect(x, top, static_cast<int>(end - first) * cell, height);
        }
        // The painter is not yet clipped to the scrolling part here, so the band is cut by hand.
        // selected itself stays whole for the text and bookmark passes, which run under the clip
        // set below.
        const QRegion shown =
            selected.intersected(scrolledRect(QRect(0, top, m_frame.viewport.width(), height)));
        for (const QRect& r : shown) {
            m_painter.fillRect(r, m_colours.selectionBack);
        }
    }

    // One space per gap, matching the single cell between units, lets the whole row be drawn as
    // one string from the first unit.
    std::string hex;
    for (std::size_t i = 0; i < line.units.size(); ++i) {
        if (i != 0) {
            hex += ' ';
        }
        hex += line.units[i];
    }
    const auto drawText = [&] {
        drawCells(dx + layout.unitX(0), baseline, hex);
        if (!line.ascii.empty()) {
            drawCells(dx + layout.asciiX(0), baseline, line.ascii);
        }
    };
    m_painter.setPen(m_colours.text);
    // Has to come before the clip below, which excludes the address column.
    if (!line.address.empty()) {
        drawCells(layout.addressX(), baseline, line.address); // pinned: no dx
    }
    m_painter.save();
    // Cells that scroll sideways pass under the address column, not over it.
    m_painter.setClipRect(scrolledRect(QRect(0, top, m_frame.viewport.width(), height)),
                          Qt::IntersectClip);
    drawText();
    const QRegion changed = changedCells(row, top);
    if (!changed.isEmpty()) {
        m_painter.save();
        m_painter.setClipRegion(changed, Qt::IntersectClip);
        m_painter.setPen(m_colours.changedText);
        drawText();
        // And underlined: a mark told by more than its colour.
        const int thickness = std::max(1, height / 16);
        // With a height of 16 and an ascent of 12 the line is 1 thick and lies at top + 14. The
        // min() keeps it inside the row when the ascent leaves little room below.
        const int y = std::min(top + m_frame.ascent + thickness + 1, top + height - thickness);
        for (const QRect& cells : changed) {
            m_painter.fillRect(QRect(cells.left() + 1, y, cells.width() - 2, thickness),
                               m_colours.changedText);
        }
        m_painter.restore();
    }
    // Only the text is redrawn here, so a changed byte keeps its underline in the changed colour
    // within the selection.
    if (!selected.isEmpty()) {
        m_painter.save();
        m_painter.setClipRegion(selected, Qt::IntersectClip);
        m_painter.setPen(m_colours.selectionText);
        drawText();
        m_painter.restore();
    }
    paintBookmarks(row, top, selected);
    m_painter.restore();
}

// Must run under paintRow()'s clip, or ticks scrolled sideways would land on the address column.
void GridPainter::paintBookmarks(std::uint64_t row, int top, const QRegion& selected) {
    const std::span<const Bookmark> all = m_session.document().bookmarks().all();
    if (all.empty()) {
        return;
    }
    const Layout& layout = m_layout;
    const std::uint64_t rowStart = layout.rowOffset(row);
    const std::uint64_t rowEnd = std::min(rowStart + layout.bytesPerRow(), layout.dataLength());
    // The binary search needs the bookmarks in ascending order of offset; the loop below relies on
    // it too when it stops at the first one past the row.
    auto mark = std::lower_bound(all.begin(), all.end(), rowStart,
                                 [](const Bookmark& b, std::uint64_t o) { return b.offset < o; });
    // Cells 8 wide in rows 16 high give min(8, 8) + 1 = 9 pixels; tiny fonts still get 4.
    const int size = std::max(4, std::min(layout.cellWidth(), layout.rowHeight() / 2) + 1);
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    const auto tick = [&](int x) {
        const QPoint corner(x, top);
        // Tests a pixel just inside the corner, so each tick takes the colour that contrasts with
        // the background it lies on.
        m_painter.setBrush(selected.contains(corner + QPoint(1, 1)) ? m_colours.selectionText
                                                                    : m_colours.text);
        const std::array<QPoint, 3> points = {corner, corner + QPoint(size, 0),
                                              corner + QPoint(0, size)};
        m_painter.drawPolygon(points.data(), static_cast<int>(points.size()));
    };
    for (; mark != all.end() && mark->offset < rowEnd; ++mark) {
        tick(m_frame.dx + layout.digitX(mark->offset, 0));
        if (layout.showsAscii()) {
            tick(m_frame.dx + layout.asciiCellX(mark->offset));
        }
    }
    m_painter.restore();
}

// Digits are added byte by byte because units have gaps and reversed bytes, characters as one
// block per run. The block's width assumes that each run lies within the row's range.
QRegion GridPainter::changedCells(std::uint64_t row, int top) const {
    const ChangeMarks& marks = m_session.document().changes();
    QRegion cells;
    if (marks.empty()) {
        return cells;
    }
    const Layout& layout = m_layout;
    const std::uint64_t rowStart = layout.rowOffset(row);
    const ByteRange bytes{rowStart, std::min(rowStart + layout.bytesPerRow(), layout.dataLength())};
    const int cell = layout.cellWidth();
    const int height = layout.rowHeight();
    for (const ByteRange& run : marks.within(bytes)) {
        for (std::uint64_t offset = run.begin; offset < run.end; ++offset) {
            cells += QRect(m_frame.dx + layout.digitX(offset, 0), top, 2 * cell, height);
        }
        if (layout.showsAscii()) {
            cells += QRect(m_frame.dx + layout.asciiCellX(run.begin), top,
                           static_cast<int>(run.size()) * cell, height);
        }
    }
    return cells;
}

QRect GridPainter::cellRect(const GridPosition& place, int top) const {
    const int x = place.area == Area::Ascii ? m_layout.asciiCellX(place.offset)
                                            : m_layout.digitX(place.offset, place.nibble);
    return QRect(m_frame.dx + x, top, m_layout.cellWidth(), m_layout.rowHeight());
}

// From the character column the twin covers both digits of the byte; from either digit it is the
// one character.
QRect GridPainter::twinRect(const GridPosition& place, int top) const {
    if (place.area == Area::Ascii) {
        return QRect(m_frame.dx + m_layout.digitX(place.offset, 0), top, 2 * m_layout.cellWidth(),
                     m_layout.rowHeight());
    }
    return QRect(m_frame.dx + m_layout.asciiCellX(place.offset), top, m_layout.cellWidth(),
                 m_layout.rowHeight());
}

void GridPainter::paintCursor() {
    const GridPosition& cursor = m_session.cursor();
    if (!m_layout.isValid(cursor)) {
        return; // the end of a selection that reaches the end of a grid without append place
    }
    const std::uint64_t row = m_layout.rowOf(cursor.offset);
    const QRect rows = rowsRect(m_layout, m_frame.viewport);
    // One more than the whole rows that fit, for a partly visible one. The test below also keeps
    // the row difference small enough for the cast to int, and checks row < firstRow first so that
    // the subtraction cannot wrap.
    const std::uint64_t visible =
        static_cast<std::uint64_t>(rows.height() / m_layout.rowHeight()) + 1;
    if (row < m_frame.firstRow || row - m_frame.firstRow > visible) {
        return;
    }
    const int top = rows.top() + static_cast<int>(row - m_frame.firstRow) * m_layout.rowHeight();
    const QRect cell = cellRect(cursor, top);
    m_painter.setBrush(Qt::NoBrush);
    if (!m_frame.focused) {
        m_painter.setPen(QPen(m_colours.cursor, 1));
        m_painter.drawRect(cell.adjusted(0, 0, -1, -1));
    } else if (m_session.insertMode()) {
        m_painter.fillRect(QRect(cell.left(), cell.top(), kInsertBarWidth, cell.height()),
                           m_colours.cursor);
    } else {
        m_painter.fillRect(cell, m_colours.cursor);
        // The append place has no byte, so there the filled cell stays blank.
        if (const std::optional<std::byte> value = m_session.document().byteAt(cursor.offset)) {
            const auto byte = static_cast<unsigned>(*value);
            char shown = '.';
            if (cursor.area == Area::Hex) {
                // For 0x4F, nibble 0 passes 4 and shows the high digit. Nibble 1 passes the whole
                // byte, which relies on hexDigit() using just its low four bits.
                shown = hexDigit(cursor.nibble == 0 ? byte >> 4 : byte, m_frame.upperCase);
            } else if (byte >= 0x20 && byte <= 0x7E) {
                shown = static_cast<char>(byte);
            }
            m_painter.setPen(m_colours.back);
            m_painter.drawText(cell.left(), top + m_frame.ascent, QString(QLatin1Char(shown)));
        }
    }
    const GridPosition twin{cursor.offset, 0, cursor.area == Area::Hex ? Area::Ascii : Area::Hex};
    if (m_layout.showsAscii() && m_layout.isValid(twin)) {
        m_painter.setPen(QPen(m_colours.cursor, 1, Qt::DotLine));
        m_painter.drawRect(twinRect(cursor, top).adjusted(0, 0, -1, -1));
    }
}

void GridPainter::paintHeader() {
    // A faint band and a rule set the header apart from the rows, in any colours.
    const Layout& layout = m_layout;
    const QRect band(0, 0, m_frame.viewport.width(), layout.headerHeight());
    m_painter.fillRect(band, m_colours.bandBack);
    m_painter.setPen(m_colours.bandText);
    m_painter.drawLine(band.bottomLeft(), band.bottomRight());
    const HeaderText header = formatHeader(layout, m_frame.upperCase);
    const int dx = m_frame.dx;
    if (!header.address.empty()) {
        drawCells(layout.addressX(), m_frame.ascent, header.address); // pinned, as the rows'
    }
    m_painter.save();
    m_painter.setClipRect(scrolledRect(band));
    // Each heading is placed by its own unitX(), so its position does not depend on the length of
    // those before it.
    for (std::size_t i = 0; i < header.units.size(); ++i) {
        drawCells(dx + layout.unitX(static_cast<int>(i)), m_frame.ascent, header.units[i]);
    }
    if (!header.ascii.empty()) {
        drawCells(dx + layout.asciiX(0), m_frame.ascent, header.ascii);
    }
    m_painter.restore();
}

// Takes all that is left below the rows: in a viewport 300 high whose rows end at y 278, it starts
// at 279 and is 21 high. In a viewport no taller than the header the height is 0 or less, an empty
// rectangle.
QRect GridPainter::statusRect(const Layout& layout, QSize viewport) {
    const QRect rows = rowsRect(layout, viewport);
    return QRect(0, rows.bottom() + 1, viewport.width(), viewport.height() - rows.bottom() - 1);
}

// The view calls this for its own status row as well, so text built here appears the same in both
// places.
StatusLine GridPainter::statusOf(const EditSession& session, int viewportWidth, bool upperCase) {
    const Layout& layout = session.layout();
    StatusInfo info;
    info.hasBuffer = session.document().hasBuffer();
    info.offset = session.cursor().offset;
    info.selection = session.selection();
    info.insertMode = session.insertMode();
    info.readOnly = session.readOnly();
    info.offsetDigits = layout.addressDigits();
    info.upperCase = upperCase;
    info.message = session.message();
    // Whole cells that fit, less a margin on each side. A very narrow viewport can make this
    // negative.
    const int cells = viewportWidth / layout.cellWidth() - 2 * Layout::kMarginCells;
    return statusLine(info, cells);
}

void GridPainter::paintStatus() {
    const Layout& layout = m_layout;
    const QRect band = statusRect(layout, m_frame.viewport);
    m_painter.fillRect(band, m_colours.bandBack);
    m_painter.setPen(m_colours.bandText);
    m_painter.drawLine(band.topLeft(), band.topRight());
    const std::string text = statusOf(m_session, band.width(), m_frame.upperCase).shown;
    // The extra pixel leaves room for the rule along the band's top edge.
    drawCells(Layout::kMarginCells * layout.cellWidth(), band.top() + 1 + m_frame.ascent, text);
}

} // namespace bytegrid
