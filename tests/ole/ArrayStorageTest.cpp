// A mapped block starts on a huge page's boundary and stays on one when it grows, whether in
// place or moved because something is mapped right after it, and its bytes come along.
#include "platform/ole/ArrayStorage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace {

using ole::detail::ArrayStorage;
using ole::detail::kMappedThreshold;

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

bool aligned(const void* address) {
    return reinterpret_cast<std::uintptr_t>(address) % kHugePage == 0;
}

unsigned char patternAt(std::size_t i) {
    return static_cast<unsigned char>(i * 13 + 5);
}

// The bytes before size hold the pattern, the rest up to total are zero.
std::size_t wrongBytes(const ArrayStorage& storage, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(storage.data());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < storage.size(); ++i) {
        wrong += bytes[i] != (i < size ? patternAt(i) : 0);
    }
    return wrong;
}

TEST(ArrayStorage, MappingStaysOnAHugePageWhenGrowingMovesIt) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "something mapped right after the block" : "room after it");
        ArrayStorage storage;
        const std::size_t size = 2 * kMappedThreshold + 123; // ends inside a page
        ASSERT_TRUE(storage.resize(size));
        ASSERT_TRUE(storage.isMapped());
        EXPECT_TRUE(aligned(storage.data())) << storage.data();
        auto* bytes = static_cast<unsigned char*>(storage.data());
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = patternAt(i);
        }
        void* blocker = MAP_FAILED;
        if (blocked) {
            const std::size_t end = (size + page - 1) / page * page;
            blocker = ::mmap(bytes + end, page, PROT_NONE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
            // EEXIST: something is there already, which blocks growing in place as well.
            ASSERT_TRUE(blocker != MAP_FAILED || errno == EEXIST);
        }
        const void* before = storage.data();
        ASSERT_TRUE(storage.resize(5 * kMappedThreshold + 7));
        if (blocked) {
            EXPECT_NE(storage.data(), before) << "it cannot have grown in place";
        }
        EXPECT_TRUE(aligned(storage.data())) << storage.data();
        EXPECT_EQ(wrongBytes(storage, size), 0u);
        if (blocker != MAP_FAILED) {
            ::munmap(blocker, page);
        }
    }
}

} // namespace

namespace {

// Released large blocks are unmapped by a thread of their own: they must still go, or every
// Load would leak the buffer it replaced.
TEST(ArrayStorage, AReleasedLargeBlockIsUnmapped) {
    const std::size_t size = std::size_t{64} << 20;
    void* data = nullptr;
    {
        ArrayStorage storage;
        ASSERT_TRUE(storage.resize(size));
        data = storage.data();
        static_cast<unsigned char*>(data)[size - 1] = 1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool mapped = true;
    while (mapped && std::chrono::steady_clock::now() < deadline) {
        mapped = ::msync(data, size, MS_ASYNC) == 0; // ENOMEM once nothing is mapped there
        if (mapped) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_FALSE(mapped);
}

} // namespace
