/*
 * Decides where the keyboard focus goes in a dialog. Tab, arrow keys and mnemonics all walk the
 * parent's children in their stored order, and WS_GROUP on a child marks where a new group begins.
 * Candidates are tested with canTakeFocus, then SetFocus or a BM_CLICK message does the work. The
 * bool results tell the dialog's window whether a key was used up or should travel on.
 */
#include "platform/win/DialogNavigation.h"

#include "platform/win/ButtonClass.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <cctype>

namespace win {
namespace {

// Group boxes and static text never take the focus; neither does a face that refuses it (an
// up-down, whose buddy takes its keys).
bool canTakeFocus(HWND h) {
    // Visibility is read from the control's own style, so this also works while the dialog is
    // still hidden, as when its first tab stop is sought. IsLive comes first because it guards the
    // reads after it.
    if (!IsLive(h) || !(h->style & WS_VISIBLE) || (h->style & WS_DISABLED) || IsGroupBox(h) ||
        (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) {
        return false;
    }
    return !h->widget || h->widget->focusPolicy() != Qt::NoFocus;
}

bool isAutoRadio(HWND h) {
    return IsRadioButton(h) && (h->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

// Climbs from a possibly nested window to the direct child of hDlg that contains it. Null for a
// null hCtl, for the dialog itself and for windows outside it.
HWND topLevelChild(HWND hDlg, HWND hCtl) {
    for (HWND h = hCtl; h; h = h->parent) {
        if (h->parent == hDlg) {
            return h;
        }
    }
    return nullptr;
}

} // namespace

// The group runs from the nearest WS_GROUP child at or before hCtl up to the next one, which is
// excluded. With A and D marked in A B C D, the group of C is A B C. Without a mark it extends to
// the end of the list on that side.
std::vector<HWND> GroupOf(HWND hCtl) {
    if (!IsLive(hCtl) || !hCtl->parent) {
        return {};
    }
    const auto& siblings = hCtl->parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), hCtl);
    auto first = it;
    while (first != siblings.begin() && !((*first)->style & WS_GROUP)) {
        --first;
    }
    auto last = it + 1;
    while (last != siblings.end() && !((*last)->style & WS_GROUP)) {
        ++last;
    }
    return {first, last};
}

void FocusControlAfter(HWND hCtl) {
    if (!IsLive(hCtl) || !hCtl->parent) {
        return;
    }
    const auto& siblings = hCtl->parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), hCtl);
    // Does not wrap: if no later sibling can take the focus, it stays where it is.
    for (++it; it != siblings.end(); ++it) {
        if (!canTakeFocus(*it)) {
            continue;
        }
        // Into a group of radio buttons the focus goes to the checked one, which stays checked.
        if (IsRadioButton(*it)) {
            for (HWND member : GroupOf(*it)) {
                if (IsRadioButton(member) && canTakeFocus(member) &&
                    SendMessage(member, BM_GETCHECK, 0, 0) == BST_CHECKED) {
                    SetFocus(member);
                    return;
                }
            }
        }
        SetFocus(*it);
        return;
    }
}

HWND GetNextDlgTabItemImpl(HWND hDlg, HWND hCtl, bool previous) {
    if (!IsLive(hDlg) || hDlg->children.empty()) {
        return nullptr;
    }
    const auto& items = hDlg->children;
    const auto n = static_cast<std::ptrdiff_t>(items.size());
    HWND current = topLevelChild(hDlg, hCtl);
    // Without a current control the start lies one step outside the walk, so the first step lands
    // on item 0 going forward and on item n - 1 going back.
    std::ptrdiff_t start = current ? std::find(items.begin(), items.end(), current) - items.begin()
                                   : (previous ? 0 : n - 1);
    for (std::ptrdiff_t step = 1; step <= n; ++step) {
        // The remainder of a negative number is negative in C++, hence the added n. With n = 5,
        // start 1 and three steps back, -2 becomes 3. Step n returns to the start, so a sole tab
        // stop finds itself.
        const std::ptrdiff_t i = ((start + (previous ? -step : step)) % n + n) % n;
        HWND h = items[static_cast<std::size_t>(i)];
        if ((h->style & WS_TABSTOP) && canTakeFocus(h)) {
            return h;
        }
    }
    return nullptr;
}

bool MoveTabFocus(HWND hDlg, bool forward) {
    HWND next = GetNextDlgTabItemImpl(hDlg, GetFocus(), !forward);
    if (!next) {
        return false;
    }
    SetFocus(next);
    if (hDlg && next->className == "Edit") {
        SendMessage(next, EM_SETSEL, 0, -1); // the platform selects an edit's text on Tab
    }
    return true;
}

