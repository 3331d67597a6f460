// The document against a plain model over random sequences of edits, undo, redo, sealing and
// marking clean: the same content, the same refusals, the same Modified after every step.
#include "bytegrid/DocumentModel.h"
#include "bytegrid/GridTestData.h"

#include <gtest/gtest.h>

#include <random>

namespace bytegrid {
namespace {

using model::Content;
using model::Op;
using model::OpKind;

class RandomOps {
public:
    explicit RandomOps(std::uint32_t seed) : m_random(seed) {}

    Op next(std::uint64_t length) {
        Op op;
        const int pick = below(110);
        op.kind = pick >= 105   ? OpKind::WriteValue
                  : pick >= 100 ? OpKind::ReplaceAll
                  : pick < 30   ? OpKind::Overwrite
                  : pick < 50   ? OpKind::Insert
                  : pick < 65   ? OpKind::Erase
                  : pick < 72   ? OpKind::Replace
                  : pick < 84   ? OpKind::Undo
                  : pick < 92   ? OpKind::Redo
                  : pick < 95   ? OpKind::Seal
                  : pick < 99   ? OpKind::MarkClean
                                : OpKind::MarkDirty;
        if (op.kind == OpKind::ReplaceAll && length > model::kLongestReplaced) {
            op.kind = OpKind::Seal;
        }
        op.typing = below(3) != 0; // typing runs are the case that merges
        // Mostly near the last edit, so that typing runs touch; now and then past the end.
        const std::uint64_t reach = length + 2;
        op.offset =
            m_last <= reach && below(4) != 0
                ? std::min<std::uint64_t>(reach, m_last + static_cast<std::uint64_t>(below(3)) -
                                                     (m_last > 0 ? 1 : 0))
                : static_cast<std::uint64_t>(below(static_cast<int>(reach + 1)));
        op.count = static_cast<std::uint64_t>(below(4));
        const int size = below(5) == 0 ? below(40) : below(3);
        for (int i = 0; i < size; ++i) {
            op.bytes.push_back(static_cast<std::byte>(below(256)));
        }
        m_last = op.offset;
        return op;
    }

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    std::mt19937 m_random;
    std::uint64_t m_last = 0;
};

// values: how many byte values the initial content has; few make a replace meet many matches,
// overlapping candidates among them.
void runSequence(std::uint32_t seed, std::size_t initialLength, int steps,
                 std::optional<std::uint64_t> budget = std::nullopt, unsigned values = 256) {
    std::vector<unsigned char> initial(initialLength);
    for (std::size_t i = 0; i < initialLength; ++i) {
        initial[i] = static_cast<unsigned char>((i * 31 + seed) % values);
    }
    OwnedBuffer buffer;
    buffer.assign(initial);
    const auto shared = std::make_shared<Document>();
    Document& document = *shared;
    document.attach(&buffer.variant);
    document.setHistoryBudget(budget);
    EditSession session(shared, std::make_shared<Layout>());
    SearchSession search(session);
    model::DocumentModel model(initial, budget);
    RandomOps ops(seed);
    for (int step = 0; step < steps; ++step) {
        const Op op = ops.next(document.length());
        const std::optional<std::string> mismatch = model::applyBoth(document, model, op, &search);
        ASSERT_FALSE(mismatch) << "seed " << seed << ", step " << step << ", op "
                               << static_cast<int>(op.kind) << " at " << op.offset << " count "
                               << op.count << " bytes " << op.bytes.size()
                               << (op.typing ? " typing" : "") << ": " << *mismatch;
        ASSERT_EQ(buffer.variant.parray->cLocks, 0u) << "no lock left behind";
    }
}

TEST(DocumentModel, RandomSequencesOnSmallBuffers) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        runSequence(seed, seed % 17, 400);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// A budget of a few steps: the oldest are forgotten, large edits cannot be undone, and a
// forgotten clean state leaves Modified TRUE.
TEST(DocumentModel, RandomSequencesUnderATinyHistoryBudget) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        const std::uint64_t budget = 3 * EditHistory::kStepOverhead + seed % 40;
        runSequence(seed, seed % 23, 300, budget);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(DocumentModel, RandomSequencesWithReplacesOverFewByteValues) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        const std::optional<std::uint64_t> budget =
            seed % 2 == 0 ? std::optional(4 * EditHistory::kStepOverhead + seed % 64)
                          : std::nullopt;
        runSequence(seed, seed % 40, 300, budget, 2 + seed % 3);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// A buffer around the size where arrays move between the heap and a mapping.
TEST(DocumentModel, RandomSequencesAcrossTheMappingThreshold) {
    constexpr std::size_t kThreshold = std::size_t{2} << 20;
    for (std::uint32_t seed = 1000; seed < 1004; ++seed) {
        runSequence(seed, kThreshold - 2, 150);
        if (HasFatalFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace bytegrid
