// The grid's context menu: undo and redo, cut, copy as hex or as text, paste (as the column
// reads it, as hex, as text), delete, find, find next and previous, go to, select all, and the
// insert mode, and the grid's own windows. Built afresh for each use, with each command enabled
// only where it can act.
#pragma once

#include "bytegrid/core/EditSession.h"
#include "bytegrid/gui/ClipboardController.h"
#include "bytegrid/gui/SearchController.h"

#include <QMenu>

#include <functional>
#include <memory>

namespace bytegrid {

// Open the grid's own windows; a missing one is left out of the menu.
struct ToolWindows {
    std::function<void()> inspector;
    std::function<void()> replace;
    std::function<void()> checksums;
    std::function<void()> strings;
    std::function<void()> statistics;
    std::function<void()> bookmarks;
    std::function<void()> toggleBookmark;
    std::function<void()> byteOperation;
    std::function<void()> keys;
};

// after runs once a command has been carried out, for the view to show the new state.
[[nodiscard]] std::unique_ptr<QMenu>
createContextMenu(EditSession& session, ClipboardController& clipboard, SearchController& search,
                  const ToolWindows& tools, std::function<void()> after, QWidget* parent);

} // namespace bytegrid
