#include "bytegrid/ByteSearch.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace bytegrid {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

} // namespace

std::optional<std::uint64_t> findBytes(const Document& document, std::span<const std::byte> pattern,
                                       std::uint64_t from) {
    const std::uint64_t length = document.length();
    if (pattern.empty() || from >= length || pattern.size() > length - from) {
        return std::nullopt;
    }
    const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
    std::vector<std::byte> chunk(std::max(kChunkBytes, 2 * pattern.size()));
    for (std::uint64_t start = from;;) {
        const std::size_t got = document.read(start, chunk);
        const auto end = chunk.begin() + static_cast<std::ptrdiff_t>(got);
        const auto found = std::search(chunk.begin(), end, searcher);
        if (found != end) {
            return start + static_cast<std::uint64_t>(found - chunk.begin());
        }
        if (got < pattern.size() || start + got >= length) {
            return std::nullopt;
        }
        start += got - (pattern.size() - 1); // a match may begin in the last bytes read
    }
}

} // namespace bytegrid
