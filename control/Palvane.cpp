/*
 * Forwards typed calls to the hosted control by dispatch id. Property accessors pass a VARIANT
 * type tag beside the value, and AttachData() describes its arguments in a type list. No value is
 * cached here, so each getter asks the control anew.
 */
#include "control/Palvane.h"
#include "bytegrid/component/GridInterface.h"

IMPLEMENT_DYNCREATE(CPalvane, CWnd)

const CLSID& CPalvane::GetClsid() {
    return bytegrid::kByteGridClsid;
}

CPalvane::~CPalvane() {}

// The class name and the create context are ignored: the CLSID decides what is created.
BOOL CPalvane::Create(LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, CCreateContext*) {
    return CreateControl(GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

void CPalvane::SetShowAddress(BOOL propVal) {
    SetProperty(bytegrid::kDispidShowAddress, VT_BOOL, propVal);
}

BOOL CPalvane::GetShowAscii() {
    BOOL result;
    // The tag tells the helper what the pointer leads to, so tag and variable must change
    // together: VT_BOOL with BOOL, VT_I2 with short.
    GetProperty(bytegrid::kDispidShowAscii, VT_BOOL, &result);
    return result;
}

void CPalvane::SetShowAscii(BOOL propVal) {
    SetProperty(bytegrid::kDispidShowAscii, VT_BOOL, propVal);
}

BOOL CPalvane::GetModified() {
    BOOL result;
    GetProperty(bytegrid::kDispidModified, VT_BOOL, &result);
    return result;
}

void CPalvane::SetModified(BOOL propVal) {
    SetProperty(bytegrid::kDispidModified, VT_BOOL, propVal);
}

void CPalvane::SetAddressDigits(short propVal) {
    SetProperty(bytegrid::kDispidAddressDigits, VT_I2, propVal);
}

short CPalvane::GetDataDigits() {
    short result;
    GetProperty(bytegrid::kDispidDataDigits, VT_I2, &result);
    return result;
}

void CPalvane::SetDataDigits(short propVal) {
    SetProperty(bytegrid::kDispidDataDigits, VT_I2, propVal);
}

short CPalvane::GetColumns() {
    short result;
    GetProperty(bytegrid::kDispidColumns, VT_I2, &result);
    return result;
}

void CPalvane::SetColumns(short propVal) {
    SetProperty(bytegrid::kDispidColumns, VT_I2, propVal);
}

SCODE CPalvane::AttachData(VARIANT* pData, long nFlags) {
    SCODE result;
    // One VTS_ code per argument, in call order; another argument needs its code here too.
    static BYTE parms[] = VTS_PVARIANT VTS_I4;
    InvokeHelper(bytegrid::kDispidAttachData, DISPATCH_METHOD, VT_ERROR, (void*)&result, parms,
                 pData, nFlags);
    return result;
}
