// The dialog's fields and their exchange with the controls: defaults on first display, the
// saving exchange with its validation, SyncData's refresh of Show ASCII, and the event table.
#include "DialogHarness.h"
#include "RegistryScope.h"

#include "app/DemoApp.h"
#include "dialog/DemoDlg.h"
#include "platform/afx/PromptSeam.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

using testsupport::Face;
using testsupport::Item;
using testsupport::RunModal;

namespace {

// Asks the control itself through BM_GETCHECK, not the dialog's field, so a test can set the two
// apart and see which way an exchange copied.
bool Checked(const CWnd& dlg, int id) {
    return SendMessage(Item(dlg, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::string Text(const CWnd& dlg, int id) {
    char text[64] = {};
    GetWindowText(Item(dlg, id), text, sizeof text);
    return text;
}

// As the first Load or New leaves them.
void EnableOptionControls(const CWnd& dlg) {
    // Walks a numeric range of ids, so it depends on the option controls being numbered between
    // these two. An id in the range without a control gives a null handle and is skipped.
    for (int id = IDC_COLUMNS; id <= IDC_SHOW_ADDRESS; ++id) {
        if (HWND h = Item(dlg, id)) {
            EnableWindow(h, TRUE);
        }
    }
}

// The using-declaration makes the map accessor public here. Both probes only give access to a
// static function; no probe object is created.
struct CMapProbe : CDemoDlg {
    using CDemoDlg::GetThisMessageMap;
};
struct CDialogMapProbe : CDialog {
    using CDialog::GetThisMessageMap;
};

} // namespace

// No window exists here, so these are the constructor's values alone. The radio fields are indexes
// within their groups: address width 1 is the second radio, DWORD, and data unit 0 is the first,
// BYTE, as the first-display test confirms on the controls.
TEST(DialogState, FieldsStartAtTheirDefaults) {
    CDemoDlg dlg;
    EXPECT_EQ(dlg.m_nColumns, 8);
    EXPECT_EQ(dlg.m_nAddressWidth, 1);
    EXPECT_EQ(dlg.m_nDataUnit, 0);
    EXPECT_EQ(dlg.m_bShowAddress, TRUE);
    EXPECT_EQ(dlg.m_bShowAscii, TRUE);
    EXPECT_TRUE(dlg.m_strFileName.IsEmpty());
    EXPECT_FALSE(dlg.m_bInitialized);
    EXPECT_EQ(dlg.m_data.vt, VT_EMPTY);
    EXPECT_EQ(dlg.m_ctlGrid.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_hIcon, theApp.LoadIcon(IDR_MAINFRAME)) << "the shared icon";
}

// The log is shared between the test and the recording grid, and scope is declared before the
// dialog so that the registration outlives it. An empty log means the first exchange fills the
// controls without a single property read or write on the grid, not even the DataDigits read that
// a later loading exchange makes.
TEST(DialogState, FirstDisplayShowsTheDefaultsAndSendsNothingToTheGrid) {
    auto log = std::make_shared<testsupport::RecordingLog>();
    testsupport::GridRegistryScope scope(log);
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        EXPECT_TRUE(dlg.m_bInitialized);
        EXPECT_EQ(Text(dlg, IDC_COLUMNS), "8");
        EXPECT_TRUE(Checked(dlg, IDC_ADDR_DWORD));
        EXPECT_FALSE(Checked(dlg, IDC_ADDR_WORD));
        EXPECT_TRUE(Checked(dlg, IDC_DATA_BYTE));
        EXPECT_FALSE(Checked(dlg, IDC_DATA_WORD));
        EXPECT_FALSE(Checked(dlg, IDC_DATA_DWORD));
        EXPECT_TRUE(Checked(dlg, IDC_SHOW_ADDRESS));
        EXPECT_TRUE(Checked(dlg, IDC_SHOW_ASCII));
        EXPECT_EQ(GetFocus(), Item(dlg, IDC_GRID));
        EXPECT_EQ(LOWORD(SendMessage(Item(dlg, IDC_COLUMNS_SPIN), UDM_GETPOS, 0, 0)), 8);
        EXPECT_EQ(dlg.m_ctlGrid.m_hWnd, Item(dlg, IDC_GRID)) << "bound by the first exchange";
        EXPECT_TRUE(log->calls.empty());
    });
}

// A saving exchange stores the parsed number before it tests the range, and stops at the first
// failure. So "101" leaves 101 in m_nColumns with SyncData returning FALSE, while "abc" fails in
// parsing and leaves the 8 from construction. In both cases the data-unit radio, which comes later
// in the exchange, is not read.
TEST(DialogState, SavingExchangeValidatesTheColumnCountFirst) {
    struct Case {
        const char* text;
        BOOL result;
        int columns;        // m_nColumns afterwards
        bool radioRead;     // the data-unit radio set just before was read
        const char* prompt; // nullptr: none
    };
    const std::string whole = "Please enter a whole number.";
    const std::string range = "Please enter a whole number between 1 and 100.";
    const std::vector<Case> cases = {
        {"", FALSE, 8, false, whole.c_str()},
        {"0", FALSE, 0, false, range.c_str()},
        {"101", FALSE, 101, false, range.c_str()},
        {"abc", FALSE, 8, false, whole.c_str()},
        {"1", TRUE, 1, true, nullptr},
        {"100", TRUE, 100, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        afx::ScriptedPrompts prompts;
        if (c.prompt) {
            prompts.button(IDOK);
        }
        afx::ScopedPromptResponder answer(prompts);
        CDemoDlg dlg;
        RunModal(dlg, [&] {
            EnableOptionControls(dlg);
            auto* edit = qobject_cast<QLineEdit*>(Face(Item(dlg, IDC_COLUMNS)));
            ASSERT_NE(edit, nullptr);
            // The box's state without a change notice, which would run the column handler.
            edit->setText(QString::fromUtf8(c.text));
            // Moves the mark to DWORD without running the click handler, so m_nDataUnit keeps 0
            // until the exchange reads the radios. A value of 2 afterwards, DWORD's index counted
            // from BYTE, shows that the exchange got that far.
            CheckRadioButton(dlg.m_hWnd, IDC_DATA_BYTE, IDC_DATA_DWORD, IDC_DATA_DWORD);
            // Starts the focus away from the box: a failed validation has to move it there, and a
            // successful exchange must leave it here.
            SetFocus(Item(dlg, IDC_GRID));

            EXPECT_EQ(dlg.SyncData(TRUE), c.result);
            EXPECT_EQ(dlg.m_nColumns, c.columns);
            EXPECT_EQ(dlg.m_nDataUnit, c.radioRead ? 2 : 0);
            if (c.prompt) {
                ASSERT_EQ(prompts.records().size(), 1u);
                EXPECT_STREQ(prompts.records()[0].text, c.prompt);
                EXPECT_STREQ(prompts.records()[0].caption, "test_dialog");
                EXPECT_EQ(GetFocus(), Item(dlg, IDC_COLUMNS));
                EXPECT_EQ(edit->selectedText(), edit->text()) << "the whole text is selected";
            } else {
                EXPECT_TRUE(prompts.records().empty());
                EXPECT_EQ(GetFocus(), Item(dlg, IDC_GRID));
            }
            edit->setText("8"); // so that the focus leaving the box at the end finds it valid
        });
        EXPECT_TRUE(prompts.errors().empty());
    }
}

// The exchange tests the range of 1 to 100 when saving; loading writes 250 to the box as it
// stands.
TEST(DialogState, LoadingShowsValuesOutOfRangeWithoutComplaint) {
    afx::ScriptedPrompts prompts; // any prompt would be an error
    afx::ScopedPromptResponder answer(prompts);
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        dlg.m_nColumns = 250;
        EXPECT_TRUE(dlg.SyncData(FALSE));
        EXPECT_EQ(Text(dlg, IDC_COLUMNS), "250");
    });
    EXPECT_TRUE(prompts.records().empty());
}

