// The cursor's row as a screen reader gets it through the text interface: the row's cells as
// the view paints them (address, values, characters), its margins left out. Text positions are
// cells, so a place in the row and a position in its text map both ways through the layout,
// and a character's rectangle is its cell. Plain C++, testable without widgets.
#pragma once

#include "bytegrid/core/ByteRange.h"
#include "bytegrid/core/Document.h"
#include "bytegrid/core/GridPosition.h"
#include "bytegrid/core/Layout.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bytegrid {

struct TextSpan {
    int start = 0;
    int end = 0; // one past the last character

    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// Every cell of the row up to the end of its last column; blanks where nothing is drawn.
[[nodiscard]] std::string spokenRowText(const Document& document, const Layout& layout,
                                        std::uint64_t row, bool upperCase);

// The text position of a cursor place, in the text of the place's row.
[[nodiscard]] int spokenPositionOf(const Layout& layout, const GridPosition& place);

// The valid place at a text position of the row, nothing for the address, gaps and blanks.
[[nodiscard]] std::optional<GridPosition> placeAtSpoken(const Layout& layout, std::uint64_t row,
                                                        int position);

// Where the selected bytes fall in the row, in the cursor's column: whole units in the hex
// column (a word's bytes show in reverse order, so part of a unit is no run of text), single
// characters in the ASCII column. Nothing when no selected byte is in the row.
[[nodiscard]] std::optional<TextSpan> spokenSelection(const Layout& layout, std::uint64_t row,
                                                      ByteRange selection, Area area);

} // namespace bytegrid
