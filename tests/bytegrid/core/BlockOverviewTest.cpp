/*
 * Checks the block summaries of a buffer against results reached another way: entropy against
 * Python, kinds against data made for the purpose, and summaries kept through edits against a
 * fresh pass. An overview is reset to a length, which makes its blocks pending, and compute() then
 * fills them in from the bytes. After a change, apply() is told offsets and lengths but no bytes,
 * so the content must be changed alongside and given to the next compute(). Fixed seeds make the
 * data the same on each run.
 */
#include "bytegrid/core/BlockOverview.h"

#include "bytegrid/Oracle.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace bytegrid {
namespace {

using Clock = BlockOverview::Clock;
// The Python script and the places in ChangesAtManyPlaces are written for blocks of 4096 bytes and
// have to follow if this changes.
constexpr std::uint64_t kBlock = BlockOverview::kMinBlockBytes;

std::vector<std::byte> randomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 engine(seed);
    std::vector<std::byte> bytes(size);
    for (std::byte& b : bytes) {
        // Takes the top 8 of the engine's 32 bits. The standard fixes the sequence of mt19937, so
        // a seed gives the same bytes everywhere.
        b = static_cast<std::byte>(engine() >> 24);
    }
    return bytes;
}

std::vector<std::byte> textBytes(std::size_t size) {
    // The line break and the tab are there so that text with control characters has to count as
    // text.
    const std::string words = "The quick brown fox jumps over the lazy dog.\n\tPack my box. ";
    std::vector<std::byte> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::byte>(words[i % words.size()]);
    }
    return bytes;
}

// A table of rising 32-bit little-endian numbers: structured binary data, neither text nor noise.
std::vector<std::byte> tableBytes(std::size_t size) {
    std::vector<std::byte> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // i / 4 is the number and i % 4 picks its byte, lowest first: bytes 4 to 7 are 1, 0, 0, 0,
        // and byte 1025 is 256 >> 8 = 1.
        bytes[i] = static_cast<std::byte>((i / 4) >> (8 * (i % 4)));
    }
    return bytes;
}

