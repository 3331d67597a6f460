// The text of one row, as the view paints it: the address, the hex units and the ASCII
// characters. Plain C++ so that what the grid shows can be checked without painting.
#pragma once

#include "bytegrid/Document.h"
#include "bytegrid/Layout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bytegrid {

struct RowText {
    std::string address;            // empty when the address column is hidden
    std::vector<std::string> units; // units holding at least one byte, little-endian digits
    std::string ascii;              // one character per byte; empty when the column is hidden
};

// Digits of bytes that a partial last unit lacks are blanks: bytes 41 (of a word) show as
// "  41". ASCII shows 0x20..0x7E as themselves and every other byte as '.'.
[[nodiscard]] RowText formatRow(const Document& document, const Layout& layout, std::uint64_t row,
                                bool upperCase);

} // namespace bytegrid
