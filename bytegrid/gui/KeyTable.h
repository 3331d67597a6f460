// Every key of the grid and of its own windows, in one table: the Keys window (F1) lists it,
// and the context menu takes each entry's shortcut from it, so that the two never differ. A
// window or command that gains a key adds one line here.
#pragma once

#include <QKeySequence>
#include <QString>

#include <string_view>
#include <vector>

namespace bytegrid {

struct KeyEntry {
    const char* place;              // where the key works: "Grid", "Replace window", ...
    std::vector<QKeySequence> keys; // the first is the context menu's shortcut
    const char* does;
    const char* command = "";  // the context menu's handle for it: "find"; empty for none
    const char* keysText = ""; // written instead of keys, for a family of keys
};

[[nodiscard]] const std::vector<KeyEntry>& keyTable();
// The entry of a command of the context menu; null when the table has none.
[[nodiscard]] const KeyEntry* keyEntry(std::string_view command);
// The shortcut of a command of the context menu; empty when the table has none.
[[nodiscard]] QKeySequence keyFor(std::string_view command);
// The keys as the context menu writes them ("Ctrl+F, Ctrl+Insert"), or the entry's own text.
[[nodiscard]] QString keysTextOf(const KeyEntry& entry);

} // namespace bytegrid
