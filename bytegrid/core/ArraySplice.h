// Reading and changing an owner's byte array in place, through its VARIANT. The array is
// locked only while its data are touched and never while it is resized, so that the owner may
// lock, resize or replace it between two calls; no data pointer outlives a call.
#pragma once

#include "bytegrid/core/Expected.h"
#include "bytegrid/core/Progress.h"
#include "platform/ole/OleAuto.h"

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
[[nodiscard]] Expected<Done> spliceArray(SAFEARRAY* array, std::uint64_t offset,
                                         std::span<const std::byte> removed,
                                         std::span<const std::byte> inserted);
// The same without a copy of the removed bytes, for a change too large to keep. Should the
// array refuse to shrink after the tail has moved (which the checks before make all but
// impossible), the tail goes back but the removed bytes are lost, and the error says so.
[[nodiscard]] Expected<Done> spliceArray(SAFEARRAY* array, std::uint64_t offset,
                                         std::uint64_t removed,
                                         std::span<const std::byte> inserted);

// Where each of many equal changes is made: the i-th at first[i] + i * drift, rising, each at
// least the removed length past the end of the one before. Offsets of the content before a
// change made at many places give drift 0; the same places in the content after it are found
// with drift inserted - removed.
struct Places {
    std::span<const std::uint32_t> first;
    std::int64_t drift = 0;
    // How far apart neighbours of first are known to be (0: not known): far enough for the
    // change, they are not checked one by one.
    std::uint64_t gap = 0;
    [[nodiscard]] std::uint64_t at(std::size_t i) const {
        return first[i] + static_cast<std::uint64_t>(drift) * i;
    }
};

// At every place, the removed bytes (the same at each) give way to the inserted ones, in one
// pass: each byte behind the first place moves once at most, and the array is resized once. A
// large change is moved by several threads, each a slice of the places.
// The bytes at the places are taken to be the removed ones, which is what lets a failed shrink
// be undone. Either the whole change happens or, on an error, nothing. along is told about every
// 20 ms, on the calling thread, how many of the bytes from the first place to the array's old
// end have moved; a move once begun goes to its end.
[[nodiscard]] Expected<Done> spliceEach(SAFEARRAY* array, const Places& places,
                                        std::span<const std::byte> removed,
                                        std::span<const std::byte> inserted,
                                        const SpliceProgress& along = {});

} // namespace bytegrid
