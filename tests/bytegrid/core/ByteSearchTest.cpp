// The in-place search over a span: the same results as a plain scan on the calling thread and
// on the workers alike, matches across the workers' block seams, every match in turn for a
// replace, stopping, and the document's lease that keeps the bytes still meanwhile.
#include "bytegrid/core/ByteSearch.h"
#include "bytegrid/core/Document.h"

#include "bytegrid/GridTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

namespace bytegrid {
namespace {

using Bytes = std::vector<std::byte>;

// Every start in [from, until) where the pattern matches, by plain comparison.
std::vector<std::uint64_t> allStarts(const Bytes& bytes, const Bytes& pattern, std::uint64_t from,
                                     std::uint64_t until) {
    std::vector<std::uint64_t> starts;
    if (pattern.size() > bytes.size()) {
        return starts;
    }
    const std::uint64_t end = std::min<std::uint64_t>(until, bytes.size() - pattern.size() + 1);
    for (std::uint64_t at = from; at < end; ++at) {
        if (std::equal(pattern.begin(), pattern.end(), bytes.begin() + static_cast<long>(at))) {
            starts.push_back(at);
        }
    }
    return starts;
}

// Bytes from a small alphabet, so that partial matches abound; the pattern is planted across
// each seam of the blocks counted from 0 and from 1000, and at both ends.
struct Haystack {
    static constexpr std::uint64_t kLength = 5 * kSearchBlockBytes + 12345; // threaded: 6 blocks
    Haystack() : bytes(kLength) {
        std::mt19937 random(7);
        for (std::byte& b : bytes) {
            b = static_cast<std::byte>('a' + random() % 3);
        }
        const auto plant = [&](std::uint64_t at) {
            std::copy(pattern.begin(), pattern.end(), bytes.begin() + static_cast<long>(at));
        };
        plant(0);
        plant(kLength - pattern.size());
        for (std::uint64_t seam = kSearchBlockBytes; seam < kLength; seam += kSearchBlockBytes) {
            plant(seam - 3);
            plant(seam + 1000 - 5);
        }
    }
    Bytes pattern = bytesOf({'a', 'b', 'c', 'a', 'b', 'c', 'c'});
    Bytes bytes;
};

TEST(InPlaceSearch, FirstAndLastMatchAgreeWithAPlainScan) {
    const Haystack h;
    const std::uint64_t n = Haystack::kLength;
    const std::uint64_t b = kSearchBlockBytes;
    struct Range {
        std::uint64_t from;
        std::uint64_t until;
    };
    const std::vector<Range> ranges = {
        {0, kWholeBuffer},
        {1, kWholeBuffer},
        {1000, kWholeBuffer},
        {b - 3, kWholeBuffer},
        {b - 2, n},
        {0, b - 3},
        {0, b - 2},
        {1000, 2 * b + 995},
        {1000, 2 * b + 996},
        {n - 7, kWholeBuffer},
        {n - 6, kWholeBuffer},
        {3 * b, 3 * b + 2},
        {n, kWholeBuffer},
        {5, 5},
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(testing::Message() << "from " << r.from << " until " << r.until);
        const std::vector<std::uint64_t> starts = allStarts(h.bytes, h.pattern, r.from, r.until);
        const std::optional<std::uint64_t> first =
            starts.empty() ? std::nullopt : std::optional(starts.front());
        const std::optional<std::uint64_t> last =
            starts.empty() ? std::nullopt : std::optional(starts.back());
        EXPECT_EQ(findIn(h.bytes, h.pattern, r.from, r.until, SearchDirection::Forward), first);
        EXPECT_EQ(findIn(h.bytes, h.pattern, r.from, r.until, SearchDirection::Backward), last);
    }
    // Short patterns match everywhere, longer than the buffer nowhere, empty never.
    for (const Bytes& pattern :
         {bytesOf({'c'}), bytesOf({'a', 'a'}), Bytes(n + 1, std::byte{'a'}), Bytes{}}) {
        const std::vector<std::uint64_t> starts = allStarts(h.bytes, pattern, 0, n);
        const std::optional<std::uint64_t> last =
            starts.empty() || pattern.empty() ? std::nullopt : std::optional(starts.back());
        EXPECT_EQ(findIn(h.bytes, pattern, 0, kWholeBuffer, SearchDirection::Backward), last)
            << pattern.size();
    }
}

TEST(InPlaceSearch, EachMatchInTurnWithoutOverlapsAcrossSeamsAndDenseBlocks) {
    struct Case {
        const char* what;
        Bytes bytes;
        Bytes pattern;
        std::uint64_t from = 0;
    };
    const std::uint64_t b = kSearchBlockBytes;
    std::vector<Case> cases;
    {
        const Haystack h;
        cases.push_back({"sparse, across seams", h.bytes, h.pattern});
        cases.push_back({"sparse, from inside a match", h.bytes, h.pattern, b - 2});
    }
    {
        // A run of 'x' across the first seam: a match of the first block runs into the second,
        // so the second's own list (from its first byte) is out of step by one.
        Bytes bytes(5 * b, std::byte{'.'});
        std::fill(bytes.begin() + static_cast<long>(b - 5),
                  bytes.begin() + static_cast<long>(b + 6), std::byte{'x'});
        cases.push_back({"a run across a seam", bytes, bytesOf({'x', 'x'})});
        cases.push_back({"a run across a seam, odd from", bytes, bytesOf({'x', 'x'}), 1});
    }
    // More matches in a block than a worker keeps: the calling thread goes on from there.
    cases.push_back({"dense", Bytes(4 * b + 3, std::byte{0}), bytesOf({0, 0, 0}), 1});
    // Every seam inside a match (2 MiB is not a multiple of 3): each block's own scan is out
    // of step with the matches of the blocks before it for its whole length.
    cases.push_back(
        {"dense, every seam inside a match", Bytes(6 * b + 1, std::byte{0}), bytesOf({0, 0, 0})});
    // Out of step across one seam, then in step again a few matches later.
    {
        Bytes bytes(5 * b, std::byte{'.'});
        std::fill(bytes.begin() + static_cast<long>(b - 1),
                  bytes.begin() + static_cast<long>(b + 40), std::byte{'x'});
        std::fill(bytes.begin() + static_cast<long>(b + 1000),
                  bytes.begin() + static_cast<long>(b + 1004), std::byte{'x'});
        cases.push_back({"in step again after a run", bytes, bytesOf({'x', 'x', 'x', 'x'})});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint64_t> expected;
        for (const std::uint64_t at : allStarts(c.bytes, c.pattern, c.from, c.bytes.size())) {
            if (expected.empty() || at >= expected.back() + c.pattern.size()) {
                expected.push_back(at);
            }
        }
        std::vector<std::uint64_t> heard;
        const std::thread::id caller = std::this_thread::get_id();
        EXPECT_TRUE(findEach(c.bytes, c.pattern, c.from, kWholeBuffer, [&](std::uint64_t at) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            heard.push_back(at);
            return true;
        }));
        EXPECT_EQ(heard, expected);

        heard.clear();
        EXPECT_TRUE(findEach(c.bytes, c.pattern, c.from, kWholeBuffer, [&](std::uint64_t at) {
            heard.push_back(at);
            return heard.size() < 3;
        })) << "ended by the sink: no stop";
        if (c.from == 0) {
            // The places for a replace of every match: the same, counted before they are noted.
            const MatchPlaces all = placeEach(c.bytes, c.pattern, expected.size());
            EXPECT_FALSE(all.tooMany || all.stopped);
            EXPECT_EQ(
                std::vector<std::uint64_t>(all.places.span().begin(), all.places.span().end()),
                expected);
            // The gap the list vouches for, which spares the change checking each place.
            EXPECT_EQ(all.places.gap(), c.pattern.size());
            EXPECT_EQ(std::adjacent_find(all.places.span().begin(), all.places.span().end(),
                                         [&](std::uint32_t a, std::uint32_t b) {
                                             return b - a < c.pattern.size();
                                         }),
                      all.places.span().end());
            const MatchPlaces capped = placeEach(c.bytes, c.pattern, expected.size() - 1);
            EXPECT_TRUE(capped.tooMany);
            EXPECT_TRUE(capped.places.empty()) << "nothing noted past the cap";
        }
        expected.resize(std::min<std::size_t>(expected.size(), 3));
        EXPECT_EQ(heard, expected);
    }
}

// Two-byte patterns go through a search of their own, sixteen starts at a time: every length
// around that width, every start and end of the range, and pairs across the blocks' seams.
TEST(InPlaceSearch, TwoBytePatternsAgreeWithAPlainScanAtEveryEdge) {
    const auto check = [](const Bytes& bytes, const Bytes& pattern, std::uint64_t from,
                          std::uint64_t until) {
        const std::vector<std::uint64_t> starts = allStarts(bytes, pattern, from, until);
        ASSERT_EQ(findIn(bytes, pattern, from, until, SearchDirection::Forward),
                  starts.empty() ? std::nullopt : std::optional(starts.front()))
            << "length " << bytes.size() << " from " << from << " until " << until;
        std::vector<std::uint64_t> expected;
        for (const std::uint64_t at : starts) {
            if (expected.empty() || at >= expected.back() + 2) {
                expected.push_back(at);
            }
        }
        std::vector<std::uint64_t> heard;
        (void)findEach(bytes, pattern, from, until, [&](std::uint64_t at) {
            heard.push_back(at);
            return true;
        });
        ASSERT_EQ(heard, expected) << "length " << bytes.size() << " from " << from;
        if (from == 0 && until == kWholeBuffer) {
            const MatchPlaces places = placeEach(bytes, pattern, UINT64_MAX);
            ASSERT_EQ(std::vector<std::uint64_t>(places.places.span().begin(),
                                                 places.places.span().end()),
                      expected)
                << "placeEach, length " << bytes.size();
        }
    };
    std::mt19937 random(11);
    for (std::uint64_t length = 0; length <= 40; ++length) {
        Bytes bytes(length);
        for (std::byte& b : bytes) {
            b = static_cast<std::byte>('a' + random() % 2);
        }
        for (const Bytes& pattern : {bytesOf({'a', 'b'}), bytesOf({'b', 'b'})}) {
            for (std::uint64_t from = 0; from <= length; ++from) {
                for (const std::uint64_t until : {from + 1, from + 16, from + 17, kWholeBuffer}) {
                    check(bytes, pattern, from, until);
                }
            }
        }
        // Only at the very end, where no sixteen starts are left.
        Bytes last(length, std::byte{'a'});
        if (length >= 2) {
            last[length - 1] = std::byte{'z'};
        }
        check(last, bytesOf({'a', 'z'}), 0, kWholeBuffer);
    }
    Bytes bytes(5 * kSearchBlockBytes + 99, std::byte{'a'});
    const Bytes pair = bytesOf({'y', 'z'});
    const auto plant = [&](std::uint64_t at) {
        std::copy(pair.begin(), pair.end(), bytes.begin() + static_cast<long>(at));
    };
    for (std::uint64_t seam = kSearchBlockBytes; seam < bytes.size(); seam += kSearchBlockBytes) {
        plant(seam - 1);
        plant(seam + 15);
    }
    plant(bytes.size() - 2);
    for (const std::uint64_t from : {std::uint64_t{0}, kSearchBlockBytes - 1, kSearchBlockBytes}) {
        check(bytes, pair, from, kWholeBuffer);
    }
    // Crowded: matches in every 64 starts and more in a block than are noted at a time, each
    // one from the end of the one before where the pattern overlaps itself.
    Bytes crowded(3 * kSearchBlockBytes + 5);
    for (std::size_t i = 0; i < crowded.size(); ++i) {
        crowded[i] = static_cast<std::byte>(i % 7 < 5 ? 'b' : 'a' + random() % 2);
    }
    for (const Bytes& pattern : {bytesOf({'b', 'b'}), bytesOf({'a', 'b'})}) {
        check(crowded, pattern, 0, kWholeBuffer);
    }
}

TEST(InPlaceSearch, StopsByTokenOrProgressAndProgressIsHeardOnTheCallingThread) {
    const Haystack h;
    const Bytes absent = bytesOf({'z'});
    const std::thread::id caller = std::this_thread::get_id();
    for (const std::uint64_t length : {3 * kSearchBlockBytes, Haystack::kLength}) {
        SCOPED_TRACE(length);
        const std::span<const std::byte> bytes = std::span(h.bytes).first(length);
        std::vector<std::uint64_t> heard;
        const SearchProgress listen = [&](std::uint64_t read) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            heard.push_back(read);
            return true;
        };
        EXPECT_EQ(findIn(bytes, absent, 0, kWholeBuffer, SearchDirection::Forward, {{}, listen}),
                  std::nullopt);
        ASSERT_FALSE(heard.empty()) << "at least once, when all was read";
        EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
        EXPECT_EQ(heard.back(), length);

        const SearchProgress stop = [](std::uint64_t) { return false; };
        EXPECT_EQ(findIn(bytes, absent, 0, kWholeBuffer, SearchDirection::Backward, {{}, stop}),
                  std::nullopt);
        EXPECT_FALSE(findEach(bytes, absent, 0, kWholeBuffer, [](std::uint64_t) { return true; },
                              {{}, stop}));
        const MatchPlaces stopped = placeEach(bytes, h.pattern, UINT64_MAX, {{}, stop});
        EXPECT_TRUE(stopped.stopped && stopped.places.empty());
        std::stop_source source;
        source.request_stop();
        EXPECT_EQ(findIn(bytes, h.pattern, 0, kWholeBuffer, SearchDirection::Forward,
                         {source.get_token(), {}}),
                  std::nullopt)
            << "stopped before it began, though there is a match";
        EXPECT_FALSE(findEach(bytes, h.pattern, 0, kWholeBuffer, [](std::uint64_t) { return true; },
                              {source.get_token(), {}}));
    }
}

