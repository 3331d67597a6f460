// A change at many places on a buffer large enough to be moved by several threads: every byte
// lands where one serial pass puts it, growing and shrinking, whether the places crowd where a
// slice must save much of what its neighbour overwrites or are spread, on every core and on one
// (one slice, moved in several parts), and the undo puts every byte back. The move tells how far
// it has got on the calling thread, and a listener that throws does not cut it short.
#include "bytegrid/core/ArraySplice.h"
#include "bytegrid/core/Document.h"

#include "bytegrid/GridTestData.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace bytegrid {
namespace {

// Compares splices at many places of a 40 MiB array with a result built in a simpler way. The
// first test goes through Document::replaceEach with undo and redo, against an expected array put
// together byte by byte. The others call spliceEach directly: one takes a run on a single core as
// its measure and listens to the progress, the last checks refusals on a ten-byte array. Lists of
// places are ascending, and the bytes at each place are set to the removed value beforehand, so
// that the data matches what the call says it removes.
constexpr std::uint32_t kLength = 40u << 20;

// Copies the bytes out, so the result stays valid when a later splice changes the array. The
// element count serves as the byte count, which holds for arrays of one-byte elements; the VARIANT
// must hold an array.
std::vector<unsigned char> contentOf(const OwnedBuffer& buffer) {
    const auto* data = static_cast<const unsigned char*>(buffer.variant.parray->pvData);
    return {data, data + buffer.variant.parray->rgsabound[0].cElements};
}

// While it lives, this thread may run on one core only: the splice then moves everything itself.
class OnOneCore {
public:
    // Saves the thread's present set of cores and narrows it to the first one in it. Picking from
    // that set matters, because the process may not be allowed to run on core 0.
    OnOneCore() {
        CPU_ZERO(&m_before);
        EXPECT_EQ(::sched_getaffinity(0, sizeof m_before, &m_before), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        EXPECT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    }
    // Puts the saved set back, so later cases run on as many cores as before.
    ~OnOneCore() { (void)::sched_setaffinity(0, sizeof m_before, &m_before); }
    // A copy would restore the saved set a second time, at a moment when another object may still
    // need the thread on one core.
    OnOneCore(const OnOneCore&) = delete;
    OnOneCore& operator=(const OnOneCore&) = delete;

private:
    cpu_set_t m_before;
};

TEST(SpliceEach, SlicesOnSeveralThreadsAgreeWithOneSerialPass) {
    struct Case {
        const char* what;
        std::size_t removed;
        std::size_t inserted;
        // A function rather than a list, so the places, up to hundreds of thousands, are built
        // only when their case runs.
        std::function<std::vector<std::uint32_t>()> places;
    };
    // Stopping at at + step <= until keeps each change within the range as long as no more than
    // step bytes are removed there.
    const auto every = [](std::uint32_t from, std::uint32_t until, std::uint32_t step) {
        std::vector<std::uint32_t> places;
        for (std::uint32_t at = from; at + step <= until; at += step) {
            places.push_back(at);
        }
        return places;
    };
    const auto crowdedThenSparse = [&] {
        // Step 3 with 3 bytes removed leaves no byte between neighbouring places: 5, 8, 11 and so
        // on. The sparse places start at 2 MiB, behind the crowd, so the joined list stays in
        // ascending order.
        std::vector<std::uint32_t> places = every(5, 1u << 20, 3);
        const std::vector<std::uint32_t> sparse = every(2u << 20, kLength, 1u << 20);
        places.insert(places.end(), sparse.begin(), sparse.end());
        return places;
    };
    const auto sparseThenCrowded = [&] {
        // The sparse places end 2 MiB before the end and the crowded ones begin 1 MiB before it,
        // which keeps the joined list ascending.
        std::vector<std::uint32_t> places = every(7, kLength - (2u << 20), 3u << 20);
        const std::vector<std::uint32_t> crowded = every(kLength - (1u << 20), kLength, 4);
        places.insert(places.end(), crowded.begin(), crowded.end());
        return places;
    };
    // Gaps from none to past what is moved in registers, so that every short move meets each
    // width of the inserted bytes.
    const auto randomGaps = [](std::size_t removed) {
        // The count is captured by value, because the returned function is called after randomGaps
        // has returned.
        return [removed] {
            // Seeded with the removed count, so a case gets the same places on every run.
            std::mt19937 gaps(static_cast<unsigned>(removed));
            std::vector<std::uint32_t> places;
            // Each step is the removed count plus a gap of 0 to 299, so places may touch but not
            // overlap.
            for (std::uint64_t at = 3; at + removed <= kLength; at += removed + gaps() % 300) {
                places.push_back(static_cast<std::uint32_t>(at));
            }
            return places;
        };
    };
    const std::vector<Case> cases = {
        {"spread, growing", 2, 3, [&] { return every(100, kLength, 997); }},
        {"spread, shrinking", 2, 1, [&] { return every(100, kLength, 997); }},
        {"crowded at the start, growing by 7", 3, 10, crowdedThenSparse},
        {"crowded at the start, removed", 3, 0, crowdedThenSparse},
        {"crowded at the end, growing", 4, 5, sparseThenCrowded},
        {"crowded at the end, shrinking", 4, 1, sparseThenCrowded},
        {"nothing removed, inserted only", 0, 2, [&] { return every(1, kLength, 65537); }},
        {"random gaps, growing 1 -> 2", 1, 2, randomGaps(1)},
        {"random gaps, shrinking 2 -> 1", 2, 1, randomGaps(2)},
        {"random gaps, growing to a whole register", 3, 16, randomGaps(3)},
        {"random gaps, growing past a register", 2, 17, randomGaps(2)},
        {"random gaps, removed", 5, 0, randomGaps(5)},
    };
    // A fixed seed keeps the content the same from run to run, so a failure can be repeated.
    std::mt19937 random(22);
    std::vector<unsigned char> original(kLength);
    for (unsigned char& b : original) {
        b = static_cast<unsigned char>(random());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint32_t> places = c.places();
        const std::vector<std::byte> removed(c.removed, std::byte{0xEE});
        std::vector<std::byte> inserted(c.inserted);
        for (std::size_t i = 0; i < inserted.size(); ++i) {
            // The inserted bytes differ from one another, so a mistake in their order or width
            // shows up in the comparison.
            inserted[i] = static_cast<std::byte>(0xA0 + i);
        }
        std::vector<unsigned char> before = original;
        std::vector<unsigned char> expected;
        std::size_t previous = 0;
        for (const std::uint32_t at : places) {
            // Puts the removed value at each place, so that undo has to bring back exactly this
            // content. For cases that remove nothing it writes nothing.
            std::memset(before.data() + at, 0xEE, c.removed);
            // Takes the bytes between the last change and this one, then the inserted ones, and
            // skips what is removed. Growing 2 to 3 at 100 and 1097: bytes 0 to 99, three new
            // ones, then 102 to 1096, so the second change lands at 1098.
            expected.insert(expected.end(), before.begin() + static_cast<long>(previous),
                            before.begin() + at);
            for (const std::byte b : inserted) {
                expected.push_back(static_cast<unsigned char>(b));
            }
            previous = at + c.removed;
        }
        // The bytes behind the last place belong to the result too.
        expected.insert(expected.end(), before.begin() + static_cast<long>(previous), before.end());

        for (const bool oneCore : {false, true}) {
            SCOPED_TRACE(oneCore ? "on one core" : "on every core");
            // Lives until the end of the loop body, so undo and redo run on the one core as well.
            std::optional<OnOneCore> pinned;
            if (oneCore) {
                pinned.emplace();
            }
            OwnedBuffer buffer;
            buffer.assign(before);
            Document document;
            document.attach(&buffer.variant);
            ASSERT_TRUE(document.replaceEach(PlaceList::copyOf(places), removed, inserted));
            ASSERT_TRUE(contentOf(buffer) == expected);
            // Undo has to move the data the opposite way, so a growing case also tests shrinking
            // and the reverse.
            ASSERT_TRUE(document.undo());
            ASSERT_TRUE(contentOf(buffer) == before);
            ASSERT_TRUE(document.redo());
            ASSERT_TRUE(contentOf(buffer) == expected);
        }
    }
}

TEST(SpliceEach, TellsHowFarTheMoveHasGotOnTheCallingThreadAndAThrowStopsOnlyTheTelling) {
    std::vector<std::uint32_t> places;
    for (std::uint32_t at = 1000; at + 2 <= kLength; at += 4099) {
        places.push_back(at);
    }
    // Bytes ahead of the first place stay where they are, so only those from it onwards can count
    // as moved: 40 MiB less 1000 here. This is the upper limit for the progress.
    const std::uint64_t behind = kLength - places.front();
    std::vector<unsigned char> before(kLength);
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Neighbouring bytes differ by 7 modulo 256, so a block that lands one byte off does not
        // compare equal.
        before[i] = static_cast<unsigned char>(i * 7 + 1);
    }
    for (const std::uint32_t at : places) {
        before[at] = 0xEE;
        before[at + 1] = 0xEE;
    }
    const std::vector<std::byte> removed(2, std::byte{0xEE});
    const std::vector<std::byte> inserted = {std::byte{1}, std::byte{2}, std::byte{3}};
    std::vector<unsigned char> expected;
    {
        OwnedBuffer serial;
        serial.assign(before);
        // Ends with this block, so the runs below may use all the cores the thread had before.
        const OnOneCore pinned;
        ASSERT_TRUE(spliceEach(serial.variant.parray, Places{places}, removed, inserted));
        expected = contentOf(serial);
    }
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "a listener that throws" : "a listener");
        OwnedBuffer buffer;
        buffer.assign(before);
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<std::uint64_t> told;
        // A plain bool and a plain vector suffice only because the listener is to be called on the
        // calling thread, which is the very thing recorded here.
        bool elsewhere = false;
        const SpliceProgress along = [&](std::uint64_t moved) {
            // Recorded before the throw, so the call that throws is counted as well.
            told.push_back(moved);
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
            if (throws) {
                throw std::runtime_error("the listener fails");
            }
        };
        // The splice must succeed and give the full result even when the listener throws: the
        // exception does not reach the caller.
        ASSERT_TRUE(spliceEach(buffer.variant.parray, Places{places}, removed, inserted, along));
        EXPECT_TRUE(contentOf(buffer) == expected);
        ASSERT_FALSE(told.empty());
        EXPECT_FALSE(elsewhere);
        // Equal values in a row pass this check; only a count that goes back fails it.
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        EXPECT_LE(told.back(), behind);
        if (throws) {
            // After the first exception the listener is not called again.
            EXPECT_EQ(told.size(), 1u);
        }
    }
}

