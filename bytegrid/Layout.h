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
// It takes no width of its own, so it never changes the automatic column count.
#pragma once

#include "bytegrid/UnitSize.h"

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
    // The address column is at least this wide; wider when the buffer's last address needs it.
    void setMinimumAddressDigits(int digits) { m_minAddressDigits = digits < 1 ? 1 : digits; }
    void setAddressShown(bool shown) { m_addressShown = shown; }
    // Honoured for byte units only; the request is kept for when bytes come back.
    void setAsciiRequested(bool requested) { m_asciiRequested = requested; }
    void setDataLength(std::uint64_t length) { m_dataLength = length; }
    // Cell size in pixels; values below 1 count as 1.
    void setCellSize(int width, int height);
    void setViewportWidth(int pixels) { m_viewportWidth = pixels; }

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

    [[nodiscard]] int cellWidth() const { return m_cellWidth; }
    [[nodiscard]] int rowHeight() const { return m_cellHeight; }
    [[nodiscard]] int headerHeight() const { return m_cellHeight; }
    [[nodiscard]] int addressX() const { return kMarginCells * m_cellWidth; }
    [[nodiscard]] int unitX(int column) const; // left edge of the unit's first digit
    [[nodiscard]] int unitWidth() const { return unitDigits() * m_cellWidth; }
    [[nodiscard]] int asciiX(int byteInRow) const;
    [[nodiscard]] int contentWidth() const;

    // The byte whose hex digit or ASCII character holds the point; nothing for margins, gaps,
    // the address column, the space between units, rows past the end and blank digits of a
    // partial last unit. Digits of words show little-endian, so the left pair of a word is its
    // second byte.
    [[nodiscard]] std::optional<std::uint64_t> offsetAt(std::int64_t x, std::int64_t y) const;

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
};

// Hex digits needed to write value (at least 1).
[[nodiscard]] int hexDigitsFor(std::uint64_t value);

} // namespace bytegrid
