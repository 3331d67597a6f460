// Where the cursor keys lead, free of widgets: over the layout's valid places for the cursor
// itself, and over edges between bytes (0 .. length) for the moving end of a selection.
#pragma once

#include "bytegrid/core/GridPosition.h"
#include "bytegrid/core/Layout.h"

#include <cstdint>
#include <optional>

namespace bytegrid {

enum class Motion { Left, Right, Up, Down, RowStart, RowEnd, PageUp, PageDown, Start, End };

// Left and Right step over digits in the hex column (in the order they are shown, so through a
// word's bytes backwards) and over bytes in the ASCII column; Up and Down keep the column; a
// step that would leave the valid places stays put, except that Down, Page Down and End from
// before the last row reach the last place. pageRows is the height of a page.
[[nodiscard]] GridPosition movePlace(const Layout& layout, const GridPosition& from, Motion motion,
                                     std::uint64_t pageRows);

// The selection's moving edge: by bytes, or by units for words and double words; row starts
// and ends; clamped to 0 .. length.
[[nodiscard]] std::uint64_t moveEdge(const Layout& layout, std::uint64_t edge, Motion motion,
                                     std::uint64_t pageRows);

// The first and last valid places of an area; nothing when there is none (no bytes and no
// append place, or no ASCII column).
[[nodiscard]] std::optional<GridPosition> firstPlace(const Layout& layout, Area area);
[[nodiscard]] std::optional<GridPosition> lastPlace(const Layout& layout, Area area);
// Where typing would add to the end: the append place (for words, the unit's first digit), or
// the last place of a grid without one.
[[nodiscard]] std::optional<GridPosition> endPlace(const Layout& layout, Area area);

// A valid place as near as can be to the given one (the ASCII column turns into the hex one
// when it is not shown); offset 0 when there is none.
[[nodiscard]] GridPosition clampPlace(const Layout& layout, const GridPosition& place);

} // namespace bytegrid
