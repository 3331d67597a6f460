/*
 * Sets up the main dialog and carries the options between members and controls. DoDataExchange()
 * pairs them in both directions, and SyncData() runs that exchange and then adjusts the ASCII box.
 * The message map sends the buttons of one radio group to a shared handler, which reads the choice
 * from the exchanged member.
 */
#include "dialog/DemoDlg.h"

CDemoDlg::CDemoDlg(CWnd* pParent) : CDialog(CDemoDlg::IDD, pParent) {
    m_nColumns = 8;
    m_nAddressWidth = 1;
    m_nDataUnit = 0;
    m_bShowAddress = TRUE;
    m_bShowAscii = TRUE;
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
    m_bInitialized = false;
}

CDemoDlg::~CDemoDlg() {}

void CDemoDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_COLUMNS, m_nColumns);
    // Must directly follow the exchange of its own control, which gets the focus back on a
    // failure. A failure ends the exchange, so the members below keep their old values.
    DDV_MinMaxInt(pDX, m_nColumns, 1, 100);
    DDX_Radio(pDX, IDC_ADDR_WORD, m_nAddressWidth);
    DDX_Radio(pDX, IDC_DATA_BYTE, m_nDataUnit);
    DDX_Control(pDX, IDC_GRID, m_ctlGrid);
    DDX_Check(pDX, IDC_SHOW_ADDRESS, m_bShowAddress);
    DDX_Check(pDX, IDC_SHOW_ASCII, m_bShowAscii);
}

BEGIN_MESSAGE_MAP(CDemoDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_EN_CHANGE(IDC_COLUMNS, &CDemoDlg::OnChangeColumns)
    ON_BN_CLICKED(IDC_AUTO, &CDemoDlg::OnAuto)
    ON_BN_CLICKED(IDC_ADDR_WORD, &CDemoDlg::OnAddressWidth)
    ON_BN_CLICKED(IDC_DATA_BYTE, &CDemoDlg::OnDataUnit)
    ON_BN_CLICKED(IDC_SHOW_ASCII, &CDemoDlg::OnShowAscii)
    ON_BN_CLICKED(IDC_SHOW_ADDRESS, &CDemoDlg::OnShowAddress)
    ON_BN_CLICKED(IDC_LOAD, &CDemoDlg::OnLoadFile)
    ON_BN_CLICKED(IDC_EXIT, &CDemoDlg::OnExit)
    ON_BN_CLICKED(IDC_SAVE, &CDemoDlg::OnSave)
    ON_BN_CLICKED(IDC_NEW, &CDemoDlg::OnNewFile)
    ON_NOTIFY(UDN_DELTAPOS, IDC_COLUMNS_SPIN, &CDemoDlg::OnDeltaposColumnsSpin)
    ON_BN_CLICKED(IDC_ADDR_DWORD, &CDemoDlg::OnAddressWidth)
    ON_BN_CLICKED(IDC_DATA_WORD, &CDemoDlg::OnDataUnit)
    ON_BN_CLICKED(IDC_DATA_DWORD, &CDemoDlg::OnDataUnit)
    ON_EN_KILLFOCUS(IDC_COLUMNS, &CDemoDlg::OnKillfocusColumns)
END_MESSAGE_MAP()

BOOL CDemoDlg::SyncData(BOOL bSaveAndValidate) {
    BOOL bResult = UpdateData(bSaveAndValidate);
    if (!bSaveAndValidate) {
        // Greyed while the grid shows units of 4 or 8 digits.
        GetDlgItem(IDC_SHOW_ASCII)->EnableWindow(m_ctlGrid.GetDataDigits() == 2);
    }
    return bResult;
}

BOOL CDemoDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    SendMessage(WM_SETICON, ICON_BIG, (LPARAM)m_hIcon);
    SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)m_hIcon);

    // Set after the base call, whose first exchange fills the column box and so triggers
    // OnChangeColumns() too early.
    m_bInitialized = true;

    // The option controls wait for the first buffer.
    for (int nID = IDC_COLUMNS; nID <= IDC_SHOW_ADDRESS; nID++) {
        // The range has gaps, such as 1009, where no control is found.
        CWnd* pWnd = GetDlgItem(nID);
        if (pWnd != NULL)
            pWnd->EnableWindow(FALSE);
    }

    SendDlgItemMessage(IDC_COLUMNS_SPIN, UDM_SETPOS, 0, MAKELONG((WORD)m_nColumns, 0));
    return TRUE;
}
