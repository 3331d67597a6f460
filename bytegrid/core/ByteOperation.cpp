#include "bytegrid/core/ByteOperation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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

// One piece of the range: [at, at + count) of in, into the same place of out.
void transformPiece(const ByteOperation& operation, std::span<const std::byte> in,
                    std::span<std::byte> out, std::size_t at, std::size_t count) {
    const auto from = in.subspan(at, count);
    const auto to = out.subspan(at, count);
    switch (operation.kind) {
    case ByteOperationKind::Xor:
        keyed(from, to, at, operation.key, [](std::byte a, std::byte b) { return a ^ b; });
        break;
    case ByteOperationKind::And:
        keyed(from, to, at, operation.key, [](std::byte a, std::byte b) { return a & b; });
        break;
    case ByteOperationKind::Or:
        keyed(from, to, at, operation.key, [](std::byte a, std::byte b) { return a | b; });
        break;
    case ByteOperationKind::Not:
        std::transform(from.begin(), from.end(), to.begin(), [](std::byte a) { return ~a; });
        break;
    case ByteOperationKind::Reverse:
        // The piece at the front of out comes from the back of in.
        std::reverse_copy(in.end() - static_cast<std::ptrdiff_t>(at + count),
                          in.end() - static_cast<std::ptrdiff_t>(at), to.begin());
        break;
    case ByteOperationKind::Swap2:
    case ByteOperationKind::Swap4:
    case ByteOperationKind::Swap8: {
        const std::size_t unit = operation.unit();
        const std::size_t i = unit == 2   ? swapUnits<std::uint16_t, swap16>(from, to)
                              : unit == 4 ? swapUnits<std::uint32_t, swap32>(from, to)
                                          : swapUnits<std::uint64_t, swap64>(from, to);
        std::copy(from.begin() + static_cast<std::ptrdiff_t>(i), from.end(),
                  to.begin() + static_cast<std::ptrdiff_t>(i)); // a part unit stays as it is
        break;
    }
    }
}

} // namespace

bool ByteOperation::keyed() const {
    return kind == ByteOperationKind::Xor || kind == ByteOperationKind::And ||
           kind == ByteOperationKind::Or;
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

std::optional<ByteBlock> transformed(const ByteOperation& operation, std::span<const std::byte> in,
                                     const SearchProgress& progress) {
    ByteBlock out(in.size());
    for (std::size_t at = 0; at < in.size(); at += kPiece) {
        transformPiece(operation, in, out, at, std::min(kPiece, in.size() - at));
        if (progress && !progress(std::min(at + kPiece, in.size()))) {
            return std::nullopt;
        }
    }
    return out;
}

} // namespace bytegrid
