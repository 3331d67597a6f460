#include "bytegrid/core/ByteOperation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace bytegrid {

namespace {

// Work between progress reports; a multiple of every unit and of any key's usual length.
constexpr std::size_t kPiece = std::size_t{4} << 20;

// The key laid out again and again over a block this long, so that the loop over the bytes
// reads two arrays side by side and the compiler can vectorise it.
constexpr std::size_t kPatternBytes = 4096;

template <class Op>
void keyed(std::span<const std::byte> in, std::span<std::byte> out, std::size_t phase,
           std::span<const std::byte> key, Op op) {
    const std::size_t period = kPatternBytes / key.size() * key.size();
    std::array<std::byte, kPatternBytes> pattern{};
    for (std::size_t j = 0; j < period; ++j) {
        pattern[j] = key[(phase + j) % key.size()];
    }
    for (std::size_t at = 0; at < in.size(); at += period) {
        const std::size_t count = std::min(period, in.size() - at);
        const std::byte* from = in.data() + at;
        std::byte* to = out.data() + at;
        for (std::size_t j = 0; j < count; ++j) {
            to[j] = op(from[j], pattern[j]);
        }
    }
}

template <class Word, Word (*swap)(Word)>
std::size_t swapUnits(std::span<const std::byte> from, std::span<std::byte> to) {
    std::size_t i = 0;
    for (; i + sizeof(Word) <= from.size(); i += sizeof(Word)) {
        Word word;
        std::memcpy(&word, from.data() + i, sizeof word);
        word = swap(word);
        std::memcpy(to.data() + i, &word, sizeof word);
    }
    return i;
}

std::uint16_t swap16(std::uint16_t w) {
    return __builtin_bswap16(w);
}
std::uint32_t swap32(std::uint32_t w) {
    return __builtin_bswap32(w);
}
std::uint64_t swap64(std::uint64_t w) {
    return __builtin_bswap64(w);
}

// Pieces are done a chunk at a time where the old bytes are compared with the new ones, so that
// the old ones are still in the cache when they are compared.
constexpr std::size_t kChunk = std::size_t{64} << 10;

// One piece of a range in place, [at, at + piece.size()) of it; not for a reversal.
void pieceInPlace(const ByteOperation& operation, std::span<std::byte> piece, std::size_t at) {
    switch (operation.kind) {
    case ByteOperationKind::Xor:
        keyed(piece, piece, at, operation.key, [](std::byte a, std::byte b) { return a ^ b; });
        break;
    case ByteOperationKind::And:
        keyed(piece, piece, at, operation.key, [](std::byte a, std::byte b) { return a & b; });
        break;
    case ByteOperationKind::Or:
        keyed(piece, piece, at, operation.key, [](std::byte a, std::byte b) { return a | b; });
        break;
    case ByteOperationKind::Not:
        std::transform(piece.begin(), piece.end(), piece.begin(), [](std::byte a) { return ~a; });
        break;
    case ByteOperationKind::Reverse:
        break;
    case ByteOperationKind::Swap2:
        (void)swapUnits<std::uint16_t, swap16>(piece, piece);
        break;
    case ByteOperationKind::Swap4:
        (void)swapUnits<std::uint32_t, swap32>(piece, piece);
        break;
    case ByteOperationKind::Swap8:
        (void)swapUnits<std::uint64_t, swap64>(piece, piece);
        break;
    }
}

// Swaps the bytes of [begin, end) of the front half with their mirrors at the back.
void reversePair(std::span<std::byte> bytes, std::size_t begin, std::size_t end) {
    const auto first = bytes.begin();
    std::swap_ranges(
        first + static_cast<std::ptrdiff_t>(begin), first + static_cast<std::ptrdiff_t>(end),
        std::make_reverse_iterator(first + static_cast<std::ptrdiff_t>(bytes.size() - begin)));
}

std::uint64_t wordAt(const std::byte* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

constexpr bool kLittle = std::endian::native == std::endian::little;

// The first i from i on where a and b differ (n when none), a word at a time.
std::size_t firstDiffer(const std::byte* a, const std::byte* b, std::size_t i, std::size_t n) {
    if constexpr (kLittle) {
        for (; i + 8 <= n; i += 8) {
            const std::uint64_t x = wordAt(a + i) ^ wordAt(b + i);
            if (x != 0) {
                return i + static_cast<std::size_t>(std::countr_zero(x)) / 8;
            }
        }
    }
    while (i < n && a[i] == b[i]) {
        ++i;
    }
    return i;
}

// The first i from i on where a and b agree (n when none). A zero byte of a ^ b is found with
// the borrow trick: the lowest flagged byte is always a true zero.
std::size_t firstEqual(const std::byte* a, const std::byte* b, std::size_t i, std::size_t n) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    if constexpr (kLittle) {
        for (; i + 8 <= n; i += 8) {
            const std::uint64_t x = wordAt(a + i) ^ wordAt(b + i);
            const std::uint64_t zeros = (x - kOnes) & ~x & kHighs;
            if (zeros != 0) {
                return i + static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
            }
        }
    }
    while (i < n && a[i] != b[i]) {
        ++i;
    }
    return i;
}

// The last place where a and b differ, if any.
std::optional<std::size_t> lastDiffer(const std::byte* a, const std::byte* b, std::size_t n) {
    std::size_t i = n;
    if constexpr (kLittle) {
        for (; i >= 8; i -= 8) {
            const std::uint64_t x = wordAt(a + i - 8) ^ wordAt(b + i - 8);
            if (x != 0) {
                return i - 8 + static_cast<std::size_t>(63 - std::countl_zero(x)) / 8;
            }
        }
    }
    while (i > 0) {
        --i;
        if (a[i] != b[i]) {
            return i;
        }
    }
    return std::nullopt;
}

// Notes the runs where before and after differ; after is at base of the range.
void noteChanges(std::span<const std::byte> before, std::span<const std::byte> after,
                 std::uint64_t base, ChangedRuns& changed) {
    const std::size_t n = after.size();
    if (changed.tooMany()) {
        // Only the extent grows now: its end is the last change.
        if (const std::optional<std::size_t> last = lastDiffer(before.data(), after.data(), n)) {
            changed.add(base + *last, base + *last + 1);
        }
        return;
    }
    std::size_t i = 0;
    while (i < n) {
        i = firstDiffer(before.data(), after.data(), i, n);
        if (i == n) {
            break;
        }
        const std::size_t end = firstEqual(before.data(), after.data(), i, n);
        changed.add(base + i, base + end);
        i = end;
        if (changed.tooMany()) {
            noteChanges(before.subspan(i), after.subspan(i), base + i, changed);
            return;
        }
    }
}

// XOR changes the bytes under a key byte that is not zero, and NOT changes every byte: their
// changes follow from the key alone.
void noteKnownChanges(const ByteOperation& operation, std::uint64_t n, ChangedRuns& changed) {
    if (operation.kind == ByteOperationKind::Not) {
        changed.add(0, n);
        return;
    }
    const std::span<const std::byte> key = operation.key;
    const std::size_t k = key.size();
    const auto zeros = static_cast<std::size_t>(std::count(key.begin(), key.end(), std::byte{0}));
    if (zeros == k) {
        return;
    }
    if (zeros == 0) {
        changed.add(0, n);
        return;
    }
    // Each period now adds a run apart from the last: a few thousand periods at most.
    for (std::uint64_t period = 0; period < n && !changed.tooMany(); period += k) {
        std::size_t j = 0;
        while (j < k) {
            while (j < k && key[j] == std::byte{0}) {
                ++j;
            }
            std::size_t end = j;
            while (end < k && key[end] != std::byte{0}) {
                ++end;
            }
            if (j < end && period + j < n) {
                changed.add(period + j, std::min<std::uint64_t>(period + end, n));
            }
            j = end;
        }
    }
    if (changed.tooMany()) {
        for (std::uint64_t i = n; i > 0; --i) {
            if (key[(i - 1) % k] != std::byte{0}) {
                changed.add(i - 1, i);
                break;
            }
        }
    }
}

// The units of a 64-bit word swapped, each unit's bytes reversed within it.
template <ByteOperationKind Kind> std::uint64_t swapWord(std::uint64_t v) {
    if constexpr (Kind == ByteOperationKind::Swap2) {
        constexpr std::uint64_t kLow = 0x00FF00FF00FF00FFu;
        return (v >> 8 & kLow) | (v & kLow) << 8;
    } else if constexpr (Kind == ByteOperationKind::Swap4) {
        return std::rotl(__builtin_bswap64(v), 32);
    } else {
        return __builtin_bswap64(v);
    }
}

// A swap changes a byte exactly where it differs from its mirror in the unit, so what changed
// is read off the words themselves: new ^ old, where old is swap(new). That spares the copy of
// the old bytes that the other operations compare against, which costs as much as the swap.
struct SwapSeen {
    std::uint64_t anyChanged = 0; // a byte of it is not zero where some byte changed
    std::uint64_t anyKept = 0;    // a high bit of it is set where some byte kept its value
};

template <ByteOperationKind Kind> SwapSeen swapWords(std::span<std::byte> words) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    SwapSeen seen;
    std::byte* p = words.data();
    for (std::size_t i = 0; i < words.size(); i += 8) {
        const std::uint64_t v = wordAt(p + i);
        const std::uint64_t s = swapWord<Kind>(v);
        std::memcpy(p + i, &s, sizeof s);
        const std::uint64_t x = v ^ s;
        seen.anyChanged |= x;
        seen.anyKept |= (x - kOnes) & ~x & kHighs;
    }
    return seen;
}

