// The dialog manager's navigation rules over a dialog's controls in template order: tab stops,
// groups (from a WS_GROUP control to the next one) and mnemonics.
#pragma once

#include "platform/win/WinUser.h"

#include <vector>

namespace win {

// The controls of the group that holds the control, in template order.
[[nodiscard]] std::vector<HWND> GroupOf(HWND hCtl);

// Moves the focus to the first control after hCtl that can take it (a group box's mnemonic).
void FocusControlAfter(HWND hCtl);

// Moves the focus along the tab stops; true when it moved.
bool MoveTabFocus(HWND hDlg, bool forward);

// Moves the focus to the next or previous control of the focused control's group, and clicks
// an automatic radio button that receives it; true when it moved.
bool MoveGroupFocus(HWND hDlg, bool forward);

} // namespace win
