// CDemoDlg: the application's main dialog, hosting the byte-grid control.
#pragma once

#include "control/Palvane.h"
#include "dialog/resource.h"
#include "platform/afx/Afx.h"

class CDemoDlg : public CDialog {
public:
    CDemoDlg(CWnd* pParent = NULL);
    ~CDemoDlg() override;

    enum { IDD = IDD_DEMO_DIALOG };

    int m_nColumns;
    int m_nAddressWidth;
    int m_nDataUnit;
    CPalvane m_ctlGrid;
    BOOL m_bShowAddress;
    BOOL m_bShowAscii;
    CString m_strFileName;
    bool m_bInitialized;
    HICON m_hIcon;
    COleSafeArray m_data;

    BOOL SyncData(BOOL bSaveAndValidate);
    // Asks about unsaved changes and saves on Yes; FALSE when the command must not go on.
    BOOL SaveModified();
    // Saves the buffer, asking for a name for a new one; FALSE when the user cancelled.
    BOOL SaveFile();
    COleSafeArray* GetUnsavedBuffer(CString& strFileName) override;
    BOOL OnQueryEndSession() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void EnableOptionControls();

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnChangeColumns();
    void OnAuto();
    void OnAddressWidth();
    void OnDataUnit();
    void OnShowAscii();
    void OnShowAddress();
    void OnLoadFile();
    void OnExit();
    void OnSave();
    void OnNewFile();
    void OnDeltaposColumnsSpin(NMHDR* pNMHDR, LRESULT* pResult);
    void OnKillfocusColumns();

    DECLARE_MESSAGE_MAP()
};
