// The overview strip's computation over a large buffer (4 GiB - 1 unless a size in MiB is
// given), beside its limit measured in the same run: the histogram pass, a plain C count of the
// same bytes into one table per core, each core a slice of them. Ours is measured the way the
// grid runs it: slices on the worker threads between turns of an event loop, from the attach
// until every block is computed. The grid stays responsive meanwhile: the longest gap between
// two turns of the loop (a 1 ms timer) is printed beside one frame at 60 Hz.
#include "BenchSupport.h"

#include "bytegrid/core/BlockOverview.h"
#include "bytegrid/core/ByteSearch.h"
#include "bytegrid/core/Document.h"
#include "bytegrid/gui/OverviewWork.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace {

void report(const std::string& what, double value, double limit, double goal) {
    std::printf("%-60s %10.3f ms %10.3f ms %6.2f %6.2f\n", what.c_str(), value * 1e3, limit * 1e3,
                value / limit, goal);
}

// The plain C histogram on every core: one slice and one table each, summed at the end.
double histogramPass(const unsigned char* data, std::uint64_t size, unsigned threads) {
    std::vector<std::array<std::uint64_t, 256>> tables(threads);
    const double took = bench::seconds([&] {
        bench::onEachThread(threads, [&](unsigned t) {
            std::array<std::uint64_t, 256>& table = tables[t];
            table.fill(0);
            const std::uint64_t begin = size * t / threads;
            const std::uint64_t end = size * (t + 1) / threads;
            for (std::uint64_t i = begin; i < end; ++i) {
                ++table[data[i]];
            }
        });
    });
    std::uint64_t total = 0;
    for (const auto& table : tables) {
        for (const std::uint64_t count : table) {
            total += count;
        }
    }
    if (total != size) {
        std::fprintf(stderr, "overview_bench: the histogram lost bytes\n");
        std::exit(1);
    }
    return took;
}

struct Run {
    double ready = 0;
    double longestStall = 0;
};

// From the attach until the last block is computed, with the event loop turning.
Run strip(VARIANT* owner) {
    auto document = std::make_shared<bytegrid::Document>();
    Run run;
    const auto start = bench::Clock::now();
    document->attach(owner);
    bytegrid::OverviewWork work(document);
    auto last = bench::Clock::now();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = bench::Clock::now();
        run.longestStall =
            std::max(run.longestStall, std::chrono::duration<double>(now - last).count());
        last = now;
        if (work.blocks().complete()) {
            run.ready = std::chrono::duration<double>(now - start).count();
            QCoreApplication::exit(0);
        }
    });
    tick.start(1);
    QCoreApplication::exec();
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::uint64_t size =
        argc > 1 ? std::strtoull(argv[1], nullptr, 10) << 20 : (std::uint64_t{4} << 30) - 1;
    bench::Buffer buffer(size);
    unsigned char* data = buffer.data();
    const unsigned threads = bytegrid::searchThreads();
    // Text, zeros and noise in 4 KiB runs, filled on every core.
    bench::onEachThread(threads, [&](unsigned t) {
        const std::uint64_t begin = size * t / threads;
        const std::uint64_t end = size * (t + 1) / threads;
        std::uint32_t state = t + 1;
        for (std::uint64_t i = begin; i < end; ++i) {
            state = state * 1664525u + 1013904223u;
            const unsigned kind = static_cast<unsigned>((i >> 12) % 3);
            data[i] = kind == 0   ? 0
                      : kind == 1 ? static_cast<unsigned char>(0x20 + (state >> 24) % 95)
                                  : static_cast<unsigned char>(state >> 24);
        }
    });
    std::printf("%llu bytes, %u cores\n", static_cast<unsigned long long>(size), threads);
    std::printf("%-60s %14s %14s %6s %6s\n", "figure", "measured", "limit", "ratio", "goal");
    double limit = 1e9;
    Run best{1e9, 1e9};
    for (int round = 0; round < 3; ++round) { // taking turns, so a busy machine slows both
        limit = std::min(limit, histogramPass(data, size, threads));
        const Run run = strip(buffer.variant());
        best.ready = std::min(best.ready, run.ready);
        best.longestStall = std::min(best.longestStall, run.longestStall);
    }
    report("overview: strip ready after attach / histogram pass per core", best.ready, limit, 1.5);
    report("overview: longest event-loop stall meanwhile / one frame", best.longestStall,
           1.0 / 60.0, 1.0);
    return 0;
}
