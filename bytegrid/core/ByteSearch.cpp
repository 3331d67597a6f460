#include "bytegrid/core/ByteSearch.h"

#include "bytegrid/core/ByteLease.h"

#include <sched.h>
#include <string.h>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace bytegrid {

namespace {

constexpr std::uint64_t kBlockBytes = kSearchBlockBytes;
// A range of fewer blocks is searched on the calling thread: starting threads would cost more.
constexpr std::uint64_t kFewestThreadedBlocks = 4;
constexpr unsigned kMostThreads = 64;
constexpr auto kProgressInterval = std::chrono::milliseconds(20);
// What findEach keeps of one block's matches before the calling thread takes the block over:
// bounds its memory however many matches there are. Enough for a pattern met every few dozen
// bytes, so that a replace of every match does not fall back to one thread for most blocks.
constexpr std::size_t kMatchesKept = 65536;

constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

// The start offsets a search may match at, [from, end), cut into blocks.
struct Blocks {
    std::uint64_t from = 0;
    std::uint64_t end = 0;
    std::uint64_t count = 0;

    [[nodiscard]] std::uint64_t first(std::uint64_t i) const { return from + i * kBlockBytes; }
    [[nodiscard]] std::uint64_t last(std::uint64_t i) const { // one past the block's last start
        return std::min(end, first(i) + kBlockBytes);
    }
};

std::optional<Blocks> blocksOf(std::uint64_t size, std::size_t patternSize, std::uint64_t from,
                               std::uint64_t until) {
    if (patternSize == 0 || patternSize > size) {
        return std::nullopt;
    }
    const std::uint64_t end = std::min(until, size - patternSize + 1);
    if (from >= end) {
        return std::nullopt;
    }
    return Blocks{from, end, (end - from + kBlockBytes - 1) / kBlockBytes};
}

// The first of the starts [0, starts) of a two-byte pattern in bytes, which runs one byte past
// them. memmem reads such a pattern a byte at a time; this compares sixteen starts at once.
const std::byte* findPairSse(const std::byte* bytes, std::size_t starts, std::byte first,
                             std::byte second) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i firsts = _mm_set1_epi8(static_cast<char>(first));
    const __m128i seconds = _mm_set1_epi8(static_cast<char>(second));
    for (; i + 16 <= starts; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
        const auto both = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(here, firsts), _mm_cmpeq_epi8(next, seconds))));
        if (both != 0) {
            return bytes + i + std::countr_zero(both);
        }
    }
#endif
    for (; i < starts; ++i) {
        if (bytes[i] == first && bytes[i + 1] == second) {
            return bytes + i;
        }
    }
    return nullptr;
}

#if defined(__x86_64__)
// Which of the 64 starts at bytes begin the pair, a bit each (bytes runs one byte past them).
__attribute__((target("avx2"), always_inline)) inline std::uint64_t
pairStarts64(const std::byte* bytes, __m256i firsts, __m256i seconds) {
    const auto* here = reinterpret_cast<const __m256i*>(bytes);
    const auto* next = reinterpret_cast<const __m256i*>(bytes + 1);
    const __m256i low = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(here), firsts),
                                         _mm256_cmpeq_epi8(_mm256_loadu_si256(next), seconds));
    const __m256i high = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(here + 1), firsts),
                                          _mm256_cmpeq_epi8(_mm256_loadu_si256(next + 1), seconds));
    const __m256i any = _mm256_or_si256(low, high);
    if (_mm256_testz_si256(any, any)) {
        return 0;
    }
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
           (std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32);
}

// The same, 64 starts a step, on processors with AVX2 (chosen when the program runs).
__attribute__((target("avx2"))) const std::byte*
findPairAvx2(const std::byte* bytes, std::size_t starts, std::byte first, std::byte second) {
    std::size_t i = 0;
    const __m256i firsts = _mm256_set1_epi8(static_cast<char>(first));
    const __m256i seconds = _mm256_set1_epi8(static_cast<char>(second));
    for (; i + 64 <= starts; i += 64) {
        if (const std::uint64_t both = pairStarts64(bytes + i, firsts, seconds)) {
            return bytes + i + std::countr_zero(both);
        }
    }
    return findPairSse(bytes + i, starts - i, first, second);
}
#endif

