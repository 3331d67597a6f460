/*
 * Writes bytes as spaced hex pairs and reads such text back, taking all of it or nothing: one bad
 * character or odd run discards the bytes read before it.
 */
#include "bytegrid/core/ClipboardText.h"

#include "bytegrid/core/HexDigits.h"

namespace bytegrid {

namespace {

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == ',' ||
           c == ';';
}

} // namespace

std::string hexText(std::span<const std::byte> bytes, bool upperCase) {
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const std::byte b : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        const auto value = static_cast<unsigned>(b);
        text += hexDigit(value >> 4, upperCase);
        text += hexDigit(value, upperCase);
    }
    return text;
}

std::optional<std::vector<std::byte>> parseHexText(std::string_view text) {
    std::vector<std::byte> bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        // The prefix is skipped only at the start of a run, so "0x4D5A" gives two bytes, while the
        // second x in "0x4D0x5A" is no digit and fails the whole text.
        if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            i += 2;
        }
        std::size_t digits = 0;
        for (; i < text.size() && !isSeparator(text[i]); ++i, ++digits) {
            const int value = hexDigitValue(text[i]);
            if (value < 0) {
                return std::nullopt;
            }
            if (digits % 2 == 0) {
                // An even-numbered digit opens a byte with its high half and the next one fills
                // the low half: "5A" pushes 0x50, then ors in 0x0A.
                bytes.push_back(static_cast<std::byte>(static_cast<unsigned>(value) << 4));
            } else {
                bytes.back() |= static_cast<std::byte>(static_cast<unsigned>(value));
            }
        }
        // Zero digits here means a bare "0x".
        if (digits == 0 || digits % 2 != 0) {
            return std::nullopt;
        }
    }
    if (bytes.empty()) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace bytegrid
