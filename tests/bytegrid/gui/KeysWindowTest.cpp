// The way in to the grid's commands: its tooltip, F1 and the Keys window, built from the one key
// table the context menu reads too.
#include "bytegrid/gui/GridView.h"

#include "bytegrid/gui/KeyTable.h"
#include "bytegrid/gui/KeysWindow.h"

#include "bytegrid/GridTestData.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace bytegrid {
namespace {

// A dialog stand-in with its own font and dark palette, which records the keys the grid let go.
class Owner : public QWidget {
public:
    // Qt passes a key press that a widget ignores on to its parent. As the grid's parent, this
    // widget therefore sees the keys the grid did not take.
    std::vector<QKeyCombination> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // QTest sends the modifiers as key presses of their own before the key itself. Those would
        // be recorded for each combination, though they aren't commands.
        const int key = event->key();
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt) {
            keys.push_back(event->keyCombination());
        }
    }
};

// Puts the grid inside an owner window, as a dialog would, so that the tests can see what passes
// between the two: keys the grid ignores go up to the owner, and the owner's font and palette come
// down to the Keys window. F1 or showKeys() has to come before anything that reads that window.
class KeysWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        buffer.assign({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99});
        document->attach(&buffer.variant);
        // A font and palette set on the owner alone, so a Keys window that took the application's
        // defaults instead could be told apart.
        owner.setFont(QFont(QStringLiteral("DejaVu Sans"), 13));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Text, Qt::white);
        owner.setPalette(dark);
        owner.resize(640, 300);
        view = new GridView(document, layout, &owner);
        view->setGeometry(0, 0, 600, 240);
        // Takes the place of asking a person, so the keys that want an input return at once while
        // the test presses every listed key.
        view->setSearchPrompt([](const QString&, const QString&, const QString&) {
            return std::optional<QString>(); // Find and Go To asked, and cancelled
        });
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        view->setFocus();
    }

    // Every row of the Keys window as "keys | does".
    std::set<std::string> rows() {
        // Reads the window's table as shown, not the key table behind it. The window must have
        // been opened before.
        std::set<std::string> all;
        const QTableWidget* table = view->keysWindow()->table();
        for (int row = 0; row < table->rowCount(); ++row) {
            all.insert(
                (table->item(row, 0)->text() + " | " + table->item(row, 1)->text()).toStdString());
        }
        return all;
    }

    // The owner is declared after the document and the layout, so it is destroyed first and
    // deletes the grid, its child, while both are still held here. The plain view pointer owns
    // nothing.
    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    Owner owner;
    GridView* view = nullptr;
};

TEST_F(KeysWindowTest, TheGridSaysHowToFindItsCommands) {
    EXPECT_EQ(view->viewport()->toolTip().toStdString(), GridView::kCommandsTip);
    EXPECT_NE(std::string(GridView::kCommandsTip).find("F1"), std::string::npos);
}

