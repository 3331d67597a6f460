/*
 * Keeps the single application object and runs the program through it. The CWinApp constructor
 * records the first object in g_app, which AfxGetApp, AfxGetThread, AfxGetMainWnd and
 * AfxGetAppName read. AfxWinMain needs that object to exist before it is called; it fills in the
 * start parameters, then calls InitApplication, InitInstance and Run in that order. The default
 * Run has no message loop and goes straight to ExitInstance, so the program ends at once unless
 * Run is overridden.
 */
#include "platform/afx/WinApp.h"

#include "platform/afx/MessageBox.h"
#include "platform/afx/SessionEnd.h"
#include "platform/afx/Wnd.h"
#include "platform/win/ResourceTable.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

namespace {
// Constant-initialized, so it is already null when a global CWinApp in another source file runs
// its constructor.
CWinApp* g_app = nullptr;
bool g_controlContainerEnabled = false;
} // namespace

BOOL CWinThread::InitInstance() {
    return FALSE;
}
int CWinThread::Run() {
    return ExitInstance();
}
int CWinThread::ExitInstance() {
    return 0;
}
BOOL CWinThread::OnIdle(LONG) {
    return FALSE;
}
BOOL CWinThread::PreTranslateMessage(MSG*) {
    return FALSE;
}

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    if (lpszAppName) {
        m_strAppName = CString(lpszAppName);
        // Points into the member string, so m_strAppName must not change while this pointer is in
        // use.
        m_pszAppName = m_strAppName;
    }
    if (!g_app) {
        g_app = this;
    }
}

CWinApp::~CWinApp() {
    // An object that was refused registration must not clear the entry of the registered one.
    if (g_app == this) {
        g_app = nullptr;
    }
}

void CWinApp::SetModuleName(const CString& strExeName) {
    m_strExeName = strExeName;
    m_pszExeName = m_strExeName;
    if (m_strAppName.IsEmpty()) {
        m_pszAppName = m_strExeName; // no name given and no string table: the executable's
    }
}

BOOL CWinApp::InitApplication() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) {
    return afx::ShowMessageBox(lpszPrompt, nType, AfxGetAppName());
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    // The cast keeps the low 16 bits: 65537 would load resource 1.
    return LoadIcon(MAKEINTRESOURCE(static_cast<WORD>(nIDResource)));
}

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const {
    return ::LoadIcon(AfxFindResourceHandle(lpszResourceName, RT_GROUP_ICON), lpszResourceName);
}

BOOL CWinApp::Enable3dControls() {
    return TRUE;
} // the desktop's style draws in 3D already

void CWinApp::OnHelp() {
    CString text;
    text.Format("No help is available for %s.", AfxGetAppName());
    AfxMessageBox(text, MB_ICONINFORMATION);
}

CWinApp* AfxGetApp() {
    return g_app;
}
CWinThread* AfxGetThread() {
    return g_app;
}
CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}

// Falls back to an empty string, never null, so OnHelp can pass the result to %s.
LPCTSTR AfxGetAppName() {
    return g_app && g_app->m_pszAppName ? g_app->m_pszAppName : "";
}

HINSTANCE AfxGetInstanceHandle() {
    return GetModuleHandle(nullptr);
}
HINSTANCE AfxGetResourceHandle() {
    return GetModuleHandle(nullptr);
}
HINSTANCE AfxFindResourceHandle(LPCTSTR, LPCTSTR) {
    return AfxGetResourceHandle();
}

void AfxEnableControlContainer(void*) {
    g_controlContainerEnabled = true;
}
BOOL AfxControlContainerEnabled() {
    return g_controlContainerEnabled ? TRUE : FALSE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow) {
    CWinApp* pApp = AfxGetApp();
    if (!pApp) {
        return -1;
    }
    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    afx::detail::WatchSessionEnd();
    if (!pApp->InitApplication()) {
        return -1;
    }
    if (!pApp->InitInstance()) {
        // No message loop: a main window still standing is taken down, then the application ends.
        if (CWnd* pMainWnd = pApp->m_pMainWnd; pMainWnd && IsWindow(pMainWnd->m_hWnd)) {
            pMainWnd->DestroyWindow();
        }
        // ExitInstance supplies the exit code here, while the -1 returns above skip it.
        return pApp->ExitInstance();
    }
    return pApp->Run();
}
