/*
 * Converts between 64-bit rows and a scroll bar's int, casting when isScaled() is false and
 * scaling otherwise; both directions clamp their input first.
 */
#include "bytegrid/gui/ScrollMapping.h"

#include <algorithm>
#include <climits>

namespace bytegrid {

using Wide = unsigned __int128;

bool ScrollMapping::isScaled() const {
    return m_maxFirstRow > static_cast<std::uint64_t>(INT_MAX);
}

int ScrollMapping::maximum() const {
    return isScaled() ? kScaledMaximum : static_cast<int>(m_maxFirstRow);
}

int ScrollMapping::valueFor(std::uint64_t row) const {
    row = std::min(row, m_maxFirstRow);
    if (!isScaled()) {
        return static_cast<int>(row);
    }
    // Rounded down, in 128 bits because row times 2^30 can overflow 64. With m_maxFirstRow at
    // 2^32, row 7 gives 1, and rowFor(1) gives 4.
    return static_cast<int>(Wide{row} * kScaledMaximum / m_maxFirstRow);
}

std::uint64_t ScrollMapping::rowFor(int value) const {
    value = std::clamp(value, 0, maximum());
    if (!isScaled()) {
        return static_cast<std::uint64_t>(value);
    }
    // Rounded up, so that valueFor(rowFor(v)) == v.
    const Wide product = Wide{static_cast<std::uint64_t>(value)} * m_maxFirstRow;
    return static_cast<std::uint64_t>((product + kScaledMaximum - 1) / kScaledMaximum);
}

} // namespace bytegrid
