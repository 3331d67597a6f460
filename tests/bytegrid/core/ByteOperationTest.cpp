#include "bytegrid/core/ByteOperation.h"
#include "bytegrid/core/Document.h"

#include "bytegrid/GridTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <utility>

namespace bytegrid {
namespace {

using Kind = ByteOperationKind;

// The new bytes as a test compares them; nothing when the work was stopped.
std::optional<std::vector<std::byte>> run(const ByteOperation& operation,
                                          std::span<const std::byte> in,
                                          const SearchProgress& progress = {}) {
    const std::optional<ByteBlock> out = transformed(operation, in, progress);
    if (!out) {
        return std::nullopt;
    }
    return std::vector<std::byte>(out->begin(), out->end());
}

struct Case {
    Kind kind;
    std::vector<std::byte> key;
    std::vector<std::byte> in;
    std::vector<std::byte> out;
};

TEST(ByteOperation, EachOperationOnATableOfCases) {
    const Case cases[] = {
        // The key starts again at the range's start and is cut short at its end.
        {Kind::Xor, bytesOf({0xFF, 0x01}), bytesOf({0x00, 0x00, 0x0F, 0x0F, 0xAA}),
         bytesOf({0xFF, 0x01, 0xF0, 0x0E, 0x55})},
        {Kind::And, bytesOf({0x0F}), bytesOf({0xAB, 0xCD, 0xEF}), bytesOf({0x0B, 0x0D, 0x0F})},
        {Kind::Or, bytesOf({0x80, 0x00, 0x01}), bytesOf({0x01, 0x02, 0x03, 0x04}),
         bytesOf({0x81, 0x02, 0x03, 0x84})},
        {Kind::Not, {}, bytesOf({0x00, 0xFF, 0x5A}), bytesOf({0xFF, 0x00, 0xA5})},
        {Kind::Reverse, {}, bytesOf({1, 2, 3, 4, 5}), bytesOf({5, 4, 3, 2, 1})},
        {Kind::Swap2, {}, bytesOf({1, 2, 3, 4}), bytesOf({2, 1, 4, 3})},
        {Kind::Swap4, {}, bytesOf({1, 2, 3, 4, 5, 6, 7, 8}), bytesOf({4, 3, 2, 1, 8, 7, 6, 5})},
        {Kind::Swap8, {}, bytesOf({1, 2, 3, 4, 5, 6, 7, 8}), bytesOf({8, 7, 6, 5, 4, 3, 2, 1})},
        // One byte, the smallest selection.
        {Kind::Xor, bytesOf({0x20}), bytesOf({0x41}), bytesOf({0x61})},
        {Kind::Reverse, {}, bytesOf({7}), bytesOf({7})},
    };
    for (const Case& c : cases) {
        const ByteOperation operation{c.kind, c.key};
        ASSERT_FALSE(refusalOf(operation, c.in.size())) << nameOf(c.kind);
        EXPECT_EQ(run(operation, c.in), c.out) << nameOf(c.kind);
    }
}

// Pieces of work are a few MiB: the key's phase and a reversal must run on across them.
TEST(ByteOperation, KeyPhaseAndReversalRunAcrossPieces) {
    std::vector<std::byte> in((std::size_t{9} << 20) + 3);
    for (std::size_t i = 0; i < in.size(); ++i) {
        in[i] = static_cast<std::byte>(i * 7 + (i >> 12));
    }
    const std::vector<std::byte> key = bytesOf({1, 2, 3});
    const std::optional<std::vector<std::byte>> xored = run({Kind::Xor, key}, in);
    const std::optional<std::vector<std::byte>> reversed = run({Kind::Reverse, {}}, in);
    ASSERT_TRUE(xored && reversed);
    for (std::size_t i = 0; i < in.size(); ++i) {
        ASSERT_EQ((*xored)[i], in[i] ^ key[i % 3]) << i;
        ASSERT_EQ((*reversed)[i], in[in.size() - 1 - i]) << i;
    }
}

TEST(ByteOperation, RefusesWhatCannotBeDoneAndHearsStop) {
    EXPECT_TRUE(refusalOf({Kind::Xor, {}}, 4));
    EXPECT_TRUE(refusalOf({Kind::Not, {}}, 0));
    EXPECT_TRUE(refusalOf({Kind::Swap4, {}}, 6));
    EXPECT_FALSE(refusalOf({Kind::Swap2, {}}, 6));
    const std::vector<std::byte> in(std::size_t{16} << 20);
    EXPECT_FALSE(run({Kind::Not, {}}, in, [](std::uint64_t) { return false; }));
}

// The runs where two byte strings differ, as a plain scan finds them; past the most runs that
// are kept, the one extent from the first to the last.
std::vector<ByteRange> differingRuns(std::span<const std::byte> a, std::span<const std::byte> b) {
    std::vector<ByteRange> runs;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) {
            continue;
        }
        if (!runs.empty() && runs.back().end == i) {
            ++runs.back().end;
        } else {
            runs.push_back({i, i + 1});
        }
    }
    if (runs.size() > ChangedRuns::kMostRuns) {
        return {ByteRange{runs.front().begin, runs.back().end}};
    }
    return runs;
}

