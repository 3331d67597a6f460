// How the grid looks, apart from its layout: taken from the persisted state.
#pragma once

#include "platform/win/WinDef.h"

namespace bytegrid {

struct Appearance {
    COLORREF textColour = 0x000000; // 0x00BBGGRR
    COLORREF backColour = 0xFFFFFF;
    bool ownColours = false; // the two colours above, else the palette's
    bool upperCaseHex = true;
    bool focusRectangle = true;
    bool sunkenBorder = true;
    int fontHeight = 14; // line height, pixels
};

} // namespace bytegrid