// Up to most matches of a two-byte pattern among the starts [0, starts) of bytes, each looked
// for from the end of the one before, noted in out; resume is where the next call goes on. A
// Replace All of millions of matches finds about one per hundred bytes: a call per match spent a
// third more than the scan itself.
struct PairRun {
    std::size_t found = 0;
    std::size_t resume = 0;
};

PairRun findPairsSse(const std::byte* bytes, std::size_t starts, std::byte first, std::byte second,
                     std::uint32_t* out, std::size_t most) {
    PairRun run;
    while (run.found < most && run.resume < starts) {
        const std::byte* hit = findPairSse(bytes + run.resume, starts - run.resume, first, second);
        if (hit == nullptr) {
            run.resume = starts;
            break;
        }
        const auto at = static_cast<std::size_t>(hit - bytes);
        out[run.found++] = static_cast<std::uint32_t>(at);
        run.resume = at + 2;
    }
    return run;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) PairRun findPairsAvx2(const std::byte* bytes, std::size_t starts,
                                                      std::byte first, std::byte second,
                                                      std::uint32_t* out, std::size_t most) {
    PairRun run; // resume: no match starts before it
    const __m256i firsts = _mm256_set1_epi8(static_cast<char>(first));
    const __m256i seconds = _mm256_set1_epi8(static_cast<char>(second));
    std::size_t i = 0;
    for (; i + 64 <= starts; i += 64) {
        std::uint64_t both = pairStarts64(bytes + i, firsts, seconds);
        while (both != 0) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(both));
            both &= both - 1;
            if (at >= run.resume) { // else inside the match before
                out[run.found++] = static_cast<std::uint32_t>(at);
                run.resume = at + 2;
                if (run.found == most) {
                    return run;
                }
            }
        }
    }
    // Fewer than 64 starts are left.
    i = std::max(i, run.resume);
    if (i < starts) {
        const PairRun rest =
            findPairsSse(bytes + i, starts - i, first, second, out + run.found, most - run.found);
        for (std::size_t k = 0; k < rest.found; ++k) {
            out[run.found + k] += static_cast<std::uint32_t>(i);
        }
        run.found += rest.found;
        run.resume = i + rest.resume;
    }
    return run;
}
#endif

PairRun findPairs(const std::byte* bytes, std::size_t starts, std::byte first, std::byte second,
                  std::uint32_t* out, std::size_t most) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        return findPairsAvx2(bytes, starts, first, second, out, most);
    }
#endif
    return findPairsSse(bytes, starts, first, second, out, most);
}

const std::byte* findPair(const std::byte* bytes, std::size_t starts, std::byte first,
                          std::byte second) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        return findPairAvx2(bytes, starts, first, second);
    }
#endif
    return findPairSse(bytes, starts, first, second);
}

// The first match starting in [first, last).
std::optional<std::uint64_t> firstMatch(std::span<const std::byte> bytes,
                                        std::span<const std::byte> pattern, std::uint64_t first,
                                        std::uint64_t last) {
    if (first >= last) {
        return std::nullopt;
    }
    const std::byte* base = bytes.data();
    const auto starts = static_cast<std::size_t>(last - first);
    const void* hit = pattern.size() == 2 ? findPair(base + first, starts, pattern[0], pattern[1])
                                          : ::memmem(base + first, starts + pattern.size() - 1,
                                                     pattern.data(), pattern.size());
    if (hit == nullptr) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(static_cast<const std::byte*>(hit) - base);
}

