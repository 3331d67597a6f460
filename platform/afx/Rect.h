// CRect: a RECT with its width and height.
#pragma once

#include "platform/win/WinDef.h"

class CRect : public RECT {
public:
    CRect() : RECT{} {}
    CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    CRect(const RECT& rect) : RECT(rect) {} // NOLINT: implicit, as on the platform

    [[nodiscard]] int Width() const { return right - left; }
    [[nodiscard]] int Height() const { return bottom - top; }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};
