/*
 * Splits a byte sequence into equal blocks, a power-of-two multiple of a minimum size, and keeps
 * an entropy and a kind for each. A block is New (no summary yet), Stale (its summary describes
 * older bytes) or Current, and m_pendingCount counts those not Current. reset lays the blocks out,
 * apply carries them through an edit and marks what the edit touched, and compute works off the
 * pending ones in time-limited calls, on several threads. compute does nothing unless the bytes
 * have the length the overview knows, so each edit has to reach apply first.
 */
#include "bytegrid/core/BlockOverview.h"

#include "bytegrid/core/ArraySplice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace bytegrid {

namespace {

// Random data of a block of n bytes reaches nearly log2(n) bits, or 8 for 256 bytes and more;
// compressed data comes within a tenth of that.
constexpr double kRandomShare = 0.9;
constexpr double kTextShare = 0.95;
// In bits per byte: a large non-text block split evenly between two values has 1 and counts as
// Fill, one split among four has 2 and does not.
constexpr double kFillEntropy = 1.5;

bool isTextByte(std::size_t value) {
    return (value >= 0x20 && value < 0x7F) || value == '\t' || value == '\n' || value == '\r';
}

} // namespace

// The order of the tests matters, as a block can pass several. Expects the entropy to come from
// the same histogram.
BlockKind kindOf(const ByteHistogram& histogram, double entropy) {
    std::uint64_t total = 0;
    std::uint64_t text = 0;
    for (std::size_t v = 0; v < histogram.size(); ++v) {
        total += histogram[v];
        text += isTextByte(v) ? histogram[v] : 0;
    }
    // Also true for an empty histogram, which keeps a total of 0 away from log2 below.
    if (histogram[0] == total) {
        return BlockKind::Zeros;
    }
    // Text first: a short run of a few letters has as much entropy as it can have, but text
    // as a whole never comes near 8 bits.
    if (static_cast<double>(text) >= kTextShare * static_cast<double>(total)) {
        return BlockKind::Text;
    }
    // Sixteen different non-text bytes have entropy 4 of at most 4, above the 3.6 needed, and are
    // Random. A single byte has a most of 0, which any entropy would reach, hence the total > 1.
    const double most = std::min(8.0, std::log2(static_cast<double>(total)));
    if (entropy >= kRandomShare * most && total > 1) {
        return BlockKind::Random;
    }
    if (entropy < kFillEntropy) {
        return BlockKind::Fill;
    }
    return BlockKind::Code;
}

BlockSummary summarize(std::span<const std::byte> bytes) {
    const std::optional<ByteHistogram> histogram = countBytes(bytes);
    const double entropy = entropyOf(*histogram); // counted without a progress: never stopped
    return {static_cast<float>(entropy), kindOf(*histogram, entropy)};
}

const char* kindName(BlockKind kind) {
    switch (kind) {
    case BlockKind::Zeros:
        return "zeros";
    case BlockKind::Fill:
        return "mostly one value";
    case BlockKind::Text:
        return "text";
    case BlockKind::Code:
        return "code or structured data";
    case BlockKind::Random:
        return "compressed or random";
    }
    return "";
}

// Doubles the block size until kMostBlocks blocks cover the length, so the size depends on the
// length alone and apply can tell by it whether the layout still holds.
std::uint64_t BlockOverview::blockBytesFor(std::uint64_t length) {
    std::uint64_t bytes = kMinBlockBytes;
    while (bytes * kMostBlocks < length) {
        bytes <<= 1;
    }
    return bytes;
}

void BlockOverview::reset(std::uint64_t length) {
    m_length = length;
    m_blockBytes = blockBytesFor(length);
    // Rounded up, so the last block may be short; a length of 0 gives no blocks.
    const auto count = static_cast<std::size_t>((length + m_blockBytes - 1) / m_blockBytes);
    m_blocks.assign(count, BlockSummary{});
    m_pending.assign(count, New);
    m_pendingCount = count;
}

void BlockOverview::markPending(std::size_t first, std::size_t end) {
    end = std::min(end, m_blocks.size());
    for (std::size_t block = first; block < end; ++block) {
        // New blocks stay New, since they have no earlier summary to show, and a block marked
        // twice is counted once.
        if (m_pending[block] == Current) {
            m_pending[block] = Stale;
            ++m_pendingCount;
        }
    }
}