// The last match starting in [first, last): the pattern's last byte, found backwards with
// memrchr, then the rest compared. A backward scan stops at the first candidate that matches.
std::optional<std::uint64_t> lastMatch(std::span<const std::byte> bytes,
                                       std::span<const std::byte> pattern, std::uint64_t first,
                                       std::uint64_t last) {
    const std::size_t tail = pattern.size() - 1;
    const int lastByte = std::to_integer<int>(pattern.back());
    const std::byte* base = bytes.data();
    std::uint64_t end = last; // candidates start in [first, end)
    while (end > first) {
        const void* hit =
            ::memrchr(base + first + tail, lastByte, static_cast<std::size_t>(end - first));
        if (hit == nullptr) {
            return std::nullopt;
        }
        const auto start =
            static_cast<std::uint64_t>(static_cast<const std::byte*>(hit) - base) - tail;
        if (std::memcmp(base + start, pattern.data(), tail) == 0) {
            return start;
        }
        end = start;
    }
    return std::nullopt;
}

unsigned threadsFor(const Blocks& blocks) {
    if (blocks.count < kFewestThreadedBlocks) {
        return 0;
    }
    return static_cast<unsigned>(std::min<std::uint64_t>(searchThreads(), blocks.count));
}

// Worker threads kept for the process's whole life, so that a search does not start threads
// of its own: starting them cost more than a search of 64 MiB, and each start waited on the
// address-space lock behind the others' page faults. Idle, they wait on a condition variable.
class SearchPool {
public:
    static SearchPool& instance() {
        static SearchPool pool;
        return pool;
    }
    SearchPool(const SearchPool&) = delete;
    SearchPool& operator=(const SearchPool&) = delete;
    ~SearchPool() {
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_wake.notify_all();
        for (std::thread& worker : m_workers) {
            worker.join();
        }
    }

    // Hands a copy of task to up to n workers at once; returns how many will run it.
    unsigned start(unsigned n, const std::function<void()>& task) {
        n = std::min(n, static_cast<unsigned>(m_workers.size()));
        {
            const std::lock_guard lock(m_mutex);
            for (unsigned i = 0; i < n; ++i) {
                m_tasks.push_back(task);
            }
        }
        m_wake.notify_all();
        return n;
    }

private:
    SearchPool() {
        // The calling thread of a search works too.
        const unsigned workers = searchThreads() - 1;
        try {
            for (unsigned i = 0; i < workers; ++i) {
                m_workers.emplace_back([this] { loop(); });
            }
        } catch (const std::system_error&) {
            // Fewer workers; with none, every search runs on its calling thread.
        }
    }

    void loop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_ending || !m_tasks.empty(); });
            if (m_ending) {
                return;
            }
            const std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_workers;
    bool m_ending = false;
};

// Hands out block indexes in order to the pool's workers and the calling thread, and keeps the
// calling thread listening: poll runs there between its own blocks and waits (after each block
// when inline), and returning false ends the handing out. Returns when every claimed block is
// done.
class BlockRun {
public:
    using Work = std::function<bool(std::uint64_t block)>; // false: no more blocks are needed
    using Poll = std::function<bool()>;

    BlockRun(std::uint64_t count, const std::stop_token& stop) : m_count(count), m_stop(stop) {}

