// The application object and the library's entry: CWinThread, CWinApp, AfxWinMain.
#pragma once

#include "platform/afx/CmdTarget.h"
#include "platform/afx/String.h"

class CWnd;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread() = default;
    ~CWinThread() override = default;

    CWnd* m_pMainWnd = nullptr; // the main window while it exists

    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The one application object registers itself; a second one is refused (it stays unused).
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    LPCTSTR m_pszAppName = nullptr; // the given name, else the executable's name
    LPCTSTR m_pszExeName = nullptr; // the executable's file name without extension
    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWDEFAULT;

    virtual BOOL InitApplication();
    int ExitInstance() override;
    virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    [[nodiscard]] HICON LoadIcon(UINT nIDResource) const;
    [[nodiscard]] HICON LoadIcon(LPCTSTR lpszResourceName) const;
    BOOL Enable3dControls();

    void OnHelp();

    // Set by AfxWinMain from the executable's path; exposed for the entry and for tests.
    void SetModuleName(const CString& strExeName);

protected:
    DECLARE_MESSAGE_MAP()

private:
    CString m_strAppName;
    CString m_strExeName;
};

CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
LPCTSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
HINSTANCE AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);

// Enables hosting of components from dialog templates. The argument, a control-site manager,
// must be null: the default manager is the only one.
void AfxEnableControlContainer(void* pManager = nullptr);
BOOL AfxControlContainerEnabled();

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
