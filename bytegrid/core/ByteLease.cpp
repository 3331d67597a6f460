/*
 * Locks a SAFEARRAY's data while a lease holds it and unlocks it once; moving hands that duty over
 * and leaves the source empty.
 */
#include "bytegrid/core/ByteLease.h"

#include "bytegrid/core/ArraySplice.h"

#include <utility>

namespace bytegrid {

ByteLease::ByteLease(SAFEARRAY* array) {
    void* data = nullptr;
    if (array == nullptr || FAILED(SafeArrayAccessData(array, &data))) {
        return;
    }
    // Set only after the lock succeeded: a non-null m_array means there is a lock to give back.
    m_array = array;
    m_bytes = {static_cast<const std::byte*>(data), static_cast<std::size_t>(lengthOf(array))};
}

ByteLease::~ByteLease() {
    release();
}

ByteLease::ByteLease(ByteLease&& other) noexcept
    : m_array(std::exchange(other.m_array, nullptr)), m_bytes(std::exchange(other.m_bytes, {})) {}

ByteLease& ByteLease::operator=(ByteLease&& other) noexcept {
    if (this != &other) {
        release();
        m_array = std::exchange(other.m_array, nullptr);
        m_bytes = std::exchange(other.m_bytes, {});
    }
    return *this;
}

void ByteLease::release() {
    if (m_array != nullptr) {
        (void)SafeArrayUnaccessData(m_array);
        // Nulled so that a second release does nothing.
        m_array = nullptr;
        m_bytes = {};
    }
}

} // namespace bytegrid
