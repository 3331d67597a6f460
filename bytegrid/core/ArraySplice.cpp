#include "bytegrid/core/ArraySplice.h"

#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <latch>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace bytegrid {

namespace {

// Holds the array's lock while its data are touched, so that nobody resizes it meanwhile.
class DataAccess {
public:
    explicit DataAccess(SAFEARRAY* array) : m_array(array) {
        if (FAILED(SafeArrayAccessData(array, &m_data))) {
            m_array = nullptr;
            m_data = nullptr;
        }
    }
    ~DataAccess() {
        if (m_array != nullptr) {
            (void)SafeArrayUnaccessData(m_array);
        }
    }
    DataAccess(const DataAccess&) = delete;
    DataAccess& operator=(const DataAccess&) = delete;

    [[nodiscard]] std::byte* data() const { return static_cast<std::byte*>(m_data); }

private:
    SAFEARRAY* m_array;
    void* m_data = nullptr;
};

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

Error resizeError(HRESULT hr, std::uint64_t from, std::uint64_t to) {
    std::string why;
    switch (hr) {
    case DISP_E_ARRAYISLOCKED:
        why = "its owner holds it locked";
        break;
    case E_OUTOFMEMORY:
        why = "there is not enough memory";
        break;
    default:
        why = "SafeArrayRedim failed with " + hex(static_cast<std::uint32_t>(hr));
        break;
    }
    return Error{"cannot resize the buffer from " + std::to_string(from) + " to " +
                 std::to_string(to) + " bytes: " + why};
}

Expected<Done> resize(SAFEARRAY* array, std::uint64_t from, std::uint64_t to) {
    SAFEARRAYBOUND bound = array->rgsabound[0];
    bound.cElements = static_cast<ULONG>(to);
    const HRESULT hr = SafeArrayRedim(array, &bound);
    if (FAILED(hr)) {
        return resizeError(hr, from, to);
    }
    return Done{};
}

Error lockError() {
    return Error{"cannot reach the buffer's bytes: SafeArrayAccessData failed"};
}

} // namespace

SAFEARRAY* byteArrayOf(const VARIANT* owner) {
    if (owner == nullptr) {
        return nullptr;
    }
    SAFEARRAY* array = nullptr;
    if (owner->vt == (VT_ARRAY | VT_UI1)) {
        array = owner->parray;
    } else if (owner->vt == (VT_BYREF | VT_ARRAY | VT_UI1) && owner->pparray != nullptr) {
        array = *owner->pparray;
    }
    if (array == nullptr || array->cDims != 1 || array->cbElements != 1) {
        return nullptr;
    }
    return array;
}

std::uint64_t lengthOf(const SAFEARRAY* array) {
    return array == nullptr ? 0 : array->rgsabound[0].cElements;
}

std::size_t readArray(SAFEARRAY* array, std::uint64_t offset, std::span<std::byte> out) {
    const std::uint64_t length = lengthOf(array);
    if (offset >= length || out.empty()) {
        return 0;
    }
    const DataAccess access(array);
    if (access.data() == nullptr) {
        return 0;
    }
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), length - offset));
    std::memcpy(out.data(), access.data() + offset, count);
    return count;
}

