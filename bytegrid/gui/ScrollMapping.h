// Maps the first visible row, 0 .. maxFirstRow (64-bit), to a scroll bar's int range and back.
// Up to INT_MAX rows map one to one; beyond, the bar runs over kScaledMaximum steps and a step
// covers several rows. Both ends map to both ends, and rowFor(valueFor(r)) never passes r.
#pragma once

#include <cstdint>

namespace bytegrid {

class ScrollMapping {
public:
    static constexpr int kScaledMaximum = 1 << 30;

    explicit ScrollMapping(std::uint64_t maxFirstRow) : m_maxFirstRow(maxFirstRow) {}

    [[nodiscard]] bool isScaled() const;
    [[nodiscard]] int maximum() const;
    [[nodiscard]] int valueFor(std::uint64_t row) const;
    [[nodiscard]] std::uint64_t rowFor(int value) const;

private:
    std::uint64_t m_maxFirstRow;
};

} // namespace bytegrid
