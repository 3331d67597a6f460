// What assistive technology reads from the offscreen dialog through Qt's accessibility
// interfaces: every standard control has a name from its text, mnemonic marker stripped, and
// a role; the column box and its up-down are named after the group box before them. The
// grid's own interface belongs to the grid and is not looked at here.
#include "DialogHarness.h"

#include "dialog/DemoDlg.h"

#include <QAccessible>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using testsupport::Face;
using testsupport::Item;

namespace {

std::string NameOf(QAccessibleInterface* accessible) {
    return accessible->text(QAccessible::Name).toStdString();
}

} // namespace

TEST(Accessibility, EveryControlIsNamedFromItsTextWithItsRole) {
    struct Expected {
        const char* name;
        QAccessible::Role role;
    };
    const std::map<int, Expected> controls = {
        {IDC_COLUMNS, {"Columns", QAccessible::EditableText}},
        {IDC_COLUMNS_SPIN, {"Columns", QAccessible::Client}},
        {IDC_AUTO, {"Auto", QAccessible::Button}},
        {IDC_SHOW_ADDRESS, {"Address", QAccessible::CheckBox}},
        {IDC_ADDR_WORD, {"WORD", QAccessible::RadioButton}},
        {IDC_ADDR_DWORD, {"DWORD", QAccessible::RadioButton}},
        {IDC_DATA_BYTE, {"BYTE", QAccessible::RadioButton}},
        {IDC_DATA_WORD, {"WORD", QAccessible::RadioButton}},
        {IDC_DATA_DWORD, {"DWORD", QAccessible::RadioButton}},
        {IDC_SHOW_ASCII, {"Show ASCII", QAccessible::CheckBox}},
        {IDC_LOAD, {"Load file...", QAccessible::Button}},
        {IDC_NEW, {"New file", QAccessible::Button}},
        {IDC_SAVE, {"Save", QAccessible::Button}},
        {IDC_EXIT, {"Exit", QAccessible::Button}},
    };
    CDemoDlg dlg;
    testsupport::RunModal(dlg, [&] {
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(Face(dlg.m_hWnd));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(NameOf(dialog), "Palvane Demo");
        EXPECT_EQ(dialog->role(), QAccessible::Dialog);

        std::vector<std::string> groups;
        int reached = 0;
        for (HWND h = GetWindow(dlg.m_hWnd, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            const int id = GetDlgCtrlID(h);
            if (id == IDC_GRID) {
                continue;
            }
            QAccessibleInterface* control = QAccessible::queryAccessibleInterface(Face(h));
            ASSERT_NE(control, nullptr) << "control " << id;
            EXPECT_EQ(dialog->indexOfChild(control) >= 0, true)
                << "control " << id << " is reachable from the dialog";
            if (id == IDC_STATIC) {
                EXPECT_EQ(control->role(), QAccessible::Grouping);
                groups.push_back(NameOf(control));
                continue;
            }
            const auto expected = controls.find(id);
            ASSERT_NE(expected, controls.end()) << "a control the test does not know: " << id;
            SCOPED_TRACE(expected->second.name);
            EXPECT_EQ(NameOf(control), expected->second.name);
            EXPECT_EQ(control->role(), expected->second.role);
            ++reached;
        }
        EXPECT_EQ(reached, static_cast<int>(controls.size()));
        EXPECT_EQ(groups, (std::vector<std::string>{"Columns", "Address", "Data"}));

        // A radio button reports its state as one.
        const auto state = [&](int id) {
            return QAccessible::queryAccessibleInterface(Face(Item(dlg, id)))->state();
        };
        EXPECT_TRUE(state(IDC_ADDR_DWORD).checkable && state(IDC_ADDR_DWORD).checked);
        EXPECT_FALSE(state(IDC_ADDR_WORD).checked);
        EXPECT_TRUE(state(IDC_ADDR_WORD).disabled) << "no buffer yet";

        // The up-down's arrows say which way they step.
        QAccessibleInterface* spin =
            QAccessible::queryAccessibleInterface(Face(Item(dlg, IDC_COLUMNS_SPIN)));
        ASSERT_EQ(spin->childCount(), 2);
        EXPECT_EQ(NameOf(spin->child(0)), "Up");
        EXPECT_EQ(NameOf(spin->child(1)), "Down");
    });
}

TEST(Accessibility, NamesFollowTextSetLater) {
    CDemoDlg dlg;
    testsupport::RunModal(dlg, [&] {
        SetWindowText(Item(dlg, IDC_LOAD), "&Open && read...");
        QAccessibleInterface* load =
            QAccessible::queryAccessibleInterface(Face(Item(dlg, IDC_LOAD)));
        EXPECT_EQ(NameOf(load), "Open & read...");
        HWND columnsGroup = GetWindow(Item(dlg, IDC_COLUMNS), GW_HWNDPREV);
        SetWindowText(columnsGroup, "&Units per row");
        EXPECT_EQ(NameOf(QAccessible::queryAccessibleInterface(Face(columnsGroup))),
                  "Units per row");
    });
}

TEST(Accessibility, RadiosOfTheSameCaptionAreToldApartByTheirGroup) {
    CDemoDlg dlg;
    testsupport::RunModal(dlg, [&] {
        const auto spoken = [&](int id) {
            QAccessibleInterface* radio =
                QAccessible::queryAccessibleInterface(Face(Item(dlg, id)));
            return NameOf(radio) + " / " + radio->text(QAccessible::Description).toStdString();
        };
        EXPECT_EQ(spoken(IDC_ADDR_WORD), "WORD / Address");
        EXPECT_EQ(spoken(IDC_ADDR_DWORD), "DWORD / Address");
        EXPECT_EQ(spoken(IDC_DATA_BYTE), "BYTE / Data");
        EXPECT_EQ(spoken(IDC_DATA_WORD), "WORD / Data");
        EXPECT_EQ(spoken(IDC_DATA_DWORD), "DWORD / Data");
        // The visible texts stay as they are.
        char text[32] = {};
        GetWindowText(GetWindow(Item(dlg, IDC_SHOW_ADDRESS), GW_HWNDPREV), text, sizeof text);
        EXPECT_STREQ(text, "");
    });
}

TEST(Accessibility, AButtonsActionsSendWhatAClickSends) {
    CDemoDlg dlg;
    testsupport::RunModal(dlg, [&] {
        SendMessage(Item(dlg, IDC_NEW), BM_CLICK, 0, 0);
        const auto actionsOf = [&](int id) {
            return QAccessible::queryAccessibleInterface(Face(Item(dlg, id)))->actionInterface();
        };
        ASSERT_TRUE(IsWindowEnabled(Item(dlg, IDC_ADDR_WORD)));
        // The check box's Toggle reaches the dialog's handler, which turns the widths off.
        QAccessibleActionInterface* address = actionsOf(IDC_SHOW_ADDRESS);
        ASSERT_TRUE(address->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        address->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(SendMessage(Item(dlg, IDC_SHOW_ADDRESS), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_FALSE(IsWindowEnabled(Item(dlg, IDC_ADDR_WORD))) << "BN_CLICKED arrived";
        address->doAction(QAccessibleActionInterface::pressAction()); // Press does the same
        EXPECT_TRUE(IsWindowEnabled(Item(dlg, IDC_ADDR_WORD)));

        // A radio's Press chooses it and runs its handler: words show no ASCII column.
        QAccessibleActionInterface* word = actionsOf(IDC_DATA_WORD);
        word->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(SendMessage(Item(dlg, IDC_DATA_WORD), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_FALSE(IsWindowEnabled(Item(dlg, IDC_SHOW_ASCII)));

        // A push button's Press clicks it at once: Exit ends the dialog.
        QAccessibleActionInterface* exit = actionsOf(IDC_EXIT);
        exit->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_FALSE(IsWindowVisible(dlg.m_hWnd));
    });
}

TEST(Accessibility, AnEditBoxGivesItsWholeTextAsOneAttributeRun) {
    CDemoDlg dlg;
    testsupport::RunModal(dlg, [&] {
        SetWindowText(Item(dlg, IDC_COLUMNS), "16");
        QAccessibleInterface* columns =
            QAccessible::queryAccessibleInterface(Face(Item(dlg, IDC_COLUMNS)));
        QAccessibleTextInterface* text = columns->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(0, text->characterCount()), "16");
        EXPECT_EQ(NameOf(columns), "Columns");
        // A reader joins a line's runs to speak it: an empty run per character (as Qt's own
        // line edit gives) makes it drop the last one.
        for (int offset : {0, 1}) {
            int start = -1, end = -1;
            (void)text->attributes(offset, &start, &end);
            EXPECT_EQ(start, 0) << offset;
            EXPECT_EQ(end, 2) << offset;
        }
        EXPECT_TRUE(columns->state().editable);
    });
}
