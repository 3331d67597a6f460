// The data unit of a grid cell: a byte, a word or a double word.
#pragma once

#include <optional>

namespace bytegrid {

enum class UnitSize { Byte = 1, Word = 2, DoubleWord = 4 };

[[nodiscard]] constexpr int bytesOf(UnitSize unit) {
    return static_cast<int>(unit);
}
[[nodiscard]] constexpr int hexDigitsOf(UnitSize unit) {
    return 2 * bytesOf(unit);
}

// The unit shown with the given number of hex digits (the DataDigits property): 2, 4 or 8.
[[nodiscard]] constexpr std::optional<UnitSize> unitForDigits(int digits) {
    switch (digits) {
    case 2:
        return UnitSize::Byte;
    case 4:
        return UnitSize::Word;
    case 8:
        return UnitSize::DoubleWord;
    default:
        return std::nullopt;
    }
}

} // namespace bytegrid
