// Finding bytes in the document, forwards or backwards. The buffer is read in chunks that overlap
// by the pattern's length less one, so a match across a chunk's edge is found and memory stays one
// chunk however large the buffer.
#pragma once

#include "bytegrid/Document.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace bytegrid {

// Told after each chunk without a match, the last one included, how many bytes the search has
// read so far; returning false stops it, and it finds nothing.
using SearchProgress = std::function<bool(std::uint64_t read)>;

constexpr std::uint64_t kWholeBuffer = UINT64_MAX;

// The offset of the first match that starts at from or later, and before until; nothing when
// there is none.
[[nodiscard]] std::optional<std::uint64_t>
findBytes(const Document& document, std::span<const std::byte> pattern, std::uint64_t from,
          std::uint64_t until = kWholeBuffer, const SearchProgress& progress = {});
// The offset of the last match that starts before before, and at from or later; nothing when
// there is none.
[[nodiscard]] std::optional<std::uint64_t>
findBytesBefore(const Document& document, std::span<const std::byte> pattern, std::uint64_t before,
                std::uint64_t from = 0, const SearchProgress& progress = {});

} // namespace bytegrid
