// The main dialog's window as its template builds it: controls, order, tab stops, groups, the
// default button, keys that end it, the up-down's place, and the icon.
#include "DialogHarness.h"

#include "dialog/DemoDlg.h"
#include "platform/win/DeviceContext.h"
#include "platform/win/DialogManager.h"
#include "platform/win/Icon.h"

#include <QCheckBox>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::Face;
using testsupport::Item;
using testsupport::RunModal;

namespace {

// Enables the controls directly, following the sibling chain from the first child, so no Load or
// New runs and no buffer is created. Several controls share IDC_STATIC, which a lookup by id could
// not tell apart.
void EnableAll(CDemoDlg& dlg) {
    for (HWND h = GetWindow(dlg.m_hWnd, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        EnableWindow(h, TRUE);
    }
}

bool Checked(const CDemoDlg& dlg, int id) {
    return SendMessage(Item(dlg, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// A click near the right end of a button's rectangle, away from its indicator and text.
void ClickFarRight(const CDemoDlg& dlg, int id) {
    // A mouse event is used rather than BM_CLICK, so the widget's own hit test decides. For a face
    // 40 by 10 pixels the point is (38, 5), one pixel short of the last column.
    QWidget* face = Face(Item(dlg, id));
    QTest::mouseClick(face, Qt::LeftButton, {}, QPoint(face->width() - 2, face->height() / 2));
}

} // namespace

// Compares the children in sibling order, which is also the order the tab walk follows. The count
// is asserted before the loop, since expected is indexed alongside children. The box's "8" comes
// from m_nColumns through the first exchange, and the ampersands that mark access keys stay in the
// text GetWindowText returns.
TEST(DialogWindow, ControlsFollowTheTemplateInOrder) {
    struct Expected {
        int id;
        const char* className;
        const char* text;
    };
    const std::vector<Expected> expected = {
        {IDC_GRID, "WidgetWindow", ""},
        {IDC_STATIC, "Button", "&Columns"},
        {IDC_COLUMNS, "Edit", "8"},
        {IDC_COLUMNS_SPIN, "msctls_updown32", "Spin1"},
        {IDC_AUTO, "Button", "&Auto"},
        {IDC_STATIC, "Button", ""},
        {IDC_SHOW_ADDRESS, "Button", "Add&ress"},
        {IDC_ADDR_WORD, "Button", "WORD"},
        {IDC_ADDR_DWORD, "Button", "DWORD"},
        {IDC_STATIC, "Button", "&Data"},
        {IDC_DATA_BYTE, "Button", "BYTE"},
        {IDC_DATA_WORD, "Button", "WORD"},
        {IDC_DATA_DWORD, "Button", "DWORD"},
        {IDC_SHOW_ASCII, "Button", "Show ASCII"},
        {IDC_LOAD, "Button", "&Load file..."},
        {IDC_NEW, "Button", "&New file"},
        {IDC_SAVE, "Button", "&Save"},
        {IDC_EXIT, "Button", "Exit"},
    };
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        std::vector<HWND> children;
        for (HWND h = GetWindow(dlg.m_hWnd, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            children.push_back(h);
        }
        ASSERT_EQ(children.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("control " + std::to_string(i + 1));
            EXPECT_EQ(GetDlgCtrlID(children[i]), expected[i].id);
            EXPECT_EQ(children[i]->className, expected[i].className);
            char text[64] = {};
            GetWindowText(children[i], text, sizeof text);
            EXPECT_STREQ(text, expected[i].text);
        }
        char caption[64] = {};
        GetWindowText(dlg.m_hWnd, caption, sizeof caption);
        EXPECT_STREQ(caption, "Palvane Demo");
    });
}

TEST(DialogWindow, TabStopsRunInTemplateOrderAndTheGridHasTheFocus) {
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        EXPECT_EQ(GetFocus(), Item(dlg, IDC_GRID));
        // GetNextDlgTabItem passes over disabled controls, and the option controls open disabled.
        // Without this call the column box, Auto and the two check boxes would be missing from the
        // walk.
        EnableAll(dlg);
        std::vector<int> order;
        HWND h = GetNextDlgTabItem(dlg.m_hWnd, nullptr, FALSE);
        // The walk wraps around, so it needs a bound: nine steps visit each expected stop once.
        // The radios and the up-down do not appear among them.
        for (int i = 0; i < 9 && h; ++i, h = GetNextDlgTabItem(dlg.m_hWnd, h, FALSE)) {
            order.push_back(GetDlgCtrlID(h));
        }
        EXPECT_EQ(order, (std::vector<int>{IDC_GRID, IDC_COLUMNS, IDC_AUTO, IDC_SHOW_ADDRESS,
                                           IDC_SHOW_ASCII, IDC_LOAD, IDC_NEW, IDC_SAVE, IDC_EXIT}));
        // The tab key walks the same way and wraps around.
        SetFocus(Item(dlg, IDC_SAVE));
        // The focus widget is looked up afresh for each key, because the previous key has moved
        // the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(GetFocus(), Item(dlg, IDC_EXIT));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(GetFocus(), Item(dlg, IDC_GRID));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(GetFocus(), Item(dlg, IDC_EXIT));
    });
}

TEST(DialogWindow, ExitIsTheDefaultButton) {
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        // DM_GETDEFID packs two answers in one value: the button's id in the low word and, when
        // there is such a button, DC_HASDEFID in the high word.
        const LRESULT def = SendMessage(dlg.m_hWnd, DM_GETDEFID, 0, 0);
        EXPECT_EQ(LOWORD(def), IDC_EXIT);
        EXPECT_EQ(HIWORD(def), DC_HASDEFID);
    });
}

