// The up-down control class, "msctls_updown32".
#pragma once

#include "platform/win/CommCtrl.h"

namespace win {

LRESULT UpDownProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
void RegisterUpDownClass();

} // namespace win
