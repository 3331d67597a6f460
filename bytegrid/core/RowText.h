// The text of one row, as the view paints it: the address, the hex units and the ASCII
// characters. Plain C++ so that what the grid shows can be checked without painting.
#pragma once

#include "bytegrid/core/Document.h"
#include "bytegrid/core/Layout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bytegrid {

struct RowText {
    std::string address;            // empty when the address column is hidden
    std::vector<std::string> units; // units holding at least one byte, little-endian digits
    std::string ascii;              // one character per byte; empty when the column is hidden
};

// The header row over the columns. Unit captions are the offset of the unit's first byte within
// its row, in hex, at least two digits, right-aligned under the unit: the rightmost digit pair
// of a word or double word is its first byte. The captions of the address and ASCII columns
// are the longest of their names that fit the column ("Address", else "Addr", cut to the width;
// "ASCII" cut to the width).
struct HeaderText {
    std::string address;            // empty when the address column is hidden
    std::vector<std::string> units; // one per column, each as wide as a unit's digits
    std::string ascii;              // empty when the ASCII column is hidden
};

[[nodiscard]] HeaderText formatHeader(const Layout& layout, bool upperCase);

// Digits of bytes that a partial last unit lacks are blanks: bytes 41 (of a word) show as
// "  41". ASCII shows 0x20..0x7E as themselves and every other byte as '.'.
[[nodiscard]] RowText formatRow(const Document& document, const Layout& layout, std::uint64_t row,
                                bool upperCase);

} // namespace bytegrid
