// The dialog manager's navigation rules over a dialog's controls in template order: tab stops,
// groups (from a WS_GROUP control to the next one) and mnemonics.
#pragma once

#include "platform/win/WinUser.h"

#include <string>
#include <vector>

namespace win {

// The controls of the group that holds the control, in template order.
[[nodiscard]] std::vector<HWND> GroupOf(HWND hCtl);

// Moves the focus to the first control after hCtl that can take it (a group box's mnemonic);
// into a radio group, to its checked button, without changing the selection.
void FocusControlAfter(HWND hCtl);

// Moves the focus along the tab stops; true when it moved.
bool MoveTabFocus(HWND hDlg, bool forward);

// Moves the focus to the next or previous control of the focused control's group, and clicks
// an automatic radio button that receives it; true when it moved.
bool MoveGroupFocus(HWND hDlg, bool forward);

// An arrow key (VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN) pressed in the dialog: a control that wants
// the arrows (its dialog code says so) keeps it, otherwise the focus moves within the group.
// True when the dialog took the key.
bool HandleDialogArrowKey(HWND hDlg, UINT vk);

} // namespace win

namespace win {

// The mnemonic of a control's text: the character after a single '&', in upper case; 0 for
// none ("&&" is a literal '&').
[[nodiscard]] char MnemonicOf(const std::string& text);

// Alt+character pressed in the dialog: the next control after the focused one (wrapping, in
// template order) whose mnemonic it is, if visible and enabled, is clicked (a button, which
// keeps the focus where it is, as before) or, for a group box, the focus goes to the control
// after it. True when a control had the mnemonic. Only the dialog's own window takes its
// mnemonics: a tool window over it has its own.
bool HandleDialogMnemonic(HWND hDlg, char character);

} // namespace win
