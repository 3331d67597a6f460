// What this executable has allocated through operator new (CountedAllocations.cpp replaces it).
#pragma once

#include <atomic>
#include <cstddef>

namespace bytegrid::counted {

// Bytes allocated and not yet freed, and the most at any time.
extern std::atomic<std::size_t> g_live;
extern std::atomic<std::size_t> g_peak;

// The most allocated at once during f, beyond what was allocated before it.
template <class F> std::size_t peakOf(F f) {
    const std::size_t before = g_live.load();
    g_peak.store(before);
    f();
    return g_peak.load() - before;
}

} // namespace bytegrid::counted