TEST_F(KeysWindowTest, FOneListsEveryKeyAsTheContextMenuWritesIt) {
    QTest::keyClick(view, Qt::Key_F1);
    KeysWindow* keys = view->keysWindow();
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->isVisible());
    EXPECT_EQ(keys->windowTitle(), "Keys");
    const std::set<std::string> listed = rows();
    // Each shortcut of the context menu, with the text it is written in there.
    const std::unique_ptr<QMenu> menu = view->createContextMenu();
    // Counted so that the test can't pass by finding a menu without shortcuts; the check after the
    // loop asks for at least 15.
    int shortcuts = 0;
    for (const QAction* action : menu->actions()) {
        if (action->shortcut().isEmpty()) {
            continue;
        }
        ++shortcuts;
        const QString written = action->shortcut().toString(QKeySequence::NativeText);
        // Takes the part before " | " and compares whole entries of its list. "Ins, Ctrl+Shift+I"
        // gives "Ins" and "Ctrl+Shift+I", so a shortcut that is just a piece of a longer one
        // doesn't count as found.
        const bool found = std::any_of(listed.begin(), listed.end(), [&](const std::string& row) {
            return QString::fromStdString(row).section(" | ", 0, 0).split(", ").contains(written);
        });
        EXPECT_TRUE(found) << action->text().toStdString() << " " << written.toStdString();
    }
    EXPECT_GE(shortcuts, 15);
    for (const char* row : {"Ctrl+F | Finds bytes or text",
                            "Left, Right | Moves by one digit, "
                            "or one character in the ASCII column",
                            "Ctrl+Tab, Ctrl+Shift+Tab | Switches between the hex and the ASCII "
                            "column",
                            "Ins, Ctrl+Shift+I | Switches between overwriting and inserting",
                            "Esc | Closes the window; the grid has the keys again"}) {
        EXPECT_TRUE(listed.contains(row)) << row;
    }

    const QString folder = QCoreApplication::applicationDirPath() + "/../artifacts";
    // Saving doesn't create folders, so the path is made first; mkpath() also succeeds when it
    // exists already.
    QDir().mkpath(folder);
    EXPECT_TRUE(keys->grab().save(folder + "/grid-keys-window.png"));
}

TEST_F(KeysWindowTest, EveryGridKeyListedIsOneTheGridTakes) {
    for (const KeyEntry& entry : keyTable()) {
        // The table also lists keys that work elsewhere, such as those of the Keys window itself,
        // and the grid isn't expected to take them.
        if (std::string(entry.place) != "Grid") {
            continue;
        }
        for (const QKeySequence& sequence : entry.keys) {
            const QKeyCombination key = sequence[0];
            SCOPED_TRACE(sequence.toString().toStdString());
            // Cleared for each key, so that a failure names the key in the trace and not an
            // earlier one.
            owner.keys.clear();
            // The key before may have opened a window that took the focus, so the grid gets it
            // back before each press.
            view->activateWindow();
            view->setFocus();
            // A menu the key opens runs its own loop: close it once it is up.
            QTimer::singleShot(0, view, [] {
                // Queued before the press, because the press doesn't return while a menu is open.
                // For a key that opens no menu there is no popup and nothing happens.
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    popup->close();
                }
            });
            QTest::keyClick(view, key.key(), key.keyboardModifiers());
            EXPECT_TRUE(owner.keys.empty()) << "the grid let it go to the dialog";
            // Closes visible windows that have the owner as parent, and never the owner itself.
            // Left open, they could stand in the way of the keys still to come.
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window != &owner && window->isVisible() && window->parentWidget() == &owner) {
                    window->close(); // a tool window the key opened
                }
            }
        }
    }
}

TEST_F(KeysWindowTest, AccessibleThemedAndClosedByEscape) {
    KeysWindow& keys = view->showKeys();
    EXPECT_EQ(keys.font(), owner.font()) << "the dialog's font, not the desktop's";
    EXPECT_EQ(keys.palette().color(QPalette::Window), owner.palette().color(QPalette::Window));
    EXPECT_EQ(keys.table()->palette().color(QPalette::Base), QColor(0x20, 0x20, 0x20));

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&keys);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->text(QAccessible::Name), "Keys");
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(keys.table());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    // One table row for each entry of the key table, so a row dropped or added by the window would
    // show up here.
    EXPECT_EQ(cells->rowCount(), static_cast<int>(keyTable().size()));
    EXPECT_EQ(cells->cellAt(0, 0)->text(QAccessible::Name), keysTextOf(keyTable().front()));
    EXPECT_EQ(cells->columnDescription(1), "What it does");

    // Sent to the table, which is where a user's focus would be, so Escape has to work from inside
    // the window's child too.
    QTest::keyClick(keys.table(), Qt::Key_Escape);
    EXPECT_FALSE(keys.isVisible());
    EXPECT_TRUE(view->hasFocus()) << "the keys go back to the grid";
}

} // namespace
} // namespace bytegrid
