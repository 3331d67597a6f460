// Replace All on a huge buffer, each figure beside its limit measured in the same run: a 2-byte
// pattern that occurs 1,000,000 times in 1 GiB replaced with 3 bytes (the buffer grows) and with
// 1 byte (it shrinks), and the undo of each, against two memmoves of the buffer plus one pass of
// memmem over it with one thread per core (limit 1 time). Best of the runs on each side, which
// alternate.
// Usage: bench_replace_bench [repetitions, default 5]
#include "BenchSupport.h"
#include "bytegrid/core/ByteSearch.h"
#include "bytegrid/core/Document.h"
#include "bytegrid/core/EditSession.h"
#include "bytegrid/core/Layout.h"
#include "bytegrid/core/SearchSession.h"
#include "platform/ole/OleAuto.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using bench::Buffer;
using bench::Clock;
using bench::onEachThread;
using bench::seconds;

constexpr std::uint64_t kLength = std::uint64_t{1} << 30;
constexpr std::uint64_t kMatches = 1'000'000;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "replace_bench: %s\n", what);
    std::exit(1);
}

// Every match of pattern counted with memmem over slices of the bytes, one thread per core.
std::uint64_t countPerCore(const unsigned char* bytes, std::uint64_t length,
                           const unsigned char* pattern, std::size_t size) {
    const unsigned threads = bytegrid::searchThreads();
    std::atomic<std::uint64_t> count{0};
    onEachThread(threads, [&](unsigned i) {
        const std::uint64_t begin = length * i / threads;
        const std::uint64_t end = length * (i + 1) / threads; // of the starts
        const std::uint64_t reach = std::min(length, end + size - 1);
        std::uint64_t mine = 0;
        std::uint64_t at = begin;
        while (at < end) {
            const void* hit = ::memmem(bytes + at, reach - at, pattern, size);
            if (hit == nullptr) {
                break;
            }
            const auto found =
                static_cast<std::uint64_t>(static_cast<const unsigned char*>(hit) - bytes);
            if (found >= end) {
                break;
            }
            ++mine;
            at = found + size;
        }
        count.fetch_add(mine);
    });
    return count.load();
}

void report(const char* what, double value, double limit) {
    const double ratio = value / limit;
    std::printf("%-50s %9.3f ms | %-14s %9.3f ms | ratio %.2f, limit %.1f: %s\n", what, value * 1e3,
                "2 memmove+memmem", limit * 1e3, ratio, 1.0, ratio <= 1.0 ? "within" : "OVER");
}

} // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const unsigned char pattern[] = {0xAB, 0xCD};
    Buffer buffer(kLength);
    // Random bytes without the pattern's first byte, and the pattern at a million even places.
    std::mt19937_64 random(7);
    for (std::uint64_t i = 0; i < kLength; i += 8) {
        std::uint64_t r = random();
        std::memcpy(buffer.data() + i, &r, 8);
    }
    for (std::uint64_t i = 0; i < kLength; ++i) {
        if (buffer.data()[i] == 0xAB) {
            buffer.data()[i] = 0x00;
        }
    }
    const std::uint64_t spacing = kLength / kMatches;
    for (std::uint64_t k = 0; k < kMatches; ++k) {
        std::memcpy(buffer.data() + k * spacing + spacing / 2, pattern, sizeof pattern);
    }
    // The limit's own buffer, touched, one byte longer for the memmove to shift into.
    std::vector<unsigned char> other(kLength + 1, 1);

    const auto document = std::make_shared<bytegrid::Document>();
    document->attach(buffer.variant());
    bytegrid::EditSession session(document, std::make_shared<bytegrid::Layout>());
    bytegrid::SearchSession search(session);
    const std::vector<std::byte> find = {std::byte{0xAB}, std::byte{0xCD}};

    struct Side {
        const char* name;
        const char* undoName;
        std::vector<std::byte> with;
        double best = 1e9;
        double bestUndo = 1e9;
    };
    std::vector<Side> sides = {
        {"Replace All 2 -> 3 bytes, 1,000,000 in 1 GiB",
         "its undo",
         {std::byte{1}, std::byte{2}, std::byte{3}}},
        {"Replace All 2 -> 1 byte, 1,000,000 in 1 GiB", "its undo", {std::byte{1}}},
    };
    double bestLimit = 1e9;
    for (int r = 0; r < repetitions; ++r) {
        for (Side& side : sides) {
            std::optional<std::uint64_t> count;
            side.best =
                std::min(side.best, seconds([&] { count = search.replaceAll(find, side.with); }));
            if (count != kMatches) {
                fail("Replace All did not replace every match");
            }
            const std::uint64_t grown = kMatches * side.with.size() - kMatches * sizeof pattern;
            if (buffer.length() != kLength + grown) {
                fail("the buffer does not have its new length");
            }
            bool undone = false;
            side.bestUndo = std::min(side.bestUndo, seconds([&] { undone = session.undo(); }));
            if (!undone || buffer.length() != kLength) {
                fail("the undo did not bring the buffer back");
            }
        }
        std::uint64_t found = 0;
        const double limit = seconds([&] {
            std::memmove(other.data() + 1, other.data(), kLength);
            std::memmove(other.data(), other.data() + 1, kLength);
            found = countPerCore(buffer.data(), kLength, pattern, sizeof pattern);
        });
        if (found != kMatches) {
            fail("memmem did not count every match");
        }
        bestLimit = std::min(bestLimit, limit);
    }
    if (buffer.data()[spacing / 2] != 0xAB || buffer.data()[spacing / 2 + 1] != 0xCD) {
        fail("the buffer is not back as it was");
    }
    std::printf("%u cores\n", bytegrid::searchThreads());
    for (const Side& side : sides) {
        report(side.name, side.best, bestLimit);
        char what[96];
        std::snprintf(what, sizeof what, "  %s", side.undoName);
        report(what, side.bestUndo, bestLimit);
    }
    return 0;
}
