/*
 * Binds CWnd objects to window handles and carries a window's messages to its object. AfxWndProc
 * finds the object in the permanent map, records the message on a stack and calls WindowProc;
 * OnWndMsg tries the handlers, and what they leave goes through DefWindowProc to the procedure
 * that was in place before subclassing. At WM_NCDESTROY the object is unbound again. The handle
 * maps, the message stack and the lock-out window are plain statics without a lock, so this code
 * belongs on one thread.
 */
#include "platform/afx/Wnd.h"

#include "platform/afx/ControlContainer.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/WinApp.h"
#include "platform/win/Window.h"

#include <cstdarg>
#include <new>
#include <unordered_map>
#include <vector>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace {

// Members are destroyed in reverse order, so the temporary wrappers go first, while ~CWnd can
// still look in permanent.
struct HandleMaps {
    std::unordered_map<HWND, CWnd*> permanent;
    // Wrappers made by FromHandle for windows no object is attached to. They carry only the
    // handle, so one that outlives its window is harmless; dead ones are dropped now and then.
    std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;
};

HandleMaps& maps() {
    static HandleMaps instance;
    return instance;
}

// One entry per message in progress. A handler that sends another message re-enters AfxWndProc,
// and when the inner call returns the outer message is on top again for Default.
std::vector<MSG>& messageStack() {
    static std::vector<MSG> stack;
    return stack;
}

HWND g_lockoutNotifyWindow = nullptr;

void dropDeadTemporaries() {
    auto& temporary = maps().temporary;
    for (auto it = temporary.begin(); it != temporary.end();) {
        it = IsWindow(it->first) ? std::next(it) : temporary.erase(it);
    }
}

// Restores the lock-out window when a data exchange ends, however it ends.
class LockoutScope {
public:
    // Saving the previous value lets exchanges nest: if window A's exchange starts one in B, A is
    // locked out again when B's ends.
    explicit LockoutScope(HWND hWnd) : m_previous(g_lockoutNotifyWindow) {
        g_lockoutNotifyWindow = hWnd;
    }
    ~LockoutScope() { g_lockoutNotifyWindow = m_previous; }
    LockoutScope(const LockoutScope&) = delete;
    LockoutScope& operator=(const LockoutScope&) = delete;

private:
    HWND m_previous;
};

class CurrentMessageScope {
public:
    CurrentMessageScope(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
        messageStack().push_back(MSG{hWnd, message, wParam, lParam});
    }
    ~CurrentMessageScope() { messageStack().pop_back(); }
    CurrentMessageScope(const CurrentMessageScope&) = delete;
    CurrentMessageScope& operator=(const CurrentMessageScope&) = delete;
};

} // namespace

HWND AfxGetLockoutNotifyWindow() {
    return g_lockoutNotifyWindow;
}

LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd) {
        return ::DefWindowProc(hWnd, message, wParam, lParam);
    }
    LRESULT result = 0;
    {
        const CurrentMessageScope scope(hWnd, message, wParam, lParam);
        // The message boundary: what a handler lets escape is reported, and the window goes on.
        try {
            result = pWnd->WindowProc(message, wParam, lParam);
        } catch (const CException& e) {
            e.ReportError();
        } catch (const std::bad_alloc&) {
            CMemoryException().ReportError();
        } catch (const std::exception& e) {
            AfxMessageBox(e.what(), MB_ICONERROR);
        }
    }
    // Runs after the scope has popped the message, and also after a reported exception. The object
    // may be gone after this call if PostNcDestroy deletes it, so only locals are used below.
    if (message == WM_NCDESTROY) {
        pWnd->OnNcDestroyed();
    }
    return result;
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // A temporary wrapper has a handle but no permanent entry, so it must not unsubclass the
    // window. count comes first because operator[] would insert a null entry for an unknown
    // handle.
    if (m_hWnd && maps().permanent.count(m_hWnd) && maps().permanent[m_hWnd] == this) {
        UnsubclassWindow();
    }
    if (CWinThread* thread = AfxGetThread(); thread && thread->m_pMainWnd == this) {
        thread->m_pMainWnd = nullptr;
    }
}

