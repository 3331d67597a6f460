// The display option handlers against a recording grid (the exact order of property writes and
// reads) and against the real one: the column box typed into, the spin, Auto, the address
// column and its width with the 64K rule, the data unit and the ASCII column.
#include "DialogHarness.h"
#include "RegistryScope.h"

#include "bytegrid/component/GridInterface.h"
#include "dialog/DemoDlg.h"
#include "platform/afx/PromptSeam.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using testsupport::Face;
using testsupport::InvokeRecord;
using testsupport::Item;

namespace {

constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;
// The dispatch ids the component answers to.
using bytegrid::kDispidAddressDigits;
using bytegrid::kDispidColumns;
using bytegrid::kDispidDataDigits;
using bytegrid::kDispidShowAddress;
using bytegrid::kDispidShowAscii;

// Member order matters here. The log exists before the scope that takes it, the prompts before the
// responder that uses them, and the dialog comes last, so it is destroyed first, while the
// registration and the prompt answers are still in place.
class DisplayOptions : public ::testing::Test {
protected:
    std::shared_ptr<testsupport::RecordingLog> log = std::make_shared<testsupport::RecordingLog>();
    testsupport::GridRegistryScope scope{log};
    afx::ScriptedPrompts prompts;
    afx::ScopedPromptResponder answer{prompts};
    CDemoDlg dlg;

