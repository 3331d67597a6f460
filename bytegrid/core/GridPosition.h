// A place of the cursor: a byte, and in the hex column one of its two digits.
#pragma once

#include <cstdint>

namespace bytegrid {

enum class Area { Hex, Ascii };

struct GridPosition {
    std::uint64_t offset = 0;
    int nibble = 0; // 0: the high digit, 1: the low digit; always 0 in the ASCII column
    Area area = Area::Hex;

    friend bool operator==(const GridPosition&, const GridPosition&) = default;
};

} // namespace bytegrid
