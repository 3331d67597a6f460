/*
 * Computes where the grid's columns and rows lie in character cells and turns pixels into byte
 * places and back. The setters only store their inputs, clamped where a bad value would break the
 * arithmetic; columns, rows and edges are worked out anew on each call, so the setters may run in
 * whatever order. Hit tests divide pixels down to a row and a cell, try the hex column and then
 * the ASCII column, and check the outcome against the data's end. Drawing positions run the same
 * cell arithmetic the other way.
 */
#include "bytegrid/core/Layout.h"

#include <algorithm>

namespace bytegrid {

// Each shift drops one digit and the last one is not shifted out, so 0 gives 1, 0xFFFF gives 4 and
// 0x10000 gives 5.
int hexDigitsFor(std::uint64_t value) {
    int digits = 1;
    while (value > 0xF) {
        value >>= 4;
        ++digits;
    }
    return digits;
}

void Layout::setRequestedColumns(int columns) {
    // The automatic value is 0, outside the clamped range, so it has to be tested first: the clamp
    // would turn it into one fixed column.
    m_requestedColumns = columns == kAutomaticColumns
                             ? kAutomaticColumns
                             : std::clamp(columns, kMinColumns, kMaxColumns);
}

void Layout::setCellSize(int width, int height) {
    // Hit tests and the automatic column count divide by the cell size, so it must never be 0.
    m_cellWidth = std::max(width, 1);
    m_cellHeight = std::max(height, 1);
}

int Layout::addressDigits() const {
    // Only bytes count: the append place's row may start at the length itself (0x10000 after
    // 64 KiB), and that one address takes a digit of the gap rather than widen every row.
    const std::uint64_t lastByte = m_dataLength == 0 ? 0 : m_dataLength - 1;
    return std::max(m_minAddressDigits, hexDigitsFor(lastByte));
}

int Layout::columns() const {
    return m_requestedColumns == kAutomaticColumns ? automaticColumns() : m_requestedColumns;
}

int Layout::automaticColumns() const {
    // Everything but the units themselves: margins, the address and its gap, the ASCII gap,
    // minus the space that the last unit does not have after it.
    const int fixed = 2 * kMarginCells + (m_addressShown ? addressDigits() + kAddressGapCells : 0) +
                      (showsAscii() ? kAsciiGapCells : 0) - 1;
    // What one more unit costs: its digits, the space after it and, with ASCII shown, one
    // character per byte.
    const int perUnit = unitDigits() + 1 + (showsAscii() ? unitBytes() : 0);
    const int available = m_viewportWidth / m_cellWidth - fixed;
    // With 8-pixel cells, 8 address digits and ASCII, a 640-pixel viewport has 80 cells: 13 are
    // fixed, and 67 / 4 gives 16 columns. In a narrow viewport the available count can be
    // negative; the clamp still yields one column, so bytesPerRow() can serve as a divisor.
    return std::clamp(available / perUnit, kMinColumns, kMaxColumns);
}

std::uint64_t Layout::bytesPerRow() const {
    return static_cast<std::uint64_t>(columns()) * static_cast<std::uint64_t>(unitBytes());
}

std::uint64_t Layout::rowCount() const {
    const std::uint64_t perRow = bytesPerRow();
    // Adding the remainder's row separately avoids the overflow that rounding up by perRow - 1
    // could cause for huge lengths.
    return m_dataLength / perRow + (m_dataLength % perRow != 0 ? 1 : 0);
}

int Layout::hexStartCell() const {
    return kMarginCells + (m_addressShown ? addressDigits() + kAddressGapCells : 0);
}

int Layout::hexEndCell(int columns) const {
    // The last unit has no space after it, hence the - 1.
    return hexStartCell() + columns * (unitDigits() + 1) - 1;
}

int Layout::asciiStartCell() const {
    return hexEndCell(columns()) + kAsciiGapCells;
}

int Layout::unitX(int column) const {
    return (hexStartCell() + column * (unitDigits() + 1)) * m_cellWidth;
}

int Layout::asciiX(int byteInRow) const {
    return (asciiStartCell() + byteInRow) * m_cellWidth;
}

int Layout::contentWidth() const {
    const int lastCell =
        showsAscii() ? asciiStartCell() + static_cast<int>(bytesPerRow()) : hexEndCell(columns());
    return (lastCell + kMarginCells) * m_cellWidth;
}

std::optional<std::uint64_t> Layout::offsetAt(std::int64_t x, std::int64_t y) const {
    // Division rounds toward zero, so a point just above or left of the content would otherwise
    // count as row 0 or cell 0.
    if (x < 0 || y < 0) {
        return std::nullopt;
    }
    const auto row = static_cast<std::uint64_t>(y / m_cellHeight);
    if (row >= rowCount()) {
        return std::nullopt;
    }
    const std::int64_t cell = x / m_cellWidth;
    std::optional<std::uint64_t> inRow;
    const std::int64_t hexCell = cell - hexStartCell();
    const int stride = unitDigits() + 1;
    // The remainder test rejects the space that ends each stride: for words, cells 0 to 3 are
    // digits and cell 4 is not.
    if (hexCell >= 0 && hexCell < static_cast<std::int64_t>(columns()) * stride &&
        hexCell % stride < unitDigits()) {
        const std::int64_t unit = hexCell / stride;
        // Digit pairs run from the highest byte down: in a word, cells 0 and 1 belong to byte 1,
        // cells 2 and 3 to byte 0.
        const std::int64_t byteInUnit = unitBytes() - 1 - (hexCell % stride) / 2;
        inRow = static_cast<std::uint64_t>(unit * unitBytes() + byteInUnit);
    } else if (showsAscii()) {
        const std::int64_t asciiCell = cell - asciiStartCell();
        if (asciiCell >= 0 && asciiCell < static_cast<std::int64_t>(bytesPerRow())) {
            inRow = static_cast<std::uint64_t>(asciiCell);
        }
    }
    if (!inRow) {
        return std::nullopt;
    }
    const std::uint64_t offset = rowOffset(row) + *inRow;
    // The last row may be partial, so a cell inside the columns can still lie past the data.
    return offset < m_dataLength ? std::optional(offset) : std::nullopt;
}

} // namespace bytegrid