    // The dialog after New, its log cleared.
    void Run(const std::function<void()>& body) {
        // New gives the handlers a buffer and enables the option controls. Clearing the log
        // afterwards lets a test compare the whole list of calls with what its own action caused.
        testsupport::RunModal(dlg, [&] {
            Click(IDC_NEW);
            log->calls.clear();
            body();
        });
    }
    void Click(int id) { SendMessage(Item(dlg, id), BM_CLICK, 0, 0); }
    [[nodiscard]] bool Checked(int id) const {
        return SendMessage(Item(dlg, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    [[nodiscard]] bool Enabled(int id) const { return IsWindowEnabled(Item(dlg, id)) != FALSE; }
    QLineEdit* Box() { return qobject_cast<QLineEdit*>(Face(Item(dlg, IDC_COLUMNS))); }
    [[nodiscard]] std::string BoxText() { return Box()->text().toStdString(); }
    [[nodiscard]] int SpinPosition() const {
        // The position is in the low word of the reply. The cast to SHORT keeps the sign, so
        // 0xFFFF reads as -1 and not as 65535.
        return static_cast<SHORT>(
            LOWORD(SendMessage(Item(dlg, IDC_COLUMNS_SPIN), UDM_GETPOS, 0, 0)));
    }
    // Replaces the box's text by typing, as a person would.
    void TypeOver(const char* text) {
        // Selecting the text makes the first key replace it. Each accepted key raises its own
        // change notice, so typing "12" passes through "1" and the grid is written twice. The
        // focus stays in the box, so the text should be valid by the time something moves the
        // focus away.
        SetFocus(Item(dlg, IDC_COLUMNS));
        Box()->selectAll();
        QTest::keyClicks(Box(), text);
    }
    [[nodiscard]] std::vector<long long> ColumnsWritten() const {
        std::vector<long long> values;
        for (const InvokeRecord& r : log->callsTo(kDispidColumns)) {
            if (r.flags == kPut) {
                values.push_back(r.value);
            }
        }
        return values;
    }
    [[nodiscard]] std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& r : prompts.records()) {
            texts.emplace_back(r.text.GetString());
        }
        return texts;
    }
    // Steps the spin as its arrows do; the parent's answer decides.
    LRESULT Step(int iPos, int iDelta) {
        // Sends only the notice and not the step itself, so the up-down does not move on its own,
        // whatever the answer. As with the Windows control, a nonzero answer refuses the step.
        NMUPDOWN nm;
        nm.hdr = {Item(dlg, IDC_COLUMNS_SPIN), IDC_COLUMNS_SPIN, UDN_DELTAPOS};
        nm.iPos = iPos;
        nm.iDelta = iDelta;
        return SendMessage(dlg.m_hWnd, WM_NOTIFY, IDC_COLUMNS_SPIN, reinterpret_cast<LPARAM>(&nm));
    }

    // Checks both directions after each test: a prompt that found no answer is in errors(), and an
    // answer that no prompt took is still pending.
    void TearDown() override {
        EXPECT_TRUE(prompts.errors().empty());
        EXPECT_EQ(prompts.pendingAnswers(), 0u) << "a scripted prompt never came";
    }
};

const char* const kWhole = "Please enter a whole number.";
const char* const kRange = "Please enter a whole number between 1 and 100.";

} // namespace

TEST_F(DisplayOptions, TypedCountsGoToTheGridAndTheSpin) {
    Run([&] {
        TypeOver("12");
        EXPECT_EQ(ColumnsWritten(), (std::vector<long long>{1, 12}));
        EXPECT_EQ(SpinPosition(), 12);
        EXPECT_EQ(dlg.m_nColumns, 12);
        EXPECT_TRUE(Boxes().empty());
    });
}

TEST_F(DisplayOptions, RefusedTextBringsThePreviousCountBack) {
    struct Case {
        const char* name;
        const char* start;
        std::function<void(QLineEdit*)> act;
        const char* prompt;
    };
    const std::vector<Case> cases = {
        {"a third digit making 101", "10",
         [](QLineEdit* box) {
             // Drops the selection made before the action and puts the cursor at the end, so the
             // digit extends "10" to "101" instead of replacing it.
             box->end(false);
             QTest::keyClick(box, '1');
         },
         kRange},
        {"the last digit deleted", "5",
         [](QLineEdit* box) {
             box->end(false);
             QTest::keyClick(box, Qt::Key_Backspace);
         },
         kWhole},
        {"the text replaced by 0", "10", [](QLineEdit* box) { QTest::keyClicks(box, "0"); },
         kRange},
        {"letters pasted", "10",
         [](QLineEdit* box) {
             box->selectAll();
             box->insert("abc"); // typing letters is refused, pasting is not
         },
         kWhole},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TypeOver(c.start);
            log->calls.clear();
            // One answer per case: a second prompt, for instance from putting the old count back,
            // would count as an error in TearDown.
            prompts.button(IDOK);
            Box()->selectAll();
            c.act(Box());
            ASSERT_FALSE(Boxes().empty());
            EXPECT_EQ(Boxes().back(), c.prompt);
            EXPECT_EQ(BoxText(), c.start);
            EXPECT_EQ(dlg.m_nColumns, std::stoi(c.start));
            // The grid hears neither of the refused text nor of the restored count, which it
            // already has.
            EXPECT_TRUE(ColumnsWritten().empty());
            EXPECT_EQ(SpinPosition(), std::stoi(c.start));
        }
        // Moves the focus while the box holds a valid count, since the focus-loss handler reads
        // the box again.
        SetFocus(Item(dlg, IDC_GRID));
    });
}

TEST_F(DisplayOptions, TypedLettersNeverReachTheBox) {
    Run([&] {
        TypeOver("7");
        QTest::keyClicks(Box(), "x-");
        EXPECT_EQ(BoxText(), "7");
        EXPECT_TRUE(Boxes().empty());
    });
}

TEST_F(DisplayOptions, LeavingTheBoxSendsItsCountAgain) {
    Run([&] {
        TypeOver("20");
        log->calls.clear();
        SetFocus(Item(dlg, IDC_GRID));
        EXPECT_EQ(ColumnsWritten(), (std::vector<long long>{20}));
        // After Auto, entering and leaving the box replaces the automatic setting.
        Click(IDC_AUTO);
        EXPECT_EQ(BoxText(), "16");
        log->calls.clear();
        SetFocus(Item(dlg, IDC_COLUMNS));
        SetFocus(Item(dlg, IDC_GRID));
        EXPECT_EQ(ColumnsWritten(), (std::vector<long long>{16}));
        // Auto had left the spin at 20; the focus-loss handler brings it in line with the box.
        EXPECT_EQ(SpinPosition(), 16);
    });
}

