// For components that bring their own Qt widget: a child window whose face is that widget.
#pragma once

#include "platform/win/WinUser.h"

#include <memory>

class QWidget;

namespace win {

struct WidgetWindowParams {
    HWND parent = nullptr;
    RECT rect;       // in the parent's client pixels
    int id = 0;      // the control id
    DWORD style = 0; // WS_VISIBLE, WS_TABSTOP, WS_DISABLED, WS_GROUP are honoured
    DWORD exStyle = 0;
    // Optional procedure run before the window's default handling; it may call
    // DefWindowProc for what it does not handle.
    WNDPROC proc = nullptr;
};

// Creates the window and takes ownership of the widget, which becomes a child of the parent's
// widget. Returns null when the parent is not a window.
HWND CreateWidgetWindow(const WidgetWindowParams& params, std::unique_ptr<QWidget> widget);

// The widget that shows a window, or null for a destroyed or unknown handle.
QWidget* WidgetOf(HWND hWnd);

// The window that a widget shows, or null.
HWND WindowOfWidget(const QWidget* widget);

} // namespace win
