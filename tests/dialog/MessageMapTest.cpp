// Message maps over the real template: routing by message, code and id, results of
// notifications, the data exchange's lock-out, commands passed on to the application object,
// and exceptions stopped at the message boundary.
#include "DialogHarness.h"
#include "RegistryScope.h"

#include "dialog/resource.h"
#include "platform/afx/PromptSeam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::Item;
using testsupport::RunModal;

namespace {

// Runs a small CDialog subclass on the demo template whose handlers mostly just append a word to
// one list, so a test can read routing as an ordered sequence. Each test sets up a registry scope
// first, then builds the dialog and does its work inside the callback given to RunModal, while the
// window exists. Tests that expect a message box put a scripted responder in place before the
// action that raises it. Two of them read the recorded prompts after the dialog has ended.
class CProbeDlg : public CDialog {
public:
    CProbeDlg() : CDialog(IDD_DEMO_DIALOG) {}

    // Filled in the order the handlers ran; tests compare the whole list, so an extra or missing
    // call fails as well as a wrong one.
    std::vector<std::string> events;
    int m_nValue = 8;
    // When set, OnDelta returns 1, which tells the up-down control to drop the step.
    bool refuseSteps = false;

protected:
    // Serves both directions: UpdateData(FALSE) writes the field to the box, UpdateData(TRUE)
    // parses the box into the field.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_COLUMNS, m_nValue); }

    void OnChange() { events.push_back("change"); }
    void OnKillFocus() { events.push_back("killfocus"); }
    void OnAuto() { events.push_back("auto"); }
    void OnByte() { events.push_back("byte"); }
    void OnLoad() { AfxThrowFileException(CFileException::accessDenied, EACCES, "/nowhere/file"); }
    // iPos is the position before the step and iDelta the change proposed, so a step from 50 to 51
    // is logged as "delta 50 1".
    void OnDelta(NMHDR* pNMHDR, LRESULT* pResult) {
        auto* nm = reinterpret_cast<NMUPDOWN*>(pNMHDR);
        events.push_back("delta " + std::to_string(nm->iPos) + " " + std::to_string(nm->iDelta));
        *pResult = refuseSteps ? 1 : 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeDlg, CDialog)
    ON_EN_CHANGE(IDC_COLUMNS, &CProbeDlg::OnChange)
    ON_EN_KILLFOCUS(IDC_COLUMNS, &CProbeDlg::OnKillFocus)
    ON_BN_CLICKED(IDC_AUTO, &CProbeDlg::OnAuto)
    ON_BN_CLICKED(IDC_DATA_BYTE, &CProbeDlg::OnByte)
    ON_BN_CLICKED(IDC_LOAD, &CProbeDlg::OnLoad)
    ON_NOTIFY(UDN_DELTAPOS, IDC_COLUMNS_SPIN, &CProbeDlg::OnDelta)
END_MESSAGE_MAP()

void Click(const CWnd& dlg, int id) {
    // Enabled first, so the click does not depend on the state the control happens to be in.
    EnableWindow(Item(dlg, id), TRUE);
    SendMessage(Item(dlg, id), BM_CLICK, 0, 0);
}

} // namespace

TEST(MessageMap, EntriesMatchMessageCodeAndId) {
    auto log = std::make_shared<testsupport::RecordingLog>();
    testsupport::GridRegistryScope scope(log);
    CProbeDlg dlg;
    RunModal(dlg, [&] {
        Click(dlg, IDC_AUTO);
        Click(dlg, IDC_DATA_BYTE);
        Click(dlg, IDC_DATA_WORD); // no entry
        Click(dlg, IDC_SAVE);      // no entry
        SendMessage(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_AUTO, EN_CHANGE),
                    reinterpret_cast<LPARAM>(Item(dlg, IDC_AUTO))); // wrong code
        SetWindowText(Item(dlg, IDC_COLUMNS), "12"); // a change by the program notifies too
        // The list was not cleared beforehand, so it also shows that filling the box when the
        // dialog opened raised no "change".
        EXPECT_EQ(dlg.events, (std::vector<std::string>{"auto", "byte", "change"}));
    });
}

