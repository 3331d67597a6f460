#include "platform/win/ActivationSync.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <memory>

namespace win {
namespace {

// The X window that holds the input focus, or 0 when it cannot be told.
xcb_window_t inputFocus() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return 0;
    }
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
        &std::free);
    return reply ? reply->focus : 0;
}

} // namespace

bool SyncActivationWithWindowSystem(QWidget* window) {
    if (!window || !window->isVisible() || !window->isWindow()) {
        return false;
    }
    QWindow* handle = window->windowHandle();
    if (!handle || QApplication::activeWindow() == window ||
        QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget()) {
        return false;
    }
    const xcb_window_t focus = inputFocus();
    if (focus == 0 || focus != static_cast<xcb_window_t>(handle->winId())) {
        return false;
    }
    // Sends the activation events as the window system's own would, which the accessibility
    // bridge passes on, and gives the focus back to the window's focus widget.
    QApplication::setActiveWindow(window);
    return true;
}

void FollowWindowSystemActivation(QWidget* window) {
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    const QPointer<QWidget> target(window);
    for (const int ms : {50, 200, 500, 1000, 2000, 4000}) {
        QTimer::singleShot(ms, window, [target] { (void)SyncActivationWithWindowSystem(target); });
    }
}

} // namespace win
