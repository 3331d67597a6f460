// The bytes changed since the clean state, as offsets into the content now: every byte an edit
// wrote is marked until the buffer is back at the clean state or a new one is made. Marks move
// with inserts and deletes; removed bytes leave no mark (there is nothing left to show).
//
// The runs are kept sorted, disjoint and apart, so a lookup is a binary search and an edit
// costs a pass over the runs behind it: memory and time follow the edits, not the buffer.
#pragma once

#include "bytegrid/core/ByteRange.h"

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
    void spliceEach(std::span<const std::uint64_t> first, std::int64_t drift, std::uint64_t removed,
                    std::uint64_t inserted) noexcept;
    void clear() { m_runs.clear(); }

    [[nodiscard]] bool empty() const { return m_runs.empty(); }
    [[nodiscard]] bool contains(std::uint64_t offset) const;
    // The runs that meet range, clipped to it.
    [[nodiscard]] std::vector<ByteRange> within(ByteRange range) const;
    [[nodiscard]] std::span<const ByteRange> runs() const { return m_runs; }

private:
    void spliceRuns(std::uint64_t offset, std::uint64_t removed, std::uint64_t inserted);
    void spliceRunsEach(std::span<const std::uint64_t> first, std::int64_t drift,
                        std::uint64_t removed, std::uint64_t inserted);

    std::vector<ByteRange> m_runs;
};

} // namespace bytegrid
