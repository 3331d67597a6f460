// Painting through device contexts, as programs call it: the handles stay opaque, so these
// declarations carry nothing of the toolkit that draws.
#pragma once

#include "platform/win/WinUser.h"

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT ps);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);
BOOL FillRect(HDC hDC, const RECT* rect, COLORREF color);