// Past the most runs only the extent grows: its end is the last changed byte, found from the
// end of the swapped words, so the swap itself needs to look at nothing on the way.
template <ByteOperationKind Kind>
void swapNotingTheLast(std::span<std::byte> words, std::uint64_t base, ChangedRuns& changed) {
    std::byte* p = words.data();
    for (std::size_t i = 0; i < words.size(); i += 8) {
        const std::uint64_t s = swapWord<Kind>(wordAt(p + i));
        std::memcpy(p + i, &s, sizeof s);
    }
    for (std::size_t i = words.size(); i >= 8; i -= 8) {
        const std::uint64_t s = wordAt(p + i - 8);
        const std::uint64_t x = s ^ swapWord<Kind>(s);
        if (x != 0) {
            const int bit = kLittle ? 63 - std::countl_zero(x) : std::countr_zero(x);
            const std::uint64_t last = base + i - 8 + static_cast<std::uint64_t>(bit / 8);
            changed.add(last, last + 1);
            return;
        }
    }
}

template <ByteOperationKind Kind>
void swapNotingRuns(std::span<std::byte> words, std::uint64_t base, ChangedRuns& changed,
                    std::vector<std::byte>& scratch) {
    const SwapSeen seen = swapWords<Kind>(words);
    if (seen.anyChanged == 0) {
        return;
    }
    if (seen.anyKept == 0) {
        changed.add(base, base + words.size());
        return;
    }
    // Some bytes changed and some did not: the old bytes again, to find the runs between them.
    const auto before = std::span<std::byte>(scratch).first(words.size());
    for (std::size_t i = 0; i < words.size(); i += 8) {
        const std::uint64_t old = swapWord<Kind>(wordAt(words.data() + i));
        std::memcpy(before.data() + i, &old, sizeof old);
    }
    noteChanges(before, words, base, changed);
}

