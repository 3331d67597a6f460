/*
 * Holds one static table that describes the keys of the grid and its windows, and answers lookups
 * in it. A row gives the place where the keys work, the keys, what they do and, for some rows, a
 * command name and a text to show in place of the keys. From a command name, the lookup finds the
 * row and then its first key; turning a row's keys into display text is a separate step that takes
 * any row. Nothing here handles a key press: the functions only read the table, which is built on
 * first use and does not change afterwards.
 */
#include "bytegrid/gui/KeyTable.h"

#include <QStringList>

namespace bytegrid {

namespace {

// Qt maps this modifier to the Command key on macOS, so the rows built with it follow the platform
// there.
constexpr auto kCtrl = Qt::CTRL;
constexpr auto kShift = Qt::SHIFT;
// Shared by the rows for keys pressed in the grid itself; rows for other places spell theirs out.
constexpr const char* kGrid = "Grid";

} // namespace

// The function-local static is built once, on the first call, and handed out by const reference,
// so pointers to its rows stay good for the rest of the run. Two rules matter when adding a row. A
// command name may appear only once, because the lookup stops at the first match. A row with an
// empty key list needs the last field, as "0-9, A-F" does for typing digits, or it would have
// nothing to display. The same key may recur under another place: F2 goes to the next bookmark in
// the grid but edits a name in the Bookmarks window.
const std::vector<KeyEntry>& keyTable() {
    // clang-format off
    static const std::vector<KeyEntry> table = {
        // Moving and selecting
        {kGrid, {Qt::Key_Left, Qt::Key_Right}, "Moves by one digit, or one character in the ASCII column"},
        {kGrid, {Qt::Key_Up, Qt::Key_Down}, "Moves by one row"},
        {kGrid, {Qt::Key_PageUp, Qt::Key_PageDown}, "Moves by one page of rows"},
        {kGrid, {Qt::Key_Home, Qt::Key_End}, "Moves to the start or the end of the row"},
        {kGrid, {kCtrl | Qt::Key_Home, kCtrl | Qt::Key_End}, "Moves to the first byte, or after the last"},
        {kGrid, {}, "Selects from the cursor as it moves", "", "Shift+any key that moves"},
        {kGrid, {kCtrl | Qt::Key_A}, "Selects every byte", "selectAll"},
        {kGrid, {kCtrl | Qt::Key_Tab, kCtrl | kShift | Qt::Key_Tab}, "Switches between the hex and the ASCII column", "switchArea"},
        // Editing
        {kGrid, {}, "Types the digit under the cursor in the hex column", "", "0-9, A-F"},
        {kGrid, {}, "Types the character in the ASCII column", "", "Any printable character"},
        {kGrid, {Qt::Key_Insert, kCtrl | kShift | Qt::Key_I}, "Switches between overwriting and inserting", "insertMode"},
        {kGrid, {Qt::Key_Delete}, "Deletes the selection, or the byte at the cursor", "delete"},
        {kGrid, {Qt::Key_Backspace}, "Deletes the selection, or the byte before the cursor"},
        {kGrid, {kCtrl | Qt::Key_Z}, "Undoes the last command", "undo"},
        {kGrid, {kCtrl | Qt::Key_Y, kCtrl | kShift | Qt::Key_Z}, "Makes the undone command again", "redo"},
        {kGrid, {kCtrl | Qt::Key_X, kShift | Qt::Key_Delete}, "Cuts the selection to the clipboard", "cut"},
        {kGrid, {kCtrl | Qt::Key_C, kCtrl | Qt::Key_Insert}, "Copies the selection as its column shows it", "copy"},
        {kGrid, {kCtrl | Qt::Key_V, kShift | Qt::Key_Insert}, "Pastes as the cursor's column reads it", "paste"},
        // Finding
        {kGrid, {kCtrl | Qt::Key_F}, "Finds bytes or text", "find"},
        {kGrid, {Qt::Key_F3}, "Finds the next match", "findNext"},
        {kGrid, {kShift | Qt::Key_F3}, "Finds the previous match", "findPrevious"},
        {kGrid, {kCtrl | Qt::Key_G}, "Goes to an offset", "goTo"},
        // Bookmarks
        {kGrid, {kCtrl | Qt::Key_B}, "Sets a bookmark on the cursor's byte, or clears it", "toggleBookmark"},
        {kGrid, {Qt::Key_F2, Qt::ALT | Qt::Key_Down}, "Goes to the next bookmark"},
        {kGrid, {kShift | Qt::Key_F2, Qt::ALT | Qt::Key_Up}, "Goes to the previous bookmark"},
        // The grid's own windows
        {kGrid, {kCtrl | Qt::Key_H}, "Opens the Replace window", "replace"},
        {kGrid, {kCtrl | Qt::Key_I}, "Opens the value inspector", "inspector"},
        {kGrid, {kCtrl | kShift | Qt::Key_K}, "Opens the Checksums window", "checksums"},
        {kGrid, {kCtrl | kShift | Qt::Key_O}, "Opens the Byte operation window", "byteOperation"},
        {kGrid, {kCtrl | kShift | Qt::Key_T}, "Opens the Strings window", "strings"},
        {kGrid, {kCtrl | kShift | Qt::Key_E}, "Opens the Statistics window", "statistics"},
        {kGrid, {kCtrl | kShift | Qt::Key_B}, "Opens the Bookmarks window", "bookmarks"},
        {kGrid, {Qt::Key_F1}, "Opens this list of keys", "keys"},
        {kGrid, {kShift | Qt::Key_F10}, "Opens the context menu at the cursor"},
        {kGrid, {kCtrl | kShift | Qt::Key_L}, "Says where the cursor is, for a screen reader"},
        {kGrid, {kCtrl | kShift | Qt::Key_W}, "Moves to the overview of the whole buffer, beside the scroll bar"},
        {"Dialog", {Qt::Key_Tab, kShift | Qt::Key_Tab}, "Moves to the next or the previous control"},
        {"Replace window", {Qt::Key_Return}, "Finds the next match"},
        {"Replace window", {Qt::ALT | Qt::Key_N}, "Finds the next match"},
        {"Replace window", {Qt::ALT | Qt::Key_R}, "Replaces the selected match and selects the next"},
        {"Replace window", {Qt::ALT | Qt::Key_A}, "Replaces every match"},
        {"Replace window", {Qt::Key_Escape}, "Closes the window; the grid has the keys again"},
        {"Value inspector", {Qt::Key_Return}, "Writes the field's value at the cursor"},
        {"Value inspector", {Qt::ALT | Qt::Key_I, Qt::ALT | Qt::Key_B}, "Reads little-endian or big-endian"},
        {"Value inspector", {Qt::Key_Escape}, "Closes the window; the grid has the keys again"},
        {"Overview", {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End}, "Moves the marker by a block, a tenth of the buffer, or to either end"},
        {"Overview", {Qt::Key_Return}, "Shows the marker's block in the grid"},
        {"Overview", {Qt::Key_Escape}, "Goes back to the grid"},
        {"Strings window", {Qt::Key_Return}, "Selects the string in the grid"},
        {"Byte operation window", {Qt::Key_Return}, "Applies the operation (in Key)"},
        {"Bookmarks window", {Qt::Key_Return}, "Moves the grid's cursor to the bookmark"},
        {"Bookmarks window", {Qt::Key_F2}, "Edits the bookmark's name in the list"},
        {"Bookmarks window", {Qt::Key_Delete}, "Clears the bookmark"},
        {"Checksums, Strings, Statistics, Bookmarks, Byte operation", {Qt::Key_Escape}, "Closes the window; the grid has the keys again"},
        {"Find, Go To", {Qt::Key_Return, Qt::Key_Escape}, "Searches or goes there; cancels"},
        {"Keys window", {Qt::Key_Escape}, "Closes this list"},
    };
    // clang-format on
    return table;
}

// Scans the rows in table order and compares names exactly, case included: "findNext" is found,
// "findnext" is not. The caller gets a pointer into the static table and must not delete it.
const KeyEntry* keyEntry(std::string_view command) {
    // Iterating by reference is essential, since the address of a loop copy would dangle once
    // returned.
    for (const KeyEntry& entry : keyTable()) {
        if (command == entry.command) {
            return &entry;
        }
    }
    // An unknown command is an ordinary result, so callers have to test for null.
    return nullptr;
}

// Gives the first key listed in the command's row, so the order of keys within a row matters:
// "redo" yields Ctrl+Y, not Ctrl+Shift+Z.
QKeySequence keyFor(std::string_view command) {
    const KeyEntry* entry = keyEntry(command);
    // The null test must come before the look at the keys. An unknown command and a row without
    // keys both end as an empty sequence.
    return entry != nullptr && !entry->keys.empty() ? entry->keys.front() : QKeySequence();
}

// A row's own text wins over its key list, which serves ranges that no list of sequences could
// express, such as "Any printable character".
QString keysTextOf(const KeyEntry& entry) {
    // Reads the first character without a null test, so the field must point to a string, even if
    // an empty one.
    if (*entry.keysText != '\0') {
        return QString::fromUtf8(entry.keysText);
    }
    QStringList keys;
    for (const QKeySequence& key : entry.keys) {
        // Native text follows the platform's way of writing shortcuts, so the result is for
        // display and not for storing or comparing.
        keys << key.toString(QKeySequence::NativeText);
    }
    // The redo row, for example, reads "Ctrl+Y, Ctrl+Shift+Z" on Windows or Linux in English; a
    // single key gets no separator.
    return keys.join(QStringLiteral(", "));
}

} // namespace bytegrid
