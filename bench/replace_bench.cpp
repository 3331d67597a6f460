// Replace All on huge buffers, each figure beside its limit measured in the same run: a 2-byte
// pattern that occurs 1e3 to 1e7 times in 1 GiB (and 3e6 times in 3 GiB) replaced with 3 bytes
// (the buffer grows) and with 1 byte (it shrinks), and the undo of each. The limit is what plain
// C does in place: a parallel memchr scan that notes the places, then one parallel move of the
// bytes from the first place on by the change of length (the boundary bytes each thread would
// overwrite in its neighbour's slice saved first); the undo's limit is that one parallel move
// back. The limit's lists and saved bytes are fresh memory in each run, as the program's are. The
// peak memory of each Replace All and its undo is measured against the buffer plus 16 bytes per
// match plus 64 MiB, and that of a Replace All refused for passing the cap against 64 MiB. Best of
// the runs on each side, which alternate. Usage: bench_replace_bench [repetitions, default 9]
// [quick: 1 GiB with 1e6 matches only; or a count of matches in 1 GiB only]
#include "BenchSupport.h"
#include "bytegrid/core/ByteSearch.h"
#include "bytegrid/core/Document.h"
#include "bytegrid/core/EditSession.h"
#include "bytegrid/core/Layout.h"
#include "bytegrid/core/SearchSession.h"
#include "platform/ole/OleAuto.h"

#include <string.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using bench::Buffer;
using bench::onEachThread;
using bench::seconds;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr unsigned char kPattern[] = {0xAB, 0xCD};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "replace_bench: %s\n", what.c_str());
    std::exit(1);
}

long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
        }
    }
    return -1;
}

void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A thread's list of places: fresh memory in every run, as the program's is, reserved for as
// many places as the thread's slice could hold, advised for huge pages and touched only as far
// as it is written (as fast as plain C gets fresh memory).
struct Notes {
    std::uint32_t* data = nullptr;
    std::size_t size = 0;
    std::size_t reserved = 0;
    explicit Notes(std::uint64_t most) : reserved(static_cast<std::size_t>(most) * 4 + 4) {
        void* p = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) {
            fail("mmap");
        }
        ::madvise(p, reserved, MADV_HUGEPAGE);
        data = static_cast<std::uint32_t*>(p);
    }
    ~Notes() { ::munmap(data, reserved); }
    Notes(const Notes&) = delete;
    Notes& operator=(const Notes&) = delete;
};

// Every place of the pattern, found with memchr for its first byte on one thread per core, each
// thread noting its own into its list.
std::uint64_t scanPerCore(const unsigned char* bytes, std::uint64_t length,
                          std::vector<std::unique_ptr<Notes>>& places) {
    const unsigned threads = static_cast<unsigned>(places.size());
    std::atomic<std::uint64_t> count{0};
    onEachThread(threads, [&](unsigned i) {
        Notes& mine = *places[i];
        mine.size = 0;
        const std::uint64_t end = length * (i + 1) / threads; // of the starts
        std::uint64_t at = length * i / threads;
        while (at < end) {
            const void* hit = std::memchr(bytes + at, kPattern[0], end - at);
            if (hit == nullptr) {
                break;
            }
            const auto found =
                static_cast<std::uint64_t>(static_cast<const unsigned char*>(hit) - bytes);
            if (found + 1 < length && bytes[found + 1] == kPattern[1]) {
                mine.data[mine.size++] = static_cast<std::uint32_t>(found);
                at = found + 2;
            } else {
                at = found + 1;
            }
        }
        count.fetch_add(mine.size);
    });
    return count.load();
}

// Moves n bytes at from to to (they may overlap) on threads threads: each moves its slice, and
// the bytes that a neighbour's slice will overwrite before this slice has read them are saved
// first.
// Fresh memory for the saved bytes, advised for huge pages (as fast as plain C gets it).
struct Scratch {
    unsigned char* data = nullptr;
    std::size_t size = 0;
    void reset(std::size_t n) {
        release();
        void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            fail("mmap");
        }
        ::madvise(p, n, MADV_HUGEPAGE);
        data = static_cast<unsigned char*>(p);
        size = n;
    }
    void release() {
        if (data != nullptr) {
            ::munmap(data, size);
            data = nullptr;
        }
    }
    ~Scratch() { release(); }
};

