// What the user types to find bytes or to go to an offset, read into bytes and offsets.
//
// Find: hex digit pairs, spaces between them as you like ("4D 5A", "4d5a"), or text in double
// quotes ("\"PE\""), which is looked for as its UTF-8 bytes.
// Go to: an offset in hexadecimal as the grid shows it ("1F0", "0x1F0"), or in decimal after
// '#' ("#496"); a leading '+' or '-' counts from the cursor.
//
// A refusal of a search text names its field ("Find: ...", "Replace with: ..."), since the
// Replace window shows one message for both.
#pragma once

#include "bytegrid/core/Expected.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bytegrid {

// The most characters a search text may have. Its fields take twice as many UTF-16 units and
// one more, so that a longer paste, which they cut, still arrives too long and is refused
// instead of being read as what was left of it.
inline constexpr std::size_t kLongestSearchText = 32767;
inline constexpr int kSearchFieldUnits = 2 * static_cast<int>(kLongestSearchText) + 2;

enum class SearchField { Find, Replacement };

// Find: empty is refused. Replacement: empty (blank, or "") is no bytes, which removes matches.
[[nodiscard]] Expected<std::vector<std::byte>> parseSearchText(std::string_view text,
                                                               SearchField field);
[[nodiscard]] inline Expected<std::vector<std::byte>> parseFindText(std::string_view text) {
    return parseSearchText(text, SearchField::Find);
}
[[nodiscard]] Expected<std::uint64_t> parseOffsetText(std::string_view text, std::uint64_t cursor);
// The bytes as the status row names them: hex pairs, at most a few before an ellipsis.
[[nodiscard]] std::string describeBytes(const std::vector<std::byte>& bytes);

} // namespace bytegrid
