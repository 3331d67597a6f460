/*
 * Finds runs of printable ASCII characters, stored as single bytes or as UTF-16 little-endian
 * pairs. scanStrings makes one pass for each encoding, the second only on request, and merges the
 * two lists by offset. In each pass scan tracks the current run and hands it to a Collector when
 * it ends, which enforces the limit on strings and sets the shared cutShort flag. Being stopped by
 * progress gives no result, while reaching the limit gives a shortened one.
 */
#include "bytegrid/core/StringScan.h"

#include <algorithm>
#include <array>

namespace bytegrid {

namespace {

// How many bytes are read between two calls of progress. It must stay even, or a UTF-16 character
// could fall across two pieces.
constexpr std::size_t kPiece = std::size_t{8} << 20;

// Built at compile time: 20 to 7E hex and the tab count as printable, so line ends break a run.
constexpr std::array<bool, 256> kPrintable = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x7F; ++c) {
        table[static_cast<std::size_t>(c)] = true;
    }
    table['\t'] = true;
    return table;
}();

bool printable(std::byte b) {
    return kPrintable[static_cast<std::size_t>(b)];
}

// Runs longer than a run's count can hold are cut into pieces of that length, each a string.
constexpr std::uint64_t kLongestRun = (std::uint64_t{1} << 31) - 1;

class Collector {
public:
    // Holds references, so the options, list and flag must outlive the collector.
    Collector(const StringScanOptions& options, StringRuns& runs, bool& cutShort, bool utf16)
        : m_options(options), m_runs(runs), m_cutShort(cutShort), m_utf16(utf16) {}

    // A run of count characters from offset has ended; false once no more are kept.
    bool end(std::uint64_t offset, std::uint64_t count) {
        // A remainder below the least length is dropped: with a least length of 4, a run of
        // kLongestRun + 3 characters gives one string, and one character more gives two. The test
        // for 0 ends the loop when the least length is 0.
        while (count >= m_options.leastLength && count > 0) {
            const std::uint64_t piece = std::min(count, kLongestRun);
            // Tested before adding, so the flag is set only when a string really had to be left
            // out.
            if (m_runs.size() >= m_options.mostRuns) {
                m_cutShort = true;
                return false;
            }
            m_runs.push_back(StringRun{static_cast<std::uint32_t>(offset),
                                       static_cast<std::uint32_t>(piece), m_utf16 ? 1u : 0u});
            // The offset moves in bytes, the count in characters, and a UTF-16 character takes two
            // bytes.
            offset += m_utf16 ? piece * 2 : piece;
            count -= piece;
        }
        return true;
    }

private:
    const StringScanOptions& m_options;
    StringRuns& m_runs;
    bool& m_cutShort;
    bool m_utf16;
};

// One encoding over all of the bytes; false when stopped. done counts the bytes read by the
// scans before this one.
bool scan(std::span<const std::byte> bytes, std::uint64_t base, bool utf16,
          const StringScanOptions& options, StringRuns& runs, bool& cutShort,
          const SearchProgress& progress, std::uint64_t done) {
    Collector collector(options, runs, cutShort, utf16);
    const std::size_t step = utf16 ? 2 : 1;
    // start and count live outside the loop over pieces, so a run goes on across a piece's end.
    std::uint64_t start = 0;
    std::uint64_t count = 0;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const std::size_t end = std::min(bytes.size(), at + kPiece);
        if (!utf16) {
            for (std::size_t i = at; i < end; ++i) {
                if (printable(bytes[i])) {
                    if (count++ == 0) {
                        start = i;
                    }
                } else if (count != 0) {
                    // A full list returns true, as this is not a stop: what was collected stands
                    // and cutShort tells the rest.
                    if (count >= options.leastLength && !collector.end(base + start, count)) {
                        return true;
                    }
                    count = 0;
                }
            }
        } else {
            // Pieces are even in length, so a character never straddles two.
            for (std::size_t i = at; i + step <= end; i += step) {
                // i moves in steps of two from the start of the span, so pairs are read at even
                // distances from it, and an odd last byte is not read.
                if (printable(bytes[i]) && bytes[i + 1] == std::byte{0}) {
                    if (count++ == 0) {
                        start = i;
                    }
                } else if (count != 0) {
                    if (count >= options.leastLength && !collector.end(base + start, count)) {
                        return true;
                    }
                    count = 0;
                }
            }
        }
        // The second pass starts from the length of the first, so with both encodings progress
        // goes up to twice the length.
        if (progress && !progress(done + end)) {
            return false;
        }
    }
    // A run that reaches the last byte has no unprintable byte after it to end it; end() tests its
    // length itself.
    if (count != 0) {
        (void)collector.end(base + start, count);
    }
    return true;
}

} // namespace

std::optional<StringScanResult> scanStrings(std::span<const std::byte> bytes, std::uint64_t base,
                                            const StringScanOptions& options,
                                            const SearchProgress& progress) {
    StringScanResult result;
    StringRuns narrow;
    if (!scan(bytes, base, false, options, narrow, result.cutShort, progress, 0)) {
        return std::nullopt;
    }
    StringRuns wide;
    // Once the first pass has filled the list, the second is skipped, and the result holds
    // single-byte strings alone.
    if (options.utf16 && !result.cutShort &&
        !scan(bytes, base, true, options, wide, result.cutShort, progress, bytes.size())) {
        return std::nullopt;
    }
    if (wide.empty()) {
        result.runs = std::move(narrow);
        return result;
    }
    // The two lists merged by offset, each freed as it is read.
    std::size_t a = 0;
    std::size_t b = 0;
    // Each list may hold mostRuns strings, so the merged one is held to that limit again.
    while (result.runs.size() < options.mostRuns && (a < narrow.size() || b < wide.size())) {
        // The end of wide is tested first, so wide[b] is not read past it. At equal offsets the
        // single-byte run goes first; narrow runs at 0 and 40 with a wide one at 16 come out as 0,
        // 16, 40.
        if (b == wide.size() || (a < narrow.size() && narrow[a].offset <= wide[b].offset)) {
            result.runs.push_back(narrow[a++]);
            narrow.releaseBefore(a);
        } else {
            result.runs.push_back(wide[b++]);
            wide.releaseBefore(b);
        }
    }
    // Strings left in either list did not fit under the limit.
    result.cutShort = result.cutShort || a < narrow.size() || b < wide.size();
    return result;
}

// bytes must begin at the run's first character, since run.offset is not applied here.
std::string textOf(const StringRun& run, std::span<const std::byte> bytes) {
    std::string text;
    const std::size_t step = run.utf16 ? 2 : 1;
    // Held to the whole characters that bytes contains: 7 bytes of a UTF-16 run give at most 3.
    const std::size_t count = std::min<std::size_t>(run.characters, bytes.size() / step);
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // For UTF-16 this picks the low byte of each pair; scan accepted the pair only because the
        // high one was zero.
        text += static_cast<char>(bytes[i * step]);
    }
    return text;
}

} // namespace bytegrid
