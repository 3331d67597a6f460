// CPalvane against a recording component: every accessor is one dispatch call with the right
// dispid, kind, type and value, and the container hands the component its template data.
#include "DialogHarness.h"
#include "RegistryScope.h"

#include "dialog/DemoDlg.h"
#include "platform/win/DialogManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using testsupport::InvokeRecord;
using testsupport::RecordingLog;
using testsupport::RunModal;

namespace {

// The kind of call each record carries. Dispids 2, 4, 6 and 7 are both written and read below, so
// only this field tells the two records of one member apart.
constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;

} // namespace

TEST(ControlWrapper, EachAccessorIsOneDispatchCall) {
    // Order matters: the scope takes the log, and both exist before the dialog runs. Locals are
    // destroyed in reverse, so the dialog goes first, while the scope and the log still stand.
    auto log = std::make_shared<RecordingLog>();
    testsupport::GridRegistryScope scope(log);
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        // The comparison further down covers the whole log, so it must be empty before the first
        // accessor runs.
        EXPECT_TRUE(log->calls.empty()) << "initialisation calls no member of the control";
        CPalvane& grid = dlg.m_ctlGrid;
        ASSERT_EQ(grid.m_hWnd, testsupport::Item(dlg, IDC_GRID));

        grid.SetShowAddress(TRUE);
        grid.SetShowAscii(FALSE);
        const BOOL ascii = grid.GetShowAscii();
        grid.SetModified(FALSE);
        const BOOL modified = grid.GetModified();
        grid.SetAddressDigits(4);
        grid.SetDataDigits(8);
        const short digits = grid.GetDataDigits();
        grid.SetColumns(12);
        const short columns = grid.GetColumns();
        dlg.m_data.CreateOneDim(VT_UI1, 3);
        // The array is created before it is attached; only its address is compared later, never
        // its content.
        const SCODE sc = grid.AttachData(&dlg.m_data, 0);

        EXPECT_EQ(ascii, FALSE);
        EXPECT_EQ(modified, FALSE);
        EXPECT_EQ(digits, 8);
        EXPECT_EQ(columns, 12);
        EXPECT_EQ(sc, S_OK);
        // One record for each of the eleven accessor calls above, in the same order: dispid, kind,
        // type, value, result. TRUE travels as -1, the VARIANT_TRUE of automation, so
        // SetShowAddress(TRUE) is logged as {1, put, VT_BOOL, -1}. An extra, missing or reordered
        // call breaks the equality.
        const std::vector<InvokeRecord> expected = {
            {1, kPut, VT_BOOL, -1, S_OK},
            {2, kPut, VT_BOOL, 0, S_OK},
            {2, kGet, VT_BOOL, 0, S_OK},
            {4, kPut, VT_BOOL, 0, S_OK},
            {4, kGet, VT_BOOL, 0, S_OK},
            {5, kPut, VT_I2, 4, S_OK},
            {6, kPut, VT_I2, 8, S_OK},
            {6, kGet, VT_I2, 8, S_OK},
            {7, kPut, VT_I2, 12, S_OK},
            {7, kGet, VT_I2, 12, S_OK},
            {9, DISPATCH_METHOD, VT_BYREF | VT_VARIANT, 0, S_OK},
        };
        EXPECT_EQ(log->calls, expected);
        ASSERT_NE(log->component, nullptr);
        // Addresses are compared, so a copy of the variant with equal content would fail.
        EXPECT_EQ(log->component->attachedData(), static_cast<VARIANT*>(&dlg.m_data))
            << "the buffer goes by reference";
    });
}

TEST(ControlWrapper, TrueReadsBackAsOne) {
    auto log = std::make_shared<RecordingLog>();
    testsupport::GridRegistryScope scope(log);
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        // TRUE is put as -1, yet a BOOL caller compares with TRUE, which is 1, so the read has to
        // turn -1 back into 1.
        dlg.m_ctlGrid.SetShowAscii(TRUE);
        EXPECT_EQ(dlg.m_ctlGrid.GetShowAscii(), TRUE);
        // The flag changes inside the component here, without a put through the wrapper, so the
        // read must fetch the component's own state.
        log->component->simulateEdit();
        EXPECT_EQ(dlg.m_ctlGrid.GetModified(), 1);
    });
}

