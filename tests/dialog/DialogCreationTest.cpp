// Start-up and shutdown: the application object's steps, and a dialog that cannot be created
// because its hosted control is not available.
#include "DialogHarness.h"
#include "RegistryScope.h"

#include "app/DemoApp.h"
#include "dialog/DemoDlg.h"

#include <gtest/gtest.h>

TEST(DialogCreation, WithoutTheGridDoModalReturnsMinusOne) {
    testsupport::GridRegistryScope nothingRegistered;
    CDemoDlg dlg;
    bool opened = false;
    EXPECT_EQ(testsupport::RunModal(dlg, [&] { opened = true; }), -1);
    EXPECT_FALSE(opened);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_NE(std::string(dlg.GetCreationError()).find("{2E93307E-777D-49E4-886A-D5B04470796A}"),
              std::string::npos)
        << static_cast<LPCTSTR>(dlg.GetCreationError());
}

TEST(DialogCreation, InitInstanceRunsTheDialogAndReturnsFalse) {
    // Once the dialog is up it is the main window; Escape ends it.
    bool mainWasTheOpenDialog = false;
    QObject guard;
    QTimer::singleShot(50, &guard, [&] {
        CWnd* main = AfxGetMainWnd();
        mainWasTheOpenDialog =
            main && main->IsKindOf(RUNTIME_CLASS(CDialog)) && IsWindowVisible(main->m_hWnd);
        if (main && main->m_hWnd) {
            SendMessage(main->m_hWnd, WM_COMMAND, IDCANCEL, 0);
        }
    });
    EXPECT_EQ(theApp.InitInstance(), FALSE);
    EXPECT_TRUE(mainWasTheOpenDialog);
    EXPECT_EQ(AfxGetMainWnd(), nullptr) << "the pointer goes with the dialog";
}

TEST(DialogCreation, InitInstanceEndsAtOnceWhenTheDialogCannotBeCreated) {
    testsupport::GridRegistryScope nothingRegistered;
    EXPECT_EQ(theApp.InitInstance(), FALSE);
    EXPECT_EQ(AfxGetMainWnd(), nullptr) << "no pointer to the dialog object outlives it";
}

TEST(DialogCreation, TheApplicationIsNamedAfterTheExecutable) {
    EXPECT_STREQ(AfxGetAppName(), "test_dialog");
    EXPECT_EQ(AfxGetApp(), &theApp);
}
