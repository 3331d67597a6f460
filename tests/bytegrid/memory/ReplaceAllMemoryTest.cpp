// What a Replace All allocates, counted by this executable's own operator new: a Replace All
// refused for having more matches than one Replace All replaces must cost next to nothing, and
// one that is made no more than four bytes a place.
#include "bytegrid/core/Document.h"
#include "bytegrid/core/EditSession.h"
#include "bytegrid/core/Layout.h"
#include "bytegrid/core/SearchSession.h"

#include "bytegrid/GridTestData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

// Bytes allocated through operator new and not yet freed, and the most at any time.
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void* allocate(std::size_t size) {
    // The size before the block, so that delete knows what it frees.
    auto* block = static_cast<std::max_align_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *reinterpret_cast<std::size_t*>(block) = size;
    const std::size_t live = g_live.fetch_add(size) + size;
    std::size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return block + 1;
}

void release(void* p) noexcept {
    if (p == nullptr) {
        return;
    }
    auto* block = static_cast<std::max_align_t*>(p) - 1;
    g_live.fetch_sub(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

namespace bytegrid {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

struct ReplaceAllMemory : testing::Test {
    // The most allocated at once during f, beyond what was allocated before it.
    template <class F> std::size_t peakOf(F f) {
        const std::size_t before = g_live.load();
        g_peak.store(before);
        f();
        return g_peak.load() - before;
    }

    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    EditSession session{document, std::make_shared<Layout>()};
    SearchSession search{session};
};

TEST_F(ReplaceAllMemory, ARefusalPastTheCapNotesNoPlaces) {
    ASSERT_TRUE(buffer.allocate(8 * kMiB)); // 8 Mi matches of a zero byte
    document->attach(&buffer.variant);
    const std::vector<std::byte> zero(1);
    const std::vector<std::byte> one(1, std::byte{1});
    std::optional<std::uint64_t> replaced;
    const std::size_t peak =
        peakOf([&] { replaced = search.replaceAll(zero, one, {}, std::uint64_t{1} << 20); });
    EXPECT_EQ(replaced, std::nullopt);
    EXPECT_NE(session.message().find("occurs more than 1048576 times"), std::string::npos)
        << session.message();
    EXPECT_LT(peak, kMiB) << "the matches were noted before they were counted";
}

TEST_F(ReplaceAllMemory, AReplaceKeepsFourBytesAPlaceAndNoMarkEach) {
    ASSERT_TRUE(buffer.allocate(8 * kMiB));
    document->attach(&buffer.variant);
    const std::vector<std::byte> zeros(2);
    const std::vector<std::byte> three(3, std::byte{1});
    std::optional<std::uint64_t> replaced;
    const std::size_t peak = peakOf([&] { replaced = search.replaceAll(zeros, three); });
    ASSERT_EQ(replaced, std::optional<std::uint64_t>(4 * kMiB));
    // The places (16 MiB; too few bytes behind them for threads, so nothing is saved for
    // them), but no list of eight-byte places, no list per block and no mark per match.
    EXPECT_LT(peak, 17 * kMiB) << peak;
    EXPECT_TRUE(document->changes().contains(3 * (4 * kMiB - 1)));
    EXPECT_LT(g_live.load(), 16 * kMiB + kMiB) << "kept: the places, shared by undo and marks";
}

} // namespace
} // namespace bytegrid
