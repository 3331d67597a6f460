// What the Strings scan holds: millions of runs cost their eight bytes each and little more, not a
// list that doubles while it grows nor one list per encoding beside the merged one.
#include "bytegrid/core/StringScan.h"

#include "bytegrid/memory/CountedAllocations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

namespace bytegrid {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(StringsMemory, MillionsOfRunsCostTheirOwnSize) {
    // Each 16 bytes hold an ASCII run of five and a UTF-16LE run of four.
    constexpr char kPattern[] = "abcde\1w\0x\0y\0z\0\1\1";
    static_assert(sizeof kPattern == 17);
    constexpr std::size_t kRepeats = std::size_t{1} << 20;
    std::vector<std::byte> bytes(16 * kRepeats);
    for (std::size_t i = 0; i < kRepeats; ++i) {
        std::memcpy(bytes.data() + 16 * i, kPattern, 16);
    }
    std::optional<StringScanResult> result;
    const std::size_t peak =
        counted::peakOf([&] { result = scanStrings(bytes, 0, {.utf16 = true}); });
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->runs.size(), 2 * kRepeats);
    EXPECT_FALSE(result->cutShort);
    EXPECT_EQ(result->runs[1], (StringRun{.offset = 6, .characters = 4, .utf16 = 1}));
    EXPECT_EQ(result->runs.back(),
              (StringRun{.offset = static_cast<std::uint32_t>(bytes.size() - 10),
                         .characters = 4,
                         .utf16 = 1}));
    const std::size_t kept = result->runs.size() * sizeof(StringRun);
    EXPECT_LE(sizeof(StringRun), 8u);
    EXPECT_LT(peak, kept + kept / 8 + kMiB) << "runs " << kept / kMiB << " MiB";
}

} // namespace
} // namespace bytegrid
