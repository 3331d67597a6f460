#include "app/DemoApp.h"

#include "dialog/DemoDlg.h"

BEGIN_MESSAGE_MAP(CDemoApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CDemoApp::CDemoApp() : CWinApp(NULL) {}

CDemoApp theApp;

BOOL CDemoApp::InitInstance() {
    AfxEnableControlContainer(NULL);

    Enable3dControls();

    CDemoDlg dlg(NULL);
    m_pMainWnd = &dlg;
    int nResponse = dlg.DoModal();
    (void)nResponse;

    // The dialog has closed: end the application rather than start its message loop.
    return FALSE;
}
