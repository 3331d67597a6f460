/*
 * Moves values between a dialog's controls and its fields, in the direction that
 * m_bSaveAndValidate gives. The exchange object remembers the last control prepared and whether it
 * is an edit field. When a check fails, the user sees a message and Fail uses that memory to place
 * the focus before it throws CUserException. DDV_MinMaxInt gets no control id, so it has to follow
 * directly after the DDX_ call for the value it checks.
 */
#include "platform/afx/DataExchange.h"

#include "platform/afx/ControlContainer.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/MessageBox.h"
#include "platform/win/ButtonClass.h"
#include "platform/win/Window.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// The text of a window, as the exchange reads it.
std::string windowText(HWND hWnd) {
    const int length = ::GetWindowTextLength(hWnd);
    // The size given to GetWindowText includes the terminator, hence the extra character; the
    // resize to the returned count drops it again. A text of 3 characters is read into 4 and cut
    // back to 3.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    text.resize(static_cast<std::size_t>(::GetWindowText(hWnd, text.data(), length + 1)));
    return text;
}

// Sets the text only when it differs, so that an unchanged value raises no change notice.
void setWindowTextIfChanged(HWND hWnd, const std::string& text) {
    if (windowText(hWnd) != text) {
        ::SetWindowText(hWnd, text.c_str());
    }
}

// A whole number in decimal: optional blanks, an optional sign, digits, optional blanks. Values
// beyond int are no whole number the field can hold.
bool parseInt(const std::string& text, int& value) {
    const char* p = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
    // An empty or blank field ends here and counts as no number, not as 0.
    if (*p == '\0') {
        return false;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(p, &end, 10);
    // end == p means that no digits were found, as in "abc" or a lone "-". The int limits are
    // tested on the wider type: 2147483648 parses without error and is refused here.
    if (end == p || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) {
        return false;
    }
    while (std::isspace(static_cast<unsigned char>(*end))) {
        ++end;
    }
    // Anything but blanks after the digits refuses the whole text: "12 " gives 12, while "12a" and
    // "1.5" fail. The caller's value is written only after this last test.
    if (*end != '\0') {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

} // namespace

CString AfxDataExchangePromptWholeNumber() {
    return CString("Please enter a whole number.");
}

CString AfxDataExchangePromptRange(int minVal, int maxVal) {
    CString text;
    text.Format("Please enter a whole number between %d and %d.", minVal, maxVal);
    return text;
}

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

// The id is recorded only once the control is found. A wrong id is an error in the program, not in
// the input, so it throws logic_error and shows the user no message.
HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND hWnd = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    if (!hWnd) {
        throw std::logic_error("data exchange: the dialog has no control with id " +
                               std::to_string(nIDC));
    }
    m_idLastControl = nIDC;
    // Clears what an earlier edit field left behind; otherwise Fail would send EM_SETSEL to a
    // control that is no edit field.
    m_bEditLastControl = FALSE;
    return hWnd;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND hWnd = PrepareCtrl(nIDC);
    // Has to come after PrepareCtrl, which resets the flag.
    m_bEditLastControl = TRUE;
    return hWnd;
}

void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_idLastControl != 0) {
        HWND hWnd = ::GetDlgItem(m_pDlgWnd->m_hWnd, m_idLastControl);
        ::SetFocus(hWnd);
        // Selecting from 0 to -1 marks the whole text, so that typing replaces the refused entry.
        if (m_bEditLastControl) {
            ::SendMessage(hWnd, EM_SETSEL, 0, -1);
        }
    }
    AfxThrowUserException();
}

// A text that is no whole number leaves value as it was, because Fail throws before the
// assignment.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    HWND hWnd = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        int parsed = 0;
        if (!parseInt(windowText(hWnd), parsed)) {
            AfxMessageBox(AfxDataExchangePromptWholeNumber(), MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = parsed;
    } else {
        setWindowTextIfChanged(hWnd, std::to_string(value));
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND hWnd = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = CString(windowText(hWnd).c_str());
    } else {
        setWindowTextIfChanged(hWnd, std::string(static_cast<LPCTSTR>(value)));
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // The field receives the button's state as it is, so a three-state box can also give 2
        // (BST_INDETERMINATE).
        value = static_cast<int>(::SendMessage(hWnd, BM_GETCHECK, 0, 0));
    } else {
        ::SendMessage(hWnd, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

// value is the position of the checked button within its group, counted from 0, or -1 when none is
// checked. Writing -1 to the controls clears every radio button of the group, since no index
// equals it.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND first = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = -1;
    }
    // The group runs from the given control to the next one with WS_GROUP; only its radio
    // buttons take an index.
    int index = 0;
    for (HWND hWnd = first; hWnd;) {
        // Other controls in between are passed over without counting: for radio, label, radio the
        // buttons have the indexes 0 and 1.
        if (win::IsRadioButton(hWnd)) {
            if (pDX->m_bSaveAndValidate) {
                if (::SendMessage(hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED) {
                    value = index;
                }
            } else {
                ::SendMessage(hWnd, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
        hWnd = ::GetWindow(hWnd, GW_HWNDNEXT);
        // Tested only after the step to the next window, so WS_GROUP on the first control does not
        // end the loop at once.
        if (hWnd && (::GetWindowLongPtr(hWnd, GWL_STYLE) & WS_GROUP)) {
            break;
        }
    }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (rControl.m_hWnd) {
        return; // bound by an earlier exchange
    }
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(hWnd)) {
        throw std::logic_error("data exchange: control " + std::to_string(nIDC) +
                               " is already attached to another object");
    }
    // When the control is a hosted component, the wrapper and its site are made to point at each
    // other. An ordinary control has no site and keeps only the window binding.
    if (COleControlContainer* container = pDX->m_pDlgWnd->m_pCtrlCont) {
        if (COleControlSite* site = container->FindItem(static_cast<UINT>(nIDC))) {
            rControl.m_pCtrlSite = site;
            site->m_pWndCtrl = &rControl;
        }
    }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (!pDX->m_bSaveAndValidate) {
        return; // only what comes in is checked
    }
    // Both limits belong to the range: with 1 and 10, the values 1 and 10 pass, 0 and 11 fail.
    if (value < minVal || value > maxVal) {
        AfxMessageBox(AfxDataExchangePromptRange(minVal, maxVal), MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}
