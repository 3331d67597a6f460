// The event table at work: each of its entries, sent as its control sends it, runs its own
// handler (told apart by the calls it makes on a recording grid and the prompts it raises), and
// notifications the table does not list run none. Its two window messages, WM_PAINT and
// WM_QUERYDRAGICON, are the window tests'.
#include "DialogHarness.h"
#include "RegistryScope.h"

#include "bytegrid/component/GridInterface.h"
#include "dialog/DemoDlg.h"
#include "platform/afx/PromptSeam.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using testsupport::Item;

namespace {

// Sends the dialog one notification at a time and compares the grid calls it causes, as pairs of
// dispatch id and flags, with an expected list. Send clears the shared log, delivers the message
// and copies out what was recorded meanwhile. The first test walks through the listed entries in a
// single dialog, so state carries over from case to case, and Exit has to come last because it
// closes the window. The second sends near misses, which must cause neither grid calls nor
// prompts.
constexpr WORD kGet = DISPATCH_PROPERTYGET, kPut = DISPATCH_PROPERTYPUT, kCall = DISPATCH_METHOD;
// The dispatch ids the component answers to.
using bytegrid::kDispidAddressDigits;
using bytegrid::kDispidAttachData;
using bytegrid::kDispidColumns;
using bytegrid::kDispidDataDigits;
using bytegrid::kDispidModified;
using bytegrid::kDispidShowAddress;
using bytegrid::kDispidShowAscii;

using Calls = std::vector<std::pair<DISPID, WORD>>;

struct Event {
    const char* name;
    UINT message; // WM_COMMAND or WM_NOTIFY
    UINT code;
    int id;
};

class EventRouting : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. The scope needs the log and the
    // responder needs the prompts, and the dialog comes last so that it goes away while both are
    // still in place.
    std::shared_ptr<testsupport::RecordingLog> log = std::make_shared<testsupport::RecordingLog>();
    testsupport::GridRegistryScope scope{log};
    afx::ScriptedPrompts prompts;
    afx::ScopedPromptResponder answer{prompts};
    CDemoDlg dlg;

    // Sends the event to the dialog as the control would and returns the grid calls it caused.
    Calls Send(const Event& e) {
        // Drops the calls of start-up and of earlier events, so the result belongs to this event
        // alone.
        log->calls.clear();
        HWND control = Item(dlg, e.id);
        if (e.message == WM_NOTIFY) {
            // A spin step passes its data by pointer: who sent it, the position 8 and a step of 1.
            // A local struct is enough, because SendMessage returns after the handler has
            // finished.
            NMUPDOWN nm{};
            nm.hdr = {control, static_cast<UINT_PTR>(e.id), e.code};
            nm.iPos = 8;
            nm.iDelta = 1;
            SendMessage(dlg.m_hWnd, WM_NOTIFY, e.id, reinterpret_cast<LPARAM>(&nm));
        } else {
            // The low word carries the control id, the high word the notification code.
            SendMessage(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(e.id, e.code),
                        reinterpret_cast<LPARAM>(control));
        }
        Calls calls;
        for (const testsupport::InvokeRecord& r : log->calls) {
            calls.emplace_back(r.dispid, r.flags);
        }
        return calls;
    }

    // An answer still queued means that a handler which should have raised a prompt did not, even
    // if its grid calls matched.
    void TearDown() override {
        EXPECT_TRUE(prompts.errors().empty());
        EXPECT_EQ(prompts.pendingAnswers(), 0u) << "a scripted prompt never came";
    }
};

} // namespace

