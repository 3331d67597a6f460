/*
 * Checks the search for printable strings in a block of bytes, first on small hand-made inputs and
 * then against the strings program from binutils. A scan yields runs that carry offsets but no
 * text, so a helper turns each run back into text from the same bytes. The program's printed lines
 * are parsed into the same list of offset and text pairs, which lets both results be compared
 * directly. The comparison is skipped where the program is not installed.
 */
#include "bytegrid/core/StringScan.h"

#include "bytegrid/Oracle.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string_view>

namespace bytegrid {
namespace {

// The span only views the caller's characters, so the text must outlive it.
std::span<const std::byte> bytesOf(std::string_view text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

using Found = std::vector<std::pair<std::uint64_t, std::string>>;

Found found(std::span<const std::byte> bytes, const StringScanOptions& options,
            std::uint64_t base = 0) {
    const std::optional<StringScanResult> result = scanStrings(bytes, base, options);
    EXPECT_TRUE(result.has_value());
    Found out;
    for (const StringRun& run : result->runs) {
        // Run offsets include the base, while the span starts at zero: with base 0x100, a run at
        // 0x100 is read from index 0.
        out.emplace_back(run.offset, textOf(run, bytes.subspan(run.offset - base)));
    }
    return out;
}

// What `strings -a -t x` prints, as (offset, text).
Found parseStrings(const std::string& output) {
    Found out;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // The offset is padded on the left with spaces. Only the one space after it is a
        // separator, since the string itself may begin with spaces.
        const std::size_t first = line.find_first_not_of(' ');
        const std::size_t space = line.find(' ', first);
        out.emplace_back(std::stoull(line.substr(first, space - first), nullptr, 16),
                         line.substr(space + 1));
    }
    return out;
}

TEST(StringScan, RunsOfPrintableCharactersAndTabsOfTheLeastLength) {
    // The length is given because the text holds a zero byte. The literal is split because \x80
    // would otherwise take the e of "end" as another hex digit.
    const std::string_view text("abc\0abcd\x7f\tx y\x80"
                                "end",
                                17);
    EXPECT_EQ(found(bytesOf(text), {}), (Found{{4, "abcd"}, {9, "\tx y"}}))
        << "a run at the very end shorter than four is no string";
    EXPECT_EQ(found(bytesOf(text), {.leastLength = 3}),
              (Found{{0, "abc"}, {4, "abcd"}, {9, "\tx y"}, {14, "end"}}));
    EXPECT_EQ(found(bytesOf("whole"), {}, 0x100), (Found{{0x100, "whole"}}))
        << "offsets count from the range's start in the buffer";
    EXPECT_TRUE(found({}, {}).empty());
    EXPECT_TRUE(found(bytesOf("a"), {.leastLength = 1}) == (Found{{0, "a"}})) << "one byte";
}

TEST(StringScan, Utf16LittleEndianIsReadTwoBytesAtATimeAndMergedByOffset) {
    // "wide" in UTF-16LE at 1 is off the two-byte steps, at 12 on them.
    const std::string_view text("xw\0i\0d\0e\0\0\0 w\0i\0d\0e\0ascii", 25);
    EXPECT_EQ(found(bytesOf(text), {.utf16 = true}), (Found{{12, "wide"}, {20, "ascii"}}));
}

TEST(StringScan, KeepsAtMostSoManyRunsAndSaysSo) {
    // A space is printable, so "aaaa bbbb" is one run and the text holds three, one more than the
    // limit.
    const std::optional<StringScanResult> result =
        scanStrings(bytesOf(std::string_view("aaaa bbbb\0cccc\0dddd", 19)), 0,
                    {.leastLength = 4, .mostRuns = 2});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->runs.size(), 2u);
    EXPECT_TRUE(result->cutShort);
    // A callback that answers false makes the scan return no result, not a partial one.
    EXPECT_FALSE(scanStrings(std::vector<std::byte>(std::size_t{20} << 20), 0, {},
                             [](std::uint64_t) { return false; }));
}

TEST(StringScan, AgreesWithBinutilsStringsOverManyPieces) {
    if (!hasProgram("strings")) {
        GTEST_SKIP() << "strings (binutils) is missing";
    }
    // Past a piece of the scan, with runs across the piece's end.
    std::vector<std::byte> bytes = mixedBytes((std::size_t{17} << 20) + 5);
    for (const char* options : {"-a -t x", "-a -t x -n 7"}) {
        const std::optional<std::string> oracle =
            oracleOutput(std::string("strings ") + options, bytes);
        ASSERT_TRUE(oracle.has_value());
        const Found want = parseStrings(*oracle);
        // Guards against two nearly empty lists agreeing.
        ASSERT_GT(want.size(), 1000u);
        EXPECT_EQ(found(bytes, {.leastLength = std::string_view(options).ends_with("7") ? 7u : 4u}),
                  want)
            << options;
    }
    // UTF-16LE alone, as strings -e l finds it, is the wide part of the merged list.
    for (std::size_t i = 0; i + 40 < bytes.size(); i += 5000) {
        // Plants the ten letters A to J as 20 bytes. Each start is a multiple of 5000 and so even,
        // on the scan's two-byte steps.
        for (std::size_t j = 0; j < 20; j += 2) {
            bytes[i + j] = static_cast<std::byte>('A' + j / 2);
            bytes[i + j + 1] = std::byte{0};
        }
    }
    const std::optional<std::string> oracle = oracleOutput("strings -a -t x -e l", bytes);
    ASSERT_TRUE(oracle.has_value());
    const std::optional<StringScanResult> result = scanStrings(bytes, 0, {.utf16 = true});
    ASSERT_TRUE(result);
    Found wide;
    for (const StringRun& run : result->runs) {
        // The merged list also holds single-byte runs, which the program leaves out with -e l.
        if (run.utf16) {
            wide.emplace_back(run.offset, textOf(run, std::span(bytes).subspan(run.offset)));
        }
    }
    EXPECT_EQ(wide, parseStrings(*oracle));
}

} // namespace
} // namespace bytegrid
