/*
 * Checks the translation between 64-bit row numbers and the int values of a scroll bar. Up to
 * INT_MAX rows the two are equal; beyond that they are scaled, with both ends kept exact and
 * out-of-range input clamped.
 */
#include "bytegrid/gui/ScrollMapping.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace bytegrid {
namespace {

TEST(ScrollMapping, OneToOneUpToIntMax) {
    for (const std::uint64_t max : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{INT_MAX}}) {
        const ScrollMapping mapping(max);
        EXPECT_FALSE(mapping.isScaled());
        EXPECT_EQ(mapping.maximum(), static_cast<int>(max));
        EXPECT_EQ(mapping.valueFor(max), static_cast<int>(max));
        EXPECT_EQ(mapping.rowFor(static_cast<int>(max)), max);
    }
    EXPECT_EQ(ScrollMapping(100).valueFor(1000), 100) << "rows past the end clamp";
}

TEST(ScrollMapping, ScaledBeyondIntMaxKeepsEndsAndRoundTrips) {
    // INT_MAX + 1 is the first scaled maximum; UINT64_MAX leaves no room in 64 bits for a product
    // of row and value.
    for (const std::uint64_t max :
         {std::uint64_t{INT_MAX} + 1, std::uint64_t{1} << 40, std::uint64_t{UINT64_MAX}}) {
        const ScrollMapping mapping(max);
        ASSERT_TRUE(mapping.isScaled());
        EXPECT_EQ(mapping.maximum(), ScrollMapping::kScaledMaximum);
        EXPECT_EQ(mapping.valueFor(0), 0);
        EXPECT_EQ(mapping.rowFor(0), 0u);
        EXPECT_EQ(mapping.valueFor(max), mapping.maximum());
        EXPECT_EQ(mapping.rowFor(mapping.maximum()), max);
        std::uint64_t previous = 0;
        // Samples the values in steps. Going to a row and back must return the same value, or the
        // bar would shift by itself.
        for (int value = 1; value < mapping.maximum(); value += 9973) {
            const std::uint64_t row = mapping.rowFor(value);
            EXPECT_GT(row, previous) << "value " << value;
            EXPECT_EQ(mapping.valueFor(row), value) << "value " << value;
            previous = row;
        }
        EXPECT_EQ(mapping.rowFor(-5), 0u);
        EXPECT_EQ(mapping.rowFor(INT_MAX), max);
    }
}

} // namespace
} // namespace bytegrid
