// The marks are runs kept merged; a flag per byte is the model they must agree with.
#include "bytegrid/core/ChangeMarks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace bytegrid {
namespace {

// Builds the longest possible runs, half-open: a set flag at the last run's end extends it,
// otherwise a new run starts. Flags 0 1 1 0 1 give [1,3) and [4,5). Comparing with this therefore
// also checks that the marks never leave two touching runs unmerged.
std::vector<ByteRange> runsOf(const std::vector<bool>& flags) {
    std::vector<ByteRange> runs;
    for (std::uint64_t i = 0; i < flags.size(); ++i) {
        if (!flags[i]) {
            continue;
        }
        if (!runs.empty() && runs.back().end == i) {
            ++runs.back().end;
        } else {
            runs.push_back({i, i + 1});
        }
    }
    return runs;
}

// Runs are compared as text, so that a failure shows both lists whole; no runs give an empty
// string.
std::string describe(std::span<const ByteRange> runs) {
    std::string text;
    for (const ByteRange& run : runs) {
        text += '[';
        text += std::to_string(run.begin);
        text += ',';
        text += std::to_string(run.end);
        text += ')';
    }
    return text;
}

struct SpliceCase {
    const char* what;
    std::uint64_t offset, removed, inserted;
    std::vector<ByteRange> expected; // from marks [4,6) and [10,12) in 16 bytes
};

TEST(ChangeMarks, SpliceMovesCutsAndJoinsRuns) {
    // Offsets count bytes before the splice, and every inserted byte is marked. Deleting 4 bytes
    // at 6 moves [10,12) to [6,8), which touches [4,6) and joins it to [4,8). Deleting 2 at 9
    // takes one unmarked and one marked byte; the marked byte left over moves from 11 to 9, hence
    // [9,10).
    const std::vector<SpliceCase> cases = {
        {"overwrite inside a run", 4, 1, 1, {{4, 6}, {10, 12}}},
        {"overwrite joining both runs", 6, 4, 4, {{4, 12}}},
        {"overwrite touching a run's end", 6, 1, 1, {{4, 7}, {10, 12}}},
        {"insert before everything", 0, 0, 2, {{0, 2}, {6, 8}, {12, 14}}},
        {"insert between moves the later run", 8, 0, 1, {{4, 6}, {8, 9}, {11, 13}}},
        {"delete unmarked bytes between", 7, 2, 0, {{4, 6}, {8, 10}}},
        {"delete a whole run", 4, 2, 0, {{8, 10}}},
        {"delete bytes that bring two runs together", 6, 4, 0, {{4, 8}}},
        {"delete across a run's start", 9, 2, 0, {{4, 6}, {9, 10}}},
        {"delete at the very end", 15, 1, 0, {{4, 6}, {10, 12}}},
        {"replace a run by fewer bytes", 10, 2, 1, {{4, 6}, {10, 11}}},
        {"nothing at all", 8, 0, 0, {{4, 6}, {10, 12}}},
    };
    for (const SpliceCase& c : cases) {
        ChangeMarks marks;
        // As many bytes in as out marks a range without moving anything, so these two give exactly
        // [4,6) and [10,12).
        marks.splice(4, 2, 2);
        marks.splice(10, 2, 2);
        marks.splice(c.offset, c.removed, c.inserted);
        EXPECT_EQ(describe(marks.runs()), describe(c.expected)) << c.what;
    }
}

TEST(ChangeMarks, AgreesWithAFlagPerByteOverRandomSplices) {
    // A fixed seed makes a failing round and step come out the same on the next run.
    std::mt19937_64 random(20261222);
    for (int round = 0; round < 200; ++round) {
        std::vector<bool> model(64, false);
        ChangeMarks marks;
        for (int step = 0; step < 60; ++step) {
            const std::uint64_t length = model.size();
            const std::uint64_t offset = random() % (length + 1);
            // The first remainder keeps the removal inside the document, the second caps it at 8
            // bytes. With length 64 and offset 60 it is 0 to 4; at the very end it can only be 0.
            const std::uint64_t removed = random() % (length - offset + 1) % 9;
            const std::uint64_t inserted = random() % 9;
            marks.splice(offset, removed, inserted);
            const auto at = model.begin() + static_cast<std::ptrdiff_t>(offset);
            model.erase(at, at + static_cast<std::ptrdiff_t>(removed));
            // The position is worked out afresh because the erase has invalidated the iterator.
            // Inserted flags are all true; removed ones simply vanish, and the later ones move
            // along.
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(offset), inserted, true);
            ASSERT_EQ(describe(marks.runs()), describe(runsOf(model)))
                << "round " << round << ", step " << step << ": " << offset << " -" << removed
                << " +" << inserted;
        }
        // Goes one past the last byte, which must count as unmarked; the size check keeps the
        // model from being read there.
        for (std::uint64_t i = 0; i <= model.size(); ++i) {
            ASSERT_EQ(marks.contains(i), i < model.size() && model[i]) << i;
        }
    }
}

