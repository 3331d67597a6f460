// What the user types to find bytes or to go to an offset, read into bytes and offsets.
//
// Find: hex digit pairs, spaces between them as you like ("4D 5A", "4d5a"), or text in double
// quotes ("\"PE\""), which is looked for as its UTF-8 bytes.
// Go to: an offset in hexadecimal as the grid shows it ("1F0", "0x1F0"), or in decimal after
// '#' ("#496"); a leading '+' or '-' counts from the cursor.
#pragma once

#include "bytegrid/core/Expected.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bytegrid {

[[nodiscard]] Expected<std::vector<std::byte>> parseFindText(std::string_view text);
[[nodiscard]] Expected<std::uint64_t> parseOffsetText(std::string_view text, std::uint64_t cursor);
// The bytes as the status row names them: hex pairs, at most a few before an ellipsis.
[[nodiscard]] std::string describeBytes(const std::vector<std::byte>& bytes);

} // namespace bytegrid
