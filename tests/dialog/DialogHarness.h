// Running dialogs modally inside a test: the body runs once the dialog is up and active, and
// the dialog is ended afterwards if the body did not end it.
#pragma once

#include "platform/afx/Afx.h"
#include "platform/win/WidgetWindow.h"
#include "platform/win/Window.h"

#include <QObject>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testsupport {

constexpr INT_PTR kEndedByHarness = 0x7E57;

inline QWidget* Face(HWND hWnd) {
    return win::WidgetOf(hWnd);
}

inline INT_PTR RunModal(CDialog& dlg, const std::function<void()>& body) {
    QObject guard; // a dialog that never opens must not leave the timer to a later test
    QTimer::singleShot(0, &guard, [&] {
        if (QWidget* face = Face(dlg.m_hWnd)) {
            face->activateWindow();
            (void)QTest::qWaitForWindowActive(face);
        }
        body();
        if (dlg.m_hWnd && IsWindowVisible(dlg.m_hWnd)) {
            dlg.EndDialog(static_cast<int>(kEndedByHarness));
        }
    });
    return dlg.DoModal();
}

inline HWND Item(const CWnd& dlg, int id) {
    return GetDlgItem(dlg.m_hWnd, id);
}

// The rectangle of a control in its dialog, in pixels.
inline QRect Geometry(const CWnd& dlg, int id) {
    return Face(Item(dlg, id))->geometry();
}

} // namespace testsupport