TEST(DialogState, SyncDataRefreshesShowAsciiFromTheGridsDataDigits) {
    auto log = std::make_shared<testsupport::RecordingLog>();
    testsupport::GridRegistryScope scope(log);
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        HWND ascii = Item(dlg, IDC_SHOW_ASCII);
        for (auto [digits, enabled] :
             std::vector<std::pair<short, bool>>{{4, false}, {8, false}, {2, true}}) {
            SCOPED_TRACE(digits);
            dlg.m_ctlGrid.SetDataDigits(digits);
            // Puts the control in the opposite state first, so that the expected one can only come
            // from the refresh in SyncData.
            EnableWindow(ascii, enabled ? FALSE : TRUE);
            EXPECT_TRUE(dlg.SyncData(FALSE));
            EXPECT_EQ(IsWindowEnabled(ascii) != FALSE, enabled);
            EXPECT_TRUE(Checked(dlg, IDC_SHOW_ASCII)) << "the tick stays as the field says";
        }
        // The loop ended with 2 digits, for which a refresh would enable the control. Its staying
        // disabled in the FALSE round therefore shows that a saving exchange skips the refresh.
        log->calls.clear();
        for (BOOL enabled : {FALSE, TRUE}) {
            EnableWindow(ascii, enabled);
            dlg.SyncData(TRUE);
            EXPECT_EQ(IsWindowEnabled(ascii), enabled);
        }
        EXPECT_TRUE(log->callsTo(6).empty()) << "a saving exchange does not ask the grid";
    });
}