TEST_F(DisplayOptions, SpinStepsAreJudgedAgainstOneToHundred) {
    struct Case {
        int iPos;
        int iDelta;
        LRESULT result;
        int columns; // 0: unchanged
    };
    // The sum decides: 1 + 99 = 100 is accepted and 100 + 1 is refused. The extreme pairs check
    // that overflow cannot make a step look valid. INT_MIN + 1 plus INT_MIN + 3 is -2^32 + 4,
    // which would wrap to 4 in 32 bits and fall within the range.
    const std::vector<Case> cases = {
        {1, -1, 1, 0},
        {100, 1, 1, 0},
        {50, 1, 0, 51},
        {50, -1, 0, 49},
        {INT_MAX, 1, 1, 0},
        {INT_MIN, -1, 1, 0},
        {INT_MIN + 1, INT_MIN + 3, 1, 0},
        {1, 99, 0, 100},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.iPos) + " " + std::to_string(c.iDelta));
            log->calls.clear();
            const std::string before = BoxText();
            const int position = SpinPosition();
            EXPECT_EQ(Step(c.iPos, c.iDelta), c.result);
            EXPECT_EQ(SpinPosition(), position) << "the dialog never sets the position on a step";
            if (c.columns == 0) {
                EXPECT_TRUE(log->calls.empty());
                EXPECT_EQ(BoxText(), before);
            } else {
                EXPECT_EQ(ColumnsWritten(), std::vector<long long>{c.columns});
                EXPECT_EQ(BoxText(), std::to_string(c.columns));
                EXPECT_EQ(dlg.m_nColumns, c.columns);
            }
        }
        EXPECT_TRUE(Boxes().empty());
    });
}

TEST_F(DisplayOptions, TheSpinStepsFromItsOwnPosition) {
    Run([&] {
        HWND spin = Item(dlg, IDC_COLUMNS_SPIN);
        SendMessage(spin, WM_KEYDOWN, VK_UP, 0);
        EXPECT_EQ(SpinPosition(), 9);
        EXPECT_EQ(BoxText(), "9");
        Click(IDC_AUTO); // shows 16, leaves the spin at 9
        EXPECT_EQ(SpinPosition(), 9);
        log->calls.clear();
        SendMessage(spin, WM_KEYDOWN, VK_UP, 0);
        // The step counts from the spin's 9 and not from the 16 in the box, so 10 is written.
        EXPECT_EQ(ColumnsWritten(), std::vector<long long>{10});
        SetFocus(Item(dlg, IDC_COLUMNS));
        QTest::keyClick(Box(), Qt::Key_Up); // the box's arrow keys step the spin
        EXPECT_EQ(BoxText(), "11");
        SetFocus(Item(dlg, IDC_GRID));
    });
}

TEST_F(DisplayOptions, AutoAsksTheGridAndShowsItsAnswer) {
    log->automaticColumns = 250; // out of range: shown as it is
    Run([&] {
        Click(IDC_AUTO);
        // Writing 0 asks for the automatic count, the read fetches what the grid chose, and the
        // DataDigits read comes from the loading exchange that shows it. The 250 is not written
        // back, which would turn the automatic count into a fixed one.
        const std::vector<InvokeRecord> expected = {{kDispidColumns, kPut, VT_I2, 0, S_OK},
                                                    {kDispidColumns, kGet, VT_I2, 250, S_OK},
                                                    {kDispidDataDigits, kGet, VT_I2, 2, S_OK}};
        EXPECT_EQ(log->calls, expected);
        EXPECT_EQ(BoxText(), "250");
        EXPECT_EQ(SpinPosition(), 8);
        // The next read of the fields fails its range test, and a radio clicked then acts on
        // the field's previous value.
        prompts.button(IDOK);
        log->calls.clear();
        CheckRadioButton(dlg.m_hWnd, IDC_DATA_BYTE, IDC_DATA_DWORD, IDC_DATA_WORD);
        Click(IDC_DATA_WORD);
        EXPECT_EQ(Boxes(), std::vector<std::string>{kRange});
        EXPECT_EQ(dlg.m_nDataUnit, 0);
        ASSERT_FALSE(log->callsTo(kDispidDataDigits).empty());
        // The failed exchange stopped at the column count, so m_nDataUnit is still 0 although the
        // WORD radio is marked, and the handler writes 2 digits, the byte setting, rather than 4.
        EXPECT_EQ(log->callsTo(kDispidDataDigits)[0],
                  (InvokeRecord{kDispidDataDigits, kPut, VT_I2, 2, S_OK}));
        // The failed exchange left 250 in the field and in the box. Both go back to 8 before the
        // focus moves, or leaving the box would raise the range prompt again.
        dlg.m_nColumns = 8;
        dlg.SyncData(FALSE);
        SetFocus(Item(dlg, IDC_GRID));
    });
}

