// Bytes as clipboard text and back, free of Qt: hex text ("4D 5A 90") for copying, and the
// reading of hex text that a paste accepts.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bytegrid {

// Pairs of hex digits separated by single spaces.
[[nodiscard]] std::string hexText(std::span<const std::byte> bytes, bool upperCase);

// Pairs of hex digits, optionally each run prefixed with "0x", separated by any white space,
// commas or semicolons, or written together ("4D5A90"); nothing when the text holds anything
// else, a run of an odd number of digits, or no digits at all.
[[nodiscard]] std::optional<std::vector<std::byte>> parseHexText(std::string_view text);

} // namespace bytegrid
