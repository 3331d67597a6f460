#include "bytegrid/ByteSearch.h"

#include <algorithm>
#include <vector>

namespace bytegrid {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

} // namespace

std::optional<std::uint64_t> findBytes(const Document& document, std::span<const std::byte> pattern,
                                       std::uint64_t from, std::uint64_t until,
                                       const SearchProgress& progress) {
    // The bytes that matter end where a match starting just before until would end.
    const std::uint64_t length = until >= document.length()
                                     ? document.length()
                                     : std::min(document.length(), until + (pattern.size() - 1));
    if (pattern.empty() || from >= length || pattern.size() > length - from) {
        return std::nullopt;
    }
    const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
    std::vector<std::byte> chunk(std::max(kChunkBytes, 2 * pattern.size()));
    std::uint64_t read = 0;
    for (std::uint64_t start = from;;) {
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), length - start));
        const std::size_t got = document.read(start, std::span(chunk).first(wanted));
        const auto end = chunk.begin() + static_cast<std::ptrdiff_t>(got);
        const auto found = std::search(chunk.begin(), end, searcher);
        if (found != end) {
            return start + static_cast<std::uint64_t>(found - chunk.begin());
        }
        read += got;
        if ((progress && !progress(read)) || got < pattern.size() || start + got >= length) {
            return std::nullopt;
        }
        start += got - (pattern.size() - 1); // a match may begin in the last bytes read
    }
}

std::optional<std::uint64_t> findBytesBefore(const Document& document,
                                             std::span<const std::byte> pattern,
                                             std::uint64_t before, std::uint64_t from,
                                             const SearchProgress& progress) {
    const std::uint64_t length = document.length();
    if (pattern.empty() || before == 0 || pattern.size() > length ||
        from > std::min(before - 1, length - pattern.size())) {
        return std::nullopt;
    }
    // The bytes read backwards, and the pattern too: the first match found is the last one.
    const std::vector<std::byte> reversed(pattern.rbegin(), pattern.rend());
    const std::boyer_moore_horspool_searcher searcher(reversed.begin(), reversed.end());
    std::vector<std::byte> chunk(std::max(kChunkBytes, 2 * pattern.size()));
    // Matches may start up to last, so the bytes up to last + the pattern's length matter.
    std::uint64_t end = std::min(before - 1, length - pattern.size()) + pattern.size();
    std::uint64_t read = 0;
    for (;;) {
        const std::uint64_t start = end - from > chunk.size() ? end - chunk.size() : from;
        const auto count = static_cast<std::size_t>(end - start);
        const std::size_t got = document.read(start, std::span(chunk).first(count));
        if (got < count) {
            return std::nullopt; // the buffer shrank under the search
        }
        const auto rbegin = chunk.rbegin() + static_cast<std::ptrdiff_t>(chunk.size() - count);
        const auto rend = chunk.rend();
        const auto found = std::search(rbegin, rend, searcher);
        if (found != rend) {
            // found points at the match's last byte, read backwards.
            const auto lastByte = static_cast<std::uint64_t>(rend - found) - 1;
            return start + lastByte + 1 - pattern.size();
        }
        read += got;
        if ((progress && !progress(read)) || start == from) {
            return std::nullopt;
        }
        end = start + pattern.size() - 1; // a match may end in the first bytes read
    }
}

} // namespace bytegrid
