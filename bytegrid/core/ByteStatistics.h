// How often each of the 256 byte values occurs in a run of bytes, and the Shannon entropy of
// that distribution in bits per byte (0 for one value throughout, 8 for all equally often).
#pragma once

#include "bytegrid/core/ByteSearch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace bytegrid {

using ByteHistogram = std::array<std::uint64_t, 256>;

// progress hears the bytes counted; when it stops the count, the result is nothing.
[[nodiscard]] std::optional<ByteHistogram> countBytes(std::span<const std::byte> bytes,
                                                      const SearchProgress& progress = {});
// 0 for no bytes at all.
[[nodiscard]] double entropyOf(const ByteHistogram& histogram);

} // namespace bytegrid
