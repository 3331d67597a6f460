// The strings of a run of bytes, found as the binutils `strings -a` finds them: runs of at least
// a least length of printable ASCII characters (0x20..0x7E) and tabs; optionally also runs of
// such characters in UTF-16LE (each followed by a zero byte, read two bytes at a time from the
// start, as `strings -a -e l` reads them). A run is kept as its place only; its text is read from
// the buffer when it is shown, so that millions of them cost 8 bytes each.
#pragma once

#include "bytegrid/core/ByteSearch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bytegrid {

// A buffer holds at most 4 GiB - 1 bytes, so a 32-bit offset reaches every byte.
struct StringRun {
    std::uint32_t offset = 0; // of its first byte
    std::uint32_t characters : 31 = 0;
    std::uint32_t utf16 : 1 = 0;

    [[nodiscard]] std::uint64_t bytes() const {
        return utf16 ? std::uint64_t{characters} * 2 : characters;
    }
    friend bool operator==(const StringRun&, const StringRun&) = default;
};

// Runs kept in fixed chunks, so that a list of millions never holds an old and a new copy of
// itself while it grows: it costs its runs and at most one chunk more.
class StringRuns {
public:
    static constexpr std::size_t kChunk = std::size_t{1} << 16;

    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] const StringRun& operator[](std::size_t i) const {
        return m_chunks[i / kChunk][i % kChunk];
    }
    [[nodiscard]] const StringRun& back() const { return (*this)[m_size - 1]; }
    void push_back(const StringRun& run) {
        if (m_size % kChunk == 0) {
            m_chunks.emplace_back().reserve(kChunk);
        }
        m_chunks.back().push_back(run);
        ++m_size;
    }
    // Frees the chunks wholly before run i; those runs must not be read again.
    void releaseBefore(std::size_t i) {
        for (std::size_t c = m_released; c < i / kChunk; ++c) {
            std::vector<StringRun>().swap(m_chunks[c]);
        }
        m_released = std::max(m_released, i / kChunk);
    }

    class const_iterator {
    public:
        using value_type = StringRun;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const StringRuns* runs, std::size_t at) : m_runs(runs), m_at(at) {}
        const StringRun& operator*() const { return (*m_runs)[m_at]; }
        const StringRun* operator->() const { return &(*m_runs)[m_at]; }
        const_iterator& operator++() {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++m_at;
            return before;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        const StringRuns* m_runs = nullptr;
        std::size_t m_at = 0;
    };
    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, m_size}; }

private:
    std::vector<std::vector<StringRun>> m_chunks;
    std::size_t m_size = 0;
    std::size_t m_released = 0;
};

struct StringScanOptions {
    std::uint32_t leastLength = 4;
    bool utf16 = false;
    // The most runs kept: past it the scan ends and says it was cut short.
    std::size_t mostRuns = std::size_t{4} << 20;
};

struct StringScanResult {
    StringRuns runs;       // rising by offset
    bool cutShort = false; // more runs than mostRuns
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
