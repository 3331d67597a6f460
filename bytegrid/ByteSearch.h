// Finding bytes in the document, forwards or backwards. The buffer is read in chunks that overlap
// by the pattern's length less one, so a match across a chunk's edge is found and memory stays one
// chunk however large the buffer.
#pragma once

#include "bytegrid/Document.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace bytegrid {

// The offset of the first match that starts at from or later; nothing when there is none.
[[nodiscard]] std::optional<std::uint64_t>
findBytes(const Document& document, std::span<const std::byte> pattern, std::uint64_t from);
// The offset of the last match that starts before before; nothing when there is none.
[[nodiscard]] std::optional<std::uint64_t>
findBytesBefore(const Document& document, std::span<const std::byte> pattern, std::uint64_t before);

} // namespace bytegrid