TEST_F(DisplayOptions, WordAddressesAreRefusedBeyond64K) {
    struct Case {
        DWORD size;
        bool refused;
    };
    // Four hex digits reach FFFF, the last address of 65536 bytes. One byte more needs address
    // 10000, so 65537 is the first size refused.
    const std::vector<Case> cases = {{0, false}, {65536, false}, {65537, true}};
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.size);
            dlg.m_data.CreateOneDim(VT_UI1, c.size);
            // Puts both the radios and the field back to DWORD, so each case starts alike and a
            // refusal has a known state to return to.
            CheckRadioButton(dlg.m_hWnd, IDC_ADDR_WORD, IDC_ADDR_DWORD, IDC_ADDR_DWORD);
            dlg.m_nAddressWidth = 1;
            log->calls.clear();
            if (c.refused) {
                prompts.button(IDOK);
            }
            Click(IDC_ADDR_WORD);
            if (c.refused) {
                ASSERT_EQ(prompts.records().size(), 1u);
                EXPECT_STREQ(prompts.records()[0].text, "File is larger than 64K");
                EXPECT_EQ(prompts.records()[0].style, MB_ICONERROR);
                EXPECT_STREQ(prompts.records()[0].caption, "test_dialog");
                EXPECT_TRUE(Checked(IDC_ADDR_DWORD));
                EXPECT_FALSE(Checked(IDC_ADDR_WORD));
                EXPECT_EQ(dlg.m_nAddressWidth, 1);
                EXPECT_TRUE(log->callsTo(kDispidShowAddress).empty());
                EXPECT_TRUE(log->callsTo(kDispidAddressDigits).empty());
            } else {
                const std::vector<InvokeRecord> expected = {
                    {kDispidShowAddress, kPut, VT_BOOL, -1, S_OK},
                    {kDispidAddressDigits, kPut, VT_I2, 4, S_OK}};
                EXPECT_EQ(log->calls, expected);
                EXPECT_TRUE(Checked(IDC_ADDR_WORD));
            }
        }
        // DWORD is never refused, whatever the size.
        log->calls.clear();
        // The buffer still has 65537 bytes from the last case, the size that WORD was just refused
        // for.
        Click(IDC_ADDR_DWORD);
        const std::vector<InvokeRecord> expected = {{kDispidShowAddress, kPut, VT_BOOL, -1, S_OK},
                                                    {kDispidAddressDigits, kPut, VT_I2, 8, S_OK}};
        EXPECT_EQ(log->calls, expected);
    });
}

TEST_F(DisplayOptions, TheWidthRadiosFollowTheAddressBox) {
    Run([&] {
        Click(IDC_SHOW_ADDRESS);
        EXPECT_FALSE(Enabled(IDC_ADDR_WORD));
        EXPECT_FALSE(Enabled(IDC_ADDR_DWORD));
        // Only the visibility is written, as 0 for off and -1, VARIANT_TRUE, for on. AddressDigits
        // is not touched, so the grid needs no second width write when the column returns.
        EXPECT_EQ(log->calls,
                  (std::vector<InvokeRecord>{{kDispidShowAddress, kPut, VT_BOOL, 0, S_OK}}));
        log->calls.clear();
        Click(IDC_SHOW_ADDRESS);
        EXPECT_TRUE(Enabled(IDC_ADDR_WORD));
        EXPECT_TRUE(Enabled(IDC_ADDR_DWORD));
        EXPECT_EQ(log->calls,
                  (std::vector<InvokeRecord>{{kDispidShowAddress, kPut, VT_BOOL, -1, S_OK}}));
    });
}

