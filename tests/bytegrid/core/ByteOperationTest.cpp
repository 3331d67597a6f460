#include "bytegrid/core/ByteOperation.h"
#include "bytegrid/core/Document.h"

#include "bytegrid/GridTestData.h"

#include <gtest/gtest.h>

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