namespace {

// A lock is the owner's (the grid holds none between calls), who is reading or writing the
// bytes, so they are not changed in place either.
Expected<Done> checkChangeable(const SAFEARRAY* array, std::uint64_t length,
                               std::uint64_t newLength) {
    if (array->cLocks != 0) {
        return Error{"cannot change the buffer: its owner holds it locked"};
    }
    if (newLength != length && (array->fFeatures & (FADF_FIXEDSIZE | FADF_STATIC)) != 0) {
        return Error{"cannot resize the buffer from " + std::to_string(length) + " to " +
                     std::to_string(newLength) + " bytes: its owner made it fixed in size"};
    }
    return Done{};
}

// removedBytes: the bytes removed, to put back should the array refuse to shrink; empty when
// there is no copy of them.
Expected<Done> splice(SAFEARRAY* array, std::uint64_t offset, std::uint64_t removed,
                      std::span<const std::byte> inserted,
                      std::span<const std::byte> removedBytes) {
    if (array == nullptr) {
        return Error{"there is no buffer to change"};
    }
    const std::uint64_t length = lengthOf(array);
    if (offset > length || removed > length - offset) {
        return Error{"cannot change " + std::to_string(removed) + " bytes at offset " +
                     hex(offset) + ": the buffer holds " + std::to_string(length)};
    }
    const std::uint64_t added = inserted.size();
    if (added > removed && added - removed > kMaxBufferLength - length) {
        return Error{"cannot insert " + std::to_string(added - removed) +
                     " bytes: the buffer would pass its limit of " +
                     std::to_string(kMaxBufferLength) + " bytes"};
    }
    const std::uint64_t newLength = length - removed + added;
    const std::uint64_t tail = length - offset - removed;
    // Refused before anything moves: a shrink comes after the tail has moved.
    if (Expected<Done> changeable = checkChangeable(array, length, newLength); !changeable) {
        return changeable;
    }
    if (newLength > length) {
        // Grow first, unlocked; the new room at the end is then filled by moving the tail.
        Expected<Done> grown = resize(array, length, newLength);
        if (!grown) {
            return grown;
        }
    }
    {
        const DataAccess access(array);
        std::byte* data = access.data();
        if (data == nullptr && newLength != 0) {
            if (newLength > length) {
                (void)resize(array, newLength, length);
            }
            return lockError();
        }
        if (tail != 0 && added != removed) {
            std::memmove(data + offset + added, data + offset + removed,
                         static_cast<std::size_t>(tail));
        }
        if (added != 0) {
            std::memcpy(data + offset, inserted.data(), static_cast<std::size_t>(added));
        }
    }
    if (newLength < length) {
        Expected<Done> shrunk = resize(array, length, newLength);
        if (!shrunk) {
            // Put the bytes back as they were: the array still has its old length.
            const DataAccess access(array);
            if (std::byte* data = access.data()) {
                std::memmove(data + offset + removed, data + offset + added,
                             static_cast<std::size_t>(tail));
                if (removedBytes.size() == removed) {
                    std::memcpy(data + offset, removedBytes.data(),
                                static_cast<std::size_t>(removed));
                } else {
                    return Error{shrunk.error().message + "; the " + std::to_string(removed) +
                                 " bytes at offset " + hex(offset) +
                                 " were overwritten and are lost"};
                }
            }
            return shrunk;
        }
    }
    return Done{};
}

} // namespace

Expected<Done> spliceArray(SAFEARRAY* array, std::uint64_t offset,
                           std::span<const std::byte> removed,
                           std::span<const std::byte> inserted) {
    return splice(array, offset, removed.size(), inserted, removed);
}

Expected<Done> spliceArray(SAFEARRAY* array, std::uint64_t offset, std::uint64_t removed,
                           std::span<const std::byte> inserted) {
    return splice(array, offset, removed, inserted, {});
}

