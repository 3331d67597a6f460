/*
 * Attaches an origin object to an array's block and finds the array behind a raw address.
 * noteLocked keeps the list of locked arrays and LockedArrayHolding searches it, both under the
 * same mutex. Origins are stored in the block itself and are read and set without that mutex.
 */
#include "platform/ole/ArrayOrigin.h"

#include "platform/ole/SafeArrayBlock.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

namespace ole {
namespace detail {
namespace {

std::mutex& lockedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<SAFEARRAY*>& lockedArrays() {
    static std::vector<SAFEARRAY*> arrays;
    return arrays;
}

} // namespace

void noteLocked(SAFEARRAY* array, bool locked) {
    const std::lock_guard lock(lockedMutex());
    std::vector<SAFEARRAY*>& arrays = lockedArrays();
    if (locked) {
        arrays.push_back(array);
    } else {
        std::erase(arrays, array);
    }
}

} // namespace detail

void SetArrayOrigin(SAFEARRAY* array, std::shared_ptr<ArrayOrigin> origin) {
    if (array != nullptr) {
        detail::blockOf(array)->origin = std::move(origin);
    }
}

std::shared_ptr<ArrayOrigin> ArrayOriginOf(const SAFEARRAY* array) {
    return array != nullptr ? detail::blockOf(const_cast<SAFEARRAY*>(array))->origin : nullptr;
}

SAFEARRAY* LockedArrayHolding(const void* data, std::size_t count) {
    if (data == nullptr) {
        return nullptr;
    }
    const auto* begin = static_cast<const std::byte*>(data);
    const std::lock_guard lock(detail::lockedMutex());
    for (SAFEARRAY* array : detail::lockedArrays()) {
        const auto* first = static_cast<const std::byte*>(array->pvData);
        if (first == nullptr) {
            continue;
        }
        const std::size_t bytes = detail::blockOf(array)->storage.size();
        // The range may end exactly at the block's end: in 100 bytes, offset 90 with count 10 fits
        // and count 11 does not. std::greater_equal gives a total order even for pointers into
        // unrelated blocks, which a plain >= does not promise.
        if (std::greater_equal<>()(begin, first) &&
            static_cast<std::size_t>(begin - first) + count <= bytes) {
            return array;
        }
    }
    return nullptr;
}

} // namespace ole
