// Finding bytes in a buffer in place, forwards or backwards, with memmem over blocks of the
// buffer (a two-byte pattern with a vector scan of its own, memmem being slow for it). A large
// range is split over one worker thread per core (bounded), each taking the next block in search
// order, so the result is the one a plain scan finds: blocks before a match are always searched to
// the end, and a match may run across a block's edge into the next block. The bytes must not change
// while a search runs: search a lease of the document (ByteLease).
//
// Progress and the end of the search are the calling thread's: progress is called there between
// waits, and the call returns only after every worker has finished.
#pragma once

#include "bytegrid/core/Document.h"
#include "bytegrid/core/PlaceList.h"
#include "bytegrid/core/Progress.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>

namespace bytegrid {

// SearchProgress: returning false stops a search, and it finds nothing.

// How a search may be stopped: from another thread through the token, or by progress.
struct SearchControl {
    std::stop_token stop;
    SearchProgress progress;
};

enum class SearchDirection { Forward, Backward };

constexpr std::uint64_t kWholeBuffer = UINT64_MAX;
// The blocks of start offsets that the workers take, counted from the search's from: small
// enough that the workers end together and a match near from is found at once.
constexpr std::uint64_t kSearchBlockBytes = std::uint64_t{2} << 20;

// The worker threads a large search uses: one per core this process may run on, bounded.
[[nodiscard]] unsigned searchThreads();

// Of the matches that start at from or later and before until (each may end past until, within
// bytes), the first (Forward) or the last (Backward); nothing when there is none or when the
// search was stopped.
[[nodiscard]] std::optional<std::uint64_t>
findIn(std::span<const std::byte> bytes, std::span<const std::byte> pattern, std::uint64_t from,
       std::uint64_t until, SearchDirection direction, const SearchControl& control = {});

// Hears each match in turn, on the calling thread; returning false ends the search there.
using MatchSink = std::function<bool(std::uint64_t offset)>;

// Every match that starts in [from, until), in rising order and without overlaps, each starting
// at or after the previous one's end: the matches a Find from from, then from each match's end,
// would select in turn. The bytes must not change until it returns, onMatch included. Returns
// false when stopped by the control (onMatch returning false is no stop).
bool findEach(std::span<const std::byte> bytes, std::span<const std::byte> pattern,
              std::uint64_t from, std::uint64_t until, const MatchSink& onMatch,
              const SearchControl& control = {});

// The matches findEach would hear from 0, as places for a change at each. They are counted
// first, so that more than most cost no memory at all, then noted in one array of exactly that
// many; both passes run on the worker threads. bytes holds at most 2^32 - 1 of them.
struct MatchPlaces {
    PlaceList places;
    bool tooMany = false; // more than most: nothing noted
    bool stopped = false; // by the control: nothing noted
};
[[nodiscard]] MatchPlaces placeEach(std::span<const std::byte> bytes,
                                    std::span<const std::byte> pattern, std::uint64_t most,
                                    const SearchControl& control = {});

// The same over a document's bytes, lent for the search's duration.
[[nodiscard]] std::optional<std::uint64_t>
findBytes(const Document& document, std::span<const std::byte> pattern, std::uint64_t from,
          std::uint64_t until = kWholeBuffer, const SearchProgress& progress = {});
// The last match that starts before before, and at from or later.
[[nodiscard]] std::optional<std::uint64_t>
findBytesBefore(const Document& document, std::span<const std::byte> pattern, std::uint64_t before,
                std::uint64_t from = 0, const SearchProgress& progress = {});

} // namespace bytegrid
