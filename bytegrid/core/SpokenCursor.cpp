/*
 * Builds the phrases a screen reader speaks for the cursor's place, the selection and the full
 * "where am I" answer. Each function builds its string from the document and layout handed to it
 * and keeps no state. The unit's digits come from spokenUnit in both the short and the full
 * phrase, so the two name a value alike.
 */
#include "bytegrid/core/SpokenCursor.h"

#include "bytegrid/core/HexDigits.h"

#include <algorithm>

namespace bytegrid {
namespace {

std::string hexOffset(std::uint64_t offset, bool upperCase) {
    // A least width of one digit leaves out the address column's leading zeros.
    return hexNumber(offset, 1, upperCase);
}

std::string count(std::uint64_t bytes) {
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

} // namespace

std::string spokenUnit(const Document& document, const Layout& layout, std::uint64_t offset,
                       bool upperCase) {
    const auto unitBytes = static_cast<std::uint64_t>(layout.unitBytes());
    // Rounds down to the unit's first byte: with 4-byte units, offset 31 belongs to the unit at
    // 28.
    const std::uint64_t start = offset / unitBytes * unitBytes;
    std::string text;
    // Little-endian, as the column shows it: the last byte's digits first.
    for (std::uint64_t i = unitBytes; i-- > 0;) {
        // Bytes past the end give no digits, so a short last unit is spoken shorter. The bytes 4D
        // 5A as a 2-byte unit read "5A4D", and "4D" when the second is lacking.
        if (const std::optional<std::byte> byte = document.byteAt(start + i)) {
            const auto value = std::to_integer<unsigned>(*byte);
            text += hexDigit(value >> 4, upperCase);
            text += hexDigit(value, upperCase);
        }
    }
    return text;
}

std::string spokenPlace(const Document& document, const Layout& layout, const GridPosition& place,
                        bool upperCase) {
    const std::string offset = hexOffset(place.offset, upperCase);
    const std::optional<std::byte> byte = document.byteAt(place.offset);
    // No byte at the offset means the append place, which has neither value nor bookmark to speak.
    if (!byte) {
        return "end, " + offset;
    }
    std::string text;
    if (place.area == Area::Ascii) {
        const auto character = static_cast<char>(std::to_integer<unsigned char>(*byte));
        // The space is left to the next branch, as a bare blank would not be heard. Control bytes
        // and those above 7E get no character, just their value.
        if (character >= 0x21 && character <= 0x7E) {
            text = std::string(1, character) + ", ";
        } else if (character == ' ') {
            text = "space, ";
        }
    }
    text += spokenUnit(document, layout, place.offset, upperCase) + ", " + offset;
    if (place.area == Area::Hex && place.nibble == 1) {
        text += ", second digit";
    } else if (document.bookmarks().at(place.offset) != nullptr) {
        text += ", bookmarked"; // once, on arriving at the byte, not again on its low digit
    }
    return text;
}

std::string spokenSelection(ByteRange selection, bool upperCase) {
    return "Selected " + count(selection.size()) + " from " + hexOffset(selection.begin, upperCase);
}

std::string spokenWhereAmI(const Document& document, const Layout& layout,
                           const GridPosition& place, std::optional<ByteRange> selection,
                           bool insertMode, bool readOnly, bool upperCase) {
    // Comes first, since without a buffer the offset and value would mean nothing.
    if (!document.hasBuffer()) {
        return "No buffer";
    }
    std::string text = "Offset " + hexOffset(place.offset, upperCase);
    const std::string unit = spokenUnit(document, layout, place.offset, upperCase);
    text += unit.empty() ? ", end of the buffer" : ", value " + unit;
    // at() gives null where there is no bookmark; one without a name is still announced.
    if (const Bookmark* mark = document.bookmarks().at(place.offset)) {
        text += mark->name.empty() ? ", bookmark" : ", bookmark " + mark->name;
    }
    if (selection) {
        text += ", selected " + count(selection->size()) + " from " +
                hexOffset(selection->begin, upperCase);
    }
    // Read-only wins over the typing mode, which has no effect to report then.
    text += readOnly ? ", read-only" : insertMode ? ", insert" : ", overwrite";
    return text;
}

} // namespace bytegrid
