// The grid's persisted state: the stream a container hands to Load, 37 bytes, little-endian.
//
//   offset size field
//    0     2    format version, minor (0)
//    2     2    format version, major (1)
//    4     4    extent, width  (0.01 mm)
//    8     4    extent, height (0.01 mm)
//   12     4    property mask: flags, see StateFlag
//   16     4    text colour (COLORREF 0x00BBGGRR)
//   20     4    background colour (COLORREF)
//   24     2    border style: 0 none, 1 sunken
//   26     1    ShowAddress (0 or 1)
//   27     1    ShowAscii (0 or 1)
//   28     2    DataDigits (2, 4 or 8)
//   30     2    AddressDigits (4 or 8)
//   32     2    Columns (0 automatic, or 1..100)
//   34     2    font height: the line height in pixels (6..72)
//   36     1    read-only (0 or 1)
//
// Only version 1.0 is known, and only at exactly this length; any other stream, or a field out
// of its range, is refused as a whole.
#pragma once

#include "bytegrid/component/LittleEndian.h"
#include "bytegrid/core/Expected.h"
#include "platform/win/WinDef.h"

#include <array>
#include <cstddef>
#include <span>

namespace bytegrid {

// Bits of the flags field. Bits not named here must be clear.
enum StateFlag : DWORD {
    kUpperCaseHex = 0x01, // hex digits and addresses in upper case (else lower case)
    // Paint with the desktop's palette; the stored colours are the classic window text on window
    // that a container without a palette would show. Clear: the stored colours are the grid's own.
    kSystemColours = 0x08,
    kFocusRectangle = 0x80 // frame the data area while the grid has the keyboard focus
};
inline constexpr DWORD kKnownStateFlags = kUpperCaseHex | kSystemColours | kFocusRectangle;

enum class BorderStyle : WORD { None = 0, Sunken = 1 };

struct PersistedStateRecord {
    ULittle16 versionMinor;
    ULittle16 versionMajor;
    ULittle32 extentWidth;
    ULittle32 extentHeight;
    ULittle32 flags;
    ULittle32 textColour;
    ULittle32 backColour;
    ULittle16 borderStyle;
    ULittle8 showAddress;
    ULittle8 showAscii;
    ULittle16 dataDigits;
    ULittle16 addressDigits;
    ULittle16 columns;
    ULittle16 fontHeight;
    ULittle8 readOnly;
};
static_assert(sizeof(PersistedStateRecord) == 37);

// The decoded state; its defaults are what a container's template of this grid carries.
struct PersistedState {
    static constexpr WORD kVersionMajor = 1;
    static constexpr WORD kVersionMinor = 0;
    static constexpr DWORD kMaxExtent = 1'000'000; // 10 m
    static constexpr int kMinFontHeight = 6;
    static constexpr int kMaxFontHeight = 72;

    DWORD extentWidth = 8340;
    DWORD extentHeight = 6900;
    DWORD flags = kUpperCaseHex | kSystemColours | kFocusRectangle;
    COLORREF textColour = 0x000000;
    COLORREF backColour = 0xFFFFFF;
    BorderStyle border = BorderStyle::Sunken;
    bool showAddress = true;
    bool showAscii = true;
    int dataDigits = 2;
    int addressDigits = 8;
    int columns = 8;
    int fontHeight = 14;
    bool readOnly = false;

    friend bool operator==(const PersistedState&, const PersistedState&) = default;
};

// The error names the field, its value and the range it missed.
[[nodiscard]] Expected<PersistedState> parsePersistedState(std::span<const std::byte> stream);
[[nodiscard]] std::array<std::byte, sizeof(PersistedStateRecord)>
serialisePersistedState(const PersistedState& state);

} // namespace bytegrid
