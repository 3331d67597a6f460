/*
 * Builds a row's text from a single read of the document, with the layout deciding the digits, the
 * unit size and the columns present. The byte count that the read returns bounds both the hex and
 * the ASCII loop, so a short last row simply yields fewer units and characters.
 */
#include "bytegrid/RowText.h"

#include <array>

namespace bytegrid {

namespace {

constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char kUpperDigits[] = "0123456789ABCDEF";

// Fills from the right, four bits a digit, so unused places keep their zeros: 0x1F0 in 8 digits
// gives 000001f0.
std::string hexOf(std::uint64_t value, int digits, const char* alphabet) {
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = alphabet[value & 0xF];
        value >>= 4;
    }
    return text;
}

char asciiOf(std::byte b) {
    const auto c = static_cast<unsigned char>(b);
    return c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '.';
}

} // namespace

RowText formatRow(const Document& document, const Layout& layout, std::uint64_t row,
                  bool upperCase) {
    const char* alphabet = upperCase ? kUpperDigits : kLowerDigits;
    RowText text;
    const std::uint64_t offset = layout.rowOffset(row);
    if (layout.showsAddress()) {
        text.address = hexOf(offset, layout.addressDigits(), alphabet);
    }
    // A row holds at most 100 double words.
    std::array<std::byte, Layout::kMaxColumns * 4> bytes{};
    // The span is cut to one row so that bytes of the next row are not read into this one.
    const std::size_t count = document.read(
        offset, std::span(bytes).first(static_cast<std::size_t>(layout.bytesPerRow())));
    const auto unitBytes = static_cast<std::size_t>(layout.unitBytes());
    for (std::size_t first = 0; first < count; first += unitBytes) {
        std::string unit;
        // Most significant byte first: the unit as the processor reads it from memory.
        for (std::size_t i = unitBytes; i-- > 0;) {
            // With 3 bytes in word units, the second unit starts at 2: byte 3 is missing and
            // becomes two blanks, then byte 2 follows, so the digits stay in their usual cells.
            if (first + i < count) {
                unit += hexOf(static_cast<std::uint64_t>(bytes[first + i]), 2, alphabet);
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