void CWnd::OnNcDestroyed() {
    HWND hWnd = m_hWnd;
    if (m_pfnSuper) {
        SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = nullptr;
    }
    maps().permanent.erase(hWnd);
    m_hWnd = nullptr;
    m_pCtrlSite = nullptr;
    m_pCtrlCont = nullptr; // the container belongs to the window's object below
    if (CWinThread* thread = AfxGetThread(); thread && thread->m_pMainWnd == this) {
        thread->m_pMainWnd = nullptr;
    }
    // Last, because an override may delete this object; the handle, the map entry and the
    // main-window pointer are already cleared by then.
    PostNcDestroy();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    auto& permanent = maps().permanent;
    auto it = permanent.find(hWnd);
    return it != permanent.end() ? it->second : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!IsWindow(hWnd)) {
        return nullptr;
    }
    if (CWnd* p = FromHandlePermanent(hWnd)) {
        return p;
    }
    auto& temporary = maps().temporary;
    if (auto it = temporary.find(hWnd); it != temporary.end()) {
        return it->second.get();
    }
    // The sweep runs only when a new wrapper is needed and 64 are stored already. If all 64
    // windows are alive, nothing is dropped and the 65th is added anyway, so this is no upper
    // limit.
    if (temporary.size() >= 64) {
        dropDeadTemporaries();
    }
    auto wrapper = std::make_unique<CWnd>();
    wrapper->m_hWnd = hWnd;
    return temporary.emplace(hWnd, std::move(wrapper)).first->second.get();
}

BOOL CWnd::Attach(HWND hWndNew) {
    // One object per handle and one handle per object: if either side is already bound, this fails
    // without changing anything.
    if (!IsWindow(hWndNew) || m_hWnd || FromHandlePermanent(hWndNew)) {
        return FALSE;
    }
    m_hWnd = hWndNew;
    maps().permanent[hWndNew] = this;
    return TRUE;
}

// Leaves the window procedure as it is; UnsubclassWindow puts the earlier one back before it calls
// this.
HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    if (hWnd) {
        maps().permanent.erase(hWnd);
    }
    m_hWnd = nullptr;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd)) {
        return FALSE;
    }
    // The handle is already attached but the procedure is not yet replaced, so an override can use
    // m_hWnd while messages still go to the old procedure.
    PreSubclassWindow();
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // If AfxWndProc was installed already, calling it as the earlier procedure would lead back
    // into WindowProc without end; null makes the member DefWindowProc use ::DefWindowProc
    // instead.
    if (m_pfnSuper == &AfxWndProc) {
        m_pfnSuper = nullptr;
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    HWND hCtl = pParent ? ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)) : nullptr;
    return hCtl ? SubclassWindow(hCtl) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    if (m_pfnSuper) {
        SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = nullptr;
    }
    return Detach();
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext*) {
    if (m_hWnd || !lpszClassName || !pParentWnd || !pParentWnd->m_hWnd) {
        return FALSE;
    }
    win::CreateParams params;
    params.className = lpszClassName;
    params.text = lpszWindowName ? lpszWindowName : "";
    params.style = dwStyle;
    params.rect = rect;
    params.parent = pParentWnd->m_hWnd;
    params.id = static_cast<int>(nID);
    HWND hWnd = win::CreateWindowObject(params);
    // The object is attached only after the window exists, so messages sent during creation do not
    // reach its message map.
    return hWnd && SubclassWindow(hWnd) ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow() {
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    // Notifications of this window's controls do not reach its handlers during the exchange.
    const LockoutScope lockout(m_hWnd);
    try {
        // An exception of a type not caught below leaves UpdateData, and the scope's destructor
        // still restores the lock-out window.
        DoDataExchange(&dx);
        return TRUE;
    } catch (const CUserException&) {
        return FALSE; // the exchange has already told the user
    } catch (const CException& e) {
        e.ReportError(MB_ICONEXCLAMATION);
        return FALSE;
    }
}

void CWnd::DoDataExchange(CDataExchange*) {}

COleSafeArray* CWnd::GetUnsavedBuffer(CString&) {
    return nullptr;
}

BOOL CWnd::OnQueryEndSession() {
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(::GetDlgItem(m_hWnd, nID), message, wParam, lParam);
}

CWnd* CWnd::GetDlgItem(int nID) const {
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}
int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}
CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}
BOOL CWnd::EnableWindow(BOOL bEnable) {
    return ::EnableWindow(m_hWnd, bEnable);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::ShowWindow(int nCmdShow) {
    return ::ShowWindow(m_hWnd, nCmdShow);
}
BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}
CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}
void CWnd::SetWindowText(LPCTSTR lpszString) {
    ::SetWindowText(m_hWnd, lpszString);
}

