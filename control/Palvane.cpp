#include "control/Palvane.h"

IMPLEMENT_DYNCREATE(CPalvane, CWnd)

const CLSID& CPalvane::GetClsid() {
    // {2E93307E-777D-49E4-886A-D5B04470796A}
    static const CLSID clsid = {
        0x2e93307e, 0x777d, 0x49e4, {0x88, 0x6a, 0xd5, 0xb0, 0x44, 0x70, 0x79, 0x6a}};
    return clsid;
}

CPalvane::~CPalvane() {}

BOOL CPalvane::Create(LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, CCreateContext*) {
    return CreateControl(GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

void CPalvane::SetShowAddress(BOOL propVal) {
    SetProperty(0x1, VT_BOOL, propVal);
}

BOOL CPalvane::GetShowAscii() {
    BOOL result;
    GetProperty(0x2, VT_BOOL, (void*)&result);
    return result;
}

void CPalvane::SetShowAscii(BOOL propVal) {
    SetProperty(0x2, VT_BOOL, propVal);
}

BOOL CPalvane::GetModified() {
    BOOL result;
    GetProperty(0x4, VT_BOOL, (void*)&result);
    return result;
}

void CPalvane::SetModified(BOOL propVal) {
    SetProperty(0x4, VT_BOOL, propVal);
}

void CPalvane::SetAddressDigits(short propVal) {
    SetProperty(0x5, VT_I2, propVal);
}

short CPalvane::GetDataDigits() {
    short result;
    GetProperty(0x6, VT_I2, (void*)&result);
    return result;
}

void CPalvane::SetDataDigits(short propVal) {
    SetProperty(0x6, VT_I2, propVal);
}

short CPalvane::GetColumns() {
    short result;
    GetProperty(0x7, VT_I2, (void*)&result);
    return result;
}

void CPalvane::SetColumns(short propVal) {
    SetProperty(0x7, VT_I2, propVal);
}

SCODE CPalvane::AttachData(VARIANT* pData, long nFlags) {
    SCODE result;
    static BYTE parms[] = VTS_PVARIANT VTS_I4;
    InvokeHelper(0x9, DISPATCH_METHOD, VT_ERROR, (void*)&result, parms, pData, nFlags);
    return result;
}
