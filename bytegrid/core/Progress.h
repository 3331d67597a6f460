// How long work tells how far it has got, apart from the searches that use it most, so that the
// history can name in-place changes without the search's headers.
#pragma once

#include <cstdint>
#include <functional>

namespace bytegrid {

// Told now and then, on the calling thread, how many bytes the work has read so far (about the
// range's length at most); returning false stops it.
using SearchProgress = std::function<bool(std::uint64_t read)>;

// Told now and then, on the calling thread, how many bytes have moved, by work that cannot stop
// once it has begun (the bytes of a Replace All making room).
using SpliceProgress = std::function<void(std::uint64_t moved)>;

} // namespace bytegrid
