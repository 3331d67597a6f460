// What a screen reader says as the cursor moves and the bytes change: short phrases, because a
// user hears one at every key. The unit under the cursor as the grid writes it, then the
// cursor's offset in hex without leading zeros ("4D, 1F"); in the ASCII column the character
// first ("M, 4D, 1F"); on the low digit of a byte ", second digit"; at the append place
// "end, 20"; on a bookmarked byte ", bookmarked" after it. Plain C++, testable without widgets.
#pragma once

#include "bytegrid/core/ByteRange.h"
#include "bytegrid/core/Document.h"
#include "bytegrid/core/GridPosition.h"
#include "bytegrid/core/Layout.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bytegrid {

// The unit that holds offset, as the hex column writes it ("4D", "5A4D"); the bytes a short
// last unit lacks are left out. Empty past the end.
[[nodiscard]] std::string spokenUnit(const Document& document, const Layout& layout,
                                     std::uint64_t offset, bool upperCase);

// "4D, 1F", "M, 4D, 1F", "4D, 1F, second digit", "end, 20", "4D, 1F, bookmarked".
[[nodiscard]] std::string spokenPlace(const Document& document, const Layout& layout,
                                      const GridPosition& place, bool upperCase);

// "Selected 4 bytes from 1F", "Selected 1 byte from 0".
[[nodiscard]] std::string spokenSelection(ByteRange selection, bool upperCase);

// Everything at once, for the key that asks where the cursor is:
// "Offset 1F, value 4D, bookmark header, selected 4 bytes, overwrite".
[[nodiscard]] std::string spokenWhereAmI(const Document& document, const Layout& layout,
                                         const GridPosition& place,
                                         std::optional<ByteRange> selection, bool insertMode,
                                         bool readOnly, bool upperCase);

} // namespace bytegrid
