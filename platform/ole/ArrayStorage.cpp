#include "platform/ole/ArrayStorage.h"

#include "platform/ole/WorkAside.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ole::detail {

namespace {

// The huge page size of x86-64. A mapping that does not start on it keeps small pages at its ends,
// and one that mremap moves off it has its huge pages split.
constexpr std::size_t kMappingAlignment = std::size_t{2} << 20;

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

// length bytes of address space on kMappingAlignment, reserved without access, so that nothing
// else is mapped there meanwhile; null when the address space has no such room.
void* reserveAligned(std::size_t length) {
    if (length > SIZE_MAX - kMappingAlignment) {
        return nullptr;
    }
    const std::size_t padded = length + kMappingAlignment;
    void* raw = ::mmap(nullptr, padded, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kMappingAlignment - 1) & ~(kMappingAlignment - 1);
    if (aligned != start) {
        ::munmap(raw, aligned - start);
    }
    const std::size_t after = padded - (aligned - start) - length;
    if (after != 0) {
        ::munmap(reinterpret_cast<void*>(aligned + length), after);
    }
    return reinterpret_cast<void*>(aligned);
}

void* mapZeroed(std::size_t length) {
    void* address = MAP_FAILED;
    if (void* reserved = reserveAligned(length)) {
        // A failed MAP_FIXED may already have unmapped the reservation, and another thread may
        // have been given that range since: it is left alone, at the cost of address space only.
        address = ::mmap(reserved, length, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    }
    if (address == MAP_FAILED) {
        address =
            ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    if (address == MAP_FAILED) {
        return nullptr;
    }
    adviseHugePages(address, length);
    return address;
}

// Grows or shrinks the mapping at address, in place where the address space after it is free,
// else by moving its pages onto an aligned range: the huge pages move whole, and no byte is
// copied. MAP_FAILED when neither can be done; the mapping is then unchanged.
void* remap(void* address, std::size_t length, std::size_t newLength) {
    void* moved = ::mremap(address, length, newLength, 0);
    if (moved != MAP_FAILED) {
        return moved;
    }
    if (void* reserved = reserveAligned(newLength)) {
        moved = ::mremap(address, length, newLength, MREMAP_MAYMOVE | MREMAP_FIXED, reserved);
        if (moved != MAP_FAILED) {
            return moved;
        }
        // Not unmapped, as in mapZeroed: the failed move may have freed the range already.
    }
    return ::mremap(address, length, newLength, MREMAP_MAYMOVE);
}

// Unmapping a large block costs 7-9 ms per GiB (the huge pages going back), which a Load pays
// for the buffer it replaces just before the new bytes can be shown. Nothing refers to a released
// block any more, so the large ones are unmapped aside, off the caller's clock.
constexpr std::size_t kUnmappedAsideFrom = std::size_t{64} << 20;

void unmap(void* address, std::size_t length) {
    if (length >= kUnmappedAsideFrom) {
        runAside([address, length] { ::munmap(address, length); });
    } else {
        ::munmap(address, length);
    }
}

} // namespace

ArrayStorage::~ArrayStorage() {
    release();
}

void ArrayStorage::release() {
    if (m_mappedLength != 0) {
        unmap(m_data, m_mappedLength);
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
        void* moved = remap(m_data, m_mappedLength, length);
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
