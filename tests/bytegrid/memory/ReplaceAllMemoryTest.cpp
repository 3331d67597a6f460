// What a Replace All allocates: one refused for having more matches than one Replace All
// replaces, and what one that is made keeps.
#include "bytegrid/core/Document.h"
#include "bytegrid/core/EditSession.h"
#include "bytegrid/core/Layout.h"
#include "bytegrid/core/SearchSession.h"

#include "bytegrid/GridTestData.h"
#include "bytegrid/memory/CountedAllocations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace bytegrid {
namespace {

using counted::g_live;
using counted::peakOf;

constexpr std::size_t kMiB = std::size_t{1} << 20;

struct ReplaceAllMemory : testing::Test {
    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    EditSession session{document, std::make_shared<Layout>()};
    SearchSession search{session};
};

// One more match of a zero byte than one Replace All replaces: refused for the count at a cost
// well within 64 MiB, where noting every place up to the cap took 512 MiB.
TEST_F(ReplaceAllMemory, ARefusalPastTheCapCostsLittleMemory) {
    const std::uint64_t most = SearchSession::kMostReplaced;
    ASSERT_TRUE(buffer.allocate(static_cast<ULONG>(most + 1)));
    document->attach(&buffer.variant);
    const std::vector<std::byte> zero(1);
    const std::vector<std::byte> one(1, std::byte{1});
    std::optional<std::uint64_t> replaced;
    const std::size_t peak = peakOf([&] { replaced = search.replaceAll(zero, one); });
    EXPECT_EQ(replaced, std::nullopt);
    EXPECT_NE(session.message().find("occurs more than " + std::to_string(most) + " times"),
              std::string::npos)
        << session.message();
    EXPECT_LT(peak, 64 * kMiB);
}

// What stays once the change is made: the places, four bytes each, shared by the undo step and
// the change marks, not a copy for each nor a mark per match.
TEST_F(ReplaceAllMemory, TheUndoStepAndTheMarksShareFourBytesAPlace) {
    ASSERT_TRUE(buffer.allocate(8 * kMiB));
    document->attach(&buffer.variant);
    const std::size_t before = g_live.load();
    const std::vector<std::byte> zeros(2);
    const std::vector<std::byte> three(3, std::byte{1});
    ASSERT_EQ(search.replaceAll(zeros, three), std::optional<std::uint64_t>(4 * kMiB));
    EXPECT_TRUE(document->changes().contains(3 * (4 * kMiB - 1)));
    EXPECT_TRUE(document->canUndo());
    EXPECT_LT(g_live.load() - before, 16 * kMiB + kMiB);
}

} // namespace
} // namespace bytegrid