TEST(DialogWindow, KeysAndTheCloseBoxEndTheDialog) {
    struct Case {
        const char* name;
        std::function<void(CDemoDlg&)> act;
        INT_PTR result;
    };
    const std::vector<Case> cases = {
        {"Escape", [](CDemoDlg&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
         IDCANCEL},
        {"Enter runs Exit",
         [](CDemoDlg&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, IDOK},
        {"close box", [](CDemoDlg& d) { Face(d.m_hWnd)->close(); }, IDCANCEL},
        {"system menu Close",
         [](CDemoDlg& d) { SendMessage(d.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDemoDlg dlg;
        // Each case ends its dialog and so needs a new one. An action that did nothing would not
        // hang the test: RunModal would end the dialog with kEndedByHarness, which matches none of
        // the expected results.
        EXPECT_EQ(RunModal(dlg, [&] { c.act(dlg); }), c.result);
        EXPECT_EQ(dlg.m_hWnd, nullptr) << "the window is destroyed when the dialog ends";
    }
}

TEST(DialogWindow, RadioGroupsAreExclusiveEachOnItsOwn) {
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        // New also enables the option controls, which open disabled and would ignore the clicks
        // below.
        SendMessage(Item(dlg, IDC_NEW), BM_CLICK, 0, 0); // a buffer for the handlers to act on
        ASSERT_TRUE(Checked(dlg, IDC_ADDR_DWORD));
        ASSERT_TRUE(Checked(dlg, IDC_DATA_BYTE));

        ClickFarRight(dlg, IDC_ADDR_WORD);
        EXPECT_TRUE(Checked(dlg, IDC_ADDR_WORD));
        EXPECT_FALSE(Checked(dlg, IDC_ADDR_DWORD));
        EXPECT_TRUE(Checked(dlg, IDC_DATA_BYTE));

        ClickFarRight(dlg, IDC_DATA_WORD);
        EXPECT_TRUE(Checked(dlg, IDC_DATA_WORD));
        EXPECT_FALSE(Checked(dlg, IDC_DATA_BYTE));
        EXPECT_FALSE(Checked(dlg, IDC_DATA_DWORD));
        EXPECT_TRUE(Checked(dlg, IDC_ADDR_WORD));

        ClickFarRight(dlg, IDC_DATA_WORD); // clicking the checked one keeps it checked
        EXPECT_TRUE(Checked(dlg, IDC_DATA_WORD));

        ClickFarRight(dlg, IDC_SHOW_ADDRESS); // a check box takes a click anywhere too
        EXPECT_FALSE(Checked(dlg, IDC_SHOW_ADDRESS));
    });
}

TEST(DialogWindow, OptionControlsStartDisabledAndTheOthersEnabled) {
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        for (int id = IDC_COLUMNS; id <= IDC_SHOW_ADDRESS; ++id) {
            if (HWND h = Item(dlg, id)) {
                EXPECT_FALSE(IsWindowEnabled(h)) << id;
            }
        }
        for (int id : {IDC_GRID, IDC_LOAD, IDC_NEW, IDC_SAVE, IDC_EXIT}) {
            EXPECT_TRUE(IsWindowEnabled(Item(dlg, id))) << id;
        }
        // The up-down holds its position even while disabled, so the first step after enabling
        // starts from 8, the count the box shows.
        EXPECT_EQ(LOWORD(SendMessage(Item(dlg, IDC_COLUMNS_SPIN), UDM_GETPOS, 0, 0)), 8);
    });
}

TEST(DialogWindow, UpDownSitsAgainstItsBuddysRightEdge) {
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        const win::DialogBaseUnits units = win::BaseUnitsOfDialog(dlg.m_hWnd);
        const QRect edit = testsupport::Geometry(dlg, IDC_COLUMNS);
        const QRect spin = testsupport::Geometry(dlg, IDC_COLUMNS_SPIN);
        EXPECT_EQ(
            reinterpret_cast<HWND>(SendMessage(Item(dlg, IDC_COLUMNS_SPIN), UDM_GETBUDDY, 0, 0)),
            Item(dlg, IDC_COLUMNS));
        // QRect::right() is left + width - 1, the last column inside, so the adjoining pixel is
        // right() + 1.
        EXPECT_EQ(spin.left(), edit.right() + 1);
        EXPECT_EQ(spin.top(), edit.top());
        EXPECT_EQ(spin.height(), edit.height());
        // A horizontal dialog unit is a quarter of the base unit cx. With cx at 8, the up-down is
        // 10 * 8 / 4 = 20 pixels wide and the pair 50, leaving 30 for the box: the up-down takes
        // its width out of the box's 25 units instead of extending beyond them.
        EXPECT_EQ(spin.width(), win::MulDiv(10, units.cx, 4));
        EXPECT_EQ(edit.width() + spin.width(), win::MulDiv(25, units.cx, 4));
        EXPECT_EQ(edit.left(), win::MulDiv(230, units.cx, 4));
    });
}