namespace {

// Short runs are copied inline: at millions of places the library's calls for each gap and
// each place's new bytes cost more than the copies. Every byte is read before any is written,
// so the two may overlap. n at most 2 N.
template <std::size_t N> void moveTwo(std::byte* to, const std::byte* from, std::size_t n) {
    std::byte head[N];
    std::byte tail[N];
    std::memcpy(head, from, N);
    std::memcpy(tail, from + n - N, N);
    std::memcpy(to, head, N);
    std::memcpy(to + n - N, tail, N);
}

constexpr std::size_t kBlock = 64;

// n at most kBlock.
void moveShort(std::byte* to, const std::byte* from, std::size_t n) {
    if (n >= 32) {
        moveTwo<32>(to, from, n);
    } else if (n >= 16) {
        moveTwo<16>(to, from, n);
    } else if (n >= 8) {
        moveTwo<8>(to, from, n);
    } else if (n >= 4) {
        moveTwo<4>(to, from, n);
    } else if (n >= 2) {
        moveTwo<2>(to, from, n);
    } else if (n == 1) {
        *to = *from;
    }
}

// A place's new bytes: a few, as a rule.
void put(std::byte* to, std::span<const std::byte> bytes) {
    if (bytes.size() <= kBlock) {
        moveShort(to, bytes.data(), bytes.size());
    } else {
        std::memcpy(to, bytes.data(), bytes.size());
    }
}

// Moves n bytes down to a lower address. A gap of a kilobyte or more goes by the processor's
// string move: memmove takes that only from a few kilobytes on, and below that its vector loop
// costs a shrink at a million places about a quarter more. (Upwards the string move is slower
// than the blocks of moveUp.)
void moveDown(std::byte* to, const std::byte* from, std::size_t n) {
#if defined(__x86_64__)
    if (n >= 1024) {
        asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(n) : : "memory");
        return;
    }
#endif
    if (n > 16 * kBlock) {
        std::memmove(to, from, n);
        return;
    }
    while (n > kBlock) {
        std::byte block[kBlock]; // read whole before written: the two may overlap
        std::memcpy(block, from, kBlock);
        std::memcpy(to, block, kBlock);
        to += kBlock;
        from += kBlock;
        n -= kBlock;
    }
    moveShort(to, from, n);
}

// Moves n bytes up to a higher address, from the end down. memmove copies each short piece
// upwards, and against a pass that goes down through the buffer that costs about twice as much.
// The processor reads ahead downwards less well than upwards: asked for the bytes a few pages
// below, a grow at a hundred thousand places or more takes a fifth less.
void moveUp(std::byte* to, const std::byte* from, std::size_t n) {
    constexpr std::uintptr_t kAhead = 4096;
    if (to < from) {
        std::memmove(to, from, n);
        return;
    }
    while (n >= kBlock) {
        n -= kBlock;
        // Only a hint, which never faults: the address may lie before the buffer.
        __builtin_prefetch(
            reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(from + n) - kAhead));
        std::byte block[kBlock]; // read whole before written: the two may overlap
        std::memcpy(block, from + n, kBlock);
        std::memcpy(to + n, block, kBlock);
    }
    moveShort(to, from, n);
}

// A change at many places, worked in place on data of the old and of the new length (the
// larger of the two is there).
struct Change {
    const Places& places;
    std::size_t count;
    std::uint64_t removed;
    std::span<const std::byte> inserted;
    std::uint64_t length;
    std::uint64_t newLength;

    [[nodiscard]] bool grows() const { return newLength > length; }
    // Where the k-th place's new bytes go (modulo 2^64, as the sum of the changes before).
    [[nodiscard]] std::uint64_t to(std::size_t k) const {
        return places.at(k) + (inserted.size() - removed) * k;
    }
    [[nodiscard]] std::uint64_t sourceEnd(std::size_t k1) const {
        return k1 < count ? places.at(k1) : length;
    }
    // The first of the places [lo, hi) at or after offset, found by halving; hi if none is.
    [[nodiscard]] std::size_t firstAtOrAfter(std::uint64_t offset, std::size_t lo,
                                             std::size_t hi) const {
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (places.at(mid) < offset) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return lo;
    }
};

// One thread's part: the places [k0, k1) and the bytes [begin, end) that they and the gaps
// after them occupy. A neighbour's slice overwrites [savedBegin, savedEnd) of it before this
// one has read it, so those bytes are read from a copy made before anyone wrote.
struct Slice {
    std::size_t k0 = 0;
    std::size_t k1 = 0;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t savedBegin = 0;
    std::uint64_t savedEnd = 0;
    std::byte* saved = nullptr;
};

