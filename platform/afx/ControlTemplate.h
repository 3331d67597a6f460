// Creating a hosted control from a dialog template item: the library's own entry, for CDialog.
// Private to platform/afx, so that the window layer's template types stay out of the headers
// programs include.
#pragma once

#include "platform/afx/ControlContainer.h"
#include "platform/win/DialogInit.h"
#include "platform/win/DialogTemplate.h"

#include <string>
#include <vector>

// For an item whose class is a CLSID: the persisted state comes from the creation data item
// with the control's id (the load-from-stream message). Null, with the reason, on failure.
HWND AfxCreateControlFromTemplate(COleControlContainer& container,
                                  const win::DialogItemTemplate& item, const RECT& rect,
                                  const std::vector<win::DialogInitItem>& initItems,
                                  std::string& error);
