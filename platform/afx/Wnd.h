// CWnd: the class library's window object, attached to a window handle. It routes the
// window's messages through its message map, exchanges data with its child controls and
// drives a hosted component through its control site.
#pragma once

#include "platform/afx/CmdTarget.h"
#include "platform/afx/DispatchArgument.h"
#include "platform/afx/String.h"
#include "platform/ole/Guid.h"
#include "platform/ole/OleAuto.h"

#include <initializer_list>
#include <memory>

class CDataExchange;
class COleControlSite;
class COleControlContainer;
class CFile;
class COleSafeArray;
struct CCreateContext; // documents and views: not part of this library

// Parameter-type strings for InvokeHelper and SetProperty: one byte per argument, the VARTYPE,
// with VTS_BYREF added for an argument passed by address.
#define VTS_BYREF "\x40"
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_BOOL "\x0B"
#define VTS_BSTR "\x08"
#define VTS_VARIANT "\x0C"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PVARIANT "\x4C"
#define VTS_NONE ""

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    COleControlSite* m_pCtrlSite = nullptr;      // set while bound to a hosted component
    COleControlContainer* m_pCtrlCont = nullptr; // set on a window that hosts components

    [[nodiscard]] HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }

    // The permanent object attached to the handle, or a temporary one that lives until the
    // window is destroyed. Null for a null or dead handle.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);

    BOOL Attach(HWND hWndNew);
    HWND Detach();
    // Routes the window's messages to this object; the window's own procedure runs for what
    // the map does not handle.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // Creates a child window of a registered class; the class name is compared without case.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID,
                        CCreateContext* pContext = nullptr);
    virtual BOOL DestroyWindow();

    // Data exchange
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    // Asked of the main window when the program is ended from outside (SIGTERM, SIGHUP): the
    // buffer whose changes would be lost, and its file's name; null when nothing is unsaved.
    virtual COleSafeArray* GetUnsavedBuffer(CString& strFileName);
    // Asked of the main window when the desktop session ends and lets programs ask: FALSE keeps
    // the session. By default the session may end.
    virtual BOOL OnQueryEndSession();

    // Window functions
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    [[nodiscard]] CWnd* GetDlgItem(int nID) const;
    [[nodiscard]] int GetDlgCtrlID() const;
    [[nodiscard]] CWnd* GetParent() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    [[nodiscard]] BOOL IsWindowEnabled() const;
    [[nodiscard]] BOOL IsWindowVisible() const;
    BOOL ShowWindow(int nCmdShow);
    [[nodiscard]] BOOL IsIconic() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    void SetWindowText(LPCTSTR lpszString);
    void GetWindowText(CString& rString) const;
    [[nodiscard]] int GetWindowTextLength() const;
    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    void Invalidate(BOOL bErase = TRUE);
    void UpdateWindow();
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    [[nodiscard]] HICON GetIcon(BOOL bBigIcon) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    [[nodiscard]] UINT IsDlgButtonChecked(int nIDButton) const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    [[nodiscard]] DWORD GetStyle() const;
    [[nodiscard]] DWORD GetExStyle() const;

    // Hosted components
    BOOL CreateControl(REFCLSID clsid, LPCTSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CFile* pPersist = nullptr, BOOL bStorage = FALSE,
                       BSTR bstrLicKey = nullptr);
    // Dispatch calls; a failing call throws COleDispatchException. InvokeHelper's arguments
    // must match the parameter string, one byte each (checked when called); SetProperty's
    // argument and GetProperty's variable must be of the property's type (checked where the
    // call is compiled).
    template <class... Args>
    void InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                      const BYTE* pbParamInfo, const Args&... args) {
        InvokeHelperArgs(dwDispID, wFlags, vtRet, pvRet, pbParamInfo,
                         {afx_dispatch::ToArgument(args)...});
    }
    template <class T>
    void GetProperty(DISPID dwDispID, std::type_identity_t<afx_dispatch::ResultType<T>> vtProp,
                     T* pvProp) const {
        GetPropertyResult(dwDispID, vtProp.value, pvProp);
    }
    template <class T>
    void SetProperty(DISPID dwDispID, std::type_identity_t<afx_dispatch::PropertyType<T>> vtProp,
                     const T& value) {
        SetPropertyArg(dwDispID, vtProp.value, afx_dispatch::ToArgument(value));
    }

    // The message being handled, for Default().
    static const MSG* GetCurrentMessage();

    // Message routing
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default();

protected:
    virtual void PreSubclassWindow() {}
    virtual void PostNcDestroy() {}

    // Default handlers of the window messages that maps name.
    void OnPaint() { Default(); }
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
    void OnClose() { Default(); }
    void OnSysCommand(UINT, LPARAM) { Default(); }

    WNDPROC m_pfnSuper = nullptr; // the window's procedure before subclassing

    DECLARE_MESSAGE_MAP()

private:
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    void InvokeHelperArgs(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                          const BYTE* pbParamInfo,
                          std::initializer_list<afx_dispatch::Argument> args);
    void GetPropertyResult(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const;
    void SetPropertyArg(DISPID dwDispID, VARTYPE vtProp, const afx_dispatch::Argument& arg);
    void OnNcDestroyed();
};

// The procedure installed on subclassed windows. Exceptions that escape a handler end here:
// they are reported in a message box and the window goes on.
LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The window whose notifications a running data exchange locks out, or null.
HWND AfxGetLockoutNotifyWindow();
