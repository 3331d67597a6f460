// CPalvane: the typed wrapper of the hosted byte-grid control. Each accessor is one dispatch
// call by dispid; a failing call throws COleDispatchException.
#pragma once

#include "platform/afx/Afx.h"

class CPalvane : public CWnd {
protected:
    DECLARE_DYNCREATE(CPalvane)
public:
    static const CLSID& GetClsid();

    ~CPalvane() override;
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;

    // Properties
    void SetShowAddress(BOOL propVal);
    BOOL GetShowAscii();
    void SetShowAscii(BOOL propVal);
    BOOL GetModified();
    void SetModified(BOOL propVal);
    void SetAddressDigits(short propVal);
    short GetDataDigits();
    void SetDataDigits(short propVal);
    short GetColumns();
    void SetColumns(short propVal);

    // Methods
    SCODE AttachData(VARIANT* pData, long nFlags);
};
