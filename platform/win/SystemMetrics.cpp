/*
 * Answers metric queries with fixed icon sizes and the size of Qt's primary screen; an index that
 * is not listed yields 0.
 */
#include "platform/win/WinUser.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The platform's standard icon sizes at the default display scale.
constexpr int kIconSize = 32;
constexpr int kSmallIconSize = 16;

QSize primaryScreenSize() {
    // Without an application object there is no screen to ask, so the size is 0 by 0.
    if (!QGuiApplication::instance()) {
        return {0, 0};
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(0, 0);
}

} // namespace

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return kIconSize;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return kSmallIconSize;
    case SM_CXSCREEN:
        return primaryScreenSize().width();
    case SM_CYSCREEN:
        return primaryScreenSize().height();
    default:
        return 0;
    }
}