// In place, every operation changes the bytes as transformed() makes them and notes exactly the
// runs that differ, over several pieces of work: on zeros with a few bytes set (few runs; a
// reversal and the swaps leave most bytes as they were), on noise (too many runs), on units
// whose every byte a swap changes but for a few gaps, and on noise ending in zeros (the last
// change far before the end). Each also shortened by 2 and 4 bytes, so that the swaps end in
// units fewer than a word.
TEST(ByteOperation, InPlaceNotesTheRunsThatChanged) {
    const std::size_t size = (std::size_t{5} << 20) + 8;
    std::vector<std::byte> sparse(size);
    for (const std::size_t at : {std::size_t{0}, std::size_t{5}, std::size_t{4095},
                                 (std::size_t{4} << 20) + 1, size / 2, size - 3, size - 1}) {
        sparse[at] = std::byte{0x5A};
    }
    std::vector<std::byte> noise(size);
    std::uint32_t state = 7;
    for (std::byte& b : noise) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<std::byte>(state >> 24);
    }
    const ByteOperation operations[] = {
        {Kind::Xor, bytesOf({0x01, 0x02, 0x03})}, // no zero in the key: one run
        {Kind::Xor, bytesOf({0x00, 0xFF})},       // every other byte
        {Kind::Xor, bytesOf({0x00})},             // nothing
        {Kind::And, bytesOf({0xFE})},
        {Kind::Or, bytesOf({0x01, 0x00, 0x00, 0x00})},
        {Kind::Not, {}},
        {Kind::Reverse, {}},
        {Kind::Swap2, {}},
        {Kind::Swap4, {}},
        {Kind::Swap8, {}},
    };
    std::vector<std::byte> counting(size);
    for (std::size_t i = 0; i < size; ++i) {
        counting[i] = static_cast<std::byte>(1 + i % 8);
    }
    for (const std::size_t gap : {std::size_t{64}, std::size_t{3} << 20}) {
        std::fill_n(counting.begin() + static_cast<std::ptrdiff_t>(gap), 16, std::byte{7});
    }
    std::vector<std::byte> noiseThenZeros = noise;
    std::fill(noiseThenZeros.end() - (std::ptrdiff_t{200} << 10), noiseThenZeros.end(),
              std::byte{0});
    const std::pair<const std::vector<std::byte>*, const char*> inputs[] = {
        {&sparse, "sparse"},
        {&noise, "noise"},
        {&counting, "counting"},
        {&noiseThenZeros, "noise then zeros"}};
    for (const auto& [whole, name] : inputs) {
        for (const std::size_t shorter : {0, 2, 4}) {
            const std::span<const std::byte> in = std::span(*whole).first(size - shorter);
            for (const ByteOperation& operation : operations) {
                if (refusalOf(operation, in.size())) {
                    continue;
                }
                const std::optional<std::vector<std::byte>> expected = run(operation, in);
                ASSERT_TRUE(expected);
                std::vector<std::byte> bytes(in.begin(), in.end());
                std::vector<std::byte> old(operation.undoesItself() ? 0 : in.size());
                ChangedRuns changed;
                ASSERT_TRUE(transformInPlace(operation, bytes, old, &changed));
                ASSERT_TRUE(bytes == *expected) << nameOf(operation.kind);
                if (!old.empty()) {
                    ASSERT_TRUE(std::ranges::equal(old, in)) << "the old bytes are kept for undo";
                }
                EXPECT_EQ(changed.runs(), differingRuns(in, bytes))
                    << nameOf(operation.kind) << " on " << name << ", " << in.size() << " bytes";
            }
        }
    }
}