TEST(DocumentLease, LendsTheBytesInPlaceAndKeepsThemStillMeanwhile) {
    OwnedBuffer buffer;
    buffer.assign({1, 2, 3});
    Document document;
    document.attach(&buffer.variant);
    {
        ByteLease lease = document.lend();
        ASSERT_EQ(lease.bytes().size(), 3u);
        EXPECT_EQ(static_cast<const void*>(lease.bytes().data()), buffer.variant.parray->pvData)
            << "no copy";
        const std::byte one{9};
        EXPECT_FALSE(document.overwrite(0, std::span(&one, 1)));
        EXPECT_FALSE(document.insert(0, std::span(&one, 1)));
        SAFEARRAYBOUND bound{10, 0};
        EXPECT_EQ(SafeArrayRedim(buffer.variant.parray, &bound), DISP_E_ARRAYISLOCKED);
        EXPECT_EQ(SafeArrayDestroy(buffer.variant.parray), DISP_E_ARRAYISLOCKED);
        const ByteLease moved = std::move(lease);
        EXPECT_EQ(moved.bytes().size(), 3u);
        EXPECT_TRUE(lease.bytes().empty()); // NOLINT(bugprone-use-after-move): the point
    }
    const std::byte one{9};
    EXPECT_TRUE(document.overwrite(0, std::span(&one, 1))) << "given back";
    EXPECT_EQ(buffer.variant.parray->cLocks, 0u);
    Document detached;
    EXPECT_TRUE(detached.lend().bytes().empty());
}

} // namespace
} // namespace bytegrid
