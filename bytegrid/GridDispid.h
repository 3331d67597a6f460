// The grid's dispatch members.
#pragma once

#include "platform/ole/OleAuto.h"

namespace bytegrid {

enum GridDispid : DISPID {
    kDispidShowAddress = 1,   // VT_BOOL
    kDispidShowAscii = 2,     // VT_BOOL; stored as set, shown for byte units only
    kDispidModified = 4,      // VT_BOOL
    kDispidAddressDigits = 5, // VT_I2: 4 or 8, a minimum (longer buffers widen the column)
    kDispidDataDigits = 6,    // VT_I2: 2, 4 or 8
    kDispidColumns = 7,       // VT_I2: 1..100, or 0 = automatic (reads back the count in effect)
    kDispidAttachData = 9,    // method (VT_VARIANT | VT_BYREF, VT_I4) returning VT_ERROR
    // The stock colour properties, VT_I4 colours 0x00BBGGRR. Setting either gives the grid its
    // own colours in place of the desktop's.
    kDispidBackColor = -501,
    kDispidForeColor = -513,
};

} // namespace bytegrid