// Stopped after a piece or two, the bytes are put back: by the kept old bytes, or by doing the
// operation again over what was done (for a reversal, both ends).
TEST(ByteOperation, StoppedInPlaceLeavesTheBytesAsTheyWere) {
    std::vector<std::byte> in((std::size_t{13} << 20) + 2);
    for (std::size_t i = 0; i < in.size(); ++i) {
        in[i] = static_cast<std::byte>(i * 13 + (i >> 9));
    }
    for (const ByteOperation& operation :
         {ByteOperation{Kind::Xor, bytesOf({0x11, 0x22, 0x33})},
          ByteOperation{Kind::And, bytesOf({0x0F})}, ByteOperation{Kind::Not, {}},
          ByteOperation{Kind::Reverse, {}}, ByteOperation{Kind::Swap2, {}}}) {
        std::vector<std::byte> bytes = in;
        std::vector<std::byte> old(operation.undoesItself() ? 0 : in.size());
        int pieces = 0;
        ChangedRuns changed;
        EXPECT_FALSE(transformInPlace(operation, bytes, old, &changed,
                                      [&pieces](std::uint64_t) { return ++pieces < 2; }));
        EXPECT_EQ(pieces, 2);
        EXPECT_TRUE(bytes == in) << nameOf(operation.kind);
    }
}

class Transform : public ::testing::Test {
protected:
    void SetUp() override {
        buffer.assign({0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17});
        document.attach(&buffer.variant);
    }
    std::vector<std::byte> content() const {
        std::vector<std::byte> bytes(document.length());
        (void)document.read(0, bytes);
        return bytes;
    }
    OwnedBuffer buffer;
    Document document;
};

// The step of an operation that undoes itself keeps the key alone; AND and OR keep the old
// bytes. Either undoes and redoes as one step, and marks only the bytes that changed.
TEST_F(Transform, IsOneStepThatKeepsOnlyWhatUndoNeeds) {
    const std::vector<std::byte> before = content();
    ASSERT_TRUE(document.transform(0, 8, {Kind::And, bytesOf({0xFE})}));
    EXPECT_EQ(content(), bytesOf({0x10, 0x10, 0x12, 0x12, 0x14, 0x14, 0x16, 0x16}));
    for (std::uint64_t i = 0; i < 8; ++i) {
        EXPECT_EQ(document.changes().contains(i), i % 2 == 1) << i;
    }
    EXPECT_EQ(document.history().storedBytes(), 8u + 1) << "the old bytes and the key";
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(content(), before);
    EXPECT_TRUE(document.changes().empty());
    EXPECT_FALSE(document.canUndo());
    ASSERT_TRUE(document.redo());
    EXPECT_EQ(content(), bytesOf({0x10, 0x10, 0x12, 0x12, 0x14, 0x14, 0x16, 0x16}));
    ASSERT_TRUE(document.undo());

    const ByteRange changed = *document.transform(2, 5, {Kind::Xor, bytesOf({0x00, 0xFF})});
    EXPECT_EQ(changed, (ByteRange{2, 7}));
    EXPECT_EQ(content(), bytesOf({0x10, 0x11, 0x12, 0xEC, 0x14, 0xEA, 0x16, 0x17}));
    EXPECT_EQ(document.changes().runs(), (std::vector<ByteRange>{{3, 4}, {5, 6}}));
    EXPECT_EQ(document.history().storedBytes(), 2u) << "the key alone";
    EXPECT_EQ(document.history().undoDepth(), 1u);
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(content(), before);
    ASSERT_TRUE(document.redo());
    EXPECT_EQ(content(), bytesOf({0x10, 0x11, 0x12, 0xEC, 0x14, 0xEA, 0x16, 0x17}));
    ASSERT_TRUE(document.transform(0, 8, {Kind::Reverse, {}}));
    EXPECT_EQ(content(), bytesOf({0x17, 0x16, 0xEA, 0x14, 0xEC, 0x12, 0x11, 0x10}));
    ASSERT_TRUE(document.undo());
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(content(), before);
    EXPECT_FALSE(document.isModified());
}

TEST_F(Transform, RefusesWhatWouldChangeNothingOrCannotBeDone) {
    EXPECT_FALSE(document.transform(0, 8, {Kind::Xor, bytesOf({0x00})}));
    EXPECT_FALSE(document.transform(0, 8, {Kind::Or, bytesOf({0x10})}));
    EXPECT_FALSE(document.transform(7, 2, {Kind::Not, {}}));
    EXPECT_FALSE(document.transform(0, 7, {Kind::Swap2, {}}));
    {
        const ByteLease reading = document.lend(); // a long read is going on
        EXPECT_FALSE(document.transform(0, 8, {Kind::Not, {}}));
    }
    EXPECT_FALSE(document.canUndo());
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(content()[0], std::byte{0x10});
}

