// Operations on every byte of a range: XOR, AND or OR with a key repeated from the range's
// start, NOT, the range's bytes in reverse order, and the order of the bytes reversed within
// each unit of 2, 4 or 8 bytes. They work on the bytes in place (Document::transform makes one
// an undo step), noting which bytes changed as they go; transformed() gives the new bytes apart.
#pragma once

#include "bytegrid/core/ByteRange.h"
#include "bytegrid/core/Expected.h"
#include "bytegrid/core/Progress.h"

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
    // Whether doing it again undoes it: all but AND and OR, which lose bits.
    [[nodiscard]] bool undoesItself() const;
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

// The bytes whose value an in-place operation changed, as rising runs of offsets into the
// bytes worked on; past kMostRuns of them only the extent, from the first changed byte to the
// last, so that a key like 00 FF over a GiB cannot make half a billion runs.
class ChangedRuns {
public:
    static constexpr std::size_t kMostRuns = 4096;
    // Room for every run, so that add never allocates once work has begun.
    void reserve() { m_runs.reserve(kMostRuns); }
    // Runs are added rising; one that touches the last joins it.
    void add(std::uint64_t begin, std::uint64_t end);
    // Adds the mirror of every run in a range of n bytes, as a reversal's back half changes.
    void mirror(std::uint64_t n);
    [[nodiscard]] bool empty() const { return m_extent.empty(); }
    // The runs, or the one extent when there were too many.
    [[nodiscard]] std::vector<ByteRange> runs() const;
    [[nodiscard]] bool tooMany() const { return m_tooMany; }

private:
    std::vector<ByteRange> m_runs;
    ByteRange m_extent;
    bool m_tooMany = false;
};

// Does the operation on bytes in place, piece by piece. old, when not empty, is as long as bytes
// and receives each old byte before it is changed (what an undo of AND or OR needs). changed,
// when given, hears every run of bytes whose value changed. progress hears the bytes done and
// may stop the work between pieces; a stopped operation is put back as it was (from old when
// given, else by doing it again) and the result is false.
bool transformInPlace(const ByteOperation& operation, std::span<std::byte> bytes,
                      std::span<std::byte> old = {}, ChangedRuns* changed = nullptr,
                      const SearchProgress& progress = {});

// The bytes after the operation, in a block of their own; progress as above, nothing when it
// stops the work.
[[nodiscard]] std::optional<ByteBlock> transformed(const ByteOperation& operation,
                                                   std::span<const std::byte> in,
                                                   const SearchProgress& progress = {});

} // namespace bytegrid