TEST(ControlWrapper, AResultFillsExactlyItsOwnType) {
    auto log = std::make_shared<RecordingLog>();
    testsupport::GridRegistryScope scope(log);
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        dlg.m_ctlGrid.SetColumns(12);
        // Two neighbouring LONGs: a result written wider than 32 bits would spill from the first
        // into the second and change its pattern.
        struct {
            LONG value = 0;
            LONG after = 0x5A5A5A5A;
        } out;
        // Dispid 7 was put as a VT_I2 by SetColumns, but is asked for as a VT_I4 here, so the 12
        // must arrive widened to fill the whole LONG.
        dlg.m_ctlGrid.GetProperty(7, VT_I4, &out.value);
        EXPECT_EQ(out.value, 12);
        EXPECT_EQ(out.after, 0x5A5A5A5A) << "a VT_I4 result wrote past its LONG";
    });
}

TEST(ControlWrapper, AFailingCallThrowsTheDispatchException) {
    auto log = std::make_shared<RecordingLog>();
    // Refuses every put, whatever its dispid or value. Starting the dialog calls no member of the
    // control, so the first put to meet this is the one inside the try.
    log->acceptPut = [](DISPID, long long) { return false; };
    log->refusedPutResult = E_INVALIDARG;
    testsupport::GridRegistryScope scope(log);
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        try {
            dlg.m_ctlGrid.SetDataDigits(4);
            ADD_FAILURE() << "no exception";
        } catch (const COleDispatchException& e) {
            EXPECT_EQ(e.m_scError, E_INVALIDARG);
            // The 6 looked for is the dispid of the data digits; the value put is 4, so the two
            // cannot be confused.
            EXPECT_NE(std::string(e.GetErrorText()).find('6'), std::string::npos)
                << "the text names the member: " << static_cast<LPCTSTR>(e.GetErrorText());
        }
    });
}

TEST(ControlWrapper, TheContainerCreatesTheComponentFromTheTemplate) {
    auto log = std::make_shared<RecordingLog>();
    testsupport::GridRegistryScope scope(log);
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        const std::vector<unsigned> persisted = {
            0x00, 0x00, 0x01, 0x00, 0x94, 0x20, 0x00, 0x00, 0xf4, 0x1a, 0x00, 0x00, 0x89,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x01, 0x00,
            0x01, 0x01, 0x02, 0x00, 0x08, 0x00, 0x08, 0x00, 0x0e, 0x00, 0x00};
        std::vector<unsigned> loaded;
        // std::byte does not convert to a number by itself, so each byte is turned into the
        // element type of the expected table.
        for (std::byte b : log->loadedStream) {
            loaded.push_back(std::to_integer<unsigned>(b));
        }
        EXPECT_EQ(loaded, persisted);
        // A control that loads its state from a stream must not also be given InitNew: the two are
        // alternative ways to initialise it.
        EXPECT_FALSE(log->initNewCalled);
        EXPECT_EQ(log->componentsCreated, 1);
        EXPECT_EQ(log->windowId, static_cast<UINT>(IDC_GRID));
        EXPECT_EQ(log->windowStyle, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_TABSTOP));
        // The expected pixels are computed from the running dialog's own base units, so the check
        // holds whatever size its font has.
        const RECT expected =
            win::DialogUnitsToPixels(win::BaseUnitsOfDialog(dlg.m_hWnd), 7, 7, 197, 163);
        EXPECT_EQ(log->windowRect.left, expected.left);
        EXPECT_EQ(log->windowRect.top, expected.top);
        EXPECT_EQ(log->windowRect.right, expected.right);
        EXPECT_EQ(log->windowRect.bottom, expected.bottom);
    });
    // The modal run is over but dlg itself is still alive: the wrapper object outlives its window,
    // and its handle must be cleared by then.
    EXPECT_EQ(log->component, nullptr) << "the component goes with the dialog's window";
    EXPECT_EQ(dlg.m_ctlGrid.m_hWnd, nullptr);
}

