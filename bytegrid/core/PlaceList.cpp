#include "bytegrid/core/PlaceList.h"

#include <sys/mman.h>

#include <memory>
#include <new>

namespace bytegrid {

namespace {

// From here on a list is mapped: one huge page's worth.
constexpr std::size_t kMappedBytes = std::size_t{2} << 20;

} // namespace

void PlaceMemoryRelease::operator()(std::uint32_t* places) const noexcept {
    if (mappedBytes != 0) {
        ::munmap(places, mappedBytes);
    } else {
        delete[] places;
    }
}

PlaceMemory placeMemory(std::size_t count) {
    if (count > SIZE_MAX / sizeof(std::uint32_t)) {
        throw std::bad_alloc();
    }
    const std::size_t bytes = count * sizeof(std::uint32_t);
    if (bytes < kMappedBytes) {
        return PlaceMemory(std::make_unique_for_overwrite<std::uint32_t[]>(count).release());
    }
    void* mapped =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    // Only advice: without huge pages the list still works, in small ones.
    (void)::madvise(mapped, bytes, MADV_HUGEPAGE);
    return PlaceMemory(static_cast<std::uint32_t*>(mapped), PlaceMemoryRelease{bytes});
}

} // namespace bytegrid