    // wakeEachBlock: the calling thread is woken after every block, not only now and then.
    void run(unsigned threads, const Work& work, const Poll& poll, bool wakeEachBlock) {
        if (threads == 0) {
            for (std::uint64_t i = 0; i < m_count && !stopping(); ++i) {
                if (!work(i) || !poll()) {
                    break;
                }
            }
            return;
        }
        // The run outlives every task: it returns only once each has said it ended.
        const std::function<void()> task = [this, &work, wakeEachBlock] {
            workLoop(work, wakeEachBlock);
        };
        const unsigned running = SearchPool::instance().start(threads - 1, task);
        bool listening = true;
        const auto listen = [&] {
            if (listening && (!poll() || m_stop.stop_requested())) {
                listening = false; // poll is not asked again once it said no
                m_finished.store(true);
            }
        };
        // This thread's share, with a listen now and then, or after each block when the
        // workers wake it for each of theirs.
        auto lastPoll = std::chrono::steady_clock::now();
        while (!stopping()) {
            const std::uint64_t i = m_next.fetch_add(1);
            if (i >= m_count) {
                break;
            }
            if (!work(i)) {
                m_finished.store(true);
            }
            const auto now = std::chrono::steady_clock::now();
            bool woken = false;
            {
                const std::lock_guard lock(m_mutex);
                woken = m_woken;
                m_woken = false;
            }
            if (woken || now - lastPoll >= kProgressInterval) {
                lastPoll = now;
                listen();
            }
        }
        std::unique_lock lock(m_mutex);
        while (m_ended < running) {
            m_wake.wait_for(lock, kProgressInterval, [&] { return m_ended == running || m_woken; });
            m_woken = false;
            lock.unlock();
            listen();
            lock.lock();
        }
    }

private:
    [[nodiscard]] bool stopping() const { return m_finished.load() || m_stop.stop_requested(); }

    void workLoop(const Work& work, bool wakeEachBlock) {
        while (!stopping()) {
            const std::uint64_t i = m_next.fetch_add(1);
            if (i >= m_count) {
                break;
            }
            if (!work(i)) {
                m_finished.store(true);
            }
            if (wakeEachBlock) {
                const std::lock_guard lock(m_mutex);
                m_woken = true;
                m_wake.notify_one();
            }
        }
        const std::lock_guard lock(m_mutex);
        ++m_ended;
        m_wake.notify_one();
    }

    const std::uint64_t m_count;
    const std::stop_token& m_stop;
    std::atomic<std::uint64_t> m_next{0};
    std::atomic<bool> m_finished{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    unsigned m_ended = 0;
    bool m_woken = false;
};

} // namespace

unsigned searchThreads() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    int cores = 0;
    if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
        cores = CPU_COUNT(&cpus);
    }
    if (cores <= 0) {
        cores = static_cast<int>(std::thread::hardware_concurrency());
    }
    return std::clamp(static_cast<unsigned>(cores), 1u, kMostThreads);
}

std::optional<std::uint64_t> findIn(std::span<const std::byte> bytes,
                                    std::span<const std::byte> pattern, std::uint64_t from,
                                    std::uint64_t until, SearchDirection direction,
                                    const SearchControl& control) {
    const std::optional<Blocks> blocks = blocksOf(bytes.size(), pattern.size(), from, until);
    if (!blocks) {
        return std::nullopt;
    }
    const bool forward = direction == SearchDirection::Forward;
    // Forward the least offset found, backward the greatest; a block wholly after (before) it
    // cannot hold a better one and is passed over.
    std::atomic<std::uint64_t> best{kNone};
    std::atomic<std::uint64_t> read{0};
    bool stopped = false;
    BlockRun run(blocks->count, control.stop);
    const auto work = [&](std::uint64_t claimed) {
        const std::uint64_t i = forward ? claimed : blocks->count - 1 - claimed;
        const std::uint64_t first = blocks->first(i);
        const std::uint64_t last = blocks->last(i);
        const std::uint64_t known = best.load();
        if (known != kNone && (forward ? first > known : last <= known)) {
            return false;
        }
        const std::optional<std::uint64_t> found = forward ? firstMatch(bytes, pattern, first, last)
                                                           : lastMatch(bytes, pattern, first, last);
        read.fetch_add(last - first + pattern.size() - 1);
        if (found) {
            std::uint64_t expected = best.load();
            while ((expected == kNone || (forward ? *found < expected : *found > expected)) &&
                   !best.compare_exchange_weak(expected, *found)) {
            }
            return false; // blocks claimed after this one hold no better match
        }
        return true;
    };
    const auto poll = [&] {
        if (control.stop.stop_requested() || (control.progress && !control.progress(read.load()))) {
            stopped = true;
            return false;
        }
        return true;
    };
    const unsigned threads = threadsFor(*blocks);
    run.run(threads, work, poll, false);
    if (threads != 0 && !stopped && best.load() == kNone) {
        (void)poll(); // the last blocks were read too
    }
    if (stopped || control.stop.stop_requested() || best.load() == kNone) {
        return std::nullopt;
    }
    return best.load();
}

