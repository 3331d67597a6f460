// The file commands: Load, New, Save and Exit.
#include "dialog/DemoDlg.h"

void CDemoDlg::OnLoadFile() {}

void CDemoDlg::OnNewFile() {}

void CDemoDlg::OnSave() {}

void CDemoDlg::OnExit() { OnOK(); }
