// The data block of one SAFEARRAY. Below kMappedThreshold the bytes live on the ordinary heap;
// at or above it in an anonymous mapping advised for huge pages, because filling a large fresh
// buffer is dominated by 4 KiB page faults otherwise. The mapping starts on a huge page's
// boundary, and stays on one when growing moves it. A mapped block grows and shrinks with
// mremap, never by copying; a resize that crosses the threshold moves the block between the
// heap and a mapping. An empty block has no data pointer (data() is null).
#pragma once

#include <cstddef>

namespace ole::detail {

inline constexpr std::size_t kMappedThreshold = std::size_t{2} * 1024 * 1024;

class ArrayStorage {
public:
    ArrayStorage() = default;
    ~ArrayStorage();
    ArrayStorage(const ArrayStorage&) = delete;
    ArrayStorage& operator=(const ArrayStorage&) = delete;

    // Changes the size to bytes. Content up to the shorter size is kept, new bytes are zero.
    // Returns false when the memory cannot be had; the block is then unchanged.
    [[nodiscard]] bool resize(std::size_t bytes);

    [[nodiscard]] void* data() const { return m_data; }
    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] bool isMapped() const { return m_mappedLength != 0; }

private:
    [[nodiscard]] bool resizeMapped(std::size_t bytes);
    [[nodiscard]] bool moveToMapping(std::size_t bytes);
    [[nodiscard]] bool moveToHeap(std::size_t bytes);
    [[nodiscard]] bool resizeHeap(std::size_t bytes);
    void release();

    void* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mappedLength = 0; // length of the mapping, 0 for heap data
};

} // namespace ole::detail
