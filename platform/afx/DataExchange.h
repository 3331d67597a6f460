// Dialog data exchange: moving values between a window's fields and its controls, and checking
// them on the way in. A failed check tells the user, puts the focus back on the control and
// ends the exchange with CUserException.
#pragma once

#include "platform/afx/String.h"
#include "platform/afx/Wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate; // TRUE reads the controls into the fields
    CWnd* m_pDlgWnd;

    // The control an item works on; the last one prepared takes the focus when a check fails.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    [[noreturn]] void Fail();

    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
};

void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);

// The prompts of the checks.
CString AfxDataExchangePromptWholeNumber();
CString AfxDataExchangePromptRange(int minVal, int maxVal);