namespace bytegrid {

std::uint64_t Layout::displayedRowCount() const {
    // At 8 bytes a row, 16 bytes fill two rows and the append place opens a third; 17 bytes
    // already have a third row, which holds it too. An empty buffer shows one row.
    return m_appendPlace ? m_dataLength / bytesPerRow() + 1 : rowCount();
}

int Layout::digitX(std::uint64_t offset, int nibble) const {
    const GridPosition place{offset, nibble, Area::Hex};
    const auto column = static_cast<int>(unitOf(place) % static_cast<std::uint64_t>(columns()));
    // The digit's place on screen, not its byte order, sets x: in words, the high digit of an even
    // offset is digit 2.
    return unitX(column) + digitOf(place) * m_cellWidth;
}

int Layout::asciiCellX(std::uint64_t offset) const {
    return asciiX(static_cast<int>(offset % bytesPerRow()));
}

bool Layout::isValid(const GridPosition& p) const {
    if (p.nibble < 0 || p.nibble > 1) {
        return false;
    }
    if (p.area == Area::Ascii) {
        return showsAscii() && p.nibble == 0 &&
               (p.offset < m_dataLength || (m_appendPlace && p.offset == m_dataLength));
    }
    if (p.offset < m_dataLength) {
        return true;
    }
    if (!m_appendPlace) {
        return false;
    }
    const auto unit = static_cast<std::uint64_t>(unitBytes());
    // With words and 5 bytes, offset 5 is valid because it shares unit 2 with the append place;
    // with 4 bytes, both offsets 4 and 5 are. A byte unit offers only its high digit there.
    return unit == 1 ? p.offset == m_dataLength && p.nibble == 0
                     : p.offset / unit == m_dataLength / unit;
}

// The inverse of unitOf() and digitOf(): digit 5 of double word 3 is byte 1 of that unit, thus
// offset 13, low nibble; 13 leads back to unit 3 and digit 2 * (4 - 1 - 1) + 1 = 5.
GridPosition Layout::hexPlace(std::uint64_t unit, int digit) const {
    const int bytes = unitBytes();
    const auto byteInUnit = static_cast<std::uint64_t>(bytes - 1 - digit / 2);
    return GridPosition{unit * static_cast<std::uint64_t>(bytes) + byteInUnit, digit % 2,
                        Area::Hex};
}

std::uint64_t Layout::unitOf(const GridPosition& p) const {
    return p.offset / static_cast<std::uint64_t>(unitBytes());
}

int Layout::digitOf(const GridPosition& p) const {
    const int bytes = unitBytes();
    const auto byteInUnit = static_cast<int>(p.offset % static_cast<std::uint64_t>(bytes));
    return 2 * (bytes - 1 - byteInUnit) + p.nibble;
}

std::optional<GridPosition> Layout::positionAt(std::int64_t x, std::int64_t y) const {
    if (x < 0 || y < 0) {
        return std::nullopt;
    }
    const auto row = static_cast<std::uint64_t>(y / m_cellHeight);
    // Counts the append place's row, unlike offsetAt(), which answers only for bytes that exist.
    if (row >= displayedRowCount()) {
        return std::nullopt;
    }
    const std::int64_t cell = x / m_cellWidth;
    const std::int64_t hexCell = cell - hexStartCell();
    const int stride = unitDigits() + 1;
    std::optional<GridPosition> place;
    if (hexCell >= 0 && hexCell < static_cast<std::int64_t>(columns()) * stride &&
        hexCell % stride < unitDigits()) {
        const std::uint64_t unit = row * static_cast<std::uint64_t>(columns()) +
                                   static_cast<std::uint64_t>(hexCell / stride);
        place = hexPlace(unit, static_cast<int>(hexCell % stride));
    } else if (showsAscii()) {
        const std::int64_t asciiCell = cell - asciiStartCell();
        if (asciiCell >= 0 && asciiCell < static_cast<std::int64_t>(bytesPerRow())) {
            place = GridPosition{rowOffset(row) + static_cast<std::uint64_t>(asciiCell), 0,
                                 Area::Ascii};
        }
    }
    // The cell arithmetic can land past the data or on the low digit of a byte append place;
    // isValid() drops both.
    if (place && isValid(*place)) {
        return place;
    }
    return std::nullopt;
}

GridPosition Layout::nearestPosition(std::int64_t x, std::int64_t y, Area area) const {
    const bool ascii = area == Area::Ascii && showsAscii();
    const std::uint64_t rows = displayedRowCount();
    const GridPosition none{0, 0, ascii ? Area::Ascii : Area::Hex};
    if (rows == 0) {
        return none;
    }
    // Points above go to the first row, points below to the last. The test for no rows has to come
    // first, as rows - 1 would wrap.
    const std::uint64_t row =
        y < 0 ? 0 : std::min(rows - 1, static_cast<std::uint64_t>(y / m_cellHeight));
    const std::int64_t cell = x < 0 ? -1 : x / m_cellWidth;
    GridPosition place;
    GridPosition last;
    if (ascii) {
        const std::int64_t asciiCell = std::clamp<std::int64_t>(
            cell - asciiStartCell(), 0, static_cast<std::int64_t>(bytesPerRow()) - 1);
        place =
            GridPosition{rowOffset(row) + static_cast<std::uint64_t>(asciiCell), 0, Area::Ascii};
        // Without an append place there are rows only when there are bytes, so length - 1 cannot
        // wrap here or in the hex branch.
        last = GridPosition{m_appendPlace ? m_dataLength : m_dataLength - 1, 0, Area::Ascii};
    } else {
        const int stride = unitDigits() + 1;
        // The upper bound is the last digit of the last column: columns * stride - 1 would be the
        // space after it.
        const std::int64_t hexCell = std::clamp<std::int64_t>(
            cell - hexStartCell(), 0, static_cast<std::int64_t>(columns()) * stride - 2);
        // A point in the space between two units takes the digit to its left.
        const int digit = std::min(static_cast<int>(hexCell % stride), unitDigits() - 1);
        place = hexPlace(row * static_cast<std::uint64_t>(columns()) +
                             static_cast<std::uint64_t>(hexCell / stride),
                         digit);
        const auto unit = static_cast<std::uint64_t>(unitBytes());
        if (m_appendPlace) {
            last = unit == 1 ? GridPosition{m_dataLength, 0, Area::Hex}
                             : hexPlace(m_dataLength / unit, unitDigits() - 1);
        } else {
            // The rightmost digit of the last unit is the low nibble of its first byte: with words
            // and 5 bytes, that is offset 4, nibble 1.
            last = GridPosition{(m_dataLength - 1) / unit * unit, 1, Area::Hex};
        }
    }
    // A point right of the data in a partial last row gives an invalid place, and the last valid
    // one stands in for it.
    if (isValid(place)) {
        return place;
    }
    return isValid(last) ? last : none;
}

} // namespace bytegrid
