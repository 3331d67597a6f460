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

class PlaceList {
public:
    PlaceList() = default;
    // places: size offsets, rising.
    PlaceList(std::unique_ptr<std::uint32_t[]> places, std::size_t size)
        : m_places(std::move(places)), m_size(size) {}
    PlaceList(std::initializer_list<std::uint32_t> places)
        : PlaceList(copyOf(std::span(places.begin(), places.size()))) {}
    [[nodiscard]] static PlaceList copyOf(std::span<const std::uint32_t> places) {
        auto copy = std::make_unique_for_overwrite<std::uint32_t[]>(places.size());
        std::copy(places.begin(), places.end(), copy.get());
        return PlaceList(std::move(copy), places.size());
    }

    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] std::uint32_t operator[](std::size_t i) const { return m_places[i]; }
    [[nodiscard]] std::span<const std::uint32_t> span() const { return {m_places.get(), m_size}; }

private:
    std::shared_ptr<const std::uint32_t[]> m_places;
    std::size_t m_size = 0;
};

} // namespace bytegrid
