#include "bytegrid/core/ByteOperation.h"

#include <algorithm>
#include <string>

namespace bytegrid {

namespace {

// Work between progress reports; a multiple of every unit and of any key's usual length.
constexpr std::size_t kPiece = std::size_t{4} << 20;

template <class Op>
void keyed(std::span<const std::byte> in, std::span<std::byte> out, std::size_t phase,
           std::span<const std::byte> key, Op op) {
    if (key.size() == 1) {
        const std::byte k = key[0];
        for (std::size_t i = 0; i < in.size(); ++i) {
            out[i] = op(in[i], k);
        }
        return;
    }
    std::size_t k = phase % key.size();
    for (std::size_t i = 0; i < in.size(); ++i) {
        out[i] = op(in[i], key[k]);
        if (++k == key.size()) {
            k = 0;
        }
    }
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
        std::size_t i = 0;
        for (; i + unit <= count; i += unit) {
            std::reverse_copy(from.begin() + static_cast<std::ptrdiff_t>(i),
                              from.begin() + static_cast<std::ptrdiff_t>(i + unit),
                              to.begin() + static_cast<std::ptrdiff_t>(i));
        }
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

std::optional<std::vector<std::byte>> transformed(const ByteOperation& operation,
                                                  std::span<const std::byte> in,
                                                  const SearchProgress& progress) {
    std::vector<std::byte> out(in.size());
    for (std::size_t at = 0; at < in.size(); at += kPiece) {
        transformPiece(operation, in, out, at, std::min(kPiece, in.size() - at));
        if (progress && !progress(std::min(at + kPiece, in.size()))) {
            return std::nullopt;
        }
    }
    return out;
}

} // namespace bytegrid
