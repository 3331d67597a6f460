// The bytes changed since the clean state, as offsets into the content now: every byte an edit
// wrote is marked until the buffer is back at the clean state or a new one is made. Marks move
// with inserts and deletes; removed bytes leave no mark (there is nothing left to show).
//
// The runs are kept sorted, disjoint and apart, so a lookup is a binary search and an edit
// costs a pass over the runs behind it: memory and time follow the edits, not the buffer. A
// change at many places (a replace of every match) is kept as one comb, its teeth the places of
// the list the undo step holds, so that millions of matches cost no mark each; a later edit
// cuts or shifts the comb, and only the teeth it cuts become runs.
#pragma once

#include "bytegrid/core/ByteRange.h"
#include "bytegrid/core/PlaceList.h"

#include <cstdint>
#include <span>
#include <vector>

namespace bytegrid {

class ChangeMarks {
public:
    // At offset, removed bytes were replaced by inserted new ones.
    void splice(std::uint64_t offset, std::uint64_t removed, std::uint64_t inserted) noexcept;
    // The same at many places, in one pass over the runs: the i-th change at first[i] + i *
    // drift, rising and apart, in the content before the changes (ArraySplice's Places).
    void spliceEach(const PlaceList& first, std::int64_t drift, std::uint64_t removed,
                    std::uint64_t inserted) noexcept;
    void clear() {
        m_runs.clear();
        m_combs.clear();
    }

    [[nodiscard]] bool empty() const { return m_runs.empty() && m_combs.empty(); }
    [[nodiscard]] bool contains(std::uint64_t offset) const;
    // The marked bytes that meet range, clipped to it, as runs joined where they touch.
    [[nodiscard]] std::vector<ByteRange> within(ByteRange range) const;
    // Every marked byte as runs: a run per tooth of a comb, so only for small marks.
    [[nodiscard]] std::vector<ByteRange> runs() const { return within({0, UINT64_MAX}); }

private:
    // Teeth [first, last) of a list: the k-th is [list[k] + bias + drift * k, ... + width),
    // rising and apart (modulo 2^64, as sums of the changes before).
    struct Comb {
        PlaceList list;
        std::size_t first = 0;
        std::size_t last = 0;
        std::uint64_t bias = 0;
        std::uint64_t drift = 0;
        std::uint64_t width = 0;
        [[nodiscard]] std::uint64_t begin(std::size_t k) const {
            return list[k] + bias + drift * k;
        }
        // The first tooth in [first, last) for which ends(tooth) is false.
        template <class Before> [[nodiscard]] std::size_t partition(Before before) const;
    };

    void spliceRuns(std::uint64_t offset, std::uint64_t removed, std::uint64_t inserted);
    void spliceCombs(std::uint64_t offset, std::uint64_t removed, std::uint64_t inserted,
                     std::vector<ByteRange>& cut);
    void spliceRunsEach(std::span<const std::uint32_t> first, std::int64_t drift,
                        std::uint64_t removed, std::uint64_t inserted);
    void addRun(ByteRange run);
    void flattenCombs();

    std::vector<ByteRange> m_runs;
    std::vector<Comb> m_combs; // sorted, apart from each other
};

} // namespace bytegrid