// Sixteen bytes in a register; copied through memcpy, which the compiler turns into one
// unaligned load or store.
using Chunk = unsigned char __attribute__((vector_size(16)));

Chunk loadChunk(const std::byte* from) {
    Chunk chunk;
    std::memcpy(&chunk, from, sizeof chunk);
    return chunk;
}

void storeChunk(std::byte* to, Chunk chunk) {
    std::memcpy(to, &chunk, sizeof chunk);
}

// The gap after a place, from kFewestHeld to kMostHeld bytes, held in registers: every byte is
// read before any is written, so the copy may overlap its source and other stores may come in
// between. At millions of places a gap is a few dozen bytes, and the calls, the loop and the
// copy through the stack of the general move cost more than the bytes.
constexpr std::size_t kFewestHeld = 16;
constexpr std::size_t kMostHeld = 128;

class HeldGap {
public:
    HeldGap(const std::byte* from, std::size_t n) : m_n(n) {
        const std::size_t k = n >= 64 ? 4 : n >= 32 ? 2 : 1;
        for (std::size_t j = 0; j < k; ++j) {
            m_head[j] = loadChunk(from + 16 * j);
            m_tail[j] = loadChunk(from + n - 16 * (k - j));
        }
    }
    void storeTo(std::byte* to) const {
        const std::size_t k = m_n >= 64 ? 4 : m_n >= 32 ? 2 : 1;
        for (std::size_t j = 0; j < k; ++j) {
            storeChunk(to + 16 * j, m_head[j]);
            storeChunk(to + m_n - 16 * (k - j), m_tail[j]);
        }
    }

private:
    Chunk m_head[4];
    Chunk m_tail[4];
    std::size_t m_n;
};

// What a slice's loop reads for every place, taken into locals: the moves write through byte
// pointers, which may alias anything, and would make the compiler read the change's fields again
// at each place.
struct SliceLoop {
    const std::uint32_t* first;
    std::uint64_t drift;
    std::uint64_t removed;
    std::span<const std::byte> inserted;
    std::size_t q;
    // The inserted bytes padded to a chunk, when q <= 16: one store puts them, and the gap's
    // stores after it put right what it wrote past them.
    Chunk insertedChunk{};
    bool chunked;

    explicit SliceLoop(const Change& c)
        : first(c.places.first.data()), drift(static_cast<std::uint64_t>(c.places.drift)),
          removed(c.removed), inserted(c.inserted), q(c.inserted.size()),
          chunked(q <= sizeof(Chunk)) {
        if (chunked && q != 0) {
            std::memcpy(&insertedChunk, inserted.data(), q);
        }
    }
    [[nodiscard]] std::uint64_t at(std::size_t i) const { return first[i] + drift * i; }
    // The gap of n bytes at from moves to just behind the place's new bytes at to, in
    // registers when it is short enough.
    [[nodiscard]] bool heldMove(std::byte* to, const std::byte* from, std::uint64_t n) const {
        if (!chunked || n > kMostHeld || n < kFewestHeld) {
            return false;
        }
        const HeldGap gap(from, static_cast<std::size_t>(n));
        storeChunk(to, insertedChunk);
        gap.storeTo(to + q);
        return true;
    }
};

// Asks for the two cache lines a few pages below at, to read or to write. Only a hint, which
// never faults: the address may lie before the buffer.
void prefetchBelow(const std::byte* at, bool forWriting) {
    constexpr std::uintptr_t kAhead = 4096;
    const std::uintptr_t below = reinterpret_cast<std::uintptr_t>(at) - kAhead;
    if (forWriting) {
        __builtin_prefetch(reinterpret_cast<const void*>(below), 1);
        __builtin_prefetch(reinterpret_cast<const void*>(below + 64), 1);
    } else {
        __builtin_prefetch(reinterpret_cast<const void*>(below));
        __builtin_prefetch(reinterpret_cast<const void*>(below + 64));
    }
}

