// SafeArrayRedim across the boundary between heap data and mapped data: content is kept up to
// the shorter length, new elements are zero, and the data live where their size says.
#include "platform/ole/OleAuto.h"
#include "platform/ole/SafeArrayBlock.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <vector>

namespace {

using ole::detail::kMappedThreshold;

constexpr std::size_t kSmall = 4000;
constexpr std::size_t kBelow = kMappedThreshold - 1;
constexpr std::size_t kLarge = kMappedThreshold + 12345; // not a whole number of pages
constexpr std::size_t kLarger = 3 * kMappedThreshold + 7;

BYTE patternAt(std::size_t i) {
    return static_cast<BYTE>(i * 7 + 3);
}

struct RedimCase {
    const char* name;
    std::vector<std::size_t> sizes; // the array is created at the first and redimensioned
};

void PrintTo(const RedimCase& c, std::ostream* os) {
    *os << c.name;
}

class SafeArrayRedimSizes : public ::testing::TestWithParam<RedimCase> {};

// After every step the array holds the pattern up to the smallest size it has had since the
// pattern was written, and zero after that.
TEST_P(SafeArrayRedimSizes, KeepsContentAndZeroesNewElements) {
    const std::vector<std::size_t>& sizes = GetParam().sizes;
    SAFEARRAYBOUND bound{static_cast<ULONG>(sizes.front()), 0};
    SAFEARRAY* array = SafeArrayCreate(VT_UI1, 1, &bound);
    ASSERT_NE(array, nullptr);
    auto* bytes = static_cast<BYTE*>(array->pvData);
    for (std::size_t i = 0; i < sizes.front(); ++i) {
        bytes[i] = patternAt(i);
    }
    std::size_t kept = sizes.front();
    for (std::size_t step = 1; step < sizes.size(); ++step) {
        const std::size_t size = sizes[step];
        bound.cElements = static_cast<ULONG>(size);
        ASSERT_EQ(SafeArrayRedim(array, &bound), S_OK) << "to " << size;
        kept = std::min(kept, size);
        EXPECT_EQ(ole::detail::isDataMapped(array), size >= kMappedThreshold) << "at " << size;
        EXPECT_EQ(array->pvData == nullptr, size == 0);
        bytes = static_cast<BYTE*>(array->pvData);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < size; ++i) {
            wrong += bytes[i] != (i < kept ? patternAt(i) : 0);
        }
        EXPECT_EQ(wrong, 0u) << "bytes wrong after the redim to " << size;
        LONG upper = 0;
        EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
        EXPECT_EQ(upper, static_cast<LONG>(size) - 1);
    }
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SafeArrayRedimSizes,
    ::testing::Values(RedimCase{"HeapGrowsAndShrinks", {kSmall, 2 * kSmall, 10}},
                      RedimCase{"HeapToMapping", {kSmall, kLarge}},
                      RedimCase{"JustBelowToThreshold", {kBelow, kMappedThreshold, kBelow}},
                      RedimCase{"MappingGrows", {kLarge, kLarger}},
                      RedimCase{"MappingToHeap", {kLarger, kSmall}},
                      // A shrink inside the last page leaves old bytes there; growing again
                      // must show zeros, not them.
                      RedimCase{"MappingShrinksThenGrows", {kLarge, kLarge - 100, kLarge}},
                      RedimCase{"ToEmptyAndBack", {kLarge, 0, kSmall, 0, kLarge}},
                      RedimCase{"EmptyToMapping", {0, kLarger}}),
    [](const auto& info) { return info.param.name; });

TEST(SafeArrayRedim, ChangesTheLastDimensionOfAMatrix) {
    const SAFEARRAYBOUND bounds[] = {{2, 0}, {3, 0}}; // 3 slabs of 2
    SAFEARRAY* array = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_NE(array, nullptr);
    for (LONG i = 0; i < 6; ++i) {
        static_cast<LONG*>(array->pvData)[i] = i + 1;
    }
    const SAFEARRAYBOUND more{5, 1};
    ASSERT_EQ(SafeArrayRedim(array, &more), S_OK);
    const auto* data = static_cast<LONG*>(array->pvData);
    EXPECT_EQ(std::vector<LONG>(data, data + 10),
              (std::vector<LONG>{1, 2, 3, 4, 5, 6, 0, 0, 0, 0}));
    LONG lower = 0;
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetLBound(array, 2, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 2, &upper), S_OK);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 5);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArrayRedim, ReleasesDroppedStringsAndAddsNullOnes) {
    SAFEARRAYBOUND bound{3, 0};
    SAFEARRAY* array = SafeArrayCreate(VT_BSTR, 1, &bound);
    ASSERT_NE(array, nullptr);
    auto* items = static_cast<BSTR*>(array->pvData);
    for (int i = 0; i < 3; ++i) {
        items[i] = SysAllocString("item");
    }
    bound.cElements = 1;
    ASSERT_EQ(SafeArrayRedim(array, &bound), S_OK); // the leak checker sees unreleased ones
    bound.cElements = 4;
    ASSERT_EQ(SafeArrayRedim(array, &bound), S_OK);
    items = static_cast<BSTR*>(array->pvData);
    EXPECT_STREQ(items[0], "item");
    EXPECT_EQ(items[1], nullptr);
    EXPECT_EQ(items[3], nullptr);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

} // namespace