TEST(ControlWrapper, RuntimeClassAllowsDynamicCreation) {
    CRuntimeClass* rc = RUNTIME_CLASS(CPalvane);
    EXPECT_STREQ(rc->m_lpszClassName, "CPalvane");
    EXPECT_EQ(rc->m_nObjectSize, static_cast<int>(sizeof(CPalvane)));
    // 0xFFFF is the schema of a class that can be created dynamically but not serialised.
    EXPECT_EQ(rc->m_wSchema, 0xFFFFu);
    EXPECT_EQ(rc->GetBaseClass(), RUNTIME_CLASS(CWnd));
    // CreateObject hands over a raw pointer that the caller owns.
    std::unique_ptr<CObject> made(rc->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CPalvane)));
}

TEST(ControlWrapper, InvokeHelperRefusesArgumentsThatDoNotMatchTheParameterString) {
    auto log = std::make_shared<RecordingLog>();
    testsupport::GridRegistryScope scope(log);
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        CWnd& grid = dlg.m_ctlGrid;
        dlg.m_data.CreateOneDim(VT_UI1, 3);
        VARIANT* data = &dlg.m_data;
        short number = 0;
        // Adjacent literals join into one string with an entry per parameter, so this one asks for
        // exactly two arguments: a VARIANT address, then a long.
        static BYTE parms[] = VTS_PVARIANT VTS_I4;
        static BYTE shortParm[] = VTS_I2;
        static BYTE textParm[] = VTS_BSTR;
        SCODE result = S_OK;
        // Each call is wrapped in a lambda so that it runs inside the loop's try. Arguments are
        // numbered from 1 in the expected texts: with 0L, 0L only the first is wrong, hence
        // "argument 1".
        const struct {
            const char* what;
            std::function<void()> call;
            const char* expected; // in the exception's text
        } cases[] = {
            {"too few",
             [&] { grid.InvokeHelper(9, DISPATCH_METHOD, VT_ERROR, &result, parms, data); },
             "takes 2 arguments by its parameter string, not 1"},
            {"too many",
             [&] { grid.InvokeHelper(9, DISPATCH_METHOD, VT_ERROR, &result, parms, data, 0L, 0L); },
             "not 3"},
            {"value for an address",
             [&] { grid.InvokeHelper(9, DISPATCH_METHOD, VT_ERROR, &result, parms, 0L, 0L); },
             "argument 1"},
            {"address of another type",
             [&] { grid.InvokeHelper(9, DISPATCH_METHOD, VT_ERROR, &result, parms, &number, 0L); },
             "argument 1"},
            {"text for a number",
             [&] { grid.InvokeHelper(9, DISPATCH_METHOD, VT_ERROR, &result, parms, data, "0"); },
             "argument 2"},
            {"a long beyond 32 bits",
             [&] {
                 // 1L << 40 is 1099511627776, above the 2147483647 that a VT_I4 can hold: the type
                 // long is accepted, this value is not.
                 grid.InvokeHelper(9, DISPATCH_METHOD, VT_ERROR, &result, parms, data, 1L << 40);
             },
             "argument 2"},
            {"int for a short",
             [&] { grid.InvokeHelper(5, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, shortParm, 4); },
             "argument 1"},
            {"number for text",
             [&] { grid.InvokeHelper(5, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, textParm, 4); },
             "argument 1"},
        };
        // The failures recorded here are not fatal, so one bad case does not hide the following
        // ones; c.what tells which it was.
        for (const auto& c : cases) {
            try {
                c.call();
                ADD_FAILURE() << c.what << ": no exception";
            } catch (const COleDispatchException& e) {
                const std::string text = static_cast<LPCTSTR>(e.GetErrorText());
                EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << ": " << text;
            }
        }
        // Arguments are checked before anything is dispatched, so even the last cases, which are
        // property puts, leave no record.
        EXPECT_TRUE(log->calls.empty()) << "no refused call reaches the control";
    });
}
