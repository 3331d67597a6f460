// CDialog: a modal dialog built from a dialog template resource.
#pragma once

#include "platform/afx/Wnd.h"

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // IDOK, IDCANCEL or what EndDialog gave; -1 when the window could not be created.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    BOOL OnCmdMsg(UINT nID, UINT nMessage, UINT nCode, WPARAM wParam, LPARAM lParam,
                  LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);

    // Why the last DoModal could not create the window; empty when it could.
    [[nodiscard]] const CString& GetCreationError() const { return m_strCreationError; }

    LPCTSTR m_lpszTemplateName;
    UINT m_nIDHelp;
    CWnd* m_pParentWnd;

protected:
    INT_PTR m_nModalResult = -1;
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()

private:
    bool CreateFromTemplate(HWND hWndOwner);
    CString m_strCreationError;
    std::unique_ptr<COleControlContainer> m_container;
};
