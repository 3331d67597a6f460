// How the grid looks, apart from its layout: taken from the persisted state.
#pragma once

#include "platform/win/WinDef.h"

namespace bytegrid {

struct Appearance {
    COLORREF textColour = 0x000000; // 0x00BBGGRR
    COLORREF backColour = 0xFFFFFF;
    bool ownColours = true; // else the palette's text and base colours
    bool upperCaseHex = true;
    bool focusRectangle = true;
    bool sunkenBorder = true;
    int fontHeight = 14; // line height, pixels
};

} // namespace bytegrid
