/*
 * Derives the grid's geometry from a few stored settings: columns follow from the request or the
 * viewport width, row size from the columns, and pixel positions from cell counts times the cell
 * size. Nothing derived is stored, so each query reflects the latest setters, whatever their
 * order. offsetAt runs the same cell arithmetic backwards, from a pixel to a byte.
 */
#include "bytegrid/Layout.h"

#include <algorithm>

namespace bytegrid {

int hexDigitsFor(std::uint64_t value) {
    int digits = 1;
    while (value > 0xF) {
        value >>= 4;
        ++digits;
    }
    return digits;
}

void Layout::setRequestedColumns(int columns) {
    // Zero is tested first because the clamp would turn the automatic setting into one column.
    m_requestedColumns = columns == kAutomaticColumns
                             ? kAutomaticColumns
                             : std::clamp(columns, kMinColumns, kMaxColumns);
}

void Layout::setCellSize(int width, int height) {
    // At least 1, because automaticColumns and offsetAt divide by the cell size.
    m_cellWidth = std::max(width, 1);
    m_cellHeight = std::max(height, 1);
}

int Layout::addressDigits() const {
    // An empty buffer is handled apart: 0 - 1 would wrap and ask for 16 digits.
    const std::uint64_t lastAddress = m_dataLength == 0 ? 0 : m_dataLength - 1;
    return std::max(m_minAddressDigits, hexDigitsFor(lastAddress));
}

int Layout::columns() const {
    return m_requestedColumns == kAutomaticColumns ? automaticColumns() : m_requestedColumns;
}

int Layout::automaticColumns() const {
    // Everything but the units themselves: margins, the address and its gap, the ASCII gap,
    // minus the space that the last unit does not have after it.
    const int fixed = 2 * kMarginCells + (m_addressShown ? addressDigits() + kAddressGapCells : 0) +
                      (showsAscii() ? kAsciiGapCells : 0) - 1;
    const int perUnit = unitDigits() + 1 + (showsAscii() ? unitBytes() : 0);
    // With 8 address digits and ASCII, fixed is 2 + 10 + 2 - 1 = 13. A 640-pixel viewport of
    // 8-pixel cells leaves 80 - 13 = 67, and at 4 cells per byte that gives 16 columns.
    const int available = m_viewportWidth / m_cellWidth - fixed;
    // A viewport that is too narrow still gives one column, which keeps bytesPerRow above zero for
    // rowCount's division.
    return std::clamp(available / perUnit, kMinColumns, kMaxColumns);
}

std::uint64_t Layout::bytesPerRow() const {
    return static_cast<std::uint64_t>(columns()) * static_cast<std::uint64_t>(unitBytes());
}

std::uint64_t Layout::rowCount() const {
    const std::uint64_t perRow = bytesPerRow();
    // Rounds up without adding to the length, which could overflow: 17 bytes at 16 per row make 2
    // rows.
    return m_dataLength / perRow + (m_dataLength % perRow != 0 ? 1 : 0);
}

int Layout::hexStartCell() const {
    return kMarginCells + (m_addressShown ? addressDigits() + kAddressGapCells : 0);
}

int Layout::hexEndCell(int columns) const {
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
    // Division truncates towards zero, so a y of -1 would otherwise land in row 0.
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
    if (hexCell >= 0 && hexCell < static_cast<std::int64_t>(columns()) * stride &&
        hexCell % stride < unitDigits()) {
        const std::int64_t unit = hexCell / stride;
        // The leftmost digit pair is the highest byte: in a word, cells 0 and 1 give byte 1, cells
        // 2 and 3 byte 0.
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
    // Catches the blank part of a partial last row.
    return offset < m_dataLength ? std::optional(offset) : std::nullopt;
}

} // namespace bytegrid
