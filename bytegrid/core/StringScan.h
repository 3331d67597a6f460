// The strings of a run of bytes, found as the binutils `strings -a` finds them: runs of at least
// a least length of printable ASCII characters (0x20..0x7E) and tabs; optionally also runs of
// such characters in UTF-16LE (each followed by a zero byte, read two bytes at a time from the
// start, as `strings -a -e l` reads them). A run is kept as its place only; its text is read from
// the buffer when it is shown, so that millions of them cost 16 bytes each.
#pragma once

#include "bytegrid/core/ByteSearch.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bytegrid {

struct StringRun {
    std::uint64_t offset = 0; // of its first byte
    std::uint32_t characters = 0;
    bool utf16 = false;

    [[nodiscard]] std::uint64_t bytes() const {
        return utf16 ? std::uint64_t{characters} * 2 : characters;
    }
    friend bool operator==(const StringRun&, const StringRun&) = default;
};

struct StringScanOptions {
    std::uint32_t leastLength = 4;
    bool utf16 = false;
    // The most runs kept: past it the scan ends and says it was cut short.
    std::size_t mostRuns = std::size_t{4} << 20;
};

struct StringScanResult {
    std::vector<StringRun> runs; // rising by offset
    bool cutShort = false;       // more runs than mostRuns
};

// base: the offset of bytes[0] in the buffer, which the runs' offsets count from. Nothing when
// progress stopped the scan.
[[nodiscard]] std::optional<StringScanResult> scanStrings(std::span<const std::byte> bytes,
                                                          std::uint64_t base,
                                                          const StringScanOptions& options,
                                                          const SearchProgress& progress = {});

// The run's characters out of its bytes (which start at the run's offset).
[[nodiscard]] std::string textOf(const StringRun& run, std::span<const std::byte> bytes);

} // namespace bytegrid
