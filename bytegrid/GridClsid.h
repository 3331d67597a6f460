// The byte grid's class id, under which it registers itself and containers create it.
#pragma once

#include "platform/ole/Guid.h"

namespace bytegrid {

inline constexpr CLSID kByteGridClsid{
    0x2E93307E, 0x777D, 0x49E4, {0x88, 0x6A, 0xD5, 0xB0, 0x44, 0x70, 0x79, 0x6A}};

} // namespace bytegrid