// Growing goes from the back: the copy is at the slice's start.
void growSlice(std::byte* data, const Change& c, const Slice& s) {
    const SliceLoop l(c);
    const std::uint64_t savedBegin = s.savedBegin;
    const std::uint64_t savedEnd = s.savedEnd;
    const std::byte* saved = s.saved;
    std::uint64_t until = s.end;
    std::uint64_t to = s.k1 < c.count ? c.to(s.k1) : c.newLength;
    for (std::size_t i = s.k1; i-- > s.k0;) {
        const std::uint64_t place = l.at(i);
        const std::uint64_t from = place + l.removed;
        to -= until - from;
        // Going down, the processor fetches ahead less well than going up, and at millions of
        // places the gaps are too short for it to catch on: asked for the lines that the
        // places a few pages on read and write, a grow at ten million places takes a tenth to
        // a fifth less.
        prefetchBelow(data + from, false);
        prefetchBelow(data + to, true);
        if (from < savedEnd || !l.heldMove(data + to - l.q, data + from, until - from)) {
            const std::uint64_t split = std::clamp(savedEnd, from, until);
            if (until > split && to != from) {
                moveUp(data + to + (split - from), data + split,
                       static_cast<std::size_t>(until - split));
            }
            if (split > from) {
                std::memcpy(data + to, saved + (from - savedBegin),
                            static_cast<std::size_t>(split - from));
            }
            put(data + to - l.q, l.inserted);
        }
        to -= l.q;
        until = place;
    }
}

// Shrinking goes from the front, so that nothing is overwritten before it has moved: the copy
// is at the slice's end.
void shrinkSlice(std::byte* data, const Change& c, const Slice& s) {
    const SliceLoop l(c);
    const std::uint64_t savedBegin = s.savedBegin;
    const std::byte* saved = s.saved;
    const std::uint64_t end = s.end;
    std::uint64_t to = c.to(s.k0);
    for (std::size_t i = s.k0; i < s.k1; ++i) {
        const std::uint64_t from = l.at(i) + l.removed;
        const std::uint64_t until = i + 1 < s.k1 ? l.at(i + 1) : end;
        if (until > savedBegin || !l.heldMove(data + to, data + from, until - from)) {
            put(data + to, l.inserted);
            const std::uint64_t split = std::clamp(savedBegin, from, until);
            const std::uint64_t gapTo = to + l.q;
            if (split > from && gapTo != from) {
                moveDown(data + gapTo, data + from, static_cast<std::size_t>(split - from));
            }
            if (until > split) {
                std::memcpy(data + gapTo + (split - from), saved + (split - savedBegin),
                            static_cast<std::size_t>(until - split));
            }
        }
        to += l.q + (until - from);
    }
}

// Below this many bytes behind the first place one thread moves them all.
constexpr std::uint64_t kFewestThreadedBytes = std::uint64_t{16} << 20;
constexpr unsigned kMostSpliceThreads = 64;

unsigned spliceThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int allowed = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
    return std::clamp(allowed > 0 ? static_cast<unsigned>(allowed) : cores, 1u, kMostSpliceThreads);
}