TEST(SpliceEach, PlacesThatOverlapOrRunPastTheEndAreRefusedBeforeAnythingMoves) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> places;
        // Shifts the later places before they are checked: with -2 the second place, 3, becomes 1
        // and falls into the two bytes removed at 0, which is why the error names 0x1.
        std::int64_t drift;
        const char* error;
        // A promised least distance between places, given before the drift. It must not replace
        // the check where it is too small: a gap of 1 is less than the 2 bytes removed, and a gap
        // of 3 with a drift of -2 leaves only 1. Nor does it say anything about the end: at 9 two
        // bytes would reach 11 in a buffer of 10.
        std::uint64_t gap = 0; // vouched for by the places' maker
    };
    // Two bytes removed at each place of a 10-byte buffer.
    const std::vector<Case> cases = {
        {"overlapping", {0, 1, 6}, 0, "cannot change 2 bytes at offset 0x1: the buffer holds 10"},
        {"running past the end",
         {0, 4, 9},
         0,
         "cannot change 2 bytes at offset 0x9: the buffer holds 10"},
        {"apart only before the drift",
         {0, 3, 6},
         -2,
         "cannot change 2 bytes at offset 0x1: the buffer holds 10"},
        {"past the end before an overlap",
         {9, 9},
         0,
         "cannot change 2 bytes at offset 0x9: the buffer holds 10"},
        {"overlapping, vouched apart by less than the change needs",
         {0, 1, 6},
         0,
         "cannot change 2 bytes at offset 0x1: the buffer holds 10",
         1},
        {"apart only before the drift, vouched apart before it",
         {0, 3, 6},
         -2,
         "cannot change 2 bytes at offset 0x1: the buffer holds 10",
         3},
        {"vouched apart, running past the end",
         {0, 4, 9},
         0,
         "cannot change 2 bytes at offset 0x9: the buffer holds 10",
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedBuffer buffer;
        buffer.assign({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        const std::vector<std::byte> removed(2);
        const std::vector<std::byte> inserted(3, std::byte{0x41});
        const Expected<Done> done =
            spliceEach(buffer.variant.parray, Places{c.places, c.drift, c.gap}, removed, inserted);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().message, c.error);
        // In several cases the first place alone would be valid, so unchanged content shows that
        // the places are checked before any byte is written.
        EXPECT_EQ(contentOf(buffer), (std::vector<unsigned char>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
}

} // namespace
} // namespace bytegrid