void BlockOverview::apply(const EditHistory::Extent& change) {
    const std::uint64_t times = change.places.empty() ? 1 : change.places.size();
    const std::uint64_t removed = change.removed * times;
    // Testing removed first keeps the subtraction from wrapping below zero.
    if (removed > m_length || change.offset > m_length - removed) {
        reset(m_length - std::min(m_length, removed) + change.inserted * times); // not ours
        return;
    }
    const std::uint64_t length = m_length - removed + change.inserted * times;
    // Another block size moves every boundary, so no summary can be carried over.
    if (blockBytesFor(length) != m_blockBytes) {
        reset(length);
        return;
    }
    const std::uint64_t b = m_blockBytes;
    const auto blockOf = [b](std::uint64_t offset) { return static_cast<std::size_t>(offset / b); };
    const auto count = static_cast<std::size_t>((length + b - 1) / b);
    m_length = length;
    // Nothing behind the change moves, so only the blocks it overlaps become stale. The return for
    // zero bytes also keeps the - 1 below from wrapping.
    if (change.removed == change.inserted) {
        if (change.inserted == 0) {
            return;
        }
        if (change.places.empty()) {
            markPending(blockOf(change.offset), blockOf(change.offset + change.inserted - 1) + 1);
            return;
        }
        const Places places{change.places.span(), change.drift};
        for (std::size_t i = 0; i < change.places.size(); ++i) {
            const std::uint64_t at = places.at(i);
            markPending(blockOf(at), blockOf(at + change.inserted - 1) + 1);
        }
        return;
    }
    // The places rise, so the first is the lowest, and the blocks before it are untouched.
    const std::uint64_t offset = change.places.empty() ? change.offset : change.places[0];
    const std::size_t first = blockOf(offset);
    const auto grown =
        static_cast<std::int64_t>(change.inserted * times) - static_cast<std::int64_t>(removed);
    if (change.places.empty() && grown % static_cast<std::int64_t>(b) == 0) {
        // Whole blocks in or out: the blocks wholly behind the change keep their bytes.
        const std::int64_t shift = grown / static_cast<std::int64_t>(b);
        // Rounded up to the first block that starts at or after the end of the removed bytes. With
        // 256-byte blocks, inserting 512 bytes at 300 gives first 1, shift 2 and intactFrom 2: old
        // block 2 becomes block 4, and blocks 1 to 3 stay New.
        const std::size_t intactFrom = blockOf(offset + removed + b - 1);
        std::vector<BlockSummary> blocks(count);
        std::vector<std::uint8_t> pending(count, New);
        for (std::size_t k = 0; k < std::min(first, count); ++k) {
            blocks[k] = m_blocks[k];
            pending[k] = m_pending[k];
        }
        for (std::size_t k = intactFrom; k < m_blocks.size(); ++k) {
            const std::int64_t to = static_cast<std::int64_t>(k) + shift;
            if (to >= static_cast<std::int64_t>(first) && to < static_cast<std::int64_t>(count)) {
                blocks[static_cast<std::size_t>(to)] = m_blocks[k];
                pending[static_cast<std::size_t>(to)] = m_pending[k];
            }
        }
        m_blocks = std::move(blocks);
        m_pending = std::move(pending);
        countPending();
        return;
    }
    // The tail moved by a partial block or by differing amounts, so every block from first on is
    // out of date. Those that had a summary keep it as Stale; added ones are New.
    m_blocks.resize(count);
    m_pending.resize(count, New);
    markPending(first, count);
    // A full recount, because resize may have added New blocks or cut off pending ones without
    // adjusting the count.
    countPending();
}

// Both ends are clamped to the length: the last block may come out short, and a block past the end
// is empty.
ByteRange BlockOverview::rangeOf(std::size_t block) const {
    const std::uint64_t begin = static_cast<std::uint64_t>(block) * m_blockBytes;
    return {std::min(begin, m_length), std::min(begin + m_blockBytes, m_length)};
}

// An offset at or past the end gives the last block. Without blocks the result is 0, which is then
// no valid index.
std::size_t BlockOverview::blockAt(std::uint64_t offset) const {
    if (m_blocks.empty()) {
        return 0;
    }
    return std::min(static_cast<std::size_t>(offset / m_blockBytes), m_blocks.size() - 1);
}

std::optional<BlockSummary> BlockOverview::summary(std::size_t block) const {
    if (block >= m_blocks.size() || m_pending[block] != Current) {
        return std::nullopt;
    }
    return m_blocks[block];
}

// Unlike summary, also gives a Stale block's result, which may no longer match its bytes.
std::optional<BlockSummary> BlockOverview::lastSummary(std::size_t block) const {
    if (block >= m_blocks.size() || m_pending[block] == New) {
        return std::nullopt;
    }
    return m_blocks[block];
}

void BlockOverview::countPending() {
    m_pendingCount = static_cast<std::size_t>(std::count_if(
        m_pending.begin(), m_pending.end(), [](std::uint8_t s) { return s != Current; }));
}

// Returns how many blocks are still pending, so a caller can repeat the call until it gets 0. The
// deadline is checked only between blocks; one begun is finished.
std::size_t BlockOverview::compute(std::span<const std::byte> bytes, Clock::time_point until,
                                   unsigned threads) {
    if (m_pendingCount == 0 || bytes.size() != m_length) {
        return m_pendingCount;
    }
    std::vector<std::uint32_t> todo;
    todo.reserve(m_pendingCount);
    for (std::size_t block = 0; block < m_pending.size(); ++block) {
        if (m_pending[block] != Current) {
            todo.push_back(static_cast<std::uint32_t>(block));
        }
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    const auto work = [&](bool atLeastOne) {
        std::size_t mine = 0;
        while ((atLeastOne && mine == 0) || Clock::now() < until) {
            const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= todo.size()) {
                break;
            }
            const std::size_t block = todo[i];
            const ByteRange range = rangeOf(block);
            // Each block is written by the one worker that took it; the caller joins them all.
            m_blocks[block] = summarize(bytes.subspan(static_cast<std::size_t>(range.begin),
                                                      static_cast<std::size_t>(range.size())));
            m_pending[block] = Current;
            ++mine;
        }
        done.fetch_add(mine, std::memory_order_relaxed);
    };
    const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1u), todo.size()) - 1;
    {
        // The jthreads join at the end of this scope, so all results and the total in done are
        // complete before m_pendingCount is lowered; relaxed atomics are enough for that.
        std::vector<std::jthread> workers;
        workers.reserve(helpers);
        for (std::size_t t = 0; t < helpers; ++t) {
            workers.emplace_back([&work] { work(false); });
        }
        work(true); // so that each call gets on, however late it is called
    }
    m_pendingCount -= done.load();
    return m_pendingCount;
}

} // namespace bytegrid
