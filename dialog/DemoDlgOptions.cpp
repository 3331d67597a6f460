// The display option handlers: they turn the option controls into the grid's properties and
// show back what the grid reports.
#include "dialog/DemoDlg.h"

void CDemoDlg::OnChangeColumns() {
    if (!m_bInitialized)
        return;
    // The exchange stores the number before checking its range: typing 200 leaves 200 in
    // m_nColumns, so the old count is saved first.
    int nColumns = m_nColumns;
    if (!SyncData(TRUE)) {
        // The exchange has told the user; the previous count comes back into the box.
        m_nColumns = nColumns;
        SyncData(FALSE);
        return;
    }
    m_ctlGrid.SetColumns((short)m_nColumns);
    SendDlgItemMessage(IDC_COLUMNS_SPIN, UDM_SETPOS, 0, MAKELONG((WORD)m_nColumns, 0));
}

void CDemoDlg::OnKillfocusColumns() {
    OnChangeColumns();
}

void CDemoDlg::OnDeltaposColumnsSpin(NMHDR* pNMHDR, LRESULT* pResult) {
    NMUPDOWN* pNMUpDown = (NMUPDOWN*)pNMHDR;
    // Summed wide, so that no position and step can overflow into the range.
    LONGLONG nColumns = (LONGLONG)pNMUpDown->iPos + pNMUpDown->iDelta;
    // A nonzero result refuses the step: at 100 with a step of 1 the sum is 101, and the position
    // stays at 100.
    if (nColumns < 1 || nColumns > 100) {
        *pResult = 1;
        return;
    }
    *pResult = 0;
    m_nColumns = (int)nColumns;
    m_ctlGrid.SetColumns((short)m_nColumns);
    SyncData(FALSE);
}

void CDemoDlg::OnAuto() {
    // Zero lies outside the box's range and leaves the choice to the grid, whose count is then
    // read back for display.
    m_ctlGrid.SetColumns(0);
    m_nColumns = m_ctlGrid.GetColumns();
    SyncData(FALSE);
}

void CDemoDlg::OnShowAddress() {
    SyncData(TRUE);
    GetDlgItem(IDC_ADDR_WORD)->EnableWindow(m_bShowAddress);
    GetDlgItem(IDC_ADDR_DWORD)->EnableWindow(m_bShowAddress);
    if (m_bInitialized)
        m_ctlGrid.SetShowAddress(m_bShowAddress);
}

void CDemoDlg::OnAddressWidth() {
    if (!m_bInitialized)
        return;
    SyncData(TRUE);
    if (m_nAddressWidth == 0) {
        // Four hex digits reach FFFF, so exactly 0x10000 bytes still fit; one more is refused and
        // the choice returns to eight digits.
        if (m_data.GetOneDimSize() > 0x10000) {
            AfxMessageBox("File is larger than 64K", MB_ICONERROR);
            m_nAddressWidth = 1;
            SyncData(FALSE);
            return;
        }
        m_ctlGrid.SetShowAddress(TRUE);
        m_ctlGrid.SetAddressDigits(4);
    } else if (m_nAddressWidth == 1) {
        m_ctlGrid.SetShowAddress(TRUE);
        m_ctlGrid.SetAddressDigits(8);
    }
}

// Choices 0, 1 and 2 become 2, 4 and 8 digits. The digits are set before the closing
// SyncData(FALSE), which asks the grid for them to enable or grey the ASCII box.
void CDemoDlg::OnDataUnit() {
    if (!m_bInitialized)
        return;
    SyncData(TRUE);
    switch (m_nDataUnit) {
    case 0:
        m_ctlGrid.SetDataDigits(2);
        m_bShowAscii = m_ctlGrid.GetShowAscii();
        break;
    case 1:
        m_ctlGrid.SetDataDigits(4);
        m_bShowAscii = FALSE;
        break;
    case 2:
        m_ctlGrid.SetDataDigits(8);
        m_bShowAscii = FALSE;
        break;
    default:
        return;
    }
    SyncData(FALSE);
}

void CDemoDlg::OnShowAscii() {
    if (!m_bInitialized)
        return;
    SyncData(TRUE);
    m_ctlGrid.SetShowAscii(m_bShowAscii);
    // Read back so that the box shows the grid's actual state, even where it differs from the
    // request.
    m_bShowAscii = m_ctlGrid.GetShowAscii();
    SyncData(FALSE);
}