template <ByteOperationKind Kind>
void swapChunk(std::span<std::byte> chunk, std::uint64_t base, ChangedRuns& changed,
               std::vector<std::byte>& scratch) {
    const std::size_t head = chunk.size() / 8 * 8;
    if (changed.tooMany()) {
        swapNotingTheLast<Kind>(chunk.first(head), base, changed);
    } else {
        swapNotingRuns<Kind>(chunk.first(head), base, changed, scratch);
    }
    if (head == chunk.size()) {
        return;
    }
    // The range's last units, fewer than a word.
    const auto tail = chunk.subspan(head);
    const auto before = std::span<std::byte>(scratch).first(tail.size());
    std::copy(tail.begin(), tail.end(), before.begin());
    if constexpr (Kind == ByteOperationKind::Swap2) {
        (void)swapUnits<std::uint16_t, swap16>(tail, tail);
    } else if constexpr (Kind == ByteOperationKind::Swap4) {
        (void)swapUnits<std::uint32_t, swap32>(tail, tail);
    }
    noteChanges(before, tail, base + head, changed);
}

// A chunk of a swap, true when the operation is one.
bool swapChunkOf(ByteOperationKind kind, std::span<std::byte> chunk, std::uint64_t base,
                 ChangedRuns& changed, std::vector<std::byte>& scratch) {
    switch (kind) {
    case ByteOperationKind::Swap2:
        swapChunk<ByteOperationKind::Swap2>(chunk, base, changed, scratch);
        return true;
    case ByteOperationKind::Swap4:
        swapChunk<ByteOperationKind::Swap4>(chunk, base, changed, scratch);
        return true;
    case ByteOperationKind::Swap8:
        swapChunk<ByteOperationKind::Swap8>(chunk, base, changed, scratch);
        return true;
    default:
        return false;
    }
}

