// Bytes written out as source or as text for another program: a C array, a Python bytes
// literal (as Python's repr writes it), Base64 (RFC 4648, padded, one line) and a hex string
// (two lower-case digits a byte, nothing between them).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bytegrid {

enum class CopyForm { CArray, PythonBytes, Base64, HexString };
inline constexpr std::array<CopyForm, 4> kCopyForms = {CopyForm::CArray, CopyForm::PythonBytes,
                                                       CopyForm::Base64, CopyForm::HexString};

// The most bytes a copy in one of these forms takes: a C array is six times as long as its
// bytes, more than a clipboard is meant to carry.
inline constexpr std::uint64_t kMostCopiedAs = std::uint64_t{16} << 20;

// The menu's name of the form: "C array", "Python bytes", "Base64", "Hex string".
[[nodiscard]] std::string_view nameOf(CopyForm form);
[[nodiscard]] std::string copyAsText(CopyForm form, std::span<const std::byte> bytes);

} // namespace bytegrid
