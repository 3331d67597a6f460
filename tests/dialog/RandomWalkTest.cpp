// A seeded random walk over the real dialog and the real grid, offscreen: real clicks on every
// control, typing into the column box and the grid, spin steps, Load, New and Save with
// scripted prompts on temporary files. After each step it checks what a user relies on:
//
//   - the option controls are disabled until the first buffer and enabled from then on, but
//     for Show ASCII, enabled exactly while the grid shows bytes, and the width radios,
//     enabled exactly while Address is ticked;
//   - the data radio shows the grid's unit, one radio of each group is checked, and Show ASCII
//     is ticked only for bytes, as the grid reports it;
//   - the column box holds a count from 1 to 100, or the one Auto reported, equal to the
//     dialog's field, and the spin's position stays within 1..100;
//   - every file the walk knows holds what it held at the start or at its last completed Save,
//     and a completed Load shows the file's bytes unmodified;
//   - every prompt that came was scripted, every scripted one came, and only the messages of
//     the data exchange and the 64K rule were shown besides;
//   - no top-level window but the dialog is visible, and none is left after it closes.
//
// A failure names the seed and the step, and lists the steps that led to it.
#include "DialogHarness.h"

#include "afx/TempFolder.h"
#include "bytegrid/component/GridInterface.h"
#include "dialog/DemoDlg.h"
#include "platform/afx/PromptSeam.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using testsupport::Face;
using testsupport::Item;

namespace {

// Plays random user actions against the dialog while keeping a model of what must then be true,
// and compares the two after each step. Walk picks an action, notes it in a trail, scripts the
// prompts the action should raise, performs it, and updates its model of files and buffer. Its
// check then reads the controls, the grid, the buffer and, after saves, the disk. The order
// matters: answers must be scripted before the click, and the expected bytes of a Save taken
// before the command can replace the buffer. WalkPrompts separates the scripted prompts from plain
// notices.
constexpr int kSteps = 1500; // per seed
using bytegrid::kDispidAddressDigits;
using bytegrid::kDispidShowAddress;
// Compared as a whole string to tell the save question from a notice. With other wording the
// question would be answered OK as a notice, and its scripted answer would stay pending.
constexpr const char* kQuestion = "Do you want to save changes?";
// The messages a walk may see besides the question: the exchange's and the 64K rule's.
constexpr const char* kNotices[] = {"Please enter a whole number.",
                                    "Please enter a whole number between 1 and 100.",
                                    "File is larger than 64K"};

// A file that cannot be opened reads as an empty string, so a missing file and an empty one
// compare alike.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The save question and the file dialogs go to a script the walk writes before each command;
// the exchange's and the 64K rule's messages are answered here and kept for the step's check.
class WalkPrompts final : public afx::PromptResponder {
public:
    // Holds the answers prepared for the current command; check() reads its errors and its count
    // of unused answers.
    afx::ScriptedPrompts script;
    // Emptied before each step, so check() judges only the messages of the step just made.
    std::vector<std::string> notices;

    int answerMessageBox(const afx::PromptRecord& prompt) override {
        if (std::string(prompt.text.GetString()) == kQuestion) {
            return script.answerMessageBox(prompt);
        }
        notices.emplace_back(prompt.text.GetString());
        return IDOK;
    }
    // File dialogs have no notice path: each one has to be scripted.
    std::optional<CString> answerFileDialog(const afx::PromptRecord& prompt) override {
        return script.answerFileDialog(prompt);
    }
};

// The model behind the walk. The action methods change it along with the dialog, and check() holds
// the dialog against it. It keeps references to the dialog, prompts and folder, which must outlive
// it.
class Walk {
public:
    // File contents come from the same generator as the later choices, so the seed fixes both. At
    // 70000 bytes large.bin exceeds 65536 and can bring up the 64K notice, while empty.bin covers
    // a buffer with no bytes.
    Walk(CDemoDlg& dlg, WalkPrompts& prompts, TempFolder& folder, unsigned seed)
        : m_dlg(dlg), m_prompts(prompts), m_folder(folder), m_random(seed), m_seed(seed) {
        const std::vector<std::pair<const char*, std::size_t>> files = {
            {"empty.bin", 0}, {"small.bin", 16}, {"medium.bin", 300}, {"large.bin", 70000}};
        for (const auto& [name, size] : files) {
            std::string bytes(size, '\0');
            for (char& c : bytes) {
                c = static_cast<char>(m_random());
            }
            WriteAll(m_folder.file(name), bytes);
            m_onDisk[m_folder.file(name)] = bytes;
        }
    }

