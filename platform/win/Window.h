// The window object behind an HWND: class, id, styles, parent and children in creation order,
// the Qt widget that shows it and its window procedure. Internal to the window system and to
// code that brings its own widgets.
#pragma once

#include "platform/win/WinUser.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace win {

// Per-class data that a class's procedure keeps with each of its windows.
class WindowData {
public:
    virtual ~WindowData() = default;
};

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    std::string className; // as registered
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    Window* parent = nullptr;
    std::vector<Window*> children; // creation order: tab and stacking order
    QPointer<QWidget> widget;
    WNDPROC proc = nullptr;      // current procedure (a subclass may replace it)
    WNDPROC classProc = nullptr; // the class's own
    LONG_PTR userData = 0;
    std::string text;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    bool destroying = false;
    std::unique_ptr<WindowData> data;

    template <class T> T* dataAs() const { return dynamic_cast<T*>(data.get()); }
};

// Live windows; a handle not in the registry is dead.
bool IsLive(HWND hWnd);
inline Window* Live(HWND hWnd) {
    return IsLive(hWnd) ? hWnd : nullptr;
}

struct ClassInfo {
    std::string name;
    WNDPROC proc = nullptr;
    // Creates the widget for a new window (parent widget given; null for top-level windows).
    QWidget* (*createWidget)(HWND hWnd, QWidget* parentWidget) = nullptr;
};

// Registers a window class; names compare without regard to ASCII case.
void RegisterWindowClass(const ClassInfo& info);
const ClassInfo* FindWindowClass(const std::string& name);

struct CreateParams {
    std::string className;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect; // pixels, in the parent's client area
    HWND parent = nullptr;
    int id = 0;
    LPVOID param = nullptr;
};

// Creates a window of a registered class and sends it WM_CREATE; null for an unknown class or a
// refused creation.
HWND CreateWindowObject(const CreateParams& params);

// Creates a window around a widget made by the caller (its face); the window owns the widget.
HWND CreateWindowForWidget(const CreateParams& params, std::unique_ptr<QWidget> face, WNDPROC proc);

// Sends a notification to the parent: WM_COMMAND with the code and the window's id.
void NotifyParent(HWND hWnd, WORD code);

// Runs a callback from Qt (a signal, an event) without letting an exception cross into Qt.
template <class F> void Guarded(F&& f) noexcept;
void ReportEscapedException(const char* where) noexcept;

template <class F> void Guarded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
        ReportEscapedException("a window callback");
    }
}

} // namespace win