// Does [begin, end) of the range (of the front half, for a reversal) and notes what changed.
void doPart(const ByteOperation& operation, std::span<std::byte> bytes, std::span<std::byte> old,
            ChangedRuns* changed, bool compare, std::vector<std::byte>& scratch, std::size_t begin,
            std::size_t end) {
    const bool reversal = operation.kind == ByteOperationKind::Reverse;
    if (!compare && old.empty()) {
        if (reversal) {
            reversePair(bytes, begin, end);
        } else {
            pieceInPlace(operation, bytes.subspan(begin, end - begin), begin);
        }
        return;
    }
    for (std::size_t at = begin; at < end; at += kChunk) {
        const std::size_t count = std::min(kChunk, end - at);
        const auto chunk = bytes.subspan(at, count);
        if (reversal) {
            // Only the front is noted: a byte changes when its mirror does.
            std::copy(chunk.begin(), chunk.end(), scratch.begin());
            reversePair(bytes, at, at + count);
            noteChanges(std::span<const std::byte>(scratch).first(count), chunk, at, *changed);
            continue;
        }
        if (compare && old.empty() && swapChunkOf(operation.kind, chunk, at, *changed, scratch)) {
            continue;
        }
        const std::span<std::byte> before =
            old.empty() ? std::span<std::byte>(scratch).first(count) : old.subspan(at, count);
        std::copy(chunk.begin(), chunk.end(), before.begin());
        pieceInPlace(operation, chunk, at);
        if (compare) {
            noteChanges(before, chunk, at, *changed);
        }
    }
}

} // namespace

bool ByteOperation::keyed() const {
    return kind == ByteOperationKind::Xor || kind == ByteOperationKind::And ||
           kind == ByteOperationKind::Or;
}

bool ByteOperation::undoesItself() const {
    return kind != ByteOperationKind::And && kind != ByteOperationKind::Or;
}

std::size_t ByteOperation::unit() const {
    switch (kind) {
    case ByteOperationKind::Swap2:
        return 2;
    case ByteOperationKind::Swap4:
        return 4;
    case ByteOperationKind::Swap8:
        return 8;
    default:
        return 1;
    }
}

std::string_view nameOf(ByteOperationKind kind) {
    switch (kind) {
    case ByteOperationKind::Xor:
        return "XOR";
    case ByteOperationKind::And:
        return "AND";
    case ByteOperationKind::Or:
        return "OR";
    case ByteOperationKind::Not:
        return "NOT";
    case ByteOperationKind::Reverse:
        return "Reverse the bytes";
    case ByteOperationKind::Swap2:
        return "Swap 2-byte units";
    case ByteOperationKind::Swap4:
        return "Swap 4-byte units";
    case ByteOperationKind::Swap8:
        return "Swap 8-byte units";
    }
    return {};
}

