// The display option handlers.
#include "dialog/DemoDlg.h"

void CDemoDlg::OnChangeColumns() {}

void CDemoDlg::OnKillfocusColumns() { OnChangeColumns(); }

void CDemoDlg::OnDeltaposColumnsSpin(NMHDR* pNMHDR, LRESULT* pResult) {
    (void)pNMHDR;
    *pResult = 0;
}

void CDemoDlg::OnAuto() {}

void CDemoDlg::OnShowAddress() {}

void CDemoDlg::OnAddressWidth() {}

void CDemoDlg::OnDataUnit() {}

void CDemoDlg::OnShowAscii() {}
