// The whole buffer as a row of blocks, each summed up by the Shannon entropy of its bytes and
// the kind of data that entropy and the share of text characters suggest: what the overview
// strip draws. There are at most kMostBlocks blocks of a power of two bytes (kMinBlockBytes at
// least), so a buffer of 4 GiB - 1 has 4096 blocks of 1 MiB; the last one may be shorter.
//
// A block is pending until computed. After a change of the content only the blocks it touched
// become pending again, and those behind it when the length changed; behind a change of length
// by whole blocks they move instead, their summaries kept. A change of length that calls for
// another block size makes every block pending.
//
// Not thread-safe: compute() runs its own workers and returns after they have finished.
#pragma once

#include "bytegrid/core/ByteRange.h"
#include "bytegrid/core/ByteStatistics.h"
#include "bytegrid/core/EditHistory.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bytegrid {

enum class BlockKind : std::uint8_t {
    Zeros,  // every byte 0
    Fill,   // mostly one value: padding, sparse tables
    Text,   // nearly all printable characters, tabs and line ends
    Code,   // what is left: machine code, structured binary data
    Random, // close to the most entropy the block can have: compressed, encrypted or random
};

struct BlockSummary {
    float entropy = 0; // bits per byte
    BlockKind kind = BlockKind::Zeros;
    friend bool operator==(const BlockSummary&, const BlockSummary&) = default;
};

// The kind of bytes with this histogram (of at least one byte).
[[nodiscard]] BlockKind kindOf(const ByteHistogram& histogram, double entropy);
[[nodiscard]] BlockSummary summarize(std::span<const std::byte> bytes);
// "zeros", "text", ... as a sentence would name them.
[[nodiscard]] const char* kindName(BlockKind kind);

class BlockOverview {
public:
    static constexpr std::uint64_t kMinBlockBytes = 4096;
    static constexpr std::size_t kMostBlocks = 4096;
    [[nodiscard]] static std::uint64_t blockBytesFor(std::uint64_t length);

    // The content is now another one of this length: every block pending.
    void reset(std::uint64_t length);
    // The content changed by this splice, told in order, after it was made.
    void apply(const EditHistory::Extent& change);

    [[nodiscard]] std::uint64_t length() const { return m_length; }
    [[nodiscard]] std::uint64_t blockBytes() const { return m_blockBytes; }
    [[nodiscard]] std::size_t blockCount() const { return m_blocks.size(); }
    [[nodiscard]] ByteRange rangeOf(std::size_t block) const;
    // The block that holds offset (the last one for the length itself); 0 when there are none.
    [[nodiscard]] std::size_t blockAt(std::uint64_t offset) const;
    // Nothing while the block is pending.
    [[nodiscard]] std::optional<BlockSummary> summary(std::size_t block) const;
    // What to show meanwhile: the summary, else the one from before the block last changed;
    // nothing for a block not computed since the content was new.
    [[nodiscard]] std::optional<BlockSummary> lastSummary(std::size_t block) const;
    [[nodiscard]] std::size_t pendingCount() const { return m_pendingCount; }
    [[nodiscard]] bool complete() const { return m_pendingCount == 0; }

    // Computes pending blocks of bytes (the whole content, length() of them) on up to threads
    // workers, the calling thread one of them, until none is left or until has passed (each
    // worker finishes the block it has begun). Returns how many are still pending.
    using Clock = std::chrono::steady_clock;
    std::size_t compute(std::span<const std::byte> bytes, Clock::time_point until,
                        unsigned threads);

private:
    void markPending(std::size_t first, std::size_t end);
    void countPending();

    std::uint64_t m_length = 0;
    std::uint64_t m_blockBytes = kMinBlockBytes;
    std::vector<BlockSummary> m_blocks;
    enum State : std::uint8_t { Current, Stale, New };
    std::vector<std::uint8_t> m_pending; // a State: pending unless Current
    std::size_t m_pendingCount = 0;
};

} // namespace bytegrid