TEST(MessageMap, NotificationResultsReachTheSender) {
    auto log = std::make_shared<testsupport::RecordingLog>();
    testsupport::GridRegistryScope scope(log);
    CProbeDlg dlg;
    RunModal(dlg, [&] {
        HWND spin = Item(dlg, IDC_COLUMNS_SPIN);
        EnableWindow(spin, TRUE);
        SendMessage(spin, UDM_SETPOS, 0, MAKELONG(50, 0));
        SendMessage(spin, WM_KEYDOWN, VK_UP, 0);
        // UDM_GETPOS returns the position in the low word; the high word carries an error flag.
        EXPECT_EQ(LOWORD(SendMessage(spin, UDM_GETPOS, 0, 0)), 51);
        dlg.refuseSteps = true;
        SendMessage(spin, WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(LOWORD(SendMessage(spin, UDM_GETPOS, 0, 0)), 51) << "a refused step is not taken";
        char text[16] = {};
        GetWindowText(Item(dlg, IDC_COLUMNS), text, sizeof text);
        EXPECT_STREQ(text, "8") << "the spin never writes its buddy's text";
        // The refused step is logged too: the handler ran at 51 and its result held the position
        // there.
        EXPECT_EQ(dlg.events, (std::vector<std::string>{"delta 50 1", "delta 51 -1"}));
    });
}

TEST(MessageMap, DataExchangeLocksOutTheControlsNotifications) {
    auto log = std::make_shared<testsupport::RecordingLog>();
    testsupport::GridRegistryScope scope(log);
    CProbeDlg dlg;
    RunModal(dlg, [&] {
        dlg.events.clear();
        dlg.m_nValue = 42;
        EXPECT_TRUE(dlg.UpdateData(FALSE));
        char text[16] = {};
        GetWindowText(Item(dlg, IDC_COLUMNS), text, sizeof text);
        EXPECT_STREQ(text, "42");
        EXPECT_TRUE(dlg.events.empty()) << "the rewrite raised no handler";
        EXPECT_EQ(AfxGetLockoutNotifyWindow(), nullptr) << "the lock-out ends with the exchange";

        // A failing exchange releases the lock-out too.
        afx::ScriptedPrompts prompts;
        // Answers the message box that the failed conversion of "abc" puts up.
        prompts.button(IDOK);
        afx::ScopedPromptResponder answer(prompts);
        SetWindowText(Item(dlg, IDC_COLUMNS), "abc");
        // Setting "abc" itself raised a "change"; clearing here leaves only what follows the
        // failed exchange.
        dlg.events.clear();
        EXPECT_FALSE(dlg.UpdateData(TRUE));
        EXPECT_EQ(AfxGetLockoutNotifyWindow(), nullptr);
        SetWindowText(Item(dlg, IDC_COLUMNS), "7");
        // One "change" shows that notifications get through again after the failure.
        EXPECT_EQ(dlg.events, (std::vector<std::string>{"change"}));
    });
}

TEST(MessageMap, ExceptionsAreReportedAtTheBoundaryAndTheDialogGoesOn) {
    auto log = std::make_shared<testsupport::RecordingLog>();
    testsupport::GridRegistryScope scope(log);
    afx::ScriptedPrompts prompts;
    prompts.button(IDOK);
    afx::ScopedPromptResponder answer(prompts);
    CProbeDlg dlg;
    RunModal(dlg, [&] {
        Click(dlg, IDC_LOAD);
        EXPECT_TRUE(IsWindow(dlg.m_hWnd));
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
        // A second command after the exception proves that the dialog still dispatches.
        Click(dlg, IDC_AUTO);
        EXPECT_EQ(dlg.events, (std::vector<std::string>{"auto"}));
    });
    // Fatal on a mismatch, since the next line indexes the first record.
    ASSERT_EQ(prompts.records().size(), 1u);
    const afx::PromptRecord& box = prompts.records()[0];
    EXPECT_NE(std::string(box.text).find("/nowhere/file"), std::string::npos)
        << static_cast<LPCTSTR>(box.text);
    EXPECT_STREQ(box.caption, "test_dialog");
    EXPECT_EQ(box.style & MB_ICONMASK, MB_ICONERROR);
}

TEST(MessageMap, UnhandledCommandsGoOnToTheApplicationsHelpEntry) {
    auto log = std::make_shared<testsupport::RecordingLog>();
    testsupport::GridRegistryScope scope(log);
    afx::ScriptedPrompts prompts;
    prompts.button(IDOK);
    afx::ScopedPromptResponder answer(prompts);
    CProbeDlg dlg;
    RunModal(dlg, [&] {
        SendMessage(dlg.m_hWnd, WM_COMMAND, ID_HELP + 1, 0); // handled nowhere
        // The scripted OK is still unused here, so it is left for the help command below.
        EXPECT_TRUE(prompts.records().empty());
        SendMessage(dlg.m_hWnd, WM_COMMAND, ID_HELP, 0);
    });
    ASSERT_EQ(prompts.records().size(), 1u) << "the base class's help handler answered";
    EXPECT_NE(std::string(prompts.records()[0].text).find("help"), std::string::npos);
}
