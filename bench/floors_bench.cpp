// The machine's physical floors, printed beside the other benchmarks' figures so that a limit can
// be judged against what the hardware allows at the time of the run: memcpy on one thread and on
// every core, the first touch of fresh 4 KiB and of fresh 2 MiB pages (one thread and every core),
// and the disk's direct (O_DIRECT) write and read. None of them is a goal; each is the best of a
// few runs, in memory mapped fresh for it.
// Usage: bench_floors_bench [size in MiB, default 1024] [folder, default /tmp]
#include "BenchSupport.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using bench::onEachThread;
using bench::seconds;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kHugePage = 2 * kMiB;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_floors_bench: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

unsigned cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    return 1;
}

char* fresh(std::size_t size, bool huge) {
    void* p = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        fail("mmap");
    }
    // On a huge page's edge, so that every 2 MiB of it may be one page.
    auto* aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(p) + kHugePage - 1) &
                                            ~(kHugePage - 1));
    ::madvise(aligned, size, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    return aligned;
}

void release(char* p, std::size_t size) {
    ::munmap(reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) & ~(kHugePage - 1)),
             size + kHugePage);
}

// Seconds to touch every page of size fresh bytes, over threads threads.
double firstTouch(std::size_t size, bool huge, unsigned threads) {
    char* p = fresh(size, huge);
    const std::size_t step = huge ? kHugePage : 4096;
    const double t = seconds([&] {
        onEachThread(threads, [&](unsigned i) {
            const std::size_t pages = size / kHugePage;
            const std::size_t begin = pages * i / threads * kHugePage;
            const std::size_t end = pages * (i + 1) / threads * kHugePage;
            for (std::size_t at = begin; at < end; at += step) {
                p[at] = 1;
            }
        });
    });
    release(p, size);
    return t;
}

double copy(char* to, const char* from, std::size_t size, unsigned threads) {
    return seconds([&] {
        onEachThread(threads, [&](unsigned i) {
            const std::size_t begin = size * i / threads;
            const std::size_t end = size * (i + 1) / threads;
            std::memcpy(to + begin, from + begin, end - begin);
        });
    });
}

double best(int runs, const std::function<double()>& f) {
    double result = 1e30;
    for (int i = 0; i < runs; ++i) {
        result = std::min(result, f());
    }
    return result;
}

void floor(const char* what, double secondsPerGiB) {
    std::printf("floor: %-46s %8.3f s/GiB  %7.2f GiB/s\n", what, secondsPerGiB,
                1.0 / secondsPerGiB);
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::size_t size = mib * kMiB;
    const double gib = static_cast<double>(size) / (1u << 30);
    const unsigned all = cores();
    std::printf("%u cores; floors over %zu MiB\n", all, mib);

    char* a = fresh(size, true);
    char* b = fresh(size, true);
    std::memset(a, 1, size);
    std::memset(b, 2, size);
    floor("memcpy, one thread", best(3, [&] { return copy(b, a, size, 1); }) / gib);
    char label[64];
    std::snprintf(label, sizeof label, "memcpy, %u threads", all);
    floor(label, best(5, [&] { return copy(b, a, size, all); }) / gib);

    floor("first touch of fresh 4 KiB pages, one thread",
          best(3, [&] { return firstTouch(size, false, 1); }) / gib);
    std::snprintf(label, sizeof label, "first touch of fresh 4 KiB pages, %u threads", all);
    floor(label, best(3, [&] { return firstTouch(size, false, all); }) / gib);
    floor("first touch of fresh 2 MiB pages, one thread",
          best(3, [&] { return firstTouch(size, true, 1); }) / gib);
    std::snprintf(label, sizeof label, "first touch of fresh 2 MiB pages, %u threads", all);
    floor(label, best(3, [&] { return firstTouch(size, true, all); }) / gib);

    // The disk: a new file written and read back with O_DIRECT, 64 MiB a call.
    const std::string path = folder + "/palvane-floor-" + std::to_string(::getpid()) + ".bin";
    constexpr std::size_t kPiece = 64 * kMiB;
    const auto direct = [&](bool write) {
        const int fd =
            ::open(path.c_str(),
                   (write ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_DIRECT | O_CLOEXEC, 0600);
        if (fd < 0) {
            return 1e30; // a file system without O_DIRECT
        }
        const double t = seconds([&] {
            for (std::size_t done = 0; done < size;) {
                const ssize_t n = write ? ::pwrite(fd, a + done, std::min(kPiece, size - done),
                                                   static_cast<off_t>(done))
                                        : ::pread(fd, b + done, std::min(kPiece, size - done),
                                                  static_cast<off_t>(done));
                if (n <= 0) {
                    fail(write ? "pwrite" : "pread");
                }
                done += static_cast<std::size_t>(n);
            }
            if (write && ::fsync(fd) != 0) {
                fail("fsync");
            }
        });
        ::close(fd);
        return t;
    };
    const double written = best(2, [&] { return direct(true); });
    const double read = best(2, [&] { return direct(false); });
    ::unlink(path.c_str());
    if (written < 1e29) {
        floor("disk, O_DIRECT write and fsync", written / gib);
        floor("disk, O_DIRECT read", read / gib);
    } else {
        std::printf("floor: the disk under %s refuses O_DIRECT\n", folder.c_str());
    }
    release(a, size);
    release(b, size);
    return 0;
}
