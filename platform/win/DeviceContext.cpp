/*
 * Hands out device contexts by handle and draws through their QPainter. BeginPaint and GetDC store
 * a new context in one table; EndPaint and ReleaseDC erase it, which also destroys its painter. A
 * context has a painter only if its window was inside a PaintEventScope at creation; otherwise the
 * drawing calls still return TRUE but paint nothing.
 */
#include "platform/win/DeviceContext.h"

#include "platform/win/Icon.h"
#include "platform/win/Window.h"

#include <unordered_map>

namespace win {
namespace {

HWND g_paintingWindow = nullptr;

// Device contexts handed out by handle, alive until they are given back.
std::unordered_map<HDC, std::unique_ptr<DeviceContext>>& contexts() {
    static std::unordered_map<HDC, std::unique_ptr<DeviceContext>> instance;
    return instance;
}

HDC acquire(HWND hWnd) {
    auto dc = std::make_unique<DeviceContext>(hWnd);
    // Read the address before the move below empties dc; the same address is both key and handle.
    HDC handle = dc.get();
    contexts().emplace(handle, std::move(dc));
    return handle;
}

void release(HDC hDC) {
    // Erasing an unknown or null handle does nothing.
    contexts().erase(hDC);
}

DrawIconObserver& observer() {
    static DrawIconObserver instance;
    return instance;
}

} // namespace

DeviceContext::DeviceContext(HWND hWnd) : m_hWnd(hWnd) {
    if (PaintEventScope::active(hWnd) && hWnd->widget) {
        m_painter = std::make_unique<QPainter>(hWnd->widget.data());
    }
}

DeviceContext::~DeviceContext() = default;

// Keeps the previous window so that nested scopes unwind in order.
PaintEventScope::PaintEventScope(HWND hWnd) : m_previous(g_paintingWindow) {
    g_paintingWindow = hWnd;
}

PaintEventScope::~PaintEventScope() {
    g_paintingWindow = m_previous;
}

bool PaintEventScope::active(HWND hWnd) {
    return hWnd != nullptr && g_paintingWindow == hWnd;
}

void SetDrawIconObserver(DrawIconObserver o) {
    observer() = std::move(o);
}

} // namespace win

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT ps) {
    if (!win::IsLive(hWnd) || !ps) {
        return nullptr;
    }
    *ps = PAINTSTRUCT{};
    ps->hdc = win::acquire(hWnd);
    GetClientRect(hWnd, &ps->rcPaint);
    return ps->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (!ps) {
        return FALSE;
    }
    // Ends the painter here, as Qt wants painting finished before the paint event returns.
    win::release(ps->hdc);
    return TRUE;
}

HDC GetDC(HWND hWnd) {
    return win::IsLive(hWnd) ? win::acquire(hWnd) : nullptr;
}

int ReleaseDC(HWND, HDC hDC) {
    win::release(hDC);
    return 1;
}

BOOL FillRect(HDC hDC, const RECT* rect, COLORREF color) {
    if (!hDC || !rect) {
        return FALSE;
    }
    if (QPainter* p = hDC->painter()) {
        // COLORREF holds red in its lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
        p->fillRect(
            QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
            QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    }
    return TRUE;
}

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
    if (!hDC || !hIcon) {
        return FALSE;
    }
    // Called before painting and even without a painter, so calls can be observed outside a paint
    // event.
    if (auto& o = win::observer()) {
        o(hDC, x, y, hIcon);
    }
    if (QPainter* p = hDC->painter()) {
        p->drawImage(x, y, hIcon->image());
    }
    return TRUE;
}
