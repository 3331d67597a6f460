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

template <class Before> std::size_t ChangeMarks::Comb::partition(Before before) const {
    std::size_t lo = first;
    std::size_t hi = last;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (before(mid)) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

void ChangeMarks::splice(std::uint64_t offset, std::uint64_t removed,
                         std::uint64_t inserted) noexcept {
    try {
        std::vector<ByteRange> cut;
        spliceCombs(offset, removed, inserted, cut);
        spliceRuns(offset, removed, inserted);
        for (const ByteRange& piece : cut) {
            addRun(piece);
        }
    } catch (const std::bad_alloc&) {
        clear(); // better no marks than wrong ones; the edit itself stands
    }
}

void ChangeMarks::spliceCombs(std::uint64_t offset, std::uint64_t removed, std::uint64_t inserted,
                              std::vector<ByteRange>& cut) {
    if (m_combs.empty()) {
        return;
    }
    const std::uint64_t removedEnd = offset + removed;
    const std::uint64_t shift = inserted - removed;
    std::vector<Comb> combs;
    for (const Comb& comb : m_combs) {
        // Teeth ending by offset stay; teeth from removedEnd on move; of those between, only
        // the first and the last can reach outside the removed bytes.
        const std::size_t kept =
            comb.partition([&](std::size_t k) { return comb.begin(k) + comb.width <= offset; });
        const std::size_t moved =
            comb.partition([&](std::size_t k) { return comb.begin(k) < removedEnd; });
        if (kept > comb.first) {
            Comb before = comb;
            before.last = kept;
            combs.push_back(std::move(before));
        }
        if (kept < moved) {
            const std::uint64_t begin = comb.begin(kept);
            if (begin < offset) {
                cut.push_back({begin, offset});
            }
            const std::uint64_t end = comb.begin(moved - 1) + comb.width;
            if (end > removedEnd) {
                cut.push_back({removedEnd + shift, end + shift});
            }
        }
        if (moved < comb.last) {
            Comb after = comb;
            after.first = moved;
            after.bias += shift;
            combs.push_back(std::move(after));
        }
    }
    m_combs = std::move(combs);
}

void ChangeMarks::addRun(ByteRange run) {
    if (run.empty()) {
        return;
    }
    // The runs that touch or overlap it are joined to it.
    const auto first =
        std::lower_bound(m_runs.begin(), m_runs.end(), run.begin,
                         [](const ByteRange& r, std::uint64_t o) { return r.end < o; });
    auto last = first;
    while (last != m_runs.end() && last->begin <= run.end) {
        run.begin = std::min(run.begin, last->begin);
        run.end = std::max(run.end, last->end);
        ++last;
    }
    const auto at = m_runs.erase(first, last);
    m_runs.insert(at, run);
}

void ChangeMarks::flattenCombs() {
    if (!m_combs.empty()) {
        std::vector<ByteRange> all = runs();
        m_combs.clear();
        m_runs = std::move(all);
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

void ChangeMarks::spliceEach(const PlaceList& first, std::int64_t drift, std::uint64_t removed,
                             std::uint64_t inserted) noexcept {
    try {
        if (empty()) {
            // The k-th change's new bytes are at first[k] + k * (drift + inserted - removed).
            if (inserted != 0 && !first.empty()) {
                m_combs.push_back(Comb{first, 0, first.size(), 0,
                                       static_cast<std::uint64_t>(drift) + inserted - removed,
                                       inserted});
            }
            return;
        }
        // Marks of earlier edits move by a different amount in every gap: as runs.
        flattenCombs();
        spliceRunsEach(first.span(), drift, removed, inserted);
    } catch (const std::bad_alloc&) {
        clear();
    }
}

void ChangeMarks::spliceRunsEach(std::span<const std::uint32_t> first, std::int64_t drift,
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
    if (run != m_runs.end() && run->begin <= offset) {
        return true;
    }
    return std::any_of(m_combs.begin(), m_combs.end(), [offset](const Comb& comb) {
        const std::size_t k =
            comb.partition([&](std::size_t i) { return comb.begin(i) + comb.width <= offset; });
        return k < comb.last && comb.begin(k) <= offset;
    });
}

std::vector<ByteRange> ChangeMarks::within(ByteRange range) const {
    std::vector<ByteRange> found;
    if (range.empty()) {
        return found;
    }
    for (auto run = firstEndingAfter(m_runs, range.begin);
         run != m_runs.end() && run->begin < range.end; ++run) {
        found.push_back({std::max(run->begin, range.begin), std::min(run->end, range.end)});
    }
    if (m_combs.empty()) {
        return found;
    }
    const std::size_t plain = found.size();
    for (const Comb& comb : m_combs) {
        for (std::size_t k = comb.partition(
                 [&](std::size_t i) { return comb.begin(i) + comb.width <= range.begin; });
             k < comb.last && comb.begin(k) < range.end; ++k) {
            const std::uint64_t begin = comb.begin(k);
            found.push_back(
                {std::max(begin, range.begin), std::min(begin + comb.width, range.end)});
        }
    }
    // Runs and teeth each come in order; together, sorted and joined where they touch.
    std::inplace_merge(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(plain),
                       found.end(),
                       [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    std::vector<ByteRange> joined;
    joined.reserve(found.size());
    for (const ByteRange& piece : found) {
        appendMerged(joined, piece);
    }
    return joined;
}

} // namespace bytegrid
