/*
 * Tallies byte values piece by piece into partial tables, adds these into one histogram, and
 * computes the entropy from such a histogram alone, without going back to the bytes.
 */
#include "bytegrid/core/ByteStatistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bytegrid {

namespace {

// Bytes counted between two progress calls, so a stop takes effect only at the end of a piece.
constexpr std::size_t kPiece = std::size_t{8} << 20;

} // namespace

std::optional<ByteHistogram> countBytes(std::span<const std::byte> bytes,
                                        const SearchProgress& progress) {
    // Four tables in turn, so that a run of one value does not wait on its own last increment.
    std::array<std::array<std::uint64_t, 256>, 4> tables{};
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const std::size_t end = std::min(bytes.size(), at + kPiece);
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        std::size_t i = at;
        for (; i + 4 <= end; i += 4) {
            ++tables[0][data[i]];
            ++tables[1][data[i + 1]];
            ++tables[2][data[i + 2]];
            ++tables[3][data[i + 3]];
        }
        // kPiece is a multiple of 4, so only the last piece can leave bytes here, at most three.
        for (; i < end; ++i) {
            ++tables[0][data[i]];
        }
        // Also asked after the last piece: false there discards a complete count. Empty input
        // never gets here and yields all zeros.
        if (progress && !progress(end)) {
            return std::nullopt;
        }
    }
    ByteHistogram histogram{};
    for (std::size_t v = 0; v < histogram.size(); ++v) {
        histogram[v] = tables[0][v] + tables[1][v] + tables[2][v] + tables[3][v];
    }
    return histogram;
}

double entropyOf(const ByteHistogram& histogram) {
    const std::uint64_t total =
        std::accumulate(histogram.begin(), histogram.end(), std::uint64_t{0});
    if (total == 0) {
        return 0;
    }
    double entropy = 0;
    for (const std::uint64_t count : histogram) {
        // For a zero count, log2(0) is minus infinity and 0 times that is NaN, which would spoil
        // the sum.
        if (count != 0) {
            const double p = static_cast<double>(count) / static_cast<double>(total);
            // Two values equally often: p is 0.5 for both, each adds 0.5, giving 1 bit.
            entropy -= p * std::log2(p);
        }
    }
    return entropy;
}

} // namespace bytegrid
