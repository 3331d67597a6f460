// Input given while a Load runs waits for its end: a click into the grid and a key typed after
// it, injected from inside the transfer before its progress window would show, act on the new
// buffer afterwards and leave the focus on the grid.
#include "DialogHarness.h"

#include "afx/TempFolder.h"
#include "bytegrid/gui/GridPainter.h"
#include "bytegrid/gui/GridView.h"
#include "dialog/DemoDlg.h"
#include "platform/afx/PromptSeam.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>

using testsupport::Face;
using testsupport::Item;

namespace {

// Answers the prompts as scripted, and runs an action at the transfer's first step.
class DuringTransfer : public afx::ScriptedPrompts {
public:
    std::function<void()> atFirstStep;

    bool cancelTransfer(const CString&, ULONGLONG, ULONGLONG) override {
        if (atFirstStep) {
            std::exchange(atFirstStep, nullptr)();
        }
        return false;
    }
};

std::string BufferOf(CDemoDlg& dlg) {
    if (SafeArrayGetDim(dlg.m_data.parray) == 0) {
        return {};
    }
    void* p = nullptr;
    dlg.m_data.AccessData(&p);
    std::string bytes(static_cast<const char*>(p), dlg.m_data.GetOneDimSize());
    dlg.m_data.UnaccessData();
    return bytes;
}

} // namespace

TEST(InputDuringWork, AClickAndAKeyDuringALoadActOnTheNewBufferAfterIt) {
    TempFolder folder;
    const std::string path = folder.file("data.bin");
    std::ofstream(path, std::ios::binary) << "ABCD";
    DuringTransfer prompts;
    afx::ScopedPromptResponder answer(prompts);
    CDemoDlg dlg;
    testsupport::RunModal(dlg, [&] {
        SendMessage(Item(dlg, IDC_NEW), BM_CLICK, 0, 0); // an old, empty buffer to type into
        auto* grid = static_cast<bytegrid::GridView*>(Face(Item(dlg, IDC_GRID)));
        prompts.atFirstStep = [&] {
            const bytegrid::Layout& layout = grid->session().layout();
            const QRect rows = bytegrid::GridPainter::rowsRect(layout, grid->viewport()->size());
            const QPoint firstDigit(layout.digitX(0, 0) + 1, rows.top() + layout.rowHeight() / 2);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, firstDigit);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
        };
        prompts.choose(path.c_str());
        SetFocus(Item(dlg, IDC_LOAD));
        SendMessage(Item(dlg, IDC_LOAD), BM_CLICK, 0, 0);
        ASSERT_EQ(prompts.atFirstStep, nullptr) << "the transfer stepped";
        EXPECT_EQ(BufferOf(dlg), "ABCD") << "nothing acted during the load";

        QApplication::processEvents();
        EXPECT_EQ(GetFocus(), Item(dlg, IDC_GRID));
        EXPECT_EQ(BufferOf(dlg), "qBCD") << "the key typed the high digit of the first byte";
    });
    EXPECT_TRUE(prompts.errors().empty());
}

TEST(InputDuringWork, ALateActivationKeepsTheFocusWhereTheUserPutItSince) {
    CDemoDlg dlg;
    testsupport::RunModal(dlg, [&] {
        SetFocus(Item(dlg, IDC_LOAD));
        auto* grid = static_cast<bytegrid::GridView*>(Face(Item(dlg, IDC_GRID)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, 30));
        ASSERT_EQ(GetFocus(), Item(dlg, IDC_GRID));
        // The activation as a window manager gives it late, with the focus it remembered.
        Face(Item(dlg, IDC_LOAD))->setFocus(Qt::ActiveWindowFocusReason);
        EXPECT_EQ(GetFocus(), Item(dlg, IDC_GRID));

        // A focus the program sets is kept alike.
        SetFocus(Item(dlg, IDC_SAVE));
        Face(Item(dlg, IDC_GRID))->setFocus(Qt::ActiveWindowFocusReason);
        EXPECT_EQ(GetFocus(), Item(dlg, IDC_SAVE));
    });
}