// The slices for up to threads threads, cut where the bytes behind the first place are shared
// out evenly, with the bytes each must save: fewer slices when the saved bytes would pass
// savedMost or reach past the neighbouring slice. One slice when nothing is worth sharing.
std::vector<Slice> planSlices(const Change& c, unsigned threads, std::uint64_t savedMost,
                              std::uint64_t& savedTotal) {
    const std::uint64_t start = c.places.at(0);
    const std::uint64_t delta =
        c.grows() ? c.inserted.size() - c.removed : c.removed - c.inserted.size();
    savedTotal = 0;
    if (c.length - start >= kFewestThreadedBytes && delta != 0) {
        for (unsigned n = threads; n >= 2; --n) {
            std::vector<std::size_t> cuts = {0};
            for (unsigned t = 1; t < n; ++t) {
                const std::uint64_t target = start + (c.length - start) / n * t;
                const std::size_t cut = c.firstAtOrAfter(target, cuts.back() + 1, c.count);
                if (cut < c.count) {
                    cuts.push_back(cut);
                }
            }
            cuts.push_back(c.count);
            std::vector<Slice> slices;
            std::uint64_t total = 0;
            bool fits = cuts.size() > 2;
            for (std::size_t j = 0; j + 1 < cuts.size() && fits; ++j) {
                Slice s;
                s.k0 = cuts[j];
                s.k1 = cuts[j + 1];
                s.begin = c.places.at(s.k0);
                s.end = c.sourceEnd(s.k1);
                // Growing, the slice before writes the first k0 * delta bytes of this one;
                // shrinking, the slice after writes the last k1 * delta bytes.
                const std::uint64_t hazard =
                    c.grows() ? delta * s.k0 : (s.k1 < c.count ? delta * s.k1 : 0);
                fits = hazard <= s.end - s.begin;
                s.savedBegin = c.grows() ? s.begin : s.end - hazard;
                s.savedEnd = c.grows() ? s.begin + hazard : s.end;
                total += hazard;
                slices.push_back(s);
            }
            if (fits && total <= savedMost) {
                savedTotal = total;
                return slices;
            }
        }
    }
    Slice whole;
    whole.k1 = c.count;
    whole.begin = start;
    whole.end = c.length;
    whole.savedBegin = whole.savedEnd = c.grows() ? whole.begin : whole.end;
    return {whole};
}

void moveSlice(std::byte* data, const Change& c, const Slice& s) {
    if (c.grows()) {
        growSlice(data, c, s);
    } else {
        shrinkSlice(data, c, s);
    }
}

// A slice moves in parts of about this many of its bytes, so that the calling thread can tell
// how far the move has got between two of its own parts.
constexpr std::uint64_t kPartBytes = std::uint64_t{8} << 20;
constexpr auto kAlongEvery = std::chrono::milliseconds(20);

// How far the whole move has got, and the calling thread's telling of it.
class MoveWatch {
public:
    explicit MoveWatch(const SpliceProgress& along) : m_along(along) {}

    void moved(std::uint64_t bytes) { m_moved.fetch_add(bytes, std::memory_order_relaxed); }
    // On the calling thread only. A listener that throws is not told again: the move, half
    // done, must go on to its end.
    void tell() {
        const auto now = std::chrono::steady_clock::now();
        if (m_hears && now - m_told >= kAlongEvery) {
            try {
                m_along(m_moved.load(std::memory_order_relaxed));
            } catch (...) {
                m_hears = false;
            }
            m_told = now;
        }
    }
    [[nodiscard]] bool hears() const { return m_hears; }

private:
    const SpliceProgress& m_along;
    bool m_hears = static_cast<bool>(m_along);
    std::atomic<std::uint64_t> m_moved{0};
    std::chrono::steady_clock::time_point m_told{}; // the first part is told at once
};

// The slice in parts, in the order its move goes (a grow from the back, a shrink from the
// front): a part is the places [k0, k1) of the slice and the gaps behind them, and ends the
// slice's own way where the slice does. after() follows every part.
template <typename After>
void moveSliceInParts(std::byte* data, const Change& c, const Slice& s, After after) {
    Slice part = s;
    if (c.grows()) {
        for (std::size_t k1 = s.k1; k1 > s.k0;) {
            const std::uint64_t end = k1 == s.k1 ? s.end : c.places.at(k1);
            const std::uint64_t from = end - std::min(end - c.places.at(s.k0), kPartBytes);
            part.k0 = std::min(c.firstAtOrAfter(from, s.k0, k1), k1 - 1);
            part.k1 = k1;
            part.end = end;
            moveSlice(data, c, part);
            after(end - c.places.at(part.k0));
            k1 = part.k0;
        }
    } else {
        for (std::size_t k0 = s.k0; k0 < s.k1;) {
            const std::uint64_t begin = c.places.at(k0);
            const std::uint64_t until = begin + std::min(s.end - begin, kPartBytes);
            part.k0 = k0;
            part.k1 = std::max(c.firstAtOrAfter(until, k0, s.k1), k0 + 1);
            part.end = part.k1 == s.k1 ? s.end : c.places.at(part.k1);
            moveSlice(data, c, part);
            after(part.end - begin);
            k0 = part.k1;
        }
    }
}

