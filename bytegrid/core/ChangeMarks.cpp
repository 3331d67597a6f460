#include "bytegrid/core/ChangeMarks.h"

#include <algorithm>
#include <new>

namespace bytegrid {

namespace {

// The first run that ends after offset.
auto firstEndingAfter(auto& runs, std::uint64_t offset) {
    return std::upper_bound(runs.begin(), runs.end(), offset,
                            [](std::uint64_t o, const ByteRange& run) { return o < run.end; });
}

// Appends a piece to runs in order, joined to the last run where they touch or overlap.
void appendMerged(std::vector<ByteRange>& runs, ByteRange piece) {
    if (piece.empty()) {
        return;
    }
    if (!runs.empty() && piece.begin <= runs.back().end) {
        runs.back().end = std::max(runs.back().end, piece.end);
    } else {
        runs.push_back(piece);
    }
}

} // namespace

void ChangeMarks::splice(std::uint64_t offset, std::uint64_t removed,
                         std::uint64_t inserted) noexcept {
    try {
        spliceRuns(offset, removed, inserted);
    } catch (const std::bad_alloc&) {
        m_runs.clear(); // better no marks than wrong ones; the edit itself stands
    }
}

void ChangeMarks::spliceRuns(std::uint64_t offset, std::uint64_t removed, std::uint64_t inserted) {
    const std::uint64_t removedEnd = offset + removed;
    const auto moved = [&](std::uint64_t o) { return o - removedEnd + offset + inserted; };
    // Runs ending before offset neither move nor touch the new bytes.
    const auto first =
        std::lower_bound(m_runs.begin(), m_runs.end(), offset,
                         [](const ByteRange& run, std::uint64_t o) { return run.end < o; });
    std::vector<ByteRange> rebuilt;
    const auto add = [&](ByteRange piece) { appendMerged(rebuilt, piece); };
    if (first != m_runs.end() && first->begin < offset) {
        add({first->begin, offset});
    }
    add({offset, offset + inserted});
    for (auto run = first; run != m_runs.end(); ++run) {
        if (run->end > removedEnd) {
            add({moved(std::max(run->begin, removedEnd)), moved(run->end)});
        }
    }
    m_runs.erase(first, m_runs.end());
    m_runs.insert(m_runs.end(), rebuilt.begin(), rebuilt.end());
}

void ChangeMarks::spliceEach(std::span<const std::uint64_t> first, std::int64_t drift,
                             std::uint64_t removed, std::uint64_t inserted) noexcept {
    try {
        spliceRunsEach(first, drift, removed, inserted);
    } catch (const std::bad_alloc&) {
        m_runs.clear();
    }
}

void ChangeMarks::spliceRunsEach(std::span<const std::uint64_t> first, std::int64_t drift,
                                 std::uint64_t removed, std::uint64_t inserted) {
    const auto place = [&](std::size_t i) {
        return first[i] + static_cast<std::uint64_t>(drift) * i;
    };
    std::vector<ByteRange> rebuilt;
    const auto add = [&](ByteRange piece) { appendMerged(rebuilt, piece); };
    // The content before the changes falls into gaps between the changed places; the k-th
    // gap moves by k * (inserted - removed), and the k-th change's new bytes follow it.
    auto run = m_runs.begin();
    std::uint64_t gapBegin = 0;
    std::uint64_t shift = 0; // modulo 2^64, as the sum of the changes before
    for (std::size_t k = 0; k <= first.size(); ++k) {
        const std::uint64_t gapEnd = k < first.size() ? place(k) : UINT64_MAX;
        while (run != m_runs.end() && run->begin < gapEnd) {
            const std::uint64_t begin = std::max(run->begin, gapBegin);
            const std::uint64_t end = std::min(run->end, gapEnd);
            if (begin < end) {
                add({begin + shift, end + shift});
            }
            if (run->end > gapEnd) {
                break; // goes on in a later gap
            }
            ++run;
        }
        if (k == first.size()) {
            break;
        }
        add({gapEnd + shift, gapEnd + shift + inserted});
        gapBegin = gapEnd + removed;
        shift += inserted - removed;
    }
    m_runs = std::move(rebuilt);
}

bool ChangeMarks::contains(std::uint64_t offset) const {
    const auto run = firstEndingAfter(m_runs, offset);
    return run != m_runs.end() && run->begin <= offset;
}

std::vector<ByteRange> ChangeMarks::within(ByteRange range) const {
    std::vector<ByteRange> found;
    for (auto run = firstEndingAfter(m_runs, range.begin);
         run != m_runs.end() && run->begin < range.end; ++run) {
        found.push_back({std::max(run->begin, range.begin), std::min(run->end, range.end)});
    }
    return found;
}

} // namespace bytegrid