    // Runs the steps; false after the first broken invariant, which has been reported.
    bool run(int steps) {
        // No step has run yet, so this pass expects the option controls to be disabled.
        if (!check("at the start")) {
            return false;
        }
        for (int i = 0; i < steps; ++i) {
            m_prompts.notices.clear();
            m_allowedNotices.clear();
            // Rebuilt for each step, because save() may allow one more message that must not stay
            // allowed afterwards.
            m_allowedNotices.insert(m_allowedNotices.end(), std::begin(kNotices),
                                    std::end(kNotices));
            step();
            // Relies on step() having added a trail entry: each action calls note() before it does
            // anything else that matters, even when it then skips.
            if (!check(m_trail.back())) {
                return false;
            }
        }
        return true;
    }

private:
    // --- what the walk can do -------------------------------------------------------------
    void step() {
        // The bounds are running totals out of 100: options 22, column typing 12, spin 8, grid
        // keys 20, grid clicks 5, Tab 5, Load 10, New 6, Save 9, Escape 3. A new action has to
        // take its share from the others.
        const int choice = pick(0, 99);
        if (choice < 22) {
            clickOption();
        } else if (choice < 34) {
            typeColumns();
        } else if (choice < 42) {
            stepSpin();
        } else if (choice < 62) {
            gridKey();
        } else if (choice < 67) {
            clickGrid();
        } else if (choice < 72) {
            dialogKey();
        } else if (choice < 82) {
            load();
        } else if (choice < 88) {
            newFile();
        } else if (choice < 97) {
            save();
        } else {
            escapeCancelled();
        }
    }

    void clickOption() {
        static const std::vector<std::pair<int, const char*>> options = {
            {IDC_SHOW_ADDRESS, "Address"},     {IDC_ADDR_WORD, "address WORD"},
            {IDC_ADDR_DWORD, "address DWORD"}, {IDC_DATA_BYTE, "data BYTE"},
            {IDC_DATA_WORD, "data WORD"},      {IDC_DATA_DWORD, "data DWORD"},
            {IDC_SHOW_ASCII, "Show ASCII"},    {IDC_AUTO, "Auto"},
            {IDC_COLUMNS, "the column box"}};
        const auto& [id, name] = options[pick(0, static_cast<int>(options.size()) - 1)];
        note(std::string("click ") + name);
        // Read before the click: a disabled Auto does nothing, so no count may be recorded for it.
        const bool acts = IsWindowEnabled(Item(m_dlg, id)) != FALSE;
        clickCentre(Face(Item(m_dlg, id)));
        if (id == IDC_AUTO && acts) {
            // Auto may report a count above 100, which typing may not; check() accepts such a
            // value only because it is remembered here.
            m_autoCount = m_dlg.m_ctlGrid.GetColumns();
        }
    }

    void typeColumns() {
        // Mixes counts within 1 to 100 with values outside it (0, 101, 250) and texts that are not
        // whole numbers (7x, -3).
        static const std::vector<const char*> texts = {"1",   "8", "12",  "16",  "50", "99",
                                                       "100", "0", "101", "250", "7x", "-3"};
        const char* text = texts[pick(0, static_cast<int>(texts.size()) - 1)];
        QLineEdit* box = columnBox();
        const int how = pick(0, 2);
        if (how == 0) {
            note(std::string("type '") + text + "' over the column box");
            clickCentre(box);
            // Selecting everything makes the typed text replace the old one. The other branches
            // edit in place: "12" typed after "8" gives "812", and Backspace on "8" empties the
            // box. Whatever was typed, check() then wants a valid count equal to the dialog's
            // field.
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, text);
        } else if (how == 1) {
            note(std::string("type '") + text + "' at the end of the column box");
            clickCentre(box);
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClicks(box, text);
        } else {
            note("Backspace in the column box");
            clickCentre(box);
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClick(box, Qt::Key_Backspace);
        }
    }