void parallelMove(unsigned char* base, std::uint64_t from, std::uint64_t to, std::uint64_t n,
                  unsigned threads, Scratch& saved) {
    const std::uint64_t shift = from > to ? from - to : to - from;
    if (shift != 0) {
        threads = static_cast<unsigned>(std::clamp<std::uint64_t>(n / shift, 1, threads));
    }
    const auto edge = [&](unsigned i) { return n * i / threads; };
    const bool up = to > from;
    // Up, slice i's first shift bytes are the destination of slice i-1's last; down, slice i's
    // last shift bytes are that of slice i+1's first.
    saved.reset(std::max<std::size_t>(1, static_cast<std::size_t>(shift) * threads));
    onEachThread(threads, [&](unsigned i) {
        const std::uint64_t begin = edge(i);
        const std::uint64_t end = edge(i + 1);
        const bool hazard = up ? i > 0 : i + 1 < threads;
        if (hazard && shift != 0) {
            std::memcpy(saved.data + shift * i, base + from + (up ? begin : end - shift), shift);
        }
    });
    onEachThread(threads, [&](unsigned i) {
        const std::uint64_t begin = edge(i);
        const std::uint64_t end = edge(i + 1);
        const bool hazard = (up ? i > 0 : i + 1 < threads) && shift != 0;
        const std::uint64_t kept = hazard ? shift : 0;
        if (up) {
            std::memmove(base + to + begin + kept, base + from + begin + kept, end - begin - kept);
            std::memcpy(base + to + begin, saved.data + shift * i, kept);
        } else {
            std::memmove(base + to + begin, base + from + begin, end - begin - kept);
            std::memcpy(base + to + end - kept, saved.data + shift * i, kept);
        }
    });
}

void report(const std::string& what, double value, double limit, double goal) {
    std::printf("%-60s %10.3f ms %10.3f ms %6.2f %6.2f\n", what.c_str(), value * 1e3, limit * 1e3,
                value / limit, goal);
}

void reportMemory(const std::string& what, double mib, double limitMiB) {
    std::printf("%-60s %10.0f MiB %10.0f MiB %6.2f %6.2f\n", what.c_str(), mib, limitMiB,
                mib / limitMiB, 1.0);
}

std::string countText(std::uint64_t count) {
    char text[32];
    int exponent = 0;
    std::uint64_t mantissa = count;
    while (mantissa % 10 == 0 && mantissa >= 10) {
        mantissa /= 10;
        ++exponent;
    }
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(mantissa),
                  exponent);
    return text;
}

// Random bytes without the pattern's first byte, and the pattern at count places evenly apart.
void fill(Buffer& buffer, std::uint64_t count) {
    const std::uint64_t length = buffer.length();
    unsigned char* data = buffer.data();
    onEachThread(bytegrid::searchThreads(), [&](unsigned i) {
        const unsigned threads = bytegrid::searchThreads();
        std::mt19937_64 random(7 + i);
        const std::uint64_t begin = length * i / threads / 8 * 8;
        const std::uint64_t end = i + 1 == threads ? length : length * (i + 1) / threads / 8 * 8;
        for (std::uint64_t at = begin; at < end; at += 8) {
            const std::uint64_t r = random();
            std::memcpy(data + at, &r, std::min<std::uint64_t>(8, end - at));
        }
        for (std::uint64_t at = begin; at < end; ++at) {
            if (data[at] == kPattern[0]) {
                data[at] = 0x00;
            }
        }
    });
    const std::uint64_t spacing = length / count;
    for (std::uint64_t k = 0; k < count; ++k) {
        std::memcpy(data + k * spacing + spacing / 2, kPattern, sizeof kPattern);
    }
}

