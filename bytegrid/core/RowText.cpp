/*
 * Builds the strings of the header and of single rows, without painting them. Column counts,
 * widths and hidden columns all come from the Layout, so that captions and rows line up. A row's
 * bytes are read once into a fixed buffer, from which both the hex units and the ASCII characters
 * are made.
 */
#include "bytegrid/core/RowText.h"

#include "bytegrid/core/HexDigits.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

namespace bytegrid {

namespace {

char asciiOf(std::byte b) {
    // As unsigned, bytes from 0x80 up compare above 0x7E instead of as negative numbers.
    const auto c = static_cast<unsigned char>(b);
    return c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '.';
}

// The longest of the names that fits width characters, cut to the width when none does.
std::string captionFor(std::initializer_list<std::string_view> names, int width) {
    const auto cells = static_cast<std::size_t>(std::max(width, 0));
    // The first fit wins, so names must be listed longest first: 6 cells give "Addr", not
    // "Address".
    for (const std::string_view name : names) {
        if (name.size() <= cells) {
            return std::string(name);
        }
    }
    // The last name is the one cut, so the list must not be empty: 2 cells give "Ad".
    return std::string(names.begin()[names.size() - 1].substr(0, cells));
}

} // namespace

HeaderText formatHeader(const Layout& layout, bool upperCase) {
    HeaderText header;
    if (layout.showsAddress()) {
        header.address = captionFor({"Address", "Addr"}, layout.addressDigits());
    }
    const auto width = static_cast<std::size_t>(layout.unitDigits());
    const auto unitBytes = static_cast<std::uint64_t>(layout.unitBytes());
    for (int column = 0; column < layout.columns(); ++column) {
        const std::uint64_t offset = static_cast<std::uint64_t>(column) * unitBytes;
        const std::string digits = hexNumber(offset, 2, upperCase);
        // Pads on the left: word column 3 starts at offset 6 and reads "  06". The min keeps the
        // unsigned subtraction from wrapping if the digits were wider than the unit.
        header.units.push_back(std::string(width - std::min(width, digits.size()), ' ') + digits);
    }
    if (layout.showsAscii()) {
        header.ascii = captionFor({"ASCII"}, static_cast<int>(layout.bytesPerRow()));
    }
    return header;
}

RowText formatRow(const Document& document, const Layout& layout, std::uint64_t row,
                  bool upperCase) {
    RowText text;
    const std::uint64_t offset = layout.rowOffset(row);
    if (layout.showsAddress()) {
        text.address = hexNumber(offset, layout.addressDigits(), upperCase);
    }
    // A row holds at most 100 double words.
    std::array<std::byte, Layout::kMaxColumns * 4> bytes{};
    // The loops below go by the count read, not by the row's size, so a partial last row yields
    // fewer units and characters.
    const std::size_t count = document.read(
        offset, std::span(bytes).first(static_cast<std::size_t>(layout.bytesPerRow())));
    const auto unitBytes = static_cast<std::size_t>(layout.unitBytes());
    for (std::size_t first = 0; first < count; first += unitBytes) {
        std::string unit;
        // Most significant byte first: the unit as the processor reads it from memory.
        for (std::size_t i = unitBytes; i-- > 0;) {
            // Blanks stand for the missing high bytes, so the digits that exist keep their cells:
            // bytes 01 02 03 of a double word show as "  030201".
            if (first + i < count) {
                unit += hexNumber(static_cast<std::uint64_t>(bytes[first + i]), 2, upperCase);
            } else {
                unit += "  ";
            }
        }
        text.units.push_back(std::move(unit));
    }
    if (layout.showsAscii()) {
        for (std::size_t i = 0; i < count; ++i) {
            text.ascii += asciiOf(bytes[i]);
        }
    }
    return text;
}

} // namespace bytegrid
