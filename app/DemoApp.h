// CDemoApp: the application object.
#pragma once

#include "platform/afx/Afx.h"

class CDemoApp : public CWinApp {
public:
    CDemoApp();

    // Blocks until the dialog, a local of this call, is closed.
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CDemoApp theApp;