TEST_F(DisplayOptions, ShowAsciiIsForBytesOnly) {
    Run([&] {
        ASSERT_TRUE(Checked(IDC_SHOW_ASCII));
        // The write of the digits is followed by the read of the loading exchange, which finds 4
        // or 8 and disables Show ASCII.
        for (int unit : {IDC_DATA_WORD, IDC_DATA_DWORD}) {
            SCOPED_TRACE(unit);
            log->calls.clear();
            Click(unit);
            const long long digits = unit == IDC_DATA_WORD ? 4 : 8;
            const std::vector<InvokeRecord> expected = {
                {kDispidDataDigits, kPut, VT_I2, digits, S_OK},
                {kDispidDataDigits, kGet, VT_I2, digits, S_OK}};
            EXPECT_EQ(log->calls, expected) << "the grid's own ShowAscii is left alone";
            EXPECT_FALSE(Checked(IDC_SHOW_ASCII));
            EXPECT_FALSE(Enabled(IDC_SHOW_ASCII));
        }
        log->calls.clear();
        Click(IDC_DATA_BYTE);
        // Going back to bytes adds a ShowAscii read, because the dialog had unticked the box
        // itself while the grid kept its setting. The tick is restored from the grid's answer.
        const std::vector<InvokeRecord> expected = {{kDispidDataDigits, kPut, VT_I2, 2, S_OK},
                                                    {kDispidShowAscii, kGet, VT_BOOL, -1, S_OK},
                                                    {kDispidDataDigits, kGet, VT_I2, 2, S_OK}};
        EXPECT_EQ(log->calls, expected);
        EXPECT_TRUE(Checked(IDC_SHOW_ASCII)) << "the grid kept it on";
        EXPECT_TRUE(Enabled(IDC_SHOW_ASCII));
    });
}

TEST_F(DisplayOptions, TheAsciiBoxShowsWhatTheGridReports) {
    // The write of ShowAscii is turned down without an error: the log still shows S_OK for it.
    // Only reading the property back reveals the refusal, which is why the handler's read follows
    // its write and the tick returns.
    log->acceptPut = [](DISPID dispid, long long) { return dispid != kDispidShowAscii; };
    Run([&] {
        Click(IDC_SHOW_ASCII); // unticked by the click, refused by the grid
        const std::vector<InvokeRecord> expected = {{kDispidShowAscii, kPut, VT_BOOL, 0, S_OK},
                                                    {kDispidShowAscii, kGet, VT_BOOL, -1, S_OK},
                                                    {kDispidDataDigits, kGet, VT_I2, 2, S_OK}};
        EXPECT_EQ(log->calls, expected);
        EXPECT_TRUE(Checked(IDC_SHOW_ASCII));
        EXPECT_EQ(dlg.m_bShowAscii, TRUE);
    });
}

// No recording grid is registered here, so the count comes from the real component and no exact
// number is expected, only one from 1 to 100. The range matters because a later saving exchange
// validates the box and would refuse a count outside it.
TEST(DisplayOptionsRealGrid, AutoShowsACountTheGridReportsWithinRange) {
    CDemoDlg dlg;
    testsupport::RunModal(dlg, [&] {
        SendMessage(Item(dlg, IDC_NEW), BM_CLICK, 0, 0);
        SendMessage(Item(dlg, IDC_AUTO), BM_CLICK, 0, 0);
        const short reported = dlg.m_ctlGrid.GetColumns();
        EXPECT_GE(reported, 1);
        EXPECT_LE(reported, 100);
        char text[16] = {};
        GetWindowText(Item(dlg, IDC_COLUMNS), text, sizeof text);
        EXPECT_EQ(std::string(text), std::to_string(reported));
        EXPECT_EQ(dlg.m_nColumns, reported);
    });
}
