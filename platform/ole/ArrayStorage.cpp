#include "platform/ole/ArrayStorage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ole::detail {

namespace {

std::size_t pageSize() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

// Rounds up to whole pages; 0 when the rounding itself would overflow.
std::size_t mappingLengthFor(std::size_t bytes) {
    const std::size_t page = pageSize();
    if (bytes > SIZE_MAX - (page - 1)) {
        return 0;
    }
    return (bytes + page - 1) / page * page;
}

void adviseHugePages(void* address, std::size_t length) {
    // Advice only: kernels without transparent huge pages refuse it, and the mapping then
    // simply keeps small pages.
    (void)::madvise(address, length, MADV_HUGEPAGE);
}

void* mapZeroed(std::size_t length) {
    void* address =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) {
        return nullptr;
    }
    adviseHugePages(address, length);
    return address;
}

} // namespace

ArrayStorage::~ArrayStorage() {
    release();
}

void ArrayStorage::release() {
    if (m_mappedLength != 0) {
        ::munmap(m_data, m_mappedLength);
    } else {
        std::free(m_data);
    }
    m_data = nullptr;
    m_size = 0;
    m_mappedLength = 0;
}

bool ArrayStorage::resize(std::size_t bytes) {
    if (bytes == m_size) {
        return true;
    }
    if (bytes == 0) {
        release();
        return true;
    }
    const bool wantMapped = bytes >= kMappedThreshold;
    if (isMapped()) {
        if (wantMapped) {
            return resizeMapped(bytes);
        }
        // Shrinking below the threshold: back to the heap, or, when the heap has nothing to
        // give, stay in a smaller mapping, so that a shrink never fails.
        return moveToHeap(bytes) || resizeMapped(bytes);
    }
    return wantMapped ? moveToMapping(bytes) : resizeHeap(bytes);
}

bool ArrayStorage::resizeMapped(std::size_t bytes) {
    const std::size_t length = mappingLengthFor(bytes);
    if (length == 0) {
        return false;
    }
    if (length != m_mappedLength) {
        void* moved = ::mremap(m_data, m_mappedLength, length, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED) {
            return false;
        }
        if (length > m_mappedLength) {
            adviseHugePages(moved, length);
        }
        m_data = moved;
    }
    // Pages added by mremap are zero; only the bytes left over from an earlier, longer size
    // inside the old last page need clearing.
    if (bytes > m_size) {
        const std::size_t dirtyEnd = std::min(bytes, m_mappedLength);
        if (dirtyEnd > m_size) {
            std::memset(static_cast<char*>(m_data) + m_size, 0, dirtyEnd - m_size);
        }
    }
    m_mappedLength = length;
    m_size = bytes;
    return true;
}

bool ArrayStorage::moveToMapping(std::size_t bytes) {
    const std::size_t length = mappingLengthFor(bytes);
    if (length == 0) {
        return false;
    }
    void* mapped = mapZeroed(length);
    if (mapped == nullptr) {
        return false;
    }
    if (m_size != 0) {
        std::memcpy(mapped, m_data, std::min(m_size, bytes));
    }
    std::free(m_data);
    m_data = mapped;
    m_size = bytes;
    m_mappedLength = length;
    return true;
}

bool ArrayStorage::moveToHeap(std::size_t bytes) {
    void* heap = std::malloc(bytes);
    if (heap == nullptr) {
        return false;
    }
    // Only called when shrinking, so every byte of the new block is old content.
    std::memcpy(heap, m_data, bytes);
    ::munmap(m_data, m_mappedLength);
    m_data = heap;
    m_size = bytes;
    m_mappedLength = 0;
    return true;
}

bool ArrayStorage::resizeHeap(std::size_t bytes) {
    void* heap = std::realloc(m_data, bytes);
    if (heap == nullptr) {
        if (bytes < m_size) {
            // Keep the larger block; only the recorded size shrinks.
            m_size = bytes;
            return true;
        }
        return false;
    }
    if (bytes > m_size) {
        std::memset(static_cast<char*>(heap) + m_size, 0, bytes - m_size);
    }
    m_data = heap;
    m_size = bytes;
    return true;
}

} // namespace ole::detail