TEST_F(EventRouting, EachEntryRunsItsOwnHandler) {
    struct Case {
        Event event;
        Calls calls;
        enum class Dialog { None, Open, SaveAs } dialog; // Load and Save show no grid calls
    };
    const Calls columns = {{kDispidColumns, kPut}};
    // The lists hold ids and flags but not the values put, so one list serves both the WORD and
    // the DWORD button. The order of the calls does count.
    const Calls width = {{kDispidShowAddress, kPut}, {kDispidAddressDigits, kPut}};
    // A refresh of the controls (SyncData(FALSE)) ends with a read of DataDigits.
    const Calls unit = {
        {kDispidDataDigits, kPut}, {kDispidShowAscii, kGet}, {kDispidDataDigits, kGet}}; // BYTE
    const std::vector<Case> cases = {
        {{"column box changed", WM_COMMAND, EN_CHANGE, IDC_COLUMNS}, columns, Case::Dialog::None},
        {{"Auto", WM_COMMAND, BN_CLICKED, IDC_AUTO},
         {{kDispidColumns, kPut}, {kDispidColumns, kGet}, {kDispidDataDigits, kGet}},
         Case::Dialog::None},
        {{"WORD addresses", WM_COMMAND, BN_CLICKED, IDC_ADDR_WORD}, width, Case::Dialog::None},
        {{"BYTE data", WM_COMMAND, BN_CLICKED, IDC_DATA_BYTE}, unit, Case::Dialog::None},
        {{"Show ASCII", WM_COMMAND, BN_CLICKED, IDC_SHOW_ASCII},
         {{kDispidShowAscii, kPut}, {kDispidShowAscii, kGet}, {kDispidDataDigits, kGet}},
         Case::Dialog::None},
        {{"Address", WM_COMMAND, BN_CLICKED, IDC_SHOW_ADDRESS},
         {{kDispidShowAddress, kPut}},
         Case::Dialog::None},
        {{"Load", WM_COMMAND, BN_CLICKED, IDC_LOAD}, {}, Case::Dialog::Open},
        {{"Save", WM_COMMAND, BN_CLICKED, IDC_SAVE}, {}, Case::Dialog::SaveAs},
        {{"New", WM_COMMAND, BN_CLICKED, IDC_NEW},
         {{kDispidModified, kGet}, {kDispidAttachData, kCall}},
         Case::Dialog::None},
        {{"spin step", WM_NOTIFY, UDN_DELTAPOS, IDC_COLUMNS_SPIN},
         {{kDispidColumns, kPut}, {kDispidDataDigits, kGet}},
         Case::Dialog::None},
        {{"DWORD addresses", WM_COMMAND, BN_CLICKED, IDC_ADDR_DWORD}, width, Case::Dialog::None},
        {{"WORD data", WM_COMMAND, BN_CLICKED, IDC_DATA_WORD}, unit, Case::Dialog::None},
        {{"DWORD data", WM_COMMAND, BN_CLICKED, IDC_DATA_DWORD}, unit, Case::Dialog::None},
        {{"column box left", WM_COMMAND, EN_KILLFOCUS, IDC_COLUMNS}, columns, Case::Dialog::None},
    };
    testsupport::RunModal(dlg, [&] {
        SendMessage(Item(dlg, IDC_NEW), BM_CLICK, 0, 0); // a buffer, "noname"
        for (const Case& c : cases) {
            SCOPED_TRACE(c.event.name);
            // Records pile up over the whole loop, so each case looks at the growth: one for Load
            // and Save, none for the others.
            const std::size_t before = prompts.records().size();
            if (c.dialog != Case::Dialog::None) {
                // Cancelling shows which dialog came up without loading or writing a file, which
                // is why these two cases expect no grid calls.
                prompts.cancel();
            }
            EXPECT_EQ(Send(c.event), c.calls);
            const auto& records = prompts.records();
            ASSERT_EQ(records.size() - before, c.dialog == Case::Dialog::None ? 0u : 1u);
            if (c.dialog != Case::Dialog::None) {
                EXPECT_EQ(records.back().kind, afx::PromptRecord::Kind::FileDialog);
                EXPECT_EQ(records.back().openDialog, c.dialog == Case::Dialog::Open);
            }
            ASSERT_TRUE(IsWindowVisible(dlg.m_hWnd));
        }
        // Exit last: it asks whether there is anything to save, then ends the dialog.
        EXPECT_EQ(Send({"Exit", WM_COMMAND, BN_CLICKED, IDC_EXIT}),
                  (Calls{{kDispidModified, kGet}}));
        // The handle may already be null once the dialog has ended, so it is tested before it is
        // used.
        EXPECT_FALSE(dlg.m_hWnd && IsWindowVisible(dlg.m_hWnd)) << "Exit ended the dialog";
    });
}

TEST_F(EventRouting, NotificationsOutsideTheTableRunNoHandler) {
    // Each row keeps one half of a real entry and changes the other: a known control with a
    // foreign code, or a known code from a foreign control.
    const std::vector<Event> others = {
        {"column box updated", WM_COMMAND, EN_UPDATE, IDC_COLUMNS},
        {"column box gets the focus", WM_COMMAND, EN_SETFOCUS, IDC_COLUMNS},
        {"a click code from the column box", WM_COMMAND, BN_CLICKED, IDC_COLUMNS},
        {"a change code from Auto", WM_COMMAND, EN_CHANGE, IDC_AUTO},
        {"a focus-loss code from Load", WM_COMMAND, EN_KILLFOCUS, IDC_LOAD},
        {"a change code from the spin", WM_COMMAND, EN_CHANGE, IDC_COLUMNS_SPIN},
        {"a click from the grid", WM_COMMAND, BN_CLICKED, IDC_GRID},
        {"a step code from the grid", WM_NOTIFY, UDN_DELTAPOS, IDC_GRID},
    };
    testsupport::RunModal(dlg, [&] {
        SendMessage(Item(dlg, IDC_NEW), BM_CLICK, 0, 0);
        for (const Event& e : others) {
            SCOPED_TRACE(e.name);
            EXPECT_EQ(Send(e), Calls{});
            EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
        }
        // Checked once after the loop. A Load handler run by the wrong code would show here as a
        // file dialog even without a grid call.
        EXPECT_TRUE(prompts.records().empty());
    });
}