void saveSlice(const std::byte* data, const Slice& s) {
    if (s.savedEnd > s.savedBegin) {
        std::memcpy(s.saved, data + s.savedBegin,
                    static_cast<std::size_t>(s.savedEnd - s.savedBegin));
    }
}

// The slices' saved bytes: fresh memory, advised for huge pages, since the first touch of tens
// of megabytes of small pages would cost more than the copy.
class SavedBytes {
public:
    SavedBytes() = default;
    SavedBytes(const SavedBytes&) = delete;
    SavedBytes& operator=(const SavedBytes&) = delete;
    ~SavedBytes() {
        if (m_data != nullptr) {
            ::munmap(m_data, m_size);
        }
    }
    bool allocate(std::size_t size) {
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            return false;
        }
        (void)::madvise(p, size, MADV_HUGEPAGE);
        m_data = static_cast<std::byte*>(p);
        m_size = size;
        return true;
    }
    [[nodiscard]] std::byte* get() const { return m_data; }

private:
    std::byte* m_data = nullptr;
    std::size_t m_size = 0;
};

// Moves every byte of the change once, on as many threads as the plan allows: every slice
// first saves the bytes a neighbour will overwrite, and only once all have, any moves. The
// calling thread tells along how far the move has got, between its own parts and while it waits
// for the others.
void moveEach(std::byte* data, const Change& c, unsigned threads, const SpliceProgress& along) {
    MoveWatch watch(along);
    const auto mineMoved = [&](std::uint64_t bytes) {
        watch.moved(bytes);
        watch.tell();
    };
    // What the copies may cost: within what a replace of every match may take beside the
    // buffer.
    const std::uint64_t savedMost = (std::uint64_t{32} << 20) + 8 * std::uint64_t{c.count};
    std::uint64_t savedTotal = 0;
    std::vector<Slice> slices = planSlices(c, threads, savedMost, savedTotal);
    SavedBytes saved;
    if (slices.size() > 1 && !saved.allocate(static_cast<std::size_t>(savedTotal))) {
        slices = planSlices(c, 1, 0, savedTotal);
    }
    if (slices.size() == 1) {
        moveSliceInParts(data, c, slices.front(), mineMoved);
        return;
    }
    std::byte* next = saved.get();
    for (Slice& s : slices) {
        s.saved = next;
        next += s.savedEnd - s.savedBegin;
    }
    std::latch allSaved(static_cast<std::ptrdiff_t>(slices.size()));
    std::mutex doneMutex;
    std::condition_variable allDone;
    std::size_t working = slices.size() - 1; // the workers not done, under doneMutex
    std::vector<std::jthread> workers;
    workers.reserve(slices.size() - 1);
    try {
        for (std::size_t j = 1; j < slices.size(); ++j) {
            workers.emplace_back([&, j] {
                saveSlice(data, slices[j]);
                allSaved.arrive_and_wait();
                moveSliceInParts(data, c, slices[j],
                                 [&](std::uint64_t bytes) { watch.moved(bytes); });
                const std::lock_guard lock(doneMutex);
                --working;
                allDone.notify_one();
            });
        }
    } catch (const std::system_error&) {
        // The slices without a thread are this thread's. No worker is done yet: all wait for
        // this thread's slices to be saved.
        const std::lock_guard lock(doneMutex);
        working = workers.size();
    }
    const std::size_t mine = slices.size() - workers.size();
    const auto isMine = [&](std::size_t j) { return j == 0 || j > workers.size(); };
    for (std::size_t j = 0; j < slices.size(); ++j) {
        if (isMine(j)) {
            saveSlice(data, slices[j]);
        }
    }
    allSaved.count_down(static_cast<std::ptrdiff_t>(mine));
    allSaved.wait();
    for (std::size_t j = 0; j < slices.size(); ++j) {
        if (isMine(j)) {
            moveSliceInParts(data, c, slices[j], mineMoved);
        }
    }
    if (watch.hears()) {
        std::unique_lock lock(doneMutex);
        while (!allDone.wait_for(lock, kAlongEvery, [&] { return working == 0; })) {
            lock.unlock();
            watch.tell();
            lock.lock();
        }
    }
}

} // namespace

