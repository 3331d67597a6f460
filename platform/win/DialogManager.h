// Dialogs from templates: creation of the window and its controls in template order, dialog
// units, and the modal loop.
#pragma once

#include "platform/win/DialogTemplate.h"
#include "platform/win/Expected.h"
#include "platform/win/WinUser.h"

#include <QFont>

#include <functional>

namespace win {

inline constexpr const char* kDialogClassName = "#32770";

struct DialogCreateHooks {
    // Runs once the dialog window exists, before its controls: a class library can route the
    // dialog's messages to its own object from here on.
    std::function<void(HWND hDlg)> onDialogCreated;
    // Creates an item whose class is no registered window class (a hosted component); null
    // fails the dialog's creation, and the error text says why.
    std::function<HWND(HWND hDlg, const DialogItemTemplate& item, const RECT& pixels,
                       std::string& error)>
        createCustomItem;
};

// Builds the dialog and sends WM_INITDIALOG; the window is shown when its template has
// WS_VISIBLE and the caller does not ask to keep it hidden. On failure nothing is left behind.
Expected<HWND> CreateDialogFromTemplate(const DialogTemplate& dialog, HWND owner,
                                        const DialogCreateHooks& hooks, LPARAM initParam,
                                        bool keepHidden = false);

// Shows the dialog and runs a nested event loop until EndDialog; returns its result.
INT_PTR RunModalLoop(HWND hDlg);

struct DialogBaseUnits {
    int cx = 0; // average character width
    int cy = 0; // character height
};

// The font a template asks for: "MS Sans Serif" and "MS Shell Dlg" become the desktop's
// sans-serif family at the template's point size.
QFont DialogFontFor(const DialogTemplate& dialog);
DialogBaseUnits BaseUnitsOf(const QFont& font);
DialogBaseUnits BaseUnitsOfDialog(HWND hDlg);
RECT DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int cx, int cy);

// Rounds a * b / c to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c);

// The window class's procedure and registration.
LRESULT DialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
void RegisterDialogClass();

} // namespace win
