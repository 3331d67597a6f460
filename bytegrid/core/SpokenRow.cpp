/*
 * Lays one grid row out as a line of text, one character per cell, and maps between cursor places
 * and positions in that line. All positions come from the layout's pixel coordinates through
 * positionOfX, so the text, the cursor and the selection agree as long as they are given the same
 * layout. placeAtSpoken goes the opposite way, from a text position to pixels and then to a place.
 */
#include "bytegrid/core/SpokenRow.h"

#include "bytegrid/core/RowText.h"

#include <algorithm>

namespace bytegrid {
namespace {

// The text position of a content x that starts a cell.
int positionOfX(const Layout& layout, int x) {
    // The division gives the cell counted from the view's left edge, and the margin is then taken
    // off. With cells 10 wide and a margin of one, x = 30 is cell 3 and text position 2.
    return x / layout.cellWidth() - Layout::kMarginCells;
}

// Overwrites cells in place and never lengthens the text: four characters put at position 8 of a
// 10-cell line write just the first two.
void put(std::string& text, int position, const std::string& what) {
    const auto at = static_cast<std::size_t>(std::max(position, 0));
    if (at >= text.size()) {
        return;
    }
    text.replace(at, std::min(what.size(), text.size() - at), what, 0,
                 std::min(what.size(), text.size() - at));
}

} // namespace

std::string spokenRowText(const Document& document, const Layout& layout, std::uint64_t row,
                          bool upperCase) {
    // positionOfX has already taken off the left margin; the second subtraction takes off the
    // right one.
    const int width = positionOfX(layout, layout.contentWidth()) - Layout::kMarginCells;
    std::string text(static_cast<std::size_t>(std::max(width, 0)), ' ');
    const RowText cells = formatRow(document, layout, row, upperCase);
    put(text, positionOfX(layout, layout.addressX()), cells.address);
    for (std::size_t column = 0; column < cells.units.size(); ++column) {
        put(text, positionOfX(layout, layout.unitX(static_cast<int>(column))), cells.units[column]);
    }
    put(text, positionOfX(layout, layout.asciiX(0)), cells.ascii);
    return text;
}

// The nibble matters in the hex column alone; a character in the ASCII column is a single cell.
int spokenPositionOf(const Layout& layout, const GridPosition& place) {
    return positionOfX(layout, place.area == Area::Ascii
                                   ? layout.asciiCellX(place.offset)
                                   : layout.digitX(place.offset, place.nibble));
}

std::optional<GridPosition> placeAtSpoken(const Layout& layout, std::uint64_t row, int position) {
    if (position < 0) {
        return std::nullopt;
    }
    // The left edge of the cell, undoing positionOfX. Both products are made in 64 bits, because a
    // row number times its height can exceed an int.
    const std::int64_t x =
        static_cast<std::int64_t>(position + Layout::kMarginCells) * layout.cellWidth();
    const std::int64_t y = static_cast<std::int64_t>(row) * layout.rowHeight();
    return layout.positionAt(x, y);
}

std::optional<TextSpan> spokenSelection(const Layout& layout, std::uint64_t row,
                                        ByteRange selection, Area area) {
    const std::uint64_t rowStart = layout.rowOffset(row);
    // Cuts the selection to this row. With 16 bytes a row, row 1 and a selection from 0E up to 14
    // hex, first is 10 and end is 14.
    const std::uint64_t first = std::max(selection.begin, rowStart);
    const std::uint64_t end = std::min(selection.end, rowStart + layout.bytesPerRow());
    if (first >= end) {
        return std::nullopt;
    }
    // Cannot wrap, as end is greater than first here.
    const std::uint64_t last = end - 1;
    if (area == Area::Ascii) {
        return TextSpan{spokenPositionOf(layout, {first, 0, Area::Ascii}),
                        spokenPositionOf(layout, {last, 0, Area::Ascii}) + 1};
    }
    const auto unitBytes = static_cast<std::uint64_t>(layout.unitBytes());
    // Dividing by the unit size widens the span to whole units: with 2-byte units, bytes 3 and 4
    // of the row lie in columns 1 and 2, and both are given in full.
    const int column = static_cast<int>((first - rowStart) / unitBytes);
    const int lastColumn = static_cast<int>((last - rowStart) / unitBytes);
    return TextSpan{positionOfX(layout, layout.unitX(column)),
                    positionOfX(layout, layout.unitX(lastColumn)) + layout.unitDigits()};
}

} // namespace bytegrid
