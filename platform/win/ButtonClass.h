// The Button window class and questions about a button window's kind.
#pragma once

#include "platform/win/WinUser.h"

namespace win {

LRESULT ButtonProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
void RegisterButtonClass();

[[nodiscard]] bool IsPushButton(HWND hWnd);
[[nodiscard]] bool IsGroupBox(HWND hWnd);
[[nodiscard]] bool IsRadioButton(HWND hWnd);

} // namespace win