// Changing the box's text normally raises a change notice whose handler writes Columns and moves
// the spin. Here the box goes from 8 to 12 while no Columns call is logged and the spin stays at
// 8, two signs that the handler did not act.
TEST(DialogState, ALoadingExchangeRunsNoChangeHandler) {
    auto log = std::make_shared<testsupport::RecordingLog>();
    testsupport::GridRegistryScope scope(log);
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        EnableOptionControls(dlg);
        log->calls.clear();
        dlg.m_nColumns = 12;
        dlg.SyncData(FALSE);
        EXPECT_EQ(Text(dlg, IDC_COLUMNS), "12");
        EXPECT_TRUE(log->callsTo(7).empty()) << "no Columns was sent";
        EXPECT_EQ(LOWORD(SendMessage(Item(dlg, IDC_COLUMNS_SPIN), UDM_GETPOS, 0, 0)), 8);
    });
}

TEST(DialogState, TheEventTableHasItsSeventeenEntriesInOrder) {
    const AFX_MSGMAP* map = CMapProbe::GetThisMessageMap();
    ASSERT_EQ(map->pfnGetBaseMap(), CDialogMapProbe::GetThisMessageMap());
    using Entry = std::tuple<UINT, UINT, UINT>;
    const std::vector<Entry> expected = {
        {WM_PAINT, 0, 0},
        {WM_QUERYDRAGICON, 0, 0},
        {WM_COMMAND, EN_CHANGE, IDC_COLUMNS},
        {WM_COMMAND, BN_CLICKED, IDC_AUTO},
        {WM_COMMAND, BN_CLICKED, IDC_ADDR_WORD},
        {WM_COMMAND, BN_CLICKED, IDC_DATA_BYTE},
        {WM_COMMAND, BN_CLICKED, IDC_SHOW_ASCII},
        {WM_COMMAND, BN_CLICKED, IDC_SHOW_ADDRESS},
        {WM_COMMAND, BN_CLICKED, IDC_LOAD},
        {WM_COMMAND, BN_CLICKED, IDC_EXIT},
        {WM_COMMAND, BN_CLICKED, IDC_SAVE},
        {WM_COMMAND, BN_CLICKED, IDC_NEW},
        {WM_NOTIFY, UDN_DELTAPOS, IDC_COLUMNS_SPIN},
        {WM_COMMAND, BN_CLICKED, IDC_ADDR_DWORD},
        {WM_COMMAND, BN_CLICKED, IDC_DATA_WORD},
        {WM_COMMAND, BN_CLICKED, IDC_DATA_DWORD},
        {WM_COMMAND, EN_KILLFOCUS, IDC_COLUMNS},
    };
    std::vector<Entry> entries;
    std::vector<AFX_PMSG_THUNK> handlers;
    // The table ends at an entry with a null handler, which is what stops the walk.
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
        entries.emplace_back(e->nMessage, e->nCode, e->nID);
        EXPECT_EQ(e->nID, e->nLastID) << "one id, never a range";
        handlers.push_back(e->pfn);
    }
    EXPECT_EQ(entries, expected);
    ASSERT_EQ(handlers.size(), 17u);
    // The width radios share one handler, the unit radios another; all others are distinct.
    EXPECT_EQ(handlers[4], handlers[13]);
    EXPECT_EQ(handlers[5], handlers[14]);
    EXPECT_EQ(handlers[5], handlers[15]);
    const std::set<AFX_PMSG_THUNK> distinct(handlers.begin(), handlers.end());
    // Seventeen entries, less one repeat for the width pair and two for the unit trio, leave 14.
    EXPECT_EQ(distinct.size(), 14u);
    // The table chains to the base dialog's, which ends the dialog on IDOK and IDCANCEL.
    EXPECT_NE(AfxFindMessageEntry(map, WM_COMMAND, 0, IDCANCEL), nullptr);
    EXPECT_EQ(AfxFindMessageEntry(map, WM_COMMAND, BN_CLICKED, IDC_STATIC), nullptr);
}
