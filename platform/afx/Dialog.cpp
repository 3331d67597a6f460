/*
 * Creates a dialog window from a template resource, runs it modally and returns its result.
 * DoModal disables the owner, lets CreateFromTemplate parse the resources and build the window,
 * then runs the modal loop. Two hooks work during creation: the first attaches this object to the
 * new window and sets up the component container, the second creates components in that container.
 * WM_INITDIALOG leads to OnInitDialog, which fills the controls from the fields; OnOK reads them
 * back and closes the dialog only if that succeeds.
 */
#include "platform/afx/Dialog.h"

#include "platform/afx/ControlTemplate.h"
#include "platform/afx/WinApp.h"
#include "platform/win/DialogInit.h"
#include "platform/win/DialogManager.h"

#include <cstdio>
#include <span>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

namespace {

// The result is a view of the resource's own memory, not a copy; it is empty when the module has
// no such resource.
std::span<const std::byte> resourceBytes(HINSTANCE hInst, LPCTSTR name, LPCTSTR type) {
    HRSRC hRes = FindResource(hInst, name, type);
    if (!hRes) {
        return {};
    }
    const void* data = LockResource(LoadResource(hInst, hRes));
    return {static_cast<const std::byte*>(data), SizeofResource(hInst, hRes)};
}

CString templateLabel(LPCTSTR name) {
    CString label;
    // A numeric resource name carries its id in the pointer value and points to no text, so it
    // must not be read as a string. Id 102 gives the label "102".
    if (IS_INTRESOURCE(name)) {
        label.Format("%u", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name)));
    } else {
        label = CString(name);
    }
    return label;
}

} // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(static_cast<WORD>(nIDTemplate))), m_nIDHelp(nIDTemplate),
      m_pParentWnd(pParentWnd) {}

// Only the pointer is kept, so the name must stay valid until DoModal has used it.
CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_nIDHelp(0), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    // A window that still exists goes before the members do, while m_container is alive. Overrides
    // in derived classes are no longer reached at this point.
    if (m_hWnd) {
        ::DestroyWindow(m_hWnd);
    }
}

// Creation stops at the first failure, with the reason in m_strCreationError. Both resources are
// parsed before any window is made, so malformed data leaves nothing to destroy.
bool CDialog::CreateFromTemplate(HWND hWndOwner) {
    const CString label = templateLabel(m_lpszTemplateName);
    HINSTANCE hInst = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    const std::span<const std::byte> bytes = resourceBytes(hInst, m_lpszTemplateName, RT_DIALOG);
    if (bytes.empty()) {
        m_strCreationError.Format("dialog template %s was not found", static_cast<LPCTSTR>(label));
        return false;
    }
    auto parsed = win::DialogTemplate::parse(bytes);
    if (!parsed) {
        m_strCreationError.Format("dialog template %s is malformed: %s",
                                  static_cast<LPCTSTR>(label), parsed.error().message.c_str());
        return false;
    }
    std::vector<win::DialogInitItem> initItems;
    // The creation data is optional and has the same name and module as the template. If there is
    // none, initItems stays empty and creation goes on; data that is present but malformed stops
    // it.
    if (const auto init = resourceBytes(hInst, m_lpszTemplateName, MAKEINTRESOURCE(RT_DLGINIT));
        !init.empty()) {
        auto items = win::parseDialogInit(init);
        if (!items) {
            m_strCreationError.Format("control creation data %s is malformed: %s",
                                      static_cast<LPCTSTR>(label), items.error().message.c_str());
            return false;
        }
        initItems = std::move(*items);
    }

    win::DialogCreateHooks hooks;
    // Has to run before the items are created, because createCustomItem needs the container made
    // here.
    hooks.onDialogCreated = [this](HWND hDlg) {
        SubclassWindow(hDlg);
        if (AfxControlContainerEnabled()) {
            m_container = std::make_unique<COleControlContainer>(this);
            m_pCtrlCont = m_container.get();
        }
    };
    // initItems is captured by reference, so this hook must not be called after CreateFromTemplate
    // returns.
    hooks.createCustomItem = [this, &initItems](HWND, const win::DialogItemTemplate& item,
                                                const RECT& rect, std::string& error) -> HWND {
        if (!m_container) {
            error = "hosting of components is not enabled";
            return nullptr;
        }
        return AfxCreateControlFromTemplate(*m_container, item, rect, initItems, error);
    };
    auto created = win::CreateDialogFromTemplate(*parsed, hWndOwner, hooks,
                                                 reinterpret_cast<LPARAM>(this), true);
    if (!created) {
        m_strCreationError.Format("dialog %s could not be created: %s", static_cast<LPCTSTR>(label),
                                  created.error().message.c_str());
        // The owner and the plain pointer to the container are cleared together, so that
        // m_pCtrlCont does not point to a deleted object.
        m_container.reset();
        m_pCtrlCont = nullptr;
        return false;
    }
    return true;
}

INT_PTR CDialog::DoModal() {
    m_strCreationError.Empty();
    m_nModalResult = -1;
    CWnd* pOwner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    // The dialog may itself be the application's main window, and a window cannot own itself.
    if (pOwner == this) {
        pOwner = nullptr;
    }
    HWND hWndOwner = pOwner ? pOwner->m_hWnd : nullptr;
    // Only an owner that was enabled is disabled, and only then is it enabled again below. One
    // that an outer dialog has already disabled stays so.
    const bool disableOwner = hWndOwner && ::IsWindowEnabled(hWndOwner);
    if (disableOwner) {
        ::EnableWindow(hWndOwner, FALSE);
    }
    if (CreateFromTemplate(hWndOwner)) {
        m_nModalResult = win::RunModalLoop(m_hWnd);
        // The handle is tested again because the window may have been destroyed while the loop
        // ran.
        if (m_hWnd) {
            ::DestroyWindow(m_hWnd);
        }
    } else {
        std::fprintf(stderr, "%s: %s\n", AfxGetAppName(), static_cast<LPCTSTR>(m_strCreationError));
        m_nModalResult = -1;
    }
    if (disableOwner) {
        ::EnableWindow(hWndOwner, TRUE);
    }
    return m_nModalResult;
}

void CDialog::PostNcDestroy() {
    // The window and its components' windows are gone; now the components go.
    m_container.reset();
}

// Ends the modal loop with nResult; DoModal then destroys the window. Without a window the call
// does nothing.
void CDialog::EndDialog(int nResult) {
    if (m_hWnd) {
        ::EndDialog(m_hWnd, nResult);
    }
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    // TRUE lets the dialog manager give the focus to its default control.
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return; // the exchange has told the user; the dialog stays open
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    // No exchange takes place, so edits still in the controls do not reach the fields.
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCmdMsg(UINT nID, UINT nMessage, UINT nCode, WPARAM wParam, LPARAM lParam,
                       LRESULT* pResult) {
    if (CWnd::OnCmdMsg(nID, nMessage, nCode, wParam, lParam, pResult)) {
        return TRUE;
    }
    // Commands the dialog does not handle go on to the application object.
    if (nMessage != WM_COMMAND || nCode != 0) {
        return FALSE;
    }
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(nID, nMessage, nCode, wParam, lParam, pResult) : FALSE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Answered here without calling CWnd::WindowProc, so an override of OnInitDialog is the place
    // for start-up work.
    if (message == WM_INITDIALOG) {
        return OnInitDialog();
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CDialog::NextDlgCtrl() const {
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}
void CDialog::PrevDlgCtrl() const {
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}

// The last parameter, 1, makes the first one a window handle; with 0, as in the two methods above,
// it is a direction. pWndCtrl must not be null.
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), 1);
}
