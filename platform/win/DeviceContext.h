// Device contexts: painting on a window's widget during its paint event. The layer's own side
// of HDC; programs see only platform/win/WinGdi.h.
#pragma once

#include "platform/win/WinGdi.h"

#include <QPainter>

#include <functional>
#include <memory>

namespace win {

class DeviceContext {
public:
    explicit DeviceContext(HWND hWnd);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    [[nodiscard]] HWND window() const { return m_hWnd; }
    // Null when the window is not in its paint event: drawing then goes nowhere.
    [[nodiscard]] QPainter* painter() { return m_painter.get(); }

private:
    HWND m_hWnd;
    std::unique_ptr<QPainter> m_painter;
};

// True while a window's widget runs its paint event, so that BeginPaint may paint on it.
class PaintEventScope {
public:
    explicit PaintEventScope(HWND hWnd);
    ~PaintEventScope();
    PaintEventScope(const PaintEventScope&) = delete;
    PaintEventScope& operator=(const PaintEventScope&) = delete;
    [[nodiscard]] static bool active(HWND hWnd);

private:
    HWND m_previous;
};

// Observes DrawIcon calls; for tests of painting code.
using DrawIconObserver = std::function<void(HDC, int x, int y, HICON)>;
void SetDrawIconObserver(DrawIconObserver observer);

} // namespace win
