// Where the cursor's cell is on the screen, for what opens at the cursor from the keyboard
// (the context menu by Shift+F10 or the Menu key).
#pragma once

#include <QPoint>
#include <QRect>

namespace bytegrid {

class GridView;

// The cursor's cell in the viewport's coordinates; empty when it is scrolled out of view.
[[nodiscard]] QRect cursorCellRect(const GridView& view);

// Where a menu opened from the keyboard stands: under the cursor's cell, else under the
// viewport's top left corner. In global coordinates.
[[nodiscard]] QPoint keyboardMenuPosition(const GridView& view);

} // namespace bytegrid
