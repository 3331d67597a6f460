// The offsets of a change made at many places (a replace of every match), kept once and shared
// by those that need them: the undo step and the change marks. Four bytes a place, which is
// enough: a buffer holds at most 2^32 - 1 bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

namespace bytegrid {

struct PlaceMemoryRelease {
    std::size_t mappedBytes = 0; // 0: from the heap
    void operator()(std::uint32_t* places) const noexcept;
};
using PlaceMemory = std::unique_ptr<std::uint32_t[], PlaceMemoryRelease>;

// Room for count places, not cleared. A long list gets a mapping of its own advised for huge
// pages: millions of places are tens of megabytes, whose first touch and release in small pages
// would cost a Replace All about a tenth of its time. Throws std::bad_alloc.
[[nodiscard]] PlaceMemory placeMemory(std::size_t count);

class PlaceList {
public:
    PlaceList() = default;
    // places: size offsets, rising; gap: how far apart any two neighbours are known to be, as
    // their maker vouches (0: not known), which spares a change at each place checking them.
    PlaceList(PlaceMemory places, std::size_t size, std::uint64_t gap = 0)
        : m_places(std::move(places)), m_size(size), m_gap(gap) {}
    PlaceList(std::initializer_list<std::uint32_t> places)
        : PlaceList(copyOf(std::span(places.begin(), places.size()))) {}
    [[nodiscard]] static PlaceList copyOf(std::span<const std::uint32_t> places) {
        PlaceMemory copy = placeMemory(places.size());
        std::copy(places.begin(), places.end(), copy.get());
        return PlaceList(std::move(copy), places.size());
    }

    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] std::uint64_t gap() const { return m_gap; }
    [[nodiscard]] std::uint32_t operator[](std::size_t i) const { return m_places[i]; }
    [[nodiscard]] std::span<const std::uint32_t> span() const { return {m_places.get(), m_size}; }

private:
    std::shared_ptr<const std::uint32_t[]> m_places;
    std::size_t m_size = 0;
    std::uint64_t m_gap = 0;
};

} // namespace bytegrid
