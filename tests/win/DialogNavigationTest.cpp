// The dialog manager's group navigation (the arrow keys) on small templates: where a group
// starts and ends, and which members it passes over.
#include "platform/win/DialogNavigation.h"
#include "platform/win/ButtonClass.h"
#include "platform/win/DialogManager.h"
#include "platform/win/Window.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Static text: a class of its own here, known to the dialog manager only by its dialog code.
LRESULT labelProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return msg == WM_GETDLGCODE ? DLGC_STATIC : DefWindowProc(hWnd, msg, wParam, lParam);
}

void registerLabelClass() {
    win::RegisterWindowClass(
        win::ClassInfo{"TestLabel", &labelProc, [](HWND hWnd, QWidget* parent) -> QWidget* {
                           return new QLabel(QString::fromStdString(hWnd->text), parent);
                       }});
}

enum class Kind { Radio, Push, Check, Box, Label, Edit };

struct ItemLayout {
    int id;
    Kind kind;
    DWORD flags = 0; // WS_GROUP, WS_TABSTOP, WS_DISABLED, or kHidden
};

constexpr DWORD kHidden = 0x1; // no WS_VISIBLE

win::DialogItemTemplate itemFor(const ItemLayout& layout) {
    win::DialogItemTemplate item;
    item.id = static_cast<DWORD>(layout.id);
    item.style = WS_CHILD | (layout.flags & ~kHidden) | ((layout.flags & kHidden) ? 0 : WS_VISIBLE);
    item.cx = 40;
    item.cy = 10;
    item.title = win::ResourceName::fromText("x");
    item.windowClass = win::ResourceName::fromOrdinal(win::kButtonClassOrdinal);
    switch (layout.kind) {
    case Kind::Radio:
        item.style |= BS_AUTORADIOBUTTON;
        break;
    case Kind::Push:
        item.style |= BS_PUSHBUTTON;
        break;
    case Kind::Check:
        item.style |= BS_AUTOCHECKBOX;
        break;
    case Kind::Box:
        item.style |= BS_GROUPBOX;
        break;
    case Kind::Label:
        item.windowClass = win::ResourceName::fromText("TestLabel");
        break;
    case Kind::Edit:
        item.windowClass = win::ResourceName::fromOrdinal(win::kEditClassOrdinal);
        break;
    }
    return item;
}

class Navigation : public ::testing::Test {
protected:
    void TearDown() override {
        if (m_hDlg) {
            DestroyWindow(m_hDlg);
        }
    }

    void Create(const std::vector<ItemLayout>& items) {
        registerLabelClass();
        win::DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_CAPTION;
        dialog.cx = 200;
        dialog.cy = 200;
        for (const ItemLayout& layout : items) {
            dialog.items.push_back(itemFor(layout));
        }
        auto created = win::CreateDialogFromTemplate(dialog, nullptr, {}, 0, true);
        ASSERT_TRUE(created) << created.error().message;
        m_hDlg = *created;
    }

    struct Step {
        int from;
        int next;
        int previous;
    };

    // The next and the previous control of each step's control, as the arrow keys move.
    void ExpectSteps(const std::vector<Step>& steps) const {
        const auto step = [&](int id, bool previous) {
            return GetDlgCtrlID(GetNextDlgGroupItem(m_hDlg, GetDlgItem(m_hDlg, id), previous));
        };
        for (const Step& s : steps) {
            SCOPED_TRACE("from " + std::to_string(s.from));
            EXPECT_EQ(step(s.from, FALSE), s.next);
            EXPECT_EQ(step(s.from, TRUE), s.previous);
        }
    }

    HWND m_hDlg = nullptr;
};

} // namespace

TEST_F(Navigation, GroupsRunFromOneGroupFlagToTheNextAndSkipWhatCannotTakeTheFocus) {
    Create({
        // A group at the start that carries no WS_GROUP of its own.
        {1, Kind::Edit, WS_TABSTOP},
        {2, Kind::Push, WS_TABSTOP},
        // Radios with a disabled member.
        {10, Kind::Radio, WS_GROUP},
        {11, Kind::Radio},
        {12, Kind::Radio, WS_DISABLED},
        // A group of one.
        {13, Kind::Push, WS_GROUP | WS_TABSTOP},
        // Static text, a group box and a hidden button inside a group that ends the template.
        {20, Kind::Check, WS_GROUP | WS_TABSTOP},
        {21, Kind::Label},
        {22, Kind::Box},
        {23, Kind::Push, kHidden},
        {24, Kind::Push},
        {25, Kind::Check},
    });
    ExpectSteps({
        {1, 2, 2},
        {2, 1, 1},
        {10, 11, 11},
        {11, 10, 10},
        {13, 13, 13},
        {20, 24, 25},
        {24, 25, 20},
        {25, 20, 24},
    });
}

TEST_F(Navigation, AGroupWhoseOnlyOtherMembersAreSkippedStaysOnTheControl) {
    Create({
        {1, Kind::Radio, WS_GROUP},
        {2, Kind::Radio, WS_DISABLED},
        {3, Kind::Box},
        {4, Kind::Label},
        {5, Kind::Push, WS_GROUP},
    });
    ExpectSteps({{1, 1, 1}, {5, 5, 5}});
}

TEST_F(Navigation, ControlsAnswerTheirDialogCodes) {
    Create({
        {1, Kind::Radio, WS_GROUP},
        {2, Kind::Push},
        {3, Kind::Check},
        {4, Kind::Box},
        {5, Kind::Edit},
    });
    const auto code = [&](int id) {
        return SendMessage(GetDlgItem(m_hDlg, id), WM_GETDLGCODE, 0, 0);
    };
    EXPECT_EQ(code(1), DLGC_BUTTON | DLGC_RADIOBUTTON);
    EXPECT_EQ(code(2), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    EXPECT_EQ(code(3), DLGC_BUTTON);
    EXPECT_EQ(code(4), DLGC_STATIC);
    EXPECT_TRUE(code(5) & DLGC_WANTARROWS);
    // The code follows the style a push button is given.
    SendMessage(GetDlgItem(m_hDlg, 2), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(code(2), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}