bool findEach(std::span<const std::byte> bytes, std::span<const std::byte> pattern,
              std::uint64_t from, std::uint64_t until, const MatchSink& onMatch,
              const SearchControl& control) {
    const std::optional<Blocks> blocks = blocksOf(bytes.size(), pattern.size(), from, until);
    if (!blocks) {
        return true;
    }
    const std::uint64_t length = pattern.size();
    // Each block's matches as a scan from its first start finds them, up to kMatchesKept; a
    // block whose list is full goes on from resume.
    struct Found {
        std::vector<std::uint64_t> matches;
        std::uint64_t resume = kNone;
        std::atomic<bool> done{false};
    };
    std::vector<Found> found(static_cast<std::size_t>(blocks->count));
    std::atomic<std::uint64_t> read{0};
    const auto work = [&](std::uint64_t i) {
        Found& block = found[static_cast<std::size_t>(i)];
        const std::uint64_t last = blocks->last(i);
        std::uint64_t at = blocks->first(i);
        try {
            while (const std::optional<std::uint64_t> match =
                       firstMatch(bytes, pattern, at, last)) {
                if (block.matches.size() == kMatchesKept) {
                    block.resume = at;
                    break;
                }
                block.matches.push_back(*match);
                at = *match + length;
            }
        } catch (const std::bad_alloc&) {
            block.matches.clear();
            block.resume = blocks->first(i); // the calling thread scans it all
        }
        read.fetch_add(last - blocks->first(i) + length - 1);
        block.done.store(true);
        return true;
    };

    std::uint64_t next = from; // the earliest start the next match may have
    std::uint64_t merged = 0;  // blocks whose matches have been told
    bool ended = false;        // onMatch said so
    bool stopped = false;
    std::optional<std::chrono::steady_clock::time_point> lastProgress; // none: never heard
    const auto tell = [&](std::uint64_t match) {
        next = match + length;
        if (!onMatch(match)) {
            ended = true;
        }
        return !ended;
    };
    enum class Scan { Ended, InStep, Exhausted };
    // Scans [at, last) on the calling thread, telling each match, until one is kept[index] (from
    // there on the block's own list holds) or none is left.
    const auto scan = [&](std::uint64_t at, std::uint64_t last,
                          const std::vector<std::uint64_t>& kept, std::size_t& index) {
        while (const std::optional<std::uint64_t> match = firstMatch(bytes, pattern, at, last)) {
            while (index < kept.size() && kept[index] < *match) {
                ++index;
            }
            if (index < kept.size() && kept[index] == *match) {
                return Scan::InStep;
            }
            if (!tell(*match)) {
                return Scan::Ended;
            }
            at = next;
        }
        return Scan::Exhausted;
    };
    const auto mergeBlock = [&](std::uint64_t i) {
        Found& block = found[static_cast<std::size_t>(i)];
        const std::uint64_t last = blocks->last(i);
        std::size_t index = 0;
        // A match of the block before may run into this one: the block's own list, made from
        // its first start, holds again only from a match that a scan from next also finds.
        if (next > blocks->first(i)) {
            const Scan scanned = scan(next, last, block.matches, index);
            if (scanned != Scan::InStep) {
                return scanned == Scan::Exhausted;
            }
        }
        for (; index < block.matches.size(); ++index) {
            if (!tell(block.matches[index])) {
                return false;
            }
        }
        if (block.resume != kNone) {
            const std::vector<std::uint64_t> none;
            std::size_t at = 0;
            if (scan(std::max(next, block.resume), last, none, at) == Scan::Ended) {
                return false;
            }
        }
        std::vector<std::uint64_t>().swap(block.matches);
        return true;
    };
    const auto listen = [&](bool always) {
        while (merged < blocks->count && found[static_cast<std::size_t>(merged)].done.load()) {
            if (!mergeBlock(merged)) {
                return false;
            }
            ++merged;
        }
        const auto now = std::chrono::steady_clock::now();
        if (control.stop.stop_requested()) {
            stopped = true;
        } else if (control.progress &&
                   (always || !lastProgress || now - *lastProgress >= kProgressInterval)) {
            lastProgress = now;
            stopped = !control.progress(read.load());
        }
        return !stopped;
    };
    BlockRun run(blocks->count, control.stop);
    run.run(
        threadsFor(*blocks), work, [&] { return listen(false); }, true);
    if (!ended && !stopped) {
        (void)listen(true); // the blocks that ended after the last wait, and all that was read
    }
    return !stopped && !control.stop.stop_requested();
}

