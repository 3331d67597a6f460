// A run of bytes of the buffer, [begin, end), with 64-bit offsets.
#pragma once

#include <algorithm>
#include <cstdint>

namespace bytegrid {

struct ByteRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;

    [[nodiscard]] static ByteRange between(std::uint64_t a, std::uint64_t b) {
        return {std::min(a, b), std::max(a, b)};
    }
    [[nodiscard]] std::uint64_t size() const { return end - begin; }
    [[nodiscard]] bool empty() const { return begin == end; }
    [[nodiscard]] bool contains(std::uint64_t offset) const {
        return offset >= begin && offset < end;
    }

    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

} // namespace bytegrid