Expected<Done> spliceEach(SAFEARRAY* array, const Places& places,
                          std::span<const std::byte> removed, std::span<const std::byte> inserted,
                          const SpliceProgress& along) {
    if (array == nullptr) {
        return Error{"there is no buffer to change"};
    }
    const std::size_t count = places.first.size();
    if (count == 0) {
        return Done{};
    }
    const std::uint64_t length = lengthOf(array);
    const std::uint64_t p = removed.size();
    const std::uint64_t q = inserted.size();
    // The first place not apart from the one before it, unless the gap their maker vouches for
    // is enough; before it the places rise, so the first one outside the buffer is found by
    // halving.
    const std::span<const std::uint32_t> first = places.first;
    const std::int64_t least = static_cast<std::int64_t>(p) - places.drift;
    const bool vouched = places.gap != 0 && static_cast<std::int64_t>(places.gap) >= least;
    std::size_t bad = count;
    for (std::size_t i = 1; i < count && !vouched; ++i) {
        if (static_cast<std::int64_t>(first[i]) - static_cast<std::int64_t>(first[i - 1]) < least) {
            bad = i;
            break;
        }
    }
    const auto outside = [&](std::size_t i) {
        const std::uint64_t at = places.at(i);
        return at > length || p > length - at;
    };
    std::size_t lo = 0;
    std::size_t hi = bad;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (outside(mid)) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    bad = lo;
    if (bad < count) {
        return Error{"cannot change " + std::to_string(p) + " bytes at offset " +
                     hex(places.at(bad)) + ": the buffer holds " + std::to_string(length)};
    }
    if (q > p && (q - p) > (kMaxBufferLength - length) / count) {
        return Error{"cannot replace " + std::to_string(count) + " times " + std::to_string(p) +
                     " bytes with " + std::to_string(q) +
                     ": the buffer would grow past its limit of " +
                     std::to_string(kMaxBufferLength) + " bytes"};
    }
    const std::uint64_t newLength = q >= p ? length + (q - p) * count : length - (p - q) * count;
    if (Expected<Done> changeable = checkChangeable(array, length, newLength); !changeable) {
        return changeable;
    }
    if (newLength > length) {
        Expected<Done> grown = resize(array, length, newLength);
        if (!grown) {
            return grown;
        }
    }
    {
        const DataAccess access(array);
        std::byte* data = access.data();
        if (data == nullptr) {
            if (newLength > length) {
                (void)resize(array, newLength, length);
            }
            return lockError();
        }
        moveEach(data, Change{places, count, p, inserted, length, newLength}, spliceThreads(),
                 along);
    }
    if (newLength < length) {
        Expected<Done> shrunk = resize(array, length, newLength);
        if (!shrunk) {
            // The array kept its old length: the same change the other way puts it back.
            const DataAccess access(array);
            if (std::byte* data = access.data()) {
                const Places after{places.first,
                                   places.drift + static_cast<std::int64_t>(q) -
                                       static_cast<std::int64_t>(p),
                                   places.gap};
                moveEach(data, Change{after, count, q, removed, newLength, length}, 1, {});
            }
            return shrunk;
        }
    }
    return Done{};
}

} // namespace bytegrid