namespace {

// What a block's own scan, from its first start, found: how many, the first few of them (to
// tell where a scan from a later start falls in step with it) and where the last one ends; and
// all of them while the lists of all blocks stay within kListedBytes.
struct BlockCount {
    static constexpr std::size_t kKept = 16;
    std::uint64_t count = 0;
    std::uint64_t kept[kKept] = {};
    std::uint64_t lastEnd = 0;
    // Every match counted, in chunks of one size: the memory freed between two Replace Alls is
    // taken again whole, where lists grown by doubling left the freed smaller ones resident.
    struct List {
        static constexpr std::size_t kChunk = 4096;
        std::vector<std::unique_ptr<std::uint32_t[]>> chunks;
        std::size_t size = 0;
        [[nodiscard]] std::uint32_t operator[](std::size_t k) const {
            return chunks[k / kChunk][k % kChunk];
        }
        // Copies the entries [from, size) to out.
        void copyTo(std::uint32_t* out, std::size_t from) const {
            while (from < size) {
                const std::size_t n = std::min(kChunk - from % kChunk, size - from);
                std::copy_n(chunks[from / kChunk].get() + from % kChunk, n, out);
                out += n;
                from += n;
            }
        }
    } list;
    bool listed = true;              // list holds every match counted
    std::vector<std::uint32_t> head; // out of step: the matches before list[skip] falls in step
    std::size_t skip = 0;
    // Filled in on the calling thread once every block is counted: where the scan that finds
    // this block's share of the matches starts, and where in the array its places go.
    std::uint64_t start = 0;
    std::uint64_t trueCount = 0;
    std::uint64_t index = 0;
};

// What the blocks' lists may hold together: with what else a search holds, within what a
// Replace All refused for its count may cost (64 MiB).
constexpr std::uint64_t kListedBytes = std::uint64_t{48} << 20;

} // namespace

