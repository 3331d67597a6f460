// What SafeArrayCreate allocates around the public descriptor: the element type and the data
// block. Internal to the automation layer (and its tests).
#pragma once

#include "platform/ole/ArrayStorage.h"
#include "platform/ole/OleAuto.h"

#include <cstddef>
#include <memory>

namespace ole {
struct ArrayOrigin;
}

namespace ole::detail {

struct SafeArrayBlock {
    VARTYPE vt = VT_EMPTY;
    ArrayStorage storage;
    std::shared_ptr<ArrayOrigin> origin; // where the bytes came from (ArrayOrigin.h)
    // Last: the bounds of further dimensions follow the descriptor in the same allocation.
    SAFEARRAY descriptor;
};

[[nodiscard]] inline SafeArrayBlock* blockOf(SAFEARRAY* array) {
    return reinterpret_cast<SafeArrayBlock*>(reinterpret_cast<std::byte*>(array) -
                                             offsetof(SafeArrayBlock, descriptor));
}

// Whether the array's data live in a mapping (true) or on the heap (false).
[[nodiscard]] inline bool isDataMapped(SAFEARRAY* array) {
    return blockOf(array)->storage.isMapped();
}

// Keeps the set of locked arrays that LockedArrayHolding searches.
void noteLocked(SAFEARRAY* array, bool locked);

} // namespace ole::detail
