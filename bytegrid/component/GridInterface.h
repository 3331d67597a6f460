// The grid's interface as a container sees it: the class id it registers under and the dispids
// of its members. The one contract between the component and the code that hosts it (the
// control's wrapper class includes it too; the dialog's resource script names the same class id,
// which a test checks).
#pragma once

#include "platform/ole/Guid.h"
#include "platform/ole/OleAuto.h"

namespace bytegrid {

// {2E93307E-777D-49E4-886A-D5B04470796A}
inline constexpr CLSID kByteGridClsid{
    0x2E93307E, 0x777D, 0x49E4, {0x88, 0x6A, 0xD5, 0xB0, 0x44, 0x70, 0x79, 0x6A}};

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