std::optional<Error> refusalOf(const ByteOperation& operation, std::uint64_t length) {
    if (length == 0) {
        return Error{"there are no bytes to work on"};
    }
    if (operation.keyed() && operation.key.empty()) {
        return Error{std::string(nameOf(operation.kind)) + " needs a key of at least one byte"};
    }
    if (length % operation.unit() != 0) {
        return Error{std::to_string(length) + " bytes are no whole number of " +
                     std::to_string(operation.unit()) + "-byte units"};
    }
    return std::nullopt;
}

void ChangedRuns::add(std::uint64_t begin, std::uint64_t end) {
    if (begin >= end) {
        return;
    }
    if (m_extent.empty()) {
        m_extent = {begin, end};
    } else {
        m_extent.end = std::max(m_extent.end, end);
    }
    if (m_tooMany) {
        return;
    }
    if (!m_runs.empty() && m_runs.back().end >= begin) {
        m_runs.back().end = std::max(m_runs.back().end, end);
    } else if (m_runs.size() == kMostRuns) {
        m_tooMany = true;
        m_runs = {};
    } else {
        m_runs.push_back({begin, end});
    }
}

void ChangedRuns::mirror(std::uint64_t n) {
    if (empty()) {
        return;
    }
    const std::uint64_t first = m_extent.begin;
    for (std::size_t i = m_runs.size(); i-- > 0 && !m_tooMany;) {
        const ByteRange run = m_runs[i];
        add(n - run.end, n - run.begin);
    }
    add(n - 1 - first, n - first); // the extent's end, when the runs were too many
}

std::vector<ByteRange> ChangedRuns::runs() const {
    if (m_tooMany) {
        return {m_extent};
    }
    return m_runs;
}

bool transformInPlace(const ByteOperation& operation, std::span<std::byte> bytes,
                      std::span<std::byte> old, ChangedRuns* changed,
                      const SearchProgress& progress) {
    const bool reversal = operation.kind == ByteOperationKind::Reverse;
    if (reversal) {
        old = {}; // a reversal is put back by doing it again
    }
    const std::size_t n = bytes.size();
    const std::size_t total = reversal ? n / 2 : n; // a reversal swaps the front half's bytes
    const bool known =
        operation.kind == ByteOperationKind::Xor || operation.kind == ByteOperationKind::Not;
    const bool compare = changed != nullptr && !known;
    ChangedRuns noted;
    if (changed != nullptr) {
        noted.reserve();
    }
    std::vector<std::byte> scratch(compare && old.empty() ? std::min(kChunk, total) : 0);
    for (std::size_t done = 0; done < total;) {
        const std::size_t end = std::min(done + kPiece, total);
        doPart(operation, bytes, old, &noted, compare, scratch, done, end);
        done = end;
        if (progress && !progress(reversal ? 2 * done : done)) {
            if (!old.empty()) {
                std::copy_n(old.begin(), done, bytes.begin());
            } else if (reversal) {
                reversePair(bytes, 0, done);
            } else {
                pieceInPlace(operation, bytes.first(done), 0);
            }
            return false;
        }
    }
    if (changed == nullptr) {
        return true;
    }
    if (known) {
        noteKnownChanges(operation, n, noted);
    } else if (reversal) {
        noted.mirror(n); // the back half changed where the front did
    }
    *changed = std::move(noted);
    return true;
}

std::optional<ByteBlock> transformed(const ByteOperation& operation, std::span<const std::byte> in,
                                     const SearchProgress& progress) {
    ByteBlock out(in.begin(), in.end());
    if (!transformInPlace(operation, out, {}, nullptr, progress)) {
        return std::nullopt;
    }
    return out;
}

} // namespace bytegrid
