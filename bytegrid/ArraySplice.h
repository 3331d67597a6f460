// Reading and changing an owner's byte array in place, through its VARIANT. The array is
// locked only while its data are touched and never while it is resized, so that the owner may
// lock, resize or replace it between two calls; no data pointer outlives a call.
#pragma once

#include "platform/ole/OleAuto.h"
#include "platform/win/Expected.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace bytegrid {

// Bytes a one-dimensional array can hold: its element count is 32-bit.
inline constexpr std::uint64_t kMaxBufferLength = 0xFFFFFFFFu;

// The owner's array when the VARIANT holds one the grid can show (one dimension of bytes,
// directly or by reference), else null.
[[nodiscard]] SAFEARRAY* byteArrayOf(const VARIANT* owner);
[[nodiscard]] std::uint64_t lengthOf(const SAFEARRAY* array);

// Copies bytes from offset on into out, as many as the array has; returns how many.
std::size_t readArray(SAFEARRAY* array, std::uint64_t offset, std::span<std::byte> out);

struct Done {};

// Replaces the bytes at offset, which must be those given as removed, with the inserted ones:
// copies into place, moves the tail once (with memmove) when the length changes, and resizes
// the array with SafeArrayRedim. An array its owner holds locked is not changed at all. Either
// the whole change happens or, on an error, nothing.
[[nodiscard]] win::Expected<Done> spliceArray(SAFEARRAY* array, std::uint64_t offset,
                                              std::span<const std::byte> removed,
                                              std::span<const std::byte> inserted);
// The same without a copy of the removed bytes, for a change too large to keep. Should the
// array refuse to shrink after the tail has moved (which the checks before make all but
// impossible), the tail goes back but the removed bytes are lost, and the error says so.
[[nodiscard]] win::Expected<Done> spliceArray(SAFEARRAY* array, std::uint64_t offset,
                                              std::uint64_t removed,
                                              std::span<const std::byte> inserted);

} // namespace bytegrid
