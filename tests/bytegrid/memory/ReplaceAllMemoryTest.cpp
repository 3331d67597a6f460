// What a Replace All allocates, counted by this executable's own operator new: one refused for
// having more matches than one Replace All replaces, and what one that is made keeps.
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
// The nothrow forms too (the array layer allocates with them): a sanitizer's own nothrow new
// would otherwise hand this delete a block it did not make.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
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
