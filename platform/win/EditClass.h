// The Edit window class.
#pragma once

#include "platform/win/WinUser.h"

namespace win {

LRESULT EditProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
void RegisterEditClass();

// Sends the box's Up and Down keys to an up-down control (UDS_ARROWKEYS) as WM_KEYDOWN.
void SetEditArrowKeyTarget(HWND hEdit, HWND hTarget);

} // namespace win
