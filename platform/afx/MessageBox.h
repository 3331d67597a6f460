// Message boxes of the class library.
#pragma once

#include "platform/afx/String.h"
#include "platform/win/WinUser.h"

// Shows the text with the icon, buttons and default button of nType and returns the button
// chosen (IDOK, IDCANCEL, IDYES, ...). With an application object the box goes through its
// CWinApp::DoMessageBox, else straight to afx::ShowMessageBox.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);

namespace afx {

// The box itself: application-modal, owned by the main window, captioned with lpszCaption or,
// when that is null, the application's name. A prompt responder, when one is set, answers
// instead (PromptSeam.h). Escape and the close box give IDCANCEL where there is a Cancel
// button and IDOK for a box with only OK; the other boxes cannot be escaped.
int ShowMessageBox(LPCTSTR lpszText, UINT nType, LPCTSTR lpszCaption = nullptr);

} // namespace afx
