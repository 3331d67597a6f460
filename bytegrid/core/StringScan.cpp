#include "bytegrid/core/StringScan.h"

#include <algorithm>
#include <array>

namespace bytegrid {

namespace {

constexpr std::size_t kPiece = std::size_t{8} << 20;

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
constexpr std::uint64_t kLongestRun = UINT32_MAX;

class Collector {
public:
    Collector(const StringScanOptions& options, StringScanResult& result, bool utf16)
        : m_options(options), m_result(result), m_utf16(utf16) {}

    // A run of count characters from offset has ended; false once no more are kept.
    bool end(std::uint64_t offset, std::uint64_t count) {
        while (count >= m_options.leastLength && count > 0) {
            const std::uint64_t piece = std::min(count, kLongestRun);
            if (m_result.runs.size() >= m_options.mostRuns) {
                m_result.cutShort = true;
                return false;
            }
            m_result.runs.push_back(StringRun{offset, static_cast<std::uint32_t>(piece), m_utf16});
            offset += m_utf16 ? piece * 2 : piece;
            count -= piece;
        }
        return true;
    }

private:
    const StringScanOptions& m_options;
    StringScanResult& m_result;
    bool m_utf16;
};

// One encoding over all of the bytes; false when stopped. done counts the bytes read by the
// scans before this one.
bool scan(std::span<const std::byte> bytes, std::uint64_t base, bool utf16,
          const StringScanOptions& options, StringScanResult& result,
          const SearchProgress& progress, std::uint64_t done) {
    Collector collector(options, result, utf16);
    const std::size_t step = utf16 ? 2 : 1;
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
                    if (count >= options.leastLength && !collector.end(base + start, count)) {
                        return true;
                    }
                    count = 0;
                }
            }
        } else {
            // Pieces are even in length, so a character never straddles two.
            for (std::size_t i = at; i + step <= end; i += step) {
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
        if (progress && !progress(done + end)) {
            return false;
        }
    }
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
    if (!scan(bytes, base, false, options, result, progress, 0)) {
        return std::nullopt;
    }
    if (options.utf16 && !result.cutShort) {
        StringScanResult wide;
        if (!scan(bytes, base, true, options, wide, progress, bytes.size())) {
            return std::nullopt;
        }
        std::vector<StringRun> merged;
        merged.reserve(result.runs.size() + wide.runs.size());
        std::merge(result.runs.begin(), result.runs.end(), wide.runs.begin(), wide.runs.end(),
                   std::back_inserter(merged),
                   [](const StringRun& a, const StringRun& b) { return a.offset < b.offset; });
        if (merged.size() > options.mostRuns) {
            merged.resize(options.mostRuns);
            result.cutShort = true;
        }
        result.cutShort = result.cutShort || wide.cutShort;
        result.runs = std::move(merged);
    }
    return result;
}

std::string textOf(const StringRun& run, std::span<const std::byte> bytes) {
    std::string text;
    const std::size_t step = run.utf16 ? 2 : 1;
    const std::size_t count = std::min<std::size_t>(run.characters, bytes.size() / step);
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        text += static_cast<char>(bytes[i * step]);
    }
    return text;
}

} // namespace bytegrid