bool MoveGroupFocus(HWND hDlg, bool forward) {
    HWND current = topLevelChild(hDlg, GetFocus());
    if (!current) {
        return false;
    }
    HWND next = GetNextDlgGroupItem(hDlg, current, forward ? FALSE : TRUE);
    // GetNextDlgGroupItem falls back to the control it was given, which means there was nowhere to
    // move.
    if (!next || next == current) {
        return false;
    }
    SetFocus(next);
    // Automatic radio buttons are checked as the focus reaches them; other controls only receive
    // the focus.
    if (isAutoRadio(next) && SendMessage(next, BM_GETCHECK, 0, 0) != BST_CHECKED) {
        SendMessage(next, BM_CLICK, 0, 0);
    }
    return true;
}

bool HandleDialogArrowKey(HWND hDlg, UINT vk) {
    HWND focus = GetFocus();
    if (!topLevelChild(hDlg, focus)) {
        return false;
    }
    MSG msg{focus, WM_KEYDOWN, vk, 0};
    // The focused control is asked first: one that wants arrows, such as an edit moving its caret,
    // gets the key because false lets it through.
    const LRESULT code = SendMessage(focus, WM_GETDLGCODE, vk, reinterpret_cast<LPARAM>(&msg));
    if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) {
        return false;
    }
    (void)MoveGroupFocus(hDlg, vk == VK_DOWN || vk == VK_RIGHT);
    return true; // a group of one keeps the focus, and the key is still the dialog's
}

} // namespace win

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL previous) {
    return win::GetNextDlgTabItemImpl(hDlg, hCtl, previous != FALSE);
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL previous) {
    const std::vector<HWND> group = win::GroupOf(hCtl);
    if (!win::IsLive(hDlg) || group.empty()) {
        return nullptr;
    }
    const auto n = static_cast<std::ptrdiff_t>(group.size());
    const std::ptrdiff_t start = std::find(group.begin(), group.end(), hCtl) - group.begin();
    // Tab stops play no part here, unlike in the Tab walk. The last step comes back to hCtl
    // itself.
    for (std::ptrdiff_t step = 1; step <= n; ++step) {
        const std::ptrdiff_t i = ((start + (previous ? -step : step)) % n + n) % n;
        HWND h = group[static_cast<std::size_t>(i)];
        if (win::canTakeFocus(h)) {
            return h;
        }
    }
    return hCtl;
}

UINT IsDlgButtonChecked(HWND hDlg, int id) {
    return static_cast<UINT>(SendMessage(GetDlgItem(hDlg, id), BM_GETCHECK, 0, 0));
}

BOOL CheckDlgButton(HWND hDlg, int id, UINT check) {
    HWND h = GetDlgItem(hDlg, id);
    if (!h) {
        return FALSE;
    }
    SendMessage(h, BM_SETCHECK, check, 0);
    return TRUE;
}

BOOL CheckRadioButton(HWND hDlg, int first, int last, int check) {
    if (!win::IsLive(hDlg)) {
        return FALSE;
    }
    for (HWND h : hDlg->children) {
        // Both ends are included. With first 10, last 12 and check 11, 11 is checked while 10 and
        // 12 are cleared; a check outside the range clears them all.
        if (h->id >= first && h->id <= last) {
            SendMessage(h, BM_SETCHECK, h->id == check ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
    return TRUE;
}

namespace win {

char MnemonicOf(const std::string& text) {
    // Stops one short of the end, so a trailing '&' marks nothing. "Save && E&xit" skips the
    // doubled pair and yields 'X'.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') {
            continue;
        }
        if (text[i + 1] == '&') {
            ++i; // a literal '&'
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

bool HandleDialogMnemonic(HWND hDlg, char character) {
    // Zero must be refused: MnemonicOf returns it for text without a mnemonic, so it would match
    // such controls.
    if (!IsLive(hDlg) || character == 0) {
        return false;
    }
    const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    const auto& children = hDlg->children;
    const HWND focused = topLevelChild(hDlg, GetFocus());
    auto start = std::find(children.begin(), children.end(), focused);
    // Begins after the focused control, so that repeated presses can move on among controls that
    // share a letter.
    start = start == children.end() ? children.begin() : start + 1;
    for (std::size_t n = 0; n < children.size(); ++n) {
        auto it = start + static_cast<std::ptrdiff_t>(n);
        if (it >= children.end()) {
            it -= static_cast<std::ptrdiff_t>(children.size());
        }
        HWND h = *it;
        if (!IsLive(h) || !(h->style & WS_VISIBLE) || (h->style & WS_DISABLED) ||
            MnemonicOf(h->text) != wanted) {
            continue;
        }
        if (h->className == "Button" && !IsGroupBox(h)) {
            SendMessage(h, BM_CLICK, 0, 0);
        } else {
            FocusControlAfter(h); // a group box or a label names the control after it
        }
        // Leave at once, since the click may have run code that changed the children being walked.
        return true;
    }
    return false;
}

} // namespace win
