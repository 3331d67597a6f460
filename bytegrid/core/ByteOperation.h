// Operations on every byte of a range: XOR, AND or OR with a key repeated from the range's
// start, NOT, the range's bytes in reverse order, and the order of the bytes reversed within
// each unit of 2, 4 or 8 bytes. The new bytes are worked out apart from the buffer (on a worker
// thread if need be) and then written as one undo step by Document::rewrite, which marks only
// the bytes that changed.
#pragma once

#include "bytegrid/core/ByteSearch.h"
#include "bytegrid/core/Expected.h"

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace bytegrid {

enum class ByteOperationKind { Xor, And, Or, Not, Reverse, Swap2, Swap4, Swap8 };
inline constexpr std::array<ByteOperationKind, 8> kByteOperationKinds = {
    ByteOperationKind::Xor,   ByteOperationKind::And,     ByteOperationKind::Or,
    ByteOperationKind::Not,   ByteOperationKind::Reverse, ByteOperationKind::Swap2,
    ByteOperationKind::Swap4, ByteOperationKind::Swap8};

struct ByteOperation {
    ByteOperationKind kind = ByteOperationKind::Xor;
    std::vector<std::byte> key; // XOR, AND and OR only

    // Whether it takes a key.
    [[nodiscard]] bool keyed() const;
    // The unit a swap works in; 1 for the others.
    [[nodiscard]] std::size_t unit() const;
};

// The window's name of the operation: "XOR", "Swap 4-byte units".
[[nodiscard]] std::string_view nameOf(ByteOperationKind kind);

// Why the operation cannot be done on length bytes (no key, a length that is no whole number
// of units, nothing to work on); nothing when it can.
[[nodiscard]] std::optional<Error> refusalOf(const ByteOperation& operation, std::uint64_t length);

// Leaves a new element uninitialised, so that a block of new bytes is written once, not zeroed
// first.
template <class T> struct UninitialisedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UninitialisedAllocator<U>; };
    UninitialisedAllocator() = default;
    template <class U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <class U, class... Args> void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};
using ByteBlock = std::vector<std::byte, UninitialisedAllocator<std::byte>>;

// The bytes after the operation; in and out are as long as each other and apart. progress
// hears the bytes done; when it stops the work, the result is nothing.
[[nodiscard]] std::optional<ByteBlock> transformed(const ByteOperation& operation,
                                                   std::span<const std::byte> in,
                                                   const SearchProgress& progress = {});

} // namespace bytegrid
