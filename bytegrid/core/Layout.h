// Geometry of the grid, free of widgets. A row reads, in character cells:
//
//   margin | address | gap | unit (space unit)... | gap | ASCII characters | margin
//
// with a one-cell margin at both ends, a two-cell gap after the address and before the ASCII
// column, and one space between units. The address column may be hidden; the ASCII column shows
// only for byte units, and only when asked for. Coordinates are pixels of the content: x from
// the content's left edge, y from the top of row 0 (64-bit: rows can be more than 2^31).
//
// Above row 0 the view pins a header row of the same height and cell grid: a caption over the
// address column, the offset of each unit within its row, and a caption over the ASCII column.
// It takes no width of its own, so it never changes the automatic column count. Below the rows
// the view pins a status row (statusHeight()), as wide as the viewport.
//
// Cursor places. In the hex column a unit's digits read left to right as the processor reads
// the unit, most significant byte first: digit d of a unit (0 = leftmost) is the high (d even)
// or low nibble of byte unitBytes - 1 - d / 2 of the unit. An editable grid has an append
// place after the last byte: the cell after it for bytes and in the ASCII column, and every
// digit of the unit that holds offset length() for words and double words, whose missing
// bytes typing fills with zeros. Hit tests and positions use only valid places.
#pragma once

#include "bytegrid/core/GridPosition.h"
#include "bytegrid/core/UnitSize.h"

#include <cstdint>
#include <optional>

namespace bytegrid {

class Layout {
public:
    static constexpr int kAutomaticColumns = 0;
    static constexpr int kMinColumns = 1;
    static constexpr int kMaxColumns = 100;
    static constexpr int kMarginCells = 1;
    static constexpr int kAddressGapCells = 2;
    static constexpr int kAsciiGapCells = 2;

    Layout() = default;
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    void setUnitSize(UnitSize unit) { m_unit = unit; }
    // kAutomaticColumns: as many units as fit the viewport width, within 1..100. Other values
    // are clamped to 1..100.
    void setRequestedColumns(int columns);
    // The address column is at least this wide; wider when the address of the buffer's last byte
    // needs it.
    void setMinimumAddressDigits(int digits) { m_minAddressDigits = digits < 1 ? 1 : digits; }
    void setAddressShown(bool shown) { m_addressShown = shown; }
    // Honoured for byte units only; the request is kept for when bytes come back.
    void setAsciiRequested(bool requested) { m_asciiRequested = requested; }
    void setDataLength(std::uint64_t length) { m_dataLength = length; }
    // Cell size in pixels; values below 1 count as 1.
    void setCellSize(int width, int height);
    void setViewportWidth(int pixels) { m_viewportWidth = pixels; }
    // An editable grid shows the append place after the last byte (see above).
    void setAppendPlace(bool shown) { m_appendPlace = shown; }

    [[nodiscard]] UnitSize unitSize() const { return m_unit; }
    [[nodiscard]] int unitBytes() const { return bytesOf(m_unit); }
    [[nodiscard]] int unitDigits() const { return hexDigitsOf(m_unit); }
    [[nodiscard]] int requestedColumns() const { return m_requestedColumns; }
    [[nodiscard]] int columns() const; // in effect
    [[nodiscard]] int minimumAddressDigits() const { return m_minAddressDigits; }
    [[nodiscard]] int addressDigits() const; // in effect
    [[nodiscard]] bool showsAddress() const { return m_addressShown; }
    [[nodiscard]] bool asciiRequested() const { return m_asciiRequested; }
    [[nodiscard]] bool showsAscii() const { return m_asciiRequested && m_unit == UnitSize::Byte; }
    [[nodiscard]] std::uint64_t dataLength() const { return m_dataLength; }
    [[nodiscard]] std::uint64_t bytesPerRow() const;
    // Rows holding at least one byte; the last may be partial.
    [[nodiscard]] std::uint64_t rowCount() const;
    [[nodiscard]] std::uint64_t rowOffset(std::uint64_t row) const { return row * bytesPerRow(); }
    [[nodiscard]] bool hasAppendPlace() const { return m_appendPlace; }
    // Rows the view shows: rowCount(), and the row of the append place when there is one.
    [[nodiscard]] std::uint64_t displayedRowCount() const;
    [[nodiscard]] std::uint64_t rowOf(std::uint64_t offset) const { return offset / bytesPerRow(); }

    [[nodiscard]] int cellWidth() const { return m_cellWidth; }
    [[nodiscard]] int rowHeight() const { return m_cellHeight; }
    [[nodiscard]] int headerHeight() const { return m_cellHeight; }
    // The status row that the view pins at the bottom, one pixel taller for its rule.
    [[nodiscard]] int statusHeight() const { return m_cellHeight + 1; }
    [[nodiscard]] int addressX() const { return kMarginCells * m_cellWidth; }
    // The left part that stays put when the rows scroll sideways: the margin, the address and
    // its gap, while the address shows; nothing otherwise.
    [[nodiscard]] int pinnedWidth() const {
        return m_addressShown ? hexStartCell() * m_cellWidth : 0;
    }
    [[nodiscard]] int unitX(int column) const; // left edge of the unit's first digit
    [[nodiscard]] int unitWidth() const { return unitDigits() * m_cellWidth; }
    [[nodiscard]] int asciiX(int byteInRow) const;
    [[nodiscard]] int contentWidth() const;
    // Left edges, in content pixels, of the digit of a hex place and of a byte's ASCII cell.
    [[nodiscard]] int digitX(std::uint64_t offset, int nibble) const;
    [[nodiscard]] int asciiCellX(std::uint64_t offset) const;

    [[nodiscard]] bool isValid(const GridPosition& position) const;
    // The place of the given digit (0 = leftmost) of a unit, whether valid or not.
    [[nodiscard]] GridPosition hexPlace(std::uint64_t unit, int digit) const;
    // The unit of a hex place and its digit there.
    [[nodiscard]] std::uint64_t unitOf(const GridPosition& position) const;
    [[nodiscard]] int digitOf(const GridPosition& position) const;

    // The byte whose hex digit or ASCII character holds the point; nothing for margins, gaps,
    // the address column, the space between units, rows past the end and blank digits of a
    // partial last unit. Digits of words show little-endian, so the left pair of a word is its
    // second byte.
    [[nodiscard]] std::optional<std::uint64_t> offsetAt(std::int64_t x, std::int64_t y) const;
    // The valid place whose digit or character holds the point, the append place included;
    // nothing elsewhere.
    [[nodiscard]] std::optional<GridPosition> positionAt(std::int64_t x, std::int64_t y) const;
    // The valid place of the area nearest to the point: for a drag that leaves the cells.
    // Without any valid place (no bytes, no append place), the place at offset 0.
    [[nodiscard]] GridPosition nearestPosition(std::int64_t x, std::int64_t y, Area area) const;

private:
    [[nodiscard]] int hexStartCell() const;
    [[nodiscard]] int hexEndCell(int columns) const; // one past the last digit
    [[nodiscard]] int asciiStartCell() const;
    [[nodiscard]] int automaticColumns() const;

    UnitSize m_unit = UnitSize::Byte;
    int m_requestedColumns = 8;
    int m_minAddressDigits = 8;
    bool m_addressShown = true;
    bool m_asciiRequested = true;
    std::uint64_t m_dataLength = 0;
    int m_cellWidth = 8;
    int m_cellHeight = 16;
    int m_viewportWidth = 0;
    bool m_appendPlace = false;
};

// Hex digits needed to write value (at least 1).
[[nodiscard]] int hexDigitsFor(std::uint64_t value);

} // namespace bytegrid
