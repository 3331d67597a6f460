/*
 * Converts the cursor's offset into a rectangle in the viewport, then into the global point where
 * a keyboard-opened menu belongs. The second step relies on an empty rectangle meaning that no
 * cell is visible.
 */
#include "bytegrid/gui/CursorCell.h"

#include "bytegrid/core/SpokenRow.h"
#include "bytegrid/gui/GridPainter.h"
#include "bytegrid/gui/GridView.h"

#include <QScrollBar>

namespace bytegrid {

QRect cursorCellRect(const GridView& view) {
    const Layout& layout = view.session().layout();
    if (!view.document().hasBuffer()) {
        return {};
    }
    const std::uint64_t row = layout.rowOf(view.session().cursor().offset);
    // With first row 10 and 20 visible rows, rows 10 to 29 pass.
    if (row < view.firstRow() ||
        row >= view.firstRow() + static_cast<std::uint64_t>(view.visibleRows())) {
        return {};
    }
    const int position = spokenPositionOf(layout, view.session().cursor());
    const QRect rows = GridPainter::rowsRect(layout, view.viewport()->size());
    const int x = (position + Layout::kMarginCells) * layout.cellWidth() -
                  view.horizontalScrollBar()->value();
    const int y = rows.top() + static_cast<int>(row - view.firstRow()) * layout.rowHeight();
    return QRect(x, y, layout.cellWidth(), layout.rowHeight()).intersected(view.viewport()->rect());
}

QPoint keyboardMenuPosition(const GridView& view) {
    const QRect cell = cursorCellRect(view);
    // QRect's bottom is its last row inside, so one pixel more puts the menu just below the cell.
    const QPoint local = cell.isEmpty() ? QPoint(0, 0) : cell.bottomLeft() + QPoint(0, 1);
    return view.viewport()->mapToGlobal(local);
}

} // namespace bytegrid