void CWnd::GetWindowText(CString& rString) const {
    const int length = ::GetWindowTextLength(m_hWnd);
    // One extra byte for the terminating null: a text of 5 characters gets a buffer of 6, which
    // then shrinks to the count really copied.
    std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = ::GetWindowText(m_hWnd, buffer.data(), length + 1);
    buffer.resize(static_cast<std::size_t>(copied));
    rString = CString(buffer.c_str());
}

int CWnd::GetWindowTextLength() const {
    return ::GetWindowTextLength(m_hWnd);
}
void CWnd::GetClientRect(LPRECT lpRect) const {
    ::GetClientRect(m_hWnd, lpRect);
}
void CWnd::GetWindowRect(LPRECT lpRect) const {
    ::GetWindowRect(m_hWnd, lpRect);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
               lpRect->bottom - lpRect->top, bRepaint);
}

void CWnd::Invalidate(BOOL bErase) {
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}
void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) {
    ::CheckDlgButton(m_hWnd, nIDButton, nCheck);
}
UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
    return ::IsDlgButtonChecked(m_hWnd, nIDButton);
}
void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) {
    ::SetWindowText(::GetDlgItem(m_hWnd, nID), lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    CWnd* item = GetDlgItem(nID);
    // A missing control gives an empty string and 0, so the old content of rString does not
    // survive.
    if (!item) {
        rString = CString();
        return 0;
    }
    item->GetWindowText(rString);
    return rString.GetLength();
}

DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const {
    return static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_EXSTYLE));
}

const MSG* CWnd::GetCurrentMessage() {
    static const MSG none{};
    // Points into the vector, which may move its entries when another message is pushed; do not
    // keep the pointer across a call that sends messages.
    return messageStack().empty() ? &none : &messageStack().back();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT result = 0;
    BOOL handled = FALSE;
    // Commands and notifications are matched by control ID and code through OnCmdMsg; other
    // messages are looked up by number alone. A command's result stays 0, since OnCommand returns
    // only whether it was handled.
    if (message == WM_COMMAND) {
        handled = OnCommand(wParam, lParam);
    } else if (message == WM_NOTIFY) {
        handled = OnNotify(wParam, lParam, &result);
    } else if (const AFX_MSGMAP_ENTRY* entry =
                   AfxFindMessageEntry(GetMessageMap(), message, 0, 0)) {
        result = entry->pfn(this, wParam, lParam);
        handled = TRUE;
    }
    if (pResult) {
        *pResult = result;
    }
    return handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word is the ID and the high word the notification code: 0x010003E9 gives ID 1001 and
    // code 256.
    const UINT nID = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    // lParam is null for menu commands, so these still run during an exchange; only control
    // notifications to the locked window are dropped.
    if (hWndCtrl && g_lockoutNotifyWindow && g_lockoutNotifyWindow == m_hWnd) {
        return TRUE; // swallowed while this window's data exchange runs
    }
    return OnCmdMsg(nID, WM_COMMAND, nCode, wParam, lParam, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (!hdr) {
        return FALSE;
    }
    // Same lock-out as in OnCommand; reporting the message as handled also keeps it from the
    // earlier procedure.
    if (hdr->hwndFrom && g_lockoutNotifyWindow && g_lockoutNotifyWindow == m_hWnd) {
        *pResult = 0;
        return TRUE;
    }
    return OnCmdMsg(static_cast<UINT>(hdr->idFrom), WM_NOTIFY, hdr->code, wParam, lParam, pResult);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) {
        return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    }
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    const MSG* msg = GetCurrentMessage();
    // Uses the recorded parameters with this object's own handle. With no message in progress the
    // empty entry is used, whose message number is 0.
    return DefWindowProc(msg->message, msg->wParam, msg->lParam);
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()