void run(std::uint64_t length, std::uint64_t count, int repetitions) {
    Buffer buffer(length);
    fill(buffer, count);
    const unsigned threads = bytegrid::searchThreads();
    const auto document = std::make_shared<bytegrid::Document>();
    document->attach(buffer.variant());
    bytegrid::EditSession session(document, std::make_shared<bytegrid::Layout>());
    bytegrid::SearchSession search(session);
    const std::vector<std::byte> find = {std::byte{0xAB}, std::byte{0xCD}};
    Scratch saved;
    const std::string where = countText(count) + " in " + std::to_string(length / kGiB) + " GiB";

    for (const std::vector<std::byte>& with :
         {std::vector<std::byte>{std::byte{1}, std::byte{2}, std::byte{3}},
          std::vector<std::byte>{std::byte{1}}}) {
        const bool grows = with.size() > sizeof kPattern;
        const std::uint64_t shift = count; // one byte per match either way
        double best = 1e9;
        double bestUndo = 1e9;
        double bestLimit = 1e9;
        double bestUndoLimit = 1e9;
        long peakKiB = 0;
        for (int r = 0; r < repetitions; ++r) {
            const long before = statusKiB("VmRSS:");
            resetPeak();
            std::optional<std::uint64_t> replaced;
            best = std::min(best, seconds([&] { replaced = search.replaceAll(find, with); }));
            if (replaced != count) {
                fail("Replace All did not replace every match");
            }
            if (buffer.length() != (grows ? length + shift : length - shift)) {
                fail("the buffer does not have its new length");
            }
            bool undone = false;
            bestUndo = std::min(bestUndo, seconds([&] { undone = session.undo(); }));
            if (!undone || buffer.length() != length) {
                fail("the undo did not bring the buffer back");
            }
            peakKiB = std::max(peakKiB, statusKiB("VmHWM:") - before);

            // The limit, on the same buffer: the bytes from the first place on move by the
            // change of length, and back.
            const std::uint64_t first = length / count / 2;
            const std::uint64_t moved = length - first - (grows ? 0 : shift);
            std::vector<unsigned char> lost(buffer.data() + first, buffer.data() + first + shift);
            SAFEARRAY* array = buffer.variant()->parray;
            const auto resize = [&](std::uint64_t to) {
                SAFEARRAYBOUND bound{static_cast<ULONG>(to), 0};
                if (FAILED(SafeArrayRedim(array, &bound))) {
                    fail("SafeArrayRedim");
                }
            };
            std::uint64_t found = 0;
            std::vector<std::unique_ptr<Notes>> places;
            for (unsigned t = 0; t < threads; ++t) {
                places.push_back(std::make_unique<Notes>(length / threads / 2 + 1));
            }
            bestLimit = std::min(
                bestLimit, seconds([&] {
                    found = scanPerCore(buffer.data(), length, places);
                    if (grows) {
                        resize(length + shift);
                        parallelMove(buffer.data(), first, first + shift, moved, threads, saved);
                    } else {
                        parallelMove(buffer.data(), first + shift, first, moved, threads, saved);
                        resize(length - shift);
                    }
                }));
            if (found != count) {
                fail("the limit's scan did not find every match");
            }
            bestUndoLimit = std::min(
                bestUndoLimit, seconds([&] {
                    if (grows) {
                        parallelMove(buffer.data(), first + shift, first, moved, threads, saved);
                        resize(length);
                    } else {
                        resize(length);
                        parallelMove(buffer.data(), first, first + shift, moved, threads, saved);
                    }
                }));
            std::memcpy(buffer.data() + first, lost.data(), shift);
            if (buffer.data()[first] != kPattern[0] || buffer.data()[first + 1] != kPattern[1]) {
                fail("the buffer is not back as it was");
            }
        }
        const std::string what =
            std::string("Replace All 2 -> ") + (grows ? "3" : "1") + " bytes, " + where;
        report(what, best, bestLimit, 1.3);
        report("  its undo", bestUndo, bestUndoLimit, 1.3);
        const double bufferMiB = static_cast<double>(grows ? shift : 0) / kMiB;
        reportMemory("  peak of Replace All and undo over the buffer (" + where + ")",
                     static_cast<double>(peakKiB) / 1024,
                     bufferMiB + 16.0 * static_cast<double>(count) / kMiB + 64);
    }
}

// A Replace All of a byte that is every byte of 100 MiB: more matches than one Replace All
// replaces, so it is refused.
void refusal() {
    constexpr std::uint64_t kLength = 100 * kMiB;
    Buffer buffer(kLength);
    std::memset(buffer.data(), 0x11, kLength);
    const auto document = std::make_shared<bytegrid::Document>();
    document->attach(buffer.variant());
    bytegrid::EditSession session(document, std::make_shared<bytegrid::Layout>());
    bytegrid::SearchSession search(session);
    const long before = statusKiB("VmRSS:");
    resetPeak();
    const std::vector<std::byte> find = {std::byte{0x11}};
    const std::vector<std::byte> with = {std::byte{0x22}};
    if (search.replaceAll(find, with)) {
        fail("a Replace All past the cap was made");
    }
    reportMemory("peak of a refused Replace All, 104857600 matches in 100 MiB",
                 static_cast<double>(statusKiB("VmHWM:") - before) / 1024, 64);
}

} // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const bool quick = argc > 2 && std::string_view(argv[2]) == "quick";
    std::printf("%u cores\n", bytegrid::searchThreads());
    std::printf("%-60s %14s %14s %6s %6s\n", "figure", "measured", "limit", "ratio", "goal");
    if (quick) {
        run(kGiB, 1'000'000, repetitions);
        return 0;
    }
    if (argc > 2) { // one count of matches in 1 GiB only
        run(kGiB, static_cast<std::uint64_t>(std::strtod(argv[2], nullptr)), repetitions);
        return 0;
    }
    refusal();
    for (const std::uint64_t count : {1'000, 100'000, 1'000'000, 10'000'000}) {
        run(kGiB, count, repetitions);
    }
    run(3 * kGiB, 3'000'000, repetitions);
    return 0;
}