    void stepSpin() {
        const bool up = pick(0, 1) == 1;
        if (pick(0, 1) == 0) {
            const QList<QToolButton*> arrows =
                Face(Item(m_dlg, IDC_COLUMNS_SPIN))->findChildren<QToolButton*>();
            note(up ? "click the spin's upper arrow" : "click the spin's lower arrow");
            // The first button found is taken as the upper arrow. With any other number of buttons
            // the step is noted but clicks nothing.
            if (arrows.size() == 2) {
                clickCentre(up ? arrows[0] : arrows[1]);
            }
        } else {
            note(up ? "Up in the column box" : "Down in the column box");
            clickCentre(columnBox());
            QTest::keyClick(columnBox(), up ? Qt::Key_Up : Qt::Key_Down);
        }
    }

    void gridKey() {
        struct Key {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* name;
        };
        static const std::vector<Key> keys = {
            {Qt::Key_0, {}, "0"},
            {Qt::Key_7, {}, "7"},
            {Qt::Key_A, {}, "a"},
            {Qt::Key_F, {}, "f"},
            {Qt::Key_Z, {}, "z"},
            {Qt::Key_Left, {}, "Left"},
            {Qt::Key_Right, {}, "Right"},
            {Qt::Key_Up, {}, "Up"},
            {Qt::Key_Down, {}, "Down"},
            {Qt::Key_Right, Qt::ShiftModifier, "Shift+Right"},
            {Qt::Key_Home, {}, "Home"},
            {Qt::Key_End, Qt::ControlModifier, "Ctrl+End"},
            {Qt::Key_PageDown, {}, "PageDown"},
            {Qt::Key_PageUp, {}, "PageUp"},
            {Qt::Key_Insert, {}, "Insert"},
            {Qt::Key_Delete, {}, "Delete"},
            {Qt::Key_Backspace, {}, "Backspace"},
            {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
            {Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y"},
            {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
            {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},
            {Qt::Key_X, Qt::ControlModifier, "Ctrl+X"},
            {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
            {Qt::Key_Tab, Qt::ControlModifier, "Ctrl+Tab"},
        };
        const Key& key = keys[pick(0, static_cast<int>(keys.size()) - 1)];
        note(std::string("key ") + key.name + " in the grid");
        QWidget* grid = Face(Item(m_dlg, IDC_GRID));
        // Clicks only when the focus is outside the grid, so a run of keys keeps the caret and
        // selection it has built up. With no focus widget at all both tests let the click through.
        if (!grid->isAncestorOf(QApplication::focusWidget()) &&
            QApplication::focusWidget() != grid) {
            clickCentre(grid);
        }
        // The focus may sit on a child of the grid, and the key goes where a real one would; the
        // grid itself is the fallback.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, key.key, key.modifiers);
    }

    void clickGrid() {
        QWidget* grid = Face(Item(m_dlg, IDC_GRID));
        // Both ends of pick() are inclusive, hence the -1 to stay inside the widget.
        const QPoint at(pick(0, grid->width() - 1), pick(0, grid->height() - 1));
        const bool shift = pick(0, 3) == 0;
        note("click the grid at (" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + ")" +
             (shift ? " with Shift" : ""));
        clickAt(grid, at, shift ? Qt::ShiftModifier : Qt::KeyboardModifiers{});
    }

    void dialogKey() {
        const bool back = pick(0, 1) == 1;
        note(back ? "Shift+Tab" : "Tab");
        QWidget* target =
            QApplication::focusWidget() ? QApplication::focusWidget() : Face(m_dlg.m_hWnd);
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the backward step sends
        // that key and not Key_Tab.
        QTest::keyClick(target, back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
    }

    // The answer to the save question, and what a Save it starts does; returns whether the
    // command goes on. Scripted before the command; the files' model follows in after().
    bool scriptSaveModified() {
        // An unmodified buffer raises no question. An answer scripted anyway would stay unused and
        // fail the check for pending answers.
        if (!modified()) {
            return true;
        }
        const int answer = std::vector<int>{IDYES, IDNO, IDCANCEL}[pick(0, 2)];
        m_prompts.script.button(answer);
        // The suffixes are more than a log: check() searches the entry for ", Yes" and "saved" to
        // decide whether to compare the files on disk.
        m_trail.back() += answer == IDYES ? ", Yes" : answer == IDNO ? ", No" : ", Cancel";
        // Yes saves within the same command, so its Save As is scripted right after the answer. If
        // that is cancelled, the whole command stops, just as with Cancel.
        if (answer == IDYES) {
            return scriptSave();
        }
        return answer == IDNO;
    }

    // A Save of the buffer as it stands; false when its Save As is cancelled.
    bool scriptSave() {
        // A buffer named "noname" has no file yet and goes through Save As; any other name is
        // saved to directly, without a dialog.
        std::string target = m_dlg.m_strFileName.GetString();
        if (target == "noname") {
            if (pick(0, 4) == 0) {
                m_prompts.script.cancel();
                m_trail.back() += ", Save As cancelled";
                return false;
            }
            // The target may be a file that already exists, even the one a running Load is about
            // to open.
            target = poolPath();
            m_prompts.script.choose(target.c_str());
            m_trail.back() += ", saved as " + shortName(target);
        }
        // The bytes are copied now, because the command that follows may save this buffer and then
        // replace it with another.
        m_pendingSave = {target, buffer()};
        return true;
    }

    void load() {
        // One Load in six names a file that does not exist yet.
        const std::string path = pick(0, 5) == 0 ? freshPath() : poolPath();
        note("Load " + shortName(path));
        if (pick(0, 7) == 0) {
            // Open comes before the save question, so cancelling it ends the command and no answer
            // to the question is scripted, even for a modified buffer.
            m_prompts.script.cancel();
            m_trail.back() += ", Open cancelled";
            clickButton(IDC_LOAD);
            return;
        }
        // Scripted in the order the dialog asks: the file to open, then the save question, then a
        // Save As if one is needed.
        m_prompts.script.choose(path.c_str());
        const bool goesOn = scriptSaveModified();
        clickButton(IDC_LOAD);
        // A Yes may have saved to the very path being loaded. Once committed, that path is known
        // and the test below leaves its bytes alone, so the buffer is expected to hold what was
        // just saved.
        commitSave();
        if (goesOn) {
            if (!m_onDisk.count(path)) {
                m_onDisk[path] = ""; // a new name is created empty
            }
            // Only marks the Load as done; the check after this step compares name, bytes and
            // modified flag, then clears the mark.
            m_loaded = path;
            m_hasBuffer = true;
        }
    }

    void newFile() {
        note("New file");
        const bool goesOn = scriptSaveModified();
        clickButton(IDC_NEW);
        // A Save started by the question is entered in the model even though New has emptied the
        // buffer since.
        commitSave();
        if (goesOn) {
            m_hasBuffer = true;
            m_newBuffer = true;
        }
    }

    void save() {
        note("Save");
        if (!m_hasBuffer) {
            // The name is empty: the open fails and the framework reports it.
            m_allowedNotices.push_back("Cannot ");
        } else {
            // The result is not needed: after a cancelled Save As nothing is pending, and
            // commitSave() changes nothing.
            scriptSave();
        }
        clickButton(IDC_SAVE);
        commitSave();
    }

    // Escape with changes, answered Cancel: the dialog stays.
    void escapeCancelled() {
        // Without changes there would be no question to answer Cancel to, and the dialog would
        // close in the middle of the walk.
        if (!modified()) {
            note("Escape skipped: nothing changed, it would end the dialog");
            return;
        }
        note("Escape, Cancel");
        m_prompts.script.button(IDCANCEL);
        QWidget* target =
            QApplication::focusWidget() ? QApplication::focusWidget() : Face(m_dlg.m_hWnd);
        QTest::keyClick(target, Qt::Key_Escape);
    }

    // Records the expected result without looking at the disk; check() does the comparison. Call
    // it after the command, on each path that may have scripted a Save, or the pending entry would
    // be credited to a later one.
    void commitSave() {
        if (m_pendingSave) {
            m_onDisk[m_pendingSave->first] = m_pendingSave->second;
            m_pendingSave.reset();
        }
    }

    // --- the checks ------------------------------------------------------------------------
    bool check(const std::string& step) {
        // Failures are collected, so one report shows all the rules a step broke and not just the
        // first.
        std::vector<std::string> broken;
        const auto require = [&](bool holds, const std::string& what) {
            if (!holds) {
                broken.push_back(what);
            }
        };
        const auto enabled = [&](int id) { return IsWindowEnabled(Item(m_dlg, id)) != FALSE; };
        const auto checked = [&](int id) {
            return SendMessage(Item(m_dlg, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
        };

        // The message is built even when the condition holds, so the list must be tested again
        // before back(), which is not allowed on an empty one.
        require(m_prompts.script.errors().empty(),
                "only scripted prompts came: " +
                    (m_prompts.script.errors().empty()
                         ? std::string()
                         : std::string(m_prompts.script.errors().back().GetString())));
        require(m_prompts.script.pendingAnswers() == 0, "every scripted prompt came");
        for (const std::string& text : m_prompts.notices) {
            bool known = false;
            for (const std::string& allowed : m_allowedNotices) {
                // An allowed text needs to match only the start of the message: "Cannot " accepts
                // any ending.
                known = known || text.rfind(allowed, 0) == 0;
            }
            require(known, "no unexpected message: \"" + text + "\"");
        }

        const int optionIds[] = {IDC_COLUMNS,   IDC_COLUMNS_SPIN, IDC_AUTO,       IDC_DATA_BYTE,
                                 IDC_DATA_WORD, IDC_DATA_DWORD,   IDC_SHOW_ASCII, IDC_SHOW_ADDRESS,
                                 IDC_ADDR_WORD, IDC_ADDR_DWORD};
        if (!m_hasBuffer) {
            for (const int id : optionIds) {
                require(!enabled(id), "option control " + std::to_string(id) +
                                          " disabled before the first buffer");
            }
        } else {
            for (const int id : {IDC_COLUMNS, IDC_COLUMNS_SPIN, IDC_AUTO, IDC_DATA_BYTE,
                                 IDC_DATA_WORD, IDC_DATA_DWORD, IDC_SHOW_ADDRESS}) {
                require(enabled(id), "option control " + std::to_string(id) + " enabled");
            }
            // Hex digits per unit: 2 for a byte, 4 for a WORD, and any other value is taken as a
            // DWORD below.
            const short digits = m_dlg.m_ctlGrid.GetDataDigits();
            require(enabled(IDC_SHOW_ASCII) == (digits == 2),
                    "Show ASCII enabled exactly for bytes (grid DataDigits " +
                        std::to_string(digits) + ")");
            const int unitRadio = digits == 2   ? IDC_DATA_BYTE
                                  : digits == 4 ? IDC_DATA_WORD
                                                : IDC_DATA_DWORD;
            require(checked(unitRadio),
                    "the data radio shows the grid's DataDigits " + std::to_string(digits));
            // The grid's ASCII flag counts only for bytes; with wider units the box must be
            // unticked whatever the flag says.
            require(checked(IDC_SHOW_ASCII) == (digits == 2 && m_dlg.m_ctlGrid.GetShowAscii()),
                    "Show ASCII ticked exactly when the grid shows ASCII for bytes");
            const bool address = checked(IDC_SHOW_ADDRESS);
            require(enabled(IDC_ADDR_WORD) == address && enabled(IDC_ADDR_DWORD) == address,
                    "the width radios follow Address");
            BOOL gridAddress = FALSE;
            m_dlg.m_ctlGrid.GetProperty(kDispidShowAddress, VT_BOOL, &gridAddress);
            require((gridAddress != FALSE) == address, "the grid shows addresses as ticked");
            short addressDigits = 0;
            m_dlg.m_ctlGrid.GetProperty(kDispidAddressDigits, VT_I2, &addressDigits);
            // A refused WORD writes no property: 4 digits chosen before a large Load stay in
            // force under the DWORD radio until DWORD is chosen again.
            for (const std::string& text : m_prompts.notices) {
                // The mark outlasts the step that showed the notice. Say WORD is in force and
                // large.bin is loaded: the notice sets the mark, and 4 digits under the DWORD
                // radio are accepted on later steps too.
                m_wordKeptAfterRefusal = m_wordKeptAfterRefusal || text == kNotices[2];
            }
            // Dropped as soon as the grid reports other than 4 digits, so the exception cannot
            // excuse a later mismatch.
            m_wordKeptAfterRefusal = m_wordKeptAfterRefusal && addressDigits == 4;
            require(checked(IDC_ADDR_WORD) ? addressDigits == 4
                                           : addressDigits == 8 || m_wordKeptAfterRefusal,
                    "the grid's address digits " + std::to_string(addressDigits) +
                        " follow the width radios");
        }
        require(checked(IDC_ADDR_WORD) != checked(IDC_ADDR_DWORD), "one width radio checked");
        // Counts the ticked radios, so both none and two at once fail.
        require((checked(IDC_DATA_BYTE) ? 1 : 0) + (checked(IDC_DATA_WORD) ? 1 : 0) +
                        (checked(IDC_DATA_DWORD) ? 1 : 0) ==
                    1,
                "one data radio checked");

        const std::string text = columnBox()->text().toStdString();
        const std::optional<int> count = wholeNumber(text);
        // The leading test matters: without it, unreadable text would compare equal to an Auto
        // count that was not recorded yet, as two empty optionals are equal.
        require(count && ((*count >= 1 && *count <= 100) || count == m_autoCount),
                "the column box holds 1..100 or what Auto reported, not '" + text + "'");
        require(count && *count == m_dlg.m_nColumns, "the column field " +
                                                         std::to_string(m_dlg.m_nColumns) +
                                                         " equals the box '" + text + "'");
        // The position is a signed 16-bit value in the low word; the cast keeps a negative one
        // negative, so the range test below catches it.
        const int spin = static_cast<SHORT>(
            LOWORD(SendMessage(Item(m_dlg, IDC_COLUMNS_SPIN), UDM_GETPOS, 0, 0)));
        // Holds even when the box shows an Auto count above 100: the spin keeps its own range.
        require(spin >= 1 && spin <= 100,
                "the spin's position " + std::to_string(spin) + " within 1..100");

        if (m_loaded) {
            require(std::string(m_dlg.m_strFileName.GetString()) == *m_loaded,
                    "the name is the loaded file's");
            // The whole file is expected, also for large.bin: the 64K notice does not shorten the
            // buffer.
            require(buffer() == m_onDisk[*m_loaded], "the buffer holds the loaded file");
            require(!modified(), "a loaded file is unmodified");
            // Cleared so that later edits are not compared with the file.
            m_loaded.reset();
        }
        if (m_newBuffer) {
            require(std::string(m_dlg.m_strFileName.GetString()) == "noname" && buffer().empty(),
                    "New gives an empty buffer named noname");
            m_newBuffer = false;
        }
        // Matches an entry that starts with Save, names a Save As target or answered Yes. "Load
        // saved.bin" matches as well, which only adds a comparison.
        if (step.rfind("Save", 0) == 0 || step.find("saved") != std::string::npos ||
            step.find(", Yes") != std::string::npos) {
            // Compares each known file and not just the target, so bytes written to the wrong path
            // show up too.
            for (const auto& [path, bytes] : m_onDisk) {
                require(ReadAll(path) == bytes, shortName(path) + " holds its last saved bytes");
            }
            // After a cancelled Save As the buffer may still be modified, so that case is left
            // out.
            if (step.rfind("Save", 0) == 0 && m_hasBuffer &&
                step.find("cancelled") == std::string::npos) {
                require(!modified(), "a completed Save leaves the buffer unmodified");
            }
        }

        int visible = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w != Face(m_dlg.m_hWnd)) {
                ++visible;
            }
        }
        require(visible == 0, "no top-level window but the dialog is visible");
        // The handle is tested first, so a dialog that has closed fails here without a query on a
        // null window.
        require(m_dlg.m_hWnd && IsWindowVisible(m_dlg.m_hWnd), "the dialog is still up");

        if (broken.empty()) {
            return true;
        }
        std::ostringstream report;
        report << "seed " << m_seed << ", step " << m_trail.size() << " (" << step << "):\n";
        for (const std::string& b : broken) {
            report << "  broken: " << b << "\n";
        }
        report << "steps:\n";
        // Keeps the last 40 entries under their true numbers: a failure at step 1500 lists 1461 to
        // 1500.
        const std::size_t first = m_trail.size() > 40 ? m_trail.size() - 40 : 0;
        for (std::size_t i = first; i < m_trail.size(); ++i) {
            report << "  " << i + 1 << ". " << m_trail[i] << "\n";
        }
        ADD_FAILURE() << report.str();
        return false;
    }

    // --- helpers ---------------------------------------------------------------------------
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    void note(std::string what) { m_trail.push_back(std::move(what)); }

    QLineEdit* columnBox() const {
        return qobject_cast<QLineEdit*>(Face(Item(m_dlg, IDC_COLUMNS)));
    }
    // The grid is asked only once there is a buffer; before that nothing counts as modified.
    bool modified() { return m_hasBuffer && m_dlg.m_ctlGrid.GetModified(); }

    std::string buffer() {
        // Zero dimensions means that no array exists yet, which reads as an empty buffer and
        // avoids accessing it.
        if (SafeArrayGetDim(m_dlg.m_data.parray) == 0) {
            return {};
        }
        const DWORD n = m_dlg.m_data.GetOneDimSize();
        void* p = nullptr;
        // The data stays locked until UnaccessData(), so the bytes are copied out and the lock is
        // released before returning.
        m_dlg.m_data.AccessData(&p);
        std::string bytes(static_cast<const char*>(p), n);
        m_dlg.m_data.UnaccessData();
        return bytes;
    }

    // The constructor does not create saved.bin: it first appears when a Save As or a Load picks
    // it.
    std::string poolPath() {
        static const char* const names[] = {"empty.bin", "small.bin", "medium.bin", "large.bin",
                                            "saved.bin"};
        return m_folder.file(names[pick(0, 4)]);
    }
    // The counter goes up on each call, so no name is handed out twice in a walk.
    std::string freshPath() { return m_folder.file("fresh-" + std::to_string(++m_fresh) + ".bin"); }
    std::string shortName(const std::string& path) const {
        return std::filesystem::path(path).filename().string();
    }

    // Accepts one to six digits and nothing else, so the value stays at most 999999 and cannot
    // overflow an int. "812" builds up as 8, 81, 812; "-3", "7x" and an empty text give no value.
    static std::optional<int> wholeNumber(const std::string& text) {
        if (text.empty() || text.size() > 6) {
            return std::nullopt;
        }
        int value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        return value;
    }

    void clickButton(int id) { clickCentre(Face(Item(m_dlg, id))); }
    static void clickCentre(QWidget* widget) {
        clickAt(widget, widget->rect().center(), Qt::KeyboardModifiers{});
    }
    // A click where a person would make it: on the child widget under the point.
    static void clickAt(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers) {
        // childAt() gives null where no child covers the point, and the widget then takes the
        // click itself. mapFrom() turns the point into the target's own coordinates.
        QWidget* target = widget->childAt(at);
        if (!target) {
            target = widget;
        }
        QTest::mouseClick(target, Qt::LeftButton, modifiers, target->mapFrom(widget, at));
    }

    CDemoDlg& m_dlg;
    WalkPrompts& m_prompts;
    TempFolder& m_folder;
    // The engine's sequence is fixed by the C++ standard but the distribution used by pick() is
    // not, so a seed repeats its walk only with the same standard library.
    std::mt19937 m_random;
    unsigned m_seed;
    // One entry per step, later extended with the scripted answers; check() also reads it to see
    // what kind of step it was.
    std::vector<std::string> m_trail;
    std::vector<std::string> m_allowedNotices;
    std::map<std::string, std::string> m_onDisk; // path: the bytes it must hold
    // Target path and expected bytes of a Save that is scripted but not yet carried out.
    std::optional<std::pair<std::string, std::string>> m_pendingSave;
    std::optional<std::string> m_loaded; // a Load to check after this step
    // The count after the last Auto that acted, empty until then.
    std::optional<int> m_autoCount;
    // Set by the first Load or New that goes through and not reset after that, as the option
    // controls stay enabled from then on.
    bool m_hasBuffer = false;
    bool m_newBuffer = false;
    bool m_wordKeptAfterRefusal = false;
    int m_fresh = 0;
};

class RandomWalk : public ::testing::TestWithParam<unsigned> {};

} // namespace

TEST_P(RandomWalk, InvariantsHoldAfterEveryStep) {
    // Taken before the dialog exists, as the baseline for the leak test at the end.
    const int windowsBefore = static_cast<int>(QApplication::topLevelWidgets().size());
    TempFolder folder;
    WalkPrompts prompts;
    afx::ScopedPromptResponder answer(prompts);
    {
        // The inner block destroys the dialog before the windows are counted.
        CDemoDlg dlg;
        bool completed = false;
        testsupport::RunModal(dlg, [&] {
            Walk walk(dlg, prompts, folder, GetParam());
            // Stays false if the callback does not get this far, so a walk that did not run fails
            // as well as one that broke a rule.
            completed = walk.run(kSteps);
        });
        EXPECT_TRUE(completed);
    }
    QApplication::processEvents();
    // processEvents() does not carry out deleteLater() requests, so they are sent explicitly;
    // otherwise widgets waiting to be deleted would count as leaked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int visible = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        visible += w->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(visible, 0) << "a window stayed up after the dialog closed";
    // At most, not exactly: a window left by an earlier test may have been deleted in the
    // meantime.
    EXPECT_LE(static_cast<int>(QApplication::topLevelWidgets().size()), windowsBefore)
        << "top-level widgets leaked";
}

// Each seed is a test of its own with a new dialog and folder, so a failing walk can be run alone.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomWalk, ::testing::Values(1u, 2u, 3u, 4u));
