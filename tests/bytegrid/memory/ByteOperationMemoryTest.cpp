// What a byte operation allocates, counted by this executable's own operator new: it works in
// place, so an operation that undoes itself costs next to nothing, and AND or OR no more than
// the old bytes that undo needs.
#include "bytegrid/core/Document.h"

#include "bytegrid/GridTestData.h"

#include "bytegrid/memory/CountedAllocations.h"

#include <gtest/gtest.h>

namespace bytegrid {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(ByteOperationMemory, InPlaceKeepsOnlyWhatUndoNeeds) {
    OwnedBuffer buffer;
    ASSERT_TRUE(buffer.allocate(32 * kMiB));
    Document document;
    document.attach(&buffer.variant);
    const struct {
        ByteOperation operation;
        std::size_t most; // beyond what was allocated before
    } cases[] = {
        {{ByteOperationKind::Xor, bytesOf({0x5A, 0xA5, 0x3C})}, kMiB},
        {{ByteOperationKind::Not, {}}, kMiB},
        {{ByteOperationKind::Reverse, {}}, kMiB},
        {{ByteOperationKind::Swap4, {}}, kMiB},
        {{ByteOperationKind::Or, bytesOf({0x01})}, 32 * kMiB + kMiB},
    };
    for (const auto& c : cases) {
        const std::size_t peak = counted::peakOf([&] {
            ASSERT_TRUE(document.transform(0, 32 * kMiB, c.operation));
            ASSERT_TRUE(document.undo());
            ASSERT_TRUE(document.redo());
        });
        EXPECT_LT(peak, c.most) << nameOf(c.operation.kind);
    }
    EXPECT_EQ(document.history().undoDepth(), 5u);
}

} // namespace
} // namespace bytegrid
