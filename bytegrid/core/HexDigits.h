// Hexadecimal digits as the grid shows and reads them.
#pragma once

#include <cstdint>
#include <string>

namespace bytegrid {

[[nodiscard]] constexpr char hexDigit(unsigned value, bool upperCase) {
    return (upperCase ? "0123456789ABCDEF" : "0123456789abcdef")[value & 0xF];
}

// -1 for anything but 0-9, a-f and A-F.
[[nodiscard]] constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// At least minDigits digits, more when the value needs them: a number is never cut.
[[nodiscard]] inline std::string hexNumber(std::uint64_t value, int minDigits, bool upperCase) {
    std::string text;
    do {
        text.insert(text.begin(), hexDigit(static_cast<unsigned>(value), upperCase));
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(text.size()) < minDigits) {
        text.insert(0, static_cast<std::size_t>(minDigits) - text.size(), '0');
    }
    return text;
}

} // namespace bytegrid