// Stopped through the runner's progress, nothing is changed and no step is kept.
TEST_F(Transform, StoppedChangesNothing) {
    const auto stopAtOnce = [](const Document::Job& job) {
        job([](std::uint64_t) { return false; });
    };
    for (const ByteOperation& operation :
         {ByteOperation{Kind::Not, {}}, ByteOperation{Kind::Or, bytesOf({0x80})}}) {
        const Expected<ByteRange> done = document.transform(0, 8, operation, stopAtOnce);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().message, Document::kStopped);
        EXPECT_EQ(content()[7], std::byte{0x17});
        EXPECT_FALSE(document.canUndo());
    }
}

// An AND or OR whose old bytes pass the history's budget is asked about first. Made, it cannot
// be undone, and cannot be stopped half-way either, since nothing could put it back; an XOR of
// the same size still fits, its step keeping only the key.
TEST_F(Transform, PastTheBudgetAskedAboutAndNotUndone) {
    document.setHistoryBudget(EditHistory::kStepOverhead + 4);
    int asked = 0;
    bool answer = false;
    document.setIrreversibleConsent([&] {
        ++asked;
        return answer;
    });
    const Expected<ByteRange> refused = document.transform(0, 8, {Kind::And, bytesOf({0x0F})});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, Document::kNotChanged);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(content()[1], std::byte{0x11});

    answer = true;
    const auto stopAtOnce = [](const Document::Job& job) {
        job([](std::uint64_t) { return false; });
    };
    ASSERT_TRUE(document.transform(0, 8, {Kind::And, bytesOf({0x0F})}, stopAtOnce));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(content(), bytesOf({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}));
    EXPECT_FALSE(document.lastEditKept());
    EXPECT_FALSE(document.canUndo());
    EXPECT_EQ(document.changes().runs(), (std::vector<ByteRange>{{0, 8}}));

    ASSERT_TRUE(document.transform(0, 8, {Kind::Xor, bytesOf({0xF0})}));
    EXPECT_EQ(asked, 2) << "the key alone fits";
    EXPECT_TRUE(document.canUndo());
}

class Rewrite : public ::testing::Test {
protected:
    void SetUp() override {
        buffer.assign({0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17});
        document.attach(&buffer.variant);
    }
    std::vector<std::byte> content() const {
        std::vector<std::byte> bytes(document.length());
        (void)document.read(0, bytes);
        return bytes;
    }
    OwnedBuffer buffer;
    Document document;
};

TEST_F(Rewrite, MarksOnlyTheBytesThatChangedAndUndoesAsOneStep) {
    const std::vector<std::byte> before = content();
    // AND 0xFE changes the odd bytes only.
    const std::optional<std::vector<std::byte>> bytes = run({Kind::And, bytesOf({0xFE})}, before);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(document.rewrite(0, *bytes));
    EXPECT_EQ(content(), bytesOf({0x10, 0x10, 0x12, 0x12, 0x14, 0x14, 0x16, 0x16}));
    for (std::uint64_t i = 0; i < 8; ++i) {
        EXPECT_EQ(document.changes().contains(i), i % 2 == 1) << i;
    }
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(content(), before);
    EXPECT_TRUE(document.changes().empty());
    EXPECT_FALSE(document.canUndo());
    ASSERT_TRUE(document.redo());
    EXPECT_EQ(content(), *bytes);
}

TEST_F(Rewrite, RefusesNoChangeAndBytesPastTheEnd) {
    EXPECT_FALSE(document.rewrite(2, bytesOf({0x12, 0x13})));
    EXPECT_FALSE(document.rewrite(7, bytesOf({0, 0})));
    EXPECT_FALSE(document.canUndo());
    EXPECT_FALSE(document.isModified());
}

TEST_F(Rewrite, ManyScatteredChangesAreMarkedAsOneRunFromFirstToLast) {
    std::vector<std::byte> bytes(2 * Document::kMostMarkedRuns + 10);
    buffer.assign(std::vector<unsigned char>(bytes.size()));
    document.attach(&buffer.variant);
    for (std::size_t i = 1; i < bytes.size() - 1; i += 2) {
        bytes[i] = std::byte{1};
    }
    ASSERT_TRUE(document.rewrite(0, bytes));
    ASSERT_EQ(document.changes().runs().size(), 1u);
    EXPECT_EQ(document.changes().runs()[0], (ByteRange{1, bytes.size() - 2}));
}

} // namespace
} // namespace bytegrid