// Handles are compared, not pictures: the big icon, the small icon and the drag image must all be
// the very handle the dialog keeps in m_hIcon.
TEST(DialogWindow, OneIconForTitleBarAndDragImage) {
    CDemoDlg dlg;
    ASSERT_NE(dlg.m_hIcon, nullptr);
    EXPECT_EQ(dlg.m_hIcon->image().size(), QSize(32, 32));
    RunModal(dlg, [&] {
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(dlg.m_hWnd, WM_GETICON, ICON_BIG, 0)),
                  dlg.m_hIcon);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(dlg.m_hWnd, WM_GETICON, ICON_SMALL, 0)),
                  dlg.m_hIcon);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(dlg.m_hWnd, WM_QUERYDRAGICON, 0, 0)),
                  dlg.m_hIcon);
    });
}

// The expected values fit (size - 32 + 1) / 2 for the 32-pixel icon, in integer division. A width
// of 101 gives 70 / 2 = 35 and 100 gives 69 / 2 = 34. A size of 0 gives -31 / 2, which C++ cuts to
// -15; rounding down would give -16.
TEST(DialogWindow, MinimisedIconIsCentredTruncatingTowardZero) {
    struct Case {
        int width;
        int height;
        int x;
        int y;
    };
    const std::vector<Case> cases = {{101, 100, 35, 34}, {100, 0, 34, -15}, {0, 101, -15, 35}};
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        QWidget* face = Face(dlg.m_hWnd);
        std::vector<QPoint> drawn;
        win::SetDrawIconObserver([&](HDC, int x, int y, HICON icon) {
            EXPECT_EQ(icon, dlg.m_hIcon);
            drawn.emplace_back(x, y);
        });
        SendMessage(dlg.m_hWnd, WM_PAINT, 0, 0);
        EXPECT_TRUE(drawn.empty()) << "a window that is not minimised draws no icon";
        face->showMinimized();
        ASSERT_TRUE(IsIconic(dlg.m_hWnd));
        for (const Case& c : cases) {
            face->setFixedSize(c.width, c.height);
            // Drops any draws that minimising or resizing may have caused, so that the one counted
            // below comes from the WM_PAINT sent here.
            drawn.clear();
            SendMessage(dlg.m_hWnd, WM_PAINT, 0, 0);
            ASSERT_EQ(drawn.size(), 1u);
            EXPECT_EQ(drawn[0], QPoint(c.x, c.y)) << c.width << "x" << c.height;
        }
        win::SetDrawIconObserver(nullptr);
    });
}
