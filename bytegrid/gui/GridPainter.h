// Paints one frame of the grid into its viewport: the pinned header row, the visible rows with
// the selection and the cursor, the pinned status row, and the focus rectangle. Only rows that
// meet the area to paint are formatted and drawn, so the cost follows the window's size.
//
// Styling, from the bottom up: the background, Base and AlternateBase by turns of rows; the text,
// in its own colour and underlined where a byte was changed since the last attach or save; the
// selection's band under the selected digits and characters, whose text takes the highlight's
// text colour; the cursor on top, a filled cell with its digit inverted in overwrite mode and a bar
// at the cell's left edge in insert mode, both turned into a frame while the grid lacks the focus;
// a frame round the same byte in the other column; last the focus rectangle. A bookmarked byte
// has a tick in the corner of its cells, drawn over the text and the selection.
#pragma once

#include "bytegrid/core/EditSession.h"
#include "bytegrid/core/StatusText.h"
#include "bytegrid/gui/GridColours.h"

#include <QColor>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <string_view>

class QPainter;

namespace bytegrid {

struct GridFrame {
    QRect area;     // to paint, in viewport pixels
    QSize viewport; // the viewport's size
    std::uint64_t firstRow = 0;
    int dx = 0; // horizontal scroll, pixels (negative or 0)
    int ascent = 0;
    bool focused = false;
    bool focusRectangle = true;
    bool upperCase = true;
    bool exactCells = true; // a string of n characters is n cells wide in this font
};

class GridPainter {
public:
    GridPainter(QPainter& painter, const EditSession& session, const GridColours& colours,
                const GridFrame& frame);
    GridPainter(const GridPainter&) = delete;
    GridPainter& operator=(const GridPainter&) = delete;

    // Paints, and returns how many rows (of the buffer and the append place) it drew.
    std::uint64_t paint();

    // Where the rows are in the viewport: below the header, above the status row.
    [[nodiscard]] static QRect rowsRect(const Layout& layout, QSize viewport);
    // The status row's band, and the text it shows at the viewport's width.
    [[nodiscard]] static QRect statusRect(const Layout& layout, QSize viewport);
    [[nodiscard]] static StatusLine statusOf(const EditSession& session, int viewportWidth,
                                             bool upperCase);

private:
    void paintRow(std::uint64_t row, int top);
    void paintHeader();
    void paintStatus();
    void paintCursor();
    // The digits and characters of the row's changed bytes.
    [[nodiscard]] QRegion changedCells(std::uint64_t row, int top) const;
    // A tick in the top left corner of each bookmarked byte's cells, in the colour of the text
    // it sits on, so it reads in any theme and not by colour alone.
    void paintBookmarks(std::uint64_t row, int top, const QRegion& selected);
    [[nodiscard]] QRect cellRect(const GridPosition& place, int top) const;
    [[nodiscard]] QRect twinRect(const GridPosition& place, int top) const;
    // The part of a band (rows, header) where cells scroll sideways: right of the pinned
    // address column.
    [[nodiscard]] QRect scrolledRect(const QRect& band) const;
    // Text in cells of the font's grid, from the cell at x.
    void drawCells(int x, int baseline, std::string_view text);

    QPainter& m_painter;
    const EditSession& m_session;
    const Layout& m_layout;
    const GridColours& m_colours;
    const GridFrame& m_frame;
};

} // namespace bytegrid