MatchPlaces placeEach(std::span<const std::byte> bytes, std::span<const std::byte> pattern,
                      std::uint64_t most, const SearchControl& control) {
    MatchPlaces result;
    const std::optional<Blocks> blocks = blocksOf(bytes.size(), pattern.size(), 0, kWholeBuffer);
    if (!blocks) {
        return result;
    }
    const std::uint64_t length = pattern.size();
    std::vector<BlockCount> counts(static_cast<std::size_t>(blocks->count));
    std::atomic<std::uint64_t> read{0};
    std::atomic<std::uint64_t> listedBytes{0};
    std::optional<std::chrono::steady_clock::time_point> lastProgress;
    bool stopped = false;
    // A block not listed is read again by the second pass: progress counts its bytes twice
    // over the whole, which they are about.
    std::uint64_t readBefore = 0;
    const auto poll = [&](bool always) {
        const auto now = std::chrono::steady_clock::now();
        if (control.stop.stop_requested()) {
            stopped = true;
        } else if (control.progress &&
                   (always || !lastProgress || now - *lastProgress >= kProgressInterval)) {
            lastProgress = now;
            stopped =
                !control.progress(std::min<std::uint64_t>(readBefore + read.load(), bytes.size()));
        }
        return !stopped;
    };
    const auto bytesOf = [&](std::uint64_t i) {
        return blocks->last(i) - blocks->first(i) + length - 1;
    };
    const auto unlist = [&](BlockCount& block) {
        listedBytes.fetch_sub(block.list.chunks.size() * BlockCount::List::kChunk *
                              sizeof(std::uint32_t));
        block.list = {};
        block.listed = false;
    };

    // The first pass counts each block as a scan from its first start finds it, and lists the
    // matches while the lists have room.
    {
        BlockRun run(blocks->count, control.stop);
        run.run(
            threadsFor(*blocks),
            [&](std::uint64_t i) {
                BlockCount& block = counts[static_cast<std::size_t>(i)];
                std::uint64_t at = blocks->first(i);
                // Where the next match goes in the block's last chunk, and that chunk's end.
                std::uint32_t* cursor = nullptr;
                std::uint32_t* chunkEnd = nullptr;
                const auto note = [&](std::uint64_t match) {
                    if (block.count < BlockCount::kKept) {
                        block.kept[block.count] = match;
                    }
                    if (block.listed && cursor == chunkEnd) {
                        constexpr std::size_t chunk =
                            BlockCount::List::kChunk * sizeof(std::uint32_t);
                        if (listedBytes.fetch_add(chunk) + chunk > kListedBytes) {
                            listedBytes.fetch_sub(chunk);
                            unlist(block);
                        } else {
                            try {
                                block.list.chunks.push_back(
                                    std::make_unique_for_overwrite<std::uint32_t[]>(
                                        BlockCount::List::kChunk));
                                cursor = block.list.chunks.back().get();
                                chunkEnd = cursor + BlockCount::List::kChunk;
                            } catch (const std::bad_alloc&) {
                                listedBytes.fetch_sub(chunk);
                                unlist(block);
                            }
                        }
                    }
                    if (block.listed) {
                        *cursor++ = static_cast<std::uint32_t>(match);
                    }
                    ++block.count;
                    at = match + length;
                };
                if (length == 2) {
                    constexpr std::size_t kBatch = 256;
                    std::uint32_t found[kBatch];
                    std::uint64_t from = at;
                    while (from < blocks->last(i)) {
                        const PairRun run = findPairs(
                            bytes.data() + from, static_cast<std::size_t>(blocks->last(i) - from),
                            pattern[0], pattern[1], found, kBatch);
                        for (std::size_t k = 0; k < run.found; ++k) {
                            note(from + found[k]);
                        }
                        if (run.found < kBatch) {
                            break;
                        }
                        from += run.resume;
                    }
                } else {
                    while (const std::optional<std::uint64_t> match =
                               firstMatch(bytes, pattern, at, blocks->last(i))) {
                        note(*match);
                    }
                }
                block.lastEnd = at;
                if (block.listed && !block.list.chunks.empty()) {
                    block.list.size =
                        (block.list.chunks.size() - 1) * BlockCount::List::kChunk +
                        static_cast<std::size_t>(cursor - block.list.chunks.back().get());
                }
                read.fetch_add(bytesOf(i));
                return true;
            },
            [&] { return poll(false); }, false);
    }
    if (stopped || !poll(true)) {
        result.stopped = true;
        return result;
    }

    // A match may run across a block's edge: the next block's share then starts where it ends,
    // and a scan from there falls in step with the block's own at the first match both find.
    std::uint64_t next = 0;
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < blocks->count; ++i) {
        BlockCount& block = counts[static_cast<std::size_t>(i)];
        block.start = std::max(next, blocks->first(i));
        block.index = total;
        if (next <= blocks->first(i)) {
            block.trueCount = block.count;
            if (block.count != 0) {
                next = block.lastEnd;
            }
        } else {
            std::uint64_t at = next;
            std::vector<std::uint32_t>& head = block.head;
            std::size_t kept = 0;
            const std::size_t keptCount = static_cast<std::size_t>(
                block.listed ? block.count
                             : std::min<std::uint64_t>(block.count, BlockCount::kKept));
            const auto keptAt = [&](std::size_t k) -> std::uint64_t {
                return block.listed ? block.list[k] : block.kept[k];
            };
            bool inStep = false;
            std::uint64_t found = 0;
            while (const std::optional<std::uint64_t> match =
                       firstMatch(bytes, pattern, at, blocks->last(i))) {
                while (kept < keptCount && keptAt(kept) < *match) {
                    ++kept;
                }
                if (kept < keptCount && keptAt(kept) == *match) {
                    inStep = true;
                    break;
                }
                if (block.listed) {
                    head.push_back(static_cast<std::uint32_t>(*match));
                }
                ++found;
                at = *match + length;
            }
            // Not in step within what was kept: the scan from next counted the whole block.
            if (inStep) {
                block.trueCount = found + (block.count - kept);
                next = block.lastEnd;
            } else {
                block.trueCount = found;
                next = found != 0 ? at : next;
            }
            block.skip = inStep ? kept : block.list.size;
        }
        total += block.trueCount;
    }
    if (total > most) {
        result.tooMany = true;
        return result;
    }
    if (total == 0) {
        return result;
    }

    // The second pass puts each block's share where the counts put it: copied from its list, or
    // found again. Not zeroed: the workers touch its pages first, each its own share (bad_alloc
    // goes to the caller).
    PlaceMemory places = placeMemory(static_cast<std::size_t>(total));
    readBefore = read.exchange(0);
    {
        std::uint32_t* out = places.get();
        BlockRun run(blocks->count, control.stop);
        run.run(
            threadsFor(*blocks),
            [&](std::uint64_t i) {
                BlockCount& block = counts[static_cast<std::size_t>(i)];
                std::uint32_t* to = out + block.index;
                if (block.listed) {
                    std::copy(block.head.begin(), block.head.end(), to);
                    block.list.copyTo(to + block.head.size(), block.skip);
                    block.list = {};
                    std::vector<std::uint32_t>().swap(block.head);
                    return true;
                }
                std::uint64_t at = block.start;
                for (std::uint64_t k = 0; k < block.trueCount; ++k) {
                    const std::optional<std::uint64_t> match =
                        firstMatch(bytes, pattern, at, blocks->last(i));
                    to[k] = static_cast<std::uint32_t>(*match);
                    at = *match + length;
                }
                read.fetch_add(bytesOf(i));
                return true;
            },
            [&] { return poll(false); }, false);
    }
    if (stopped || control.stop.stop_requested()) {
        result.stopped = true;
        return result;
    }
    // Each match is looked for from the end of the one before: none overlap.
    result.places = PlaceList(std::move(places), static_cast<std::size_t>(total), length);
    return result;
}

std::optional<std::uint64_t> findBytes(const Document& document, std::span<const std::byte> pattern,
                                       std::uint64_t from, std::uint64_t until,
                                       const SearchProgress& progress) {
    const ByteLease lease = document.lend();
    return findIn(lease.bytes(), pattern, from, until, SearchDirection::Forward,
                  SearchControl{{}, progress});
}

std::optional<std::uint64_t> findBytesBefore(const Document& document,
                                             std::span<const std::byte> pattern,
                                             std::uint64_t before, std::uint64_t from,
                                             const SearchProgress& progress) {
    const ByteLease lease = document.lend();
    return findIn(lease.bytes(), pattern, from, before, SearchDirection::Backward,
                  SearchControl{{}, progress});
}

} // namespace bytegrid
