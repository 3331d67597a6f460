// Where an array's bytes came from, kept with the array itself: a resize keeps it, a copy shares
// it, and it goes with the array. Set and read by whoever filled the array (the class library's
// file layer records the file a buffer was read from); opaque to this layer.
#pragma once

#include "platform/ole/OleAuto.h"

#include <cstddef>
#include <memory>

namespace ole {

struct ArrayOrigin {
    virtual ~ArrayOrigin() = default;
};

void SetArrayOrigin(SAFEARRAY* array, std::shared_ptr<ArrayOrigin> origin);
[[nodiscard]] std::shared_ptr<ArrayOrigin> ArrayOriginOf(const SAFEARRAY* array);

// The array whose data are accessed (locked) now and hold the count bytes at data; null when
// none does. This is how a read or write that is handed an address finds the array behind it.
[[nodiscard]] SAFEARRAY* LockedArrayHolding(const void* data, std::size_t count);

} // namespace ole