// A change at many places is kept as one comb of teeth: lookups, later edits that cut or move
// its teeth, and a second change at many places over it all agree with the flags.
TEST(ChangeMarks, ACombOfPlacesAgreesWithAFlagPerByteThroughLaterEdits) {
    std::mt19937_64 random(20261225);
    for (int round = 0; round < 200; ++round) {
        std::vector<bool> model(64, false);
        ChangeMarks marks;
        // Places rising and apart by the removed length, some touching.
        const auto spliceEach = [&](std::uint64_t removed, std::uint64_t inserted) {
            // All places are offsets in the document before the change. The step is never less
            // than the removed length, so removals can touch but not overlap, and both callers
            // remove at least 1 byte, without which the loop could stand still.
            std::vector<std::uint32_t> places;
            for (std::uint64_t at = random() % 4; at + removed <= model.size();
                 at += removed + random() % 6) {
                places.push_back(static_cast<std::uint32_t>(at));
            }
            // Earlier deletes may have left the model too short for even one place; then neither
            // side changes.
            if (places.empty()) {
                return;
            }
            marks.spliceEach(PlaceList::copyOf(places), 0, removed, inserted);
            // From the last place to the first, so that the earlier offsets still hold. With
            // places 2 and 5, 1 byte out and 3 in, starting at 2 would have moved the second place
            // to 7.
            for (std::size_t i = places.size(); i-- > 0;) {
                const auto at = model.begin() + static_cast<std::ptrdiff_t>(places[i]);
                model.erase(at, at + static_cast<std::ptrdiff_t>(removed));
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(places[i]), inserted,
                             true);
            }
        };
        // Nothing is marked yet, so the comb stands alone. With 0 bytes inserted it is a plain
        // delete at many places and leaves no marks.
        spliceEach(1 + random() % 3, random() % 4);
        for (int step = 0; step < 30; ++step) {
            if (step == 15) {
                spliceEach(1 + random() % 2, 1 + random() % 3); // over the marks there are
            }
            const std::uint64_t length = model.size();
            const std::uint64_t offset = random() % (length + 1);
            const std::uint64_t removed = random() % (length - offset + 1) % 9;
            // At most 2 bytes in against up to 8 out, so the edits often cut into the marks or
            // take them away whole.
            const std::uint64_t inserted = random() % 3;
            marks.splice(offset, removed, inserted);
            const auto at = model.begin() + static_cast<std::ptrdiff_t>(offset);
            model.erase(at, at + static_cast<std::ptrdiff_t>(removed));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(offset), inserted, true);
            ASSERT_EQ(describe(marks.runs()), describe(runsOf(model)))
                << "round " << round << ", step " << step << ": " << offset << " -" << removed
                << " +" << inserted;
            for (std::uint64_t i = 0; i <= model.size(); ++i) {
                ASSERT_EQ(marks.contains(i), i < model.size() && model[i]) << i;
            }
            // The range may be empty, and may begin at or reach past the document's end.
            const std::uint64_t from = random() % (model.size() + 1);
            const std::uint64_t until = from + random() % 20;
            // Keeps the model's full length and only clears flags outside the range, so the
            // expected runs have document offsets, not offsets from the start of the range.
            std::vector<bool> clipped(model.size(), false);
            for (std::uint64_t i = from; i < std::min<std::uint64_t>(until, model.size()); ++i) {
                clipped[i] = model[i];
            }
            ASSERT_EQ(describe(marks.within({from, until})), describe(runsOf(clipped)));
        }
    }
}

TEST(ChangeMarks, WithinClipsTheRunsToTheRange) {
    ChangeMarks marks;
    // The lower run has to go in first: inserted after the other, it would push [10,12) on to
    // [14,16).
    marks.splice(2, 0, 4);  // [2,6)
    marks.splice(10, 0, 2); // [10,12)
    EXPECT_EQ(describe(marks.within({4, 11})), "[4,6)[10,11)");
    // The range exactly fills the gap between the runs. Touching a run at either side must not
    // yield an empty run.
    EXPECT_EQ(describe(marks.within({6, 10})), "");
    EXPECT_EQ(describe(marks.within({0, UINT64_MAX})), "[2,6)[10,12)");
}

} // namespace
} // namespace bytegrid
