/*
 * Byte counts and the entropy taken from them are checked first on inputs whose answers follow by
 * hand, then on a large mixed input against python3. The path is the same in both tests:
 * countBytes gives an optional histogram, which must be asserted before entropyOf or an index
 * reads it. The optional is empty when the progress callback returns false.
 */
#include "bytegrid/core/ByteStatistics.h"

#include "bytegrid/Oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace bytegrid {
namespace {

// The same format as the Python side prints, so differences in the last bits of the two sums don't
// show.
std::string twoDecimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

TEST(ByteStatistics, EdgeDistributions) {
    const std::optional<ByteHistogram> none = countBytes({});
    ASSERT_TRUE(none);
    EXPECT_EQ(entropyOf(*none), 0.0) << "no bytes";
    const std::vector<std::byte> one{std::byte{0x41}};
    const std::optional<ByteHistogram> single = countBytes(one);
    ASSERT_TRUE(single);
    EXPECT_EQ((*single)[0x41], 1u);
    EXPECT_EQ(entropyOf(*single), 0.0) << "one byte";
    std::vector<std::byte> every;
    for (int round = 0; round < 3; ++round) {
        for (int v = 0; v < 256; ++v) {
            every.push_back(static_cast<std::byte>(v));
        }
    }
    // Each value is 3 of 768 bytes, a share of 1/256, so the entropy is log2(256) = 8 bits.
    const std::optional<ByteHistogram> flat = countBytes(every);
    ASSERT_TRUE(flat);
    EXPECT_TRUE(std::all_of(flat->begin(), flat->end(), [](std::uint64_t c) { return c == 3; }));
    EXPECT_DOUBLE_EQ(entropyOf(*flat), 8.0);
    EXPECT_FALSE(countBytes(std::vector<std::byte>(std::size_t{20} << 20),
                            [](std::uint64_t) { return false; }));
}

// The counts and the entropy as Python works them out, over several pieces and an odd tail.
TEST(ByteStatistics, AgreesWithAReferenceInPython) {
    if (!hasProgram("python3")) {
        GTEST_SKIP() << "python3 is missing";
    }
    const std::vector<std::byte> bytes = mixedBytes((std::size_t{17} << 20) + 3);
    const std::optional<std::string> oracle = oracleOutput(
        "python3 -c 'import sys, math, collections; d = open(sys.argv[1], \"rb\").read(); "
        "c = collections.Counter(d); n = len(d); "
        "print(\" \".join(str(c[v]) for v in range(256))); "
        "print(\"%.2f\" % -sum(k / n * math.log2(k / n) for k in c.values()))'",
        bytes);
    ASSERT_TRUE(oracle);
    const std::optional<ByteHistogram> histogram = countBytes(bytes);
    ASSERT_TRUE(histogram);
    std::ostringstream ours;
    // Python's Counter gives 0 for a value it never met, so both sides list 256 counts.
    for (std::size_t v = 0; v < 256; ++v) {
        ours << (v ? " " : "") << (*histogram)[v];
    }
    ours << "\n" << twoDecimals(entropyOf(*histogram)) << "\n";
    EXPECT_EQ(ours.str(), *oracle);
}

} // namespace
} // namespace bytegrid