// Regions of each kind, so that a block summed up at the wrong place shows.
std::vector<std::byte> fixture(std::size_t blocks) {
    std::vector<std::byte> bytes;
    for (std::size_t k = 0; bytes.size() < blocks * kBlock; ++k) {
        // Parts are one to three blocks long less 100 * k bytes, which moves their borders off the
        // block grid. The first three take 4096, 8092 and 12088 bytes, so the third begins at
        // 12188, 100 bytes before a block's start, and that block holds two kinds.
        const std::size_t size = kBlock * (1 + k % 3) - 100 * k;
        std::vector<std::byte> part;
        switch (k % 5) {
        case 0:
            part = randomBytes(size, static_cast<std::uint32_t>(k));
            break;
        case 1:
            part = textBytes(size);
            break;
        case 2:
            part.assign(size, std::byte{0});
            break;
        case 3:
            part = tableBytes(size);
            break;
        default:
            part = mixedBytes(size, static_cast<std::uint32_t>(k));
        }
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    bytes.resize(blocks * kBlock - 1234); // a short last block
    return bytes;
}

// The reference for the other tests: a first pass over the bytes with no time limit. compute()
// returns how many blocks are still pending, so 0 means that the overview is complete.
BlockOverview computed(std::span<const std::byte> bytes) {
    BlockOverview overview;
    overview.reset(bytes.size());
    EXPECT_EQ(overview.compute(bytes, Clock::time_point::max(), 4), 0u);
    return overview;
}

// Sizes come first, as the loop asks both overviews for the same indices. A block still pending
// has no summary and so differs from a computed one, which catches blocks that were left out.
void expectSame(const BlockOverview& ours, const BlockOverview& fresh, const std::string& what) {
    ASSERT_EQ(ours.blockCount(), fresh.blockCount()) << what;
    ASSERT_EQ(ours.blockBytes(), fresh.blockBytes()) << what;
    for (std::size_t k = 0; k < fresh.blockCount(); ++k) {
        ASSERT_EQ(ours.summary(k), fresh.summary(k)) << what << ", block " << k;
    }
}

TEST(BlockOverview, BlockSizeBoundsTheCount) {
    struct Case {
        std::uint64_t length;
        std::uint64_t blockBytes;
        std::size_t blocks;
    };
    // The block size grows to keep the count at 4096 or below. 4096 blocks of 4096 bytes still
    // fit; one byte more doubles the size to 8192 and gives 2048 full blocks and one of a single
    // byte. Just under 4 GiB takes blocks of 1 MiB.
    const Case cases[] = {
        {0, kBlock, 0},
        {1, kBlock, 1},
        {kBlock * 4096, kBlock, 4096},
        {kBlock * 4096 + 1, 2 * kBlock, 2049},
        {(std::uint64_t{1} << 32) - 1, std::uint64_t{1} << 20, 4096},
    };
    for (const Case& c : cases) {
        BlockOverview overview;
        overview.reset(c.length);
        EXPECT_EQ(overview.blockBytes(), c.blockBytes) << c.length;
        EXPECT_EQ(overview.blockCount(), c.blocks) << c.length;
        EXPECT_EQ(overview.pendingCount(), c.blocks) << c.length;
        // An empty buffer has no last block, and blocks - 1 would wrap around.
        if (c.blocks != 0) {
            EXPECT_EQ(overview.rangeOf(c.blocks - 1).end, c.length);
            EXPECT_EQ(overview.blockAt(c.length), c.blocks - 1) << "the end is in the last block";
        }
    }
}

// Each block's entropy as Python works it out, over a buffer of every kind and a short tail.
TEST(BlockOverview, EntropyOfEachBlockAgreesWithPython) {
    if (!hasProgram("python3")) {
        GTEST_SKIP() << "python3 is missing";
    }
    const std::vector<std::byte> bytes = fixture(23);
    // The script splits the file into blocks of 4096 and prints -sum(p * log2(p)) over the byte
    // values of a block, one line per block. Five decimals are enough for the tolerance of 1e-4
    // below.
    const std::optional<std::string> oracle = oracleOutput(
        "python3 -c 'import sys, math, collections; d = open(sys.argv[1], \"rb\").read(); "
        "b = [d[i:i + 4096] for i in range(0, len(d), 4096)]; "
        "print(\"\\n\".join(\"%.5f\" % -sum(k / len(x) * math.log2(k / len(x)) "
        "for k in collections.Counter(x).values()) for x in b))'",
        bytes);
    ASSERT_TRUE(oracle);
    const BlockOverview overview = computed(bytes);
    std::istringstream lines(*oracle);
    std::size_t block = 0;
    for (double want = 0; lines >> want; ++block) {
        ASSERT_LT(block, overview.blockCount());
        EXPECT_NEAR(overview.summary(block)->entropy, want, 1e-4) << "block " << block;
    }
    // The loop ends with the script's output, so too few lines would go unnoticed without this.
    EXPECT_EQ(block, overview.blockCount());
}

TEST(BlockOverview, KindsTellDataApart) {
    // Two stray bytes among 4096 must not keep a block from counting as fill.
    std::vector<std::byte> fill(kBlock, std::byte{0xFF});
    fill[100] = std::byte{1};
    fill[2000] = std::byte{0x41};
    // The short cases guard against judging by plain entropy. Three different letters have the
    // highest entropy their length allows and are still text; 40 bytes of noise reach at most
    // log2(40), about 5.3 bits, far from the 8 of a long block, and are still random.
    const struct {
        std::vector<std::byte> bytes;
        BlockKind kind;
    } cases[] = {
        {std::vector<std::byte>(kBlock), BlockKind::Zeros},
        {textBytes(kBlock), BlockKind::Text},
        {randomBytes(kBlock, 7), BlockKind::Random},
        {tableBytes(kBlock), BlockKind::Code},
        {fill, BlockKind::Fill},
        {{std::byte{0}}, BlockKind::Zeros},
        {{std::byte{'A'}}, BlockKind::Text},
        {{std::byte{'A'}, std::byte{'B'}, std::byte{'C'}}, BlockKind::Text}, // not noise
        {randomBytes(40, 3), BlockKind::Random}, // a short tail block of noise is noise too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(summarize(c.bytes).kind, c.kind) << kindName(c.kind);
    }
}

// The content is changed as the document would, the change told to the overview, which
// computes what became pending; the result must be what a fresh pass over the new content gives,
// and only the blocks the change could reach may have been pending.
TEST(BlockOverview, AfterEditsEqualsAFreshPass) {
    struct Edit {
        const char* what;
        std::uint64_t offset;
        std::uint64_t removed;
        std::uint64_t inserted;
        std::size_t mostPending; // at most this many blocks to compute again
    };
    const std::uint64_t b = kBlock;
    // The edits build on one another, so offsets refer to the content the earlier rows left. A
    // shift by whole blocks lets later blocks keep their summaries: two blocks put in at 6 * b +
    // 10 leave blocks 6, 7 and 8 to compute. A shift by one byte changes the blocks behind it, so
    // 100 sets no real bound on about 20 blocks. The 300 appended bytes fit in the last block,
    // which is 1234 short.
    const Edit edits[] = {
        {"one byte overwritten", 5 * b + 7, 1, 1, 1},
        {"overwrite across two blocks", 3 * b - 2, 4, 4, 2},
        {"one block inserted at a block's start", 4 * b, 0, b, 1},
        {"two blocks inserted inside a block", 6 * b + 10, 0, 2 * b, 3},
        {"one block deleted at a block's start", 2 * b, b, 0, 0},
        {"three blocks deleted inside a block", b + 1, 3 * b, 0, 1},
        {"one byte inserted near the start", 1, 0, 1, 100},
        {"a byte deleted from the middle", 9 * b + 3, 1, 0, 100},
        {"bytes appended", 0 /* at the end */, 0, 300, 1},
        {"growth past 4096 blocks: twice the block size", 0, 0, 4096 * b, 100000},
        {"cut to nothing", 0, 0, 0, 0},
    };
    std::vector<std::byte> content = fixture(20);
    BlockOverview overview = computed(content);
    std::uint32_t seed = 1;
    for (const Edit& edit : edits) {
        EditHistory::Extent change{edit.offset, edit.removed, edit.inserted, {}, 0};
        // These two depend on the length the content has by now, so the table cannot give them.
        if (std::string(edit.what) == "bytes appended") {
            change.offset = content.size();
        }
        if (std::string(edit.what) == "cut to nothing") {
            change.removed = content.size();
        }
        const std::vector<std::byte> inserted = randomBytes(change.inserted, ++seed);
        const auto at = content.begin() + static_cast<std::ptrdiff_t>(change.offset);
        content.erase(at, at + static_cast<std::ptrdiff_t>(change.removed));
        // The position is worked out anew, since erase() made the earlier iterator invalid.
        content.insert(content.begin() + static_cast<std::ptrdiff_t>(change.offset),
                       inserted.begin(), inserted.end());
        overview.apply(change);
        EXPECT_EQ(overview.length(), content.size()) << edit.what;
        // Has to come before compute(), which clears the pending blocks and with them the evidence
        // of how far the change reached.
        EXPECT_LE(overview.pendingCount(), edit.mostPending) << edit.what;
        (void)overview.compute(content, Clock::time_point::max(), 3);
        expectSame(overview, computed(content), edit.what);
    }
}

// A replace of every match, at many places: the same length only touches their blocks.
TEST(BlockOverview, ChangesAtManyPlaces) {
    std::vector<std::byte> content = fixture(12);
    // Two bytes for two keep the length; five for two move what follows by 3 more bytes at each
    // place.
    for (const std::uint64_t inserted : {2u, 5u}) {
        BlockOverview overview = computed(content);
        // Offsets in the old content, rising, with two bytes replaced at each. 4102 begins where
        // the match at 4100 ends, so the piece between them is empty.
        const PlaceList places{10, 4100, 4102, 30000, 40000};
        std::vector<std::byte> next;
        std::uint64_t from = 0;
        for (std::size_t i = 0; i < places.size(); ++i) {
            next.insert(next.end(), content.begin() + static_cast<std::ptrdiff_t>(from),
                        content.begin() + places[i]);
            next.insert(next.end(), inserted, std::byte{0x7F});
            from = places[i] + 2;
        }
        next.insert(next.end(), content.begin() + static_cast<std::ptrdiff_t>(from), content.end());
        // With a list of places, the removed and inserted counts hold for each place, not for the
        // whole change.
        overview.apply({places[0], 2, inserted, places, 0});
        if (inserted == 2) {
            // Five places but four blocks, as 4100 and 4102 are both in block 1; 30000 / 4096 is 7
            // and 40000 / 4096 is 9.
            EXPECT_EQ(overview.pendingCount(), 4u) << "blocks 0, 1, 7 and 9";
        }
        (void)overview.compute(next, Clock::time_point::max(), 2);
        expectSame(overview, computed(next), "replace at places, " + std::to_string(inserted));
    }
}

TEST(BlockOverview, RandomEditsEqualAFreshPass) {
    std::vector<std::byte> content = fixture(30);
    BlockOverview overview = computed(content);
    std::mt19937 engine(2026);
    for (int round = 0; round < 60; ++round) {
        // The + 1 lets an edit fall at the very end, as an append.
        const std::uint64_t offset = engine() % (content.size() + 1);
        // About a third of the edits remove up to three blocks, the others at most 8 bytes, cut to
        // what is left after the offset.
        const std::uint64_t removed = std::min<std::uint64_t>(
            content.size() - offset, engine() % 3 == 0 ? engine() % (3 * kBlock) : engine() % 9);
        // One time in four the length changes by whole blocks, so that later summaries can be kept
        // and moved. Removing 5000 bytes puts back 5000 % 4096 = 904 plus 0 to 2 blocks, a net
        // change of -1, 0 or 1 block. Pure chance would seldom hit this.
        const std::uint64_t inserted =
            engine() % 4 == 0 ? kBlock * (engine() % 3) + removed % kBlock : engine() % 20;
        const std::vector<std::byte> bytes = randomBytes(inserted, engine());
        const auto at = content.begin() + static_cast<std::ptrdiff_t>(offset);
        content.erase(at, at + static_cast<std::ptrdiff_t>(removed));
        content.insert(content.begin() + static_cast<std::ptrdiff_t>(offset), bytes.begin(),
                       bytes.end());
        overview.apply({offset, removed, inserted, {}, 0});
        if (round % 3 == 0) { // changes pile up between passes, as while the user types
            (void)overview.compute(content, Clock::time_point::max(), 3);
            expectSame(overview, computed(content), "round " + std::to_string(round));
        }
    }
}

TEST(BlockOverview, ComputeGetsOnPastItsTimeAndRefusesOtherBytes) {
    const std::vector<std::byte> content = fixture(8);
    BlockOverview overview;
    overview.reset(content.size());
    // The deadline has passed already, yet one of the 8 blocks is done. Without that, a caller
    // with too little time would never finish.
    EXPECT_EQ(overview.compute(content, Clock::now() - std::chrono::seconds(1), 4), 7u)
        << "one block even when it is late";
    // A span of 100 bytes does not match the length given to reset(), so nothing is computed and
    // the count stays at 7.
    EXPECT_EQ(overview.compute(std::span(content).first(100), Clock::time_point::max(), 4), 7u)
        << "bytes of another length are not its content";
    // The last block is still pending and has no summary to show until the pass below.
    EXPECT_FALSE(overview.summary(7));
    EXPECT_EQ(overview.compute(content, Clock::time_point::max(), 4), 0u);
}

} // namespace
} // namespace bytegrid
