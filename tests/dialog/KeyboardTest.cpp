// The dialog from the keyboard: the arrow keys move through the template's groups and check
// the radio they reach, a group box's mnemonic focuses the checked radio, and the default frame
// follows the focus among the push buttons.
#include "DialogHarness.h"

#include "dialog/DemoDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testsupport::Face;
using testsupport::Item;
using testsupport::RunModal;

namespace {

bool Checked(const CDemoDlg& dlg, int id) {
    return SendMessage(Item(dlg, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int Focused() {
    return GetDlgCtrlID(GetFocus());
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// The push button that shows the default frame, or 0.
int Framed(const CDemoDlg& dlg) {
    int framed = 0;
    for (int id : {IDC_AUTO, IDC_LOAD, IDC_NEW, IDC_SAVE, IDC_EXIT}) {
        if (qobject_cast<QPushButton*>(Face(Item(dlg, id)))->isDefault()) {
            EXPECT_EQ(framed, 0) << "two framed buttons";
            framed = id;
        }
    }
    return framed;
}

} // namespace

TEST(Keyboard, GroupsOfTheTemplateWalkAndWrap) {
    struct Step {
        int from;
        int next;
        int previous;
    };
    // After New every control is enabled but Save (nothing to save yet). The up-down and the
    // group boxes never take the focus.
    const std::vector<Step> steps = {
        {IDC_GRID, IDC_COLUMNS, IDC_SHOW_ADDRESS},  {IDC_COLUMNS, IDC_AUTO, IDC_GRID},
        {IDC_SHOW_ADDRESS, IDC_GRID, IDC_AUTO},     {IDC_ADDR_WORD, IDC_ADDR_DWORD, IDC_ADDR_DWORD},
        {IDC_DATA_BYTE, IDC_DATA_WORD, IDC_EXIT},   {IDC_DATA_DWORD, IDC_SHOW_ASCII, IDC_DATA_WORD},
        {IDC_SHOW_ASCII, IDC_LOAD, IDC_DATA_DWORD}, {IDC_EXIT, IDC_DATA_BYTE, IDC_SAVE},
    };
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        SendMessage(Item(dlg, IDC_NEW), BM_CLICK, 0, 0);
        EnableWindow(Item(dlg, IDC_SAVE), TRUE);
        for (const Step& s : steps) {
            SCOPED_TRACE("from " + std::to_string(s.from));
            EXPECT_EQ(GetDlgCtrlID(GetNextDlgGroupItem(dlg.m_hWnd, Item(dlg, s.from), FALSE)),
                      s.next);
            EXPECT_EQ(GetDlgCtrlID(GetNextDlgGroupItem(dlg.m_hWnd, Item(dlg, s.from), TRUE)),
                      s.previous);
        }
    });
}

TEST(Keyboard, ArrowsFromTheDataBoxMnemonicChooseTheUnit) {
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        SendMessage(Item(dlg, IDC_NEW), BM_CLICK, 0, 0);
        Press(Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(Focused(), IDC_DATA_BYTE);

        Press(Qt::Key_Down);
        EXPECT_EQ(Focused(), IDC_DATA_WORD);
        EXPECT_TRUE(Checked(dlg, IDC_DATA_WORD));
        EXPECT_FALSE(Checked(dlg, IDC_DATA_BYTE));
        EXPECT_FALSE(IsWindowEnabled(Item(dlg, IDC_SHOW_ASCII))) << "the unit's handler ran";

        Press(Qt::Key_Right);
        EXPECT_EQ(Focused(), IDC_DATA_DWORD);
        EXPECT_TRUE(Checked(dlg, IDC_DATA_DWORD));
        EXPECT_FALSE(Checked(dlg, IDC_DATA_WORD));
        EXPECT_TRUE(Checked(dlg, IDC_ADDR_DWORD)) << "the other group is left alone";

        // The mnemonic goes to the checked radio and changes nothing.
        SetFocus(Item(dlg, IDC_GRID));
        Press(Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(Focused(), IDC_DATA_DWORD);
        EXPECT_TRUE(Checked(dlg, IDC_DATA_DWORD));

        // Up from the first radio wraps to the group's last control, a push button, which is
        // not pressed.
        Press(Qt::Key_Up);
        Press(Qt::Key_Left);
        EXPECT_EQ(Focused(), IDC_DATA_BYTE);
        Press(Qt::Key_Up);
        EXPECT_EQ(Focused(), IDC_EXIT);
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
        EXPECT_TRUE(Checked(dlg, IDC_DATA_BYTE));
    });
}

TEST(Keyboard, ControlsThatWantTheArrowsKeepThem) {
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        SendMessage(Item(dlg, IDC_NEW), BM_CLICK, 0, 0);
        for (int id : {IDC_GRID, IDC_COLUMNS}) {
            SetFocus(Item(dlg, id));
            for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left}) {
                Press(key);
                EXPECT_EQ(Focused(), id) << "key " << key;
            }
        }
        // Up in the column box steps its up-down, as before.
        SetFocus(Item(dlg, IDC_COLUMNS));
        const LRESULT before = SendMessage(Item(dlg, IDC_COLUMNS_SPIN), UDM_GETPOS, 0, 0);
        Press(Qt::Key_Up);
        EXPECT_NE(SendMessage(Item(dlg, IDC_COLUMNS_SPIN), UDM_GETPOS, 0, 0), before);
    });
}

