// A read-only look at an owner's bytes in place, without a copy, for as long as the lease lives.
// The array stays locked meanwhile, so neither an edit of the grid nor the owner (resizing,
// replacing or destroying the array) can move or change the bytes under a reader: other threads
// may read them until the lease ends. The lock is taken and given back on one thread.
#pragma once

#include "platform/ole/OleAuto.h"

#include <cstddef>
#include <span>

namespace bytegrid {

class ByteLease {
public:
    ByteLease() = default; // nothing lent: no bytes
    // array may be null; a lock that cannot be taken lends nothing either.
    explicit ByteLease(SAFEARRAY* array);
    ~ByteLease();
    ByteLease(ByteLease&& other) noexcept;
    ByteLease& operator=(ByteLease&& other) noexcept;
    ByteLease(const ByteLease&) = delete;
    ByteLease& operator=(const ByteLease&) = delete;

    [[nodiscard]] std::span<const std::byte> bytes() const { return m_bytes; }

private:
    void release();

    SAFEARRAY* m_array = nullptr;
    std::span<const std::byte> m_bytes;
};

} // namespace bytegrid
