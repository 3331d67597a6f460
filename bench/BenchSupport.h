// What the benchmarks share: a stopwatch, a run over threads, and an owner's buffer.
#pragma once

#include "platform/ole/OleAuto.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// The seconds that f takes.
inline double seconds(const std::function<void()>& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs f(i) for i in [0, threads) on that many threads.
inline void onEachThread(unsigned threads, const std::function<void(unsigned)>& f) {
    std::vector<std::thread> all;
    for (unsigned i = 0; i < threads; ++i) {
        all.emplace_back(f, i);
    }
    for (std::thread& t : all) {
        t.join();
    }
}

// An owner's buffer: a VARIANT holding a byte array of the layer.
class Buffer {
public:
    explicit Buffer(std::uint64_t length) {
        SAFEARRAYBOUND bound{static_cast<ULONG>(length), 0};
        m_variant.parray = SafeArrayCreate(VT_UI1, 1, &bound);
        if (m_variant.parray == nullptr) {
            std::fprintf(stderr, "cannot create a buffer of %llu bytes\n",
                         static_cast<unsigned long long>(length));
            std::exit(1);
        }
        m_variant.vt = VT_ARRAY | VT_UI1;
    }
    ~Buffer() { (void)VariantClear(&m_variant); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    VARIANT* variant() { return &m_variant; }
    unsigned char* data() { return static_cast<unsigned char*>(m_variant.parray->pvData); }
    [[nodiscard]] std::uint64_t length() const { return m_variant.parray->rgsabound[0].cElements; }

private:
    VARIANT m_variant;
};

} // namespace bench