TEST(Keyboard, TheDefaultFrameFollowsTheFocusAmongPushButtons) {
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        EXPECT_EQ(Framed(dlg), IDC_EXIT);
        SetFocus(Item(dlg, IDC_LOAD));
        EXPECT_EQ(Framed(dlg), IDC_LOAD);
        Press(Qt::Key_Tab);
        EXPECT_EQ(Focused(), IDC_NEW);
        EXPECT_EQ(Framed(dlg), IDC_NEW);
        SetFocus(Item(dlg, IDC_GRID));
        EXPECT_EQ(Framed(dlg), IDC_EXIT) << "back on the default when the focus leaves them";
        SetFocus(Item(dlg, IDC_SHOW_ASCII));
        EXPECT_EQ(Framed(dlg), IDC_EXIT);
        EXPECT_EQ(LOWORD(SendMessage(dlg.m_hWnd, DM_GETDEFID, 0, 0)), IDC_EXIT)
            << "the default id itself stays";

        // A new default takes the frame while no push button has the focus, and gives it up
        // to one that takes the focus.
        SendMessage(dlg.m_hWnd, DM_SETDEFID, IDC_SAVE, 0);
        EXPECT_EQ(Framed(dlg), IDC_SAVE);
        SetFocus(Item(dlg, IDC_LOAD));
        EXPECT_EQ(Framed(dlg), IDC_LOAD);
        SendMessage(dlg.m_hWnd, DM_SETDEFID, IDC_EXIT, 0);
        EXPECT_EQ(Framed(dlg), IDC_LOAD);

        // Enter presses the framed button: New gives the grid a buffer, which enables the
        // option controls.
        SetFocus(Item(dlg, IDC_NEW));
        ASSERT_FALSE(IsWindowEnabled(Item(dlg, IDC_DATA_BYTE)));
        Press(Qt::Key_Return);
        EXPECT_TRUE(IsWindowEnabled(Item(dlg, IDC_DATA_BYTE)));
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd)) << "Exit was not pressed";
    });
}

TEST(Keyboard, FocusedButtonsShowACueInEveryStyleAndPalette) {
    const QString folder = QCoreApplication::applicationDirPath() + "/../artifacts";
    QDir().mkpath(folder);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    const std::vector<std::pair<const char*, QPalette>> palettes = {
        {"light", QApplication::palette()}, {"dark", dark}};
    const std::vector<std::pair<const char*, int>> controls = {
        {"push", IDC_LOAD}, {"check", IDC_SHOW_ASCII}, {"radio", IDC_DATA_BYTE}};
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        SendMessage(Item(dlg, IDC_NEW), BM_CLICK, 0, 0);
        for (const QString& styleName : QStyleFactory::keys()) {
            const std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
            for (const auto& [paletteName, palette] : palettes) {
                for (const auto& [kind, id] : controls) {
                    SCOPED_TRACE(styleName.toStdString() + " " + paletteName + " " + kind);
                    QWidget* face = Face(Item(dlg, id));
                    face->setStyle(style.get());
                    face->setPalette(palette);
                    SetFocus(Item(dlg, IDC_GRID));
                    const QImage unfocused = face->grab().toImage();
                    SetFocus(Item(dlg, id));
                    ASSERT_TRUE(face->hasFocus());
                    const QImage focused = face->grab().toImage();
                    EXPECT_NE(focused, unfocused) << "the focus shows";
                    focused.save(folder + "/focus-" + kind + "-" + styleName.toLower() + "-" +
                                 paletteName + ".png");
                    face->setStyle(nullptr);
                    face->setPalette(QPalette());
                }
            }
        }
        // The whole dialog with the focus on a push button, its default frame moved there.
        SetFocus(Item(dlg, IDC_LOAD));
        Face(dlg.m_hWnd)->repaint();
        EXPECT_TRUE(Face(dlg.m_hWnd)->grab().save(folder + "/focus-dialog-load.png"));
    });
}

TEST(Keyboard, TheDialogsMnemonicsStayInItsOwnWindow) {
    CDemoDlg dlg;
    RunModal(dlg, [&] {
        SendMessage(Item(dlg, IDC_NEW), BM_CLICK, 0, 0);
        SetFocus(Item(dlg, IDC_GRID));
        Press(Qt::Key_R, Qt::AltModifier);
        EXPECT_FALSE(Checked(dlg, IDC_SHOW_ADDRESS)) << "the dialog's own mnemonic works";
        EXPECT_EQ(Focused(), IDC_GRID) << "and leaves the focus where it was";

        Press(Qt::Key_H, Qt::ControlModifier); // the grid's Replace window
        QWidget* replace = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowTitle() == "Replace") {
                replace = window;
            }
        }
        ASSERT_NE(replace, nullptr);
        QWidget* field = replace->focusWidget();
        ASSERT_NE(field, nullptr);
        // Qt would match the dialog's mnemonics from a tool window over it.
        for (Qt::Key key : {Qt::Key_R, Qt::Key_N, Qt::Key_A}) {
            QTest::keyClick(field, key, Qt::AltModifier);
        }
        QTest::qWait(250); // a shortcut clicks a button after a delay
        EXPECT_FALSE(Checked(dlg, IDC_SHOW_ADDRESS)) << "Alt+R in the Replace window";
        replace->close();
    });
}
