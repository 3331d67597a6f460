// Where the cursor keys lead, per unit, in a table: from a place, a motion, to a place.
#include "bytegrid/core/CursorMotion.h"

#include <gtest/gtest.h>

#include <ostream>

namespace bytegrid {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in GridPosition's own
// namespace and not in the unnamed one below. A failing case then reads "hex 19L" for the low
// digit of byte 19.
void PrintTo(const GridPosition& p, std::ostream* os) {
    *os << (p.area == Area::Hex ? "hex " : "ascii ") << p.offset << (p.nibble == 0 ? "H" : "L");
}

namespace {

// Nibble 0 is the high digit of the byte, 1 the low one.
constexpr GridPosition hex(std::uint64_t offset, int nibble) {
    return {offset, nibble, Area::Hex};
}
constexpr GridPosition ascii(std::uint64_t offset) {
    return {offset, 0, Area::Ascii};
}

// One row of a motion table. Each row names its own starting place, so rows don't depend on each
// other and can be added or reordered freely.
struct MotionCase {
    const char* what;
    GridPosition from;
    Motion motion;
    GridPosition to;
    // Stands last with a default so that rows whose motion isn't by page can leave it out.
    std::uint64_t pageRows = 1;
};

// Sets all four values each time, so one Layout can serve several setups in a test without
// leftovers from the one before. It leaves the ASCII column's setting alone.
Layout& configure(Layout& layout, UnitSize unit, int columns, std::uint64_t length, bool append) {
    layout.setUnitSize(unit);
    layout.setRequestedColumns(columns);
    layout.setDataLength(length);
    layout.setAppendPlace(append);
    return layout;
}

// Uses EXPECT, so one wrong row doesn't hide the ones after it; the text in "what" tells which row
// failed.
void expectMotions(const Layout& layout, std::initializer_list<MotionCase> cases) {
    for (const MotionCase& c : cases) {
        EXPECT_EQ(movePlace(layout, c.from, c.motion, c.pageRows), c.to) << c.what;
    }
}

TEST(CursorMotion, BytesStepThroughDigitsAndReachTheAppendPlace) {
    Layout layout;
    configure(layout, UnitSize::Byte, 8, 20, true); // rows 0..2; the append place is 20
    // With 8 columns the rows start at 0, 8 and 16. Down from 13 would reach 21, past the append
    // place, and lands on 20; from 17 there is no row below, so the cursor stays. A page of 9 rows
    // from byte 1 stops in the last row but keeps its column: 1 + 2 * 8 = 17.
    expectMotions(layout,
                  {
                      {"right to the low digit", hex(0, 0), Motion::Right, hex(0, 1)},
                      {"right to the next byte", hex(0, 1), Motion::Right, hex(1, 0)},
                      {"right onto the append place", hex(19, 1), Motion::Right, hex(20, 0)},
                      {"no further", hex(20, 0), Motion::Right, hex(20, 0)},
                      {"left at the start", hex(0, 0), Motion::Left, hex(0, 0)},
                      {"left to the low digit", hex(1, 0), Motion::Left, hex(0, 1)},
                      {"down keeps the column", hex(3, 1), Motion::Down, hex(11, 1)},
                      {"down past the end", hex(13, 0), Motion::Down, hex(20, 0)},
                      {"down on the last row", hex(17, 0), Motion::Down, hex(17, 0)},
                      {"up on the first row", hex(3, 0), Motion::Up, hex(3, 0)},
                      {"up", hex(11, 1), Motion::Up, hex(3, 1)},
                      {"row start", hex(13, 1), Motion::RowStart, hex(8, 0)},
                      {"row end", hex(9, 0), Motion::RowEnd, hex(15, 1)},
                      {"row end, last row", hex(16, 0), Motion::RowEnd, hex(20, 0)},
                      {"start", hex(13, 1), Motion::Start, hex(0, 0)},
                      {"end", hex(3, 1), Motion::End, hex(20, 0)},
                      {"page down", hex(1, 0), Motion::PageDown, hex(17, 0), 2},
                      {"page down, clamped", hex(1, 0), Motion::PageDown, hex(17, 0), 9},
                      {"page up, clamped", hex(17, 1), Motion::PageUp, hex(1, 1), 9},
                      {"ASCII right", ascii(19), Motion::Right, ascii(20)},
                      {"ASCII right at the end", ascii(20), Motion::Right, ascii(20)},
                      {"ASCII left", ascii(8), Motion::Left, ascii(7)},
                      {"ASCII row end", ascii(8), Motion::RowEnd, ascii(15)},
                      {"ASCII end", ascii(2), Motion::End, ascii(20)},
                  });
    // The last valid place is now the low digit of byte 19, so End goes to a digit that it passes
    // over when there is an append place.
    configure(layout, UnitSize::Byte, 8, 20, false); // read-only: no append place
    expectMotions(layout, {{"right at the last digit", hex(19, 1), Motion::Right, hex(19, 1)},
                           {"end", hex(0, 0), Motion::End, hex(19, 1)},
                           {"ASCII end", ascii(0), Motion::End, ascii(19)}});
}

// A word is shown with its higher byte first, so reading order and offset order differ. Word 0
// goes (1,0), (1,1), (0,0), (0,1), and the next digit to the right is the first of byte 3.
TEST(CursorMotion, WordsGoThroughTheirBytesBackwards) {
    Layout layout;
    configure(layout, UnitSize::Word, 4, 9, true); // word 4 holds byte 8 and the append place
    // The first digit of the last word belongs to byte 9, which doesn't exist yet, and its last
    // digit to byte 8. That is why End gives offset 9 while Right stops at the low digit of byte
    // 8.
    expectMotions(layout,
                  {
                      {"digit 0 to 1", hex(1, 0), Motion::Right, hex(1, 1)},
                      {"digit 1 to 2: the first byte", hex(1, 1), Motion::Right, hex(0, 0)},
                      {"last digit to the next word", hex(0, 1), Motion::Right, hex(3, 0)},
                      {"back over a word's edge", hex(3, 0), Motion::Left, hex(0, 1)},
                      {"into the append unit", hex(6, 1), Motion::Right, hex(9, 0)},
                      {"the append unit's last digit", hex(8, 1), Motion::Right, hex(8, 1)},
                      {"end: the append unit's first digit", hex(0, 0), Motion::End, hex(9, 0)},
                      {"start", hex(8, 0), Motion::Start, hex(1, 0)},
                      {"row end", hex(1, 0), Motion::RowEnd, hex(6, 1)},
                  });
    // Without an append place, byte 9 has no valid digit. Word 4 then begins at byte 8, and
    // motions into and out of it must skip the two blank digits.
    configure(layout, UnitSize::Word, 4, 9, false);
    expectMotions(layout,
                  {
                      {"row start skips the missing byte", hex(8, 1), Motion::RowStart, hex(8, 0)},
                      {"left out of the partial word", hex(8, 0), Motion::Left, hex(6, 1)},
                      {"right into it", hex(6, 1), Motion::Right, hex(8, 0)},
                      {"end", hex(0, 0), Motion::End, hex(8, 1)},
                  });
    // Eight bytes fill both double words of the row, so the append unit is a whole new unit over
    // bytes 8 to 11. Its first digit is that of byte 11, reached by End and by Down from byte 3 (3
    // + 8).
    configure(layout, UnitSize::DoubleWord, 2, 8, true);
    expectMotions(layout, {{"through a double word", hex(0, 1), Motion::Right, hex(7, 0)},
                           {"end", hex(0, 0), Motion::End, hex(11, 0)},
                           {"down into the append unit", hex(3, 0), Motion::Down, hex(11, 0)}});
}

// An edge lies between bytes and runs from 0 to the length, so it has no digit and needs no append
// place. RowEnd from 9 therefore gives 16, one past byte 15, where the cursor would stop on byte
// 15 itself.
TEST(CursorMotion, SelectionEdgesMoveByBytesOrUnits) {
    Layout layout;
    configure(layout, UnitSize::Byte, 8, 20, true);
    EXPECT_EQ(moveEdge(layout, 19, Motion::Right, 1), 20u);
    EXPECT_EQ(moveEdge(layout, 20, Motion::Right, 1), 20u);
    EXPECT_EQ(moveEdge(layout, 0, Motion::Left, 1), 0u);
    EXPECT_EQ(moveEdge(layout, 5, Motion::Down, 1), 13u);
    // 15 + 8 is 23, which is cut back to the length.
    EXPECT_EQ(moveEdge(layout, 15, Motion::Down, 1), 20u);
    // On the first row Up takes the edge to the start of the data, whereas the cursor would stay
    // where it is.
    EXPECT_EQ(moveEdge(layout, 5, Motion::Up, 1), 0u);
    EXPECT_EQ(moveEdge(layout, 9, Motion::RowStart, 1), 8u);
    EXPECT_EQ(moveEdge(layout, 9, Motion::RowEnd, 1), 16u);
    EXPECT_EQ(moveEdge(layout, 17, Motion::RowEnd, 1), 20u);
    EXPECT_EQ(moveEdge(layout, 1, Motion::PageDown, 2), 17u);
    EXPECT_EQ(moveEdge(layout, 9, Motion::End, 1), 20u);
    // The edge is first brought back to 20 and then moved one byte.
    EXPECT_EQ(moveEdge(layout, 99, Motion::Left, 1), 19u) << "from past the end";
    // In words an edge goes to the next unit boundary in its direction, even from inside a unit: 1
    // goes right to 2, and 3 goes left to 2. From 8 the boundary would be 10, past the 9 bytes.
    configure(layout, UnitSize::Word, 4, 9, true);
    EXPECT_EQ(moveEdge(layout, 1, Motion::Right, 1), 2u);
    EXPECT_EQ(moveEdge(layout, 2, Motion::Right, 1), 4u);
    EXPECT_EQ(moveEdge(layout, 8, Motion::Right, 1), 9u) << "clamped to the length";
    EXPECT_EQ(moveEdge(layout, 3, Motion::Left, 1), 2u);
    EXPECT_EQ(moveEdge(layout, 2, Motion::Left, 1), 0u);
}

TEST(CursorMotion, ClampingFindsAValidPlace) {
    Layout layout;
    configure(layout, UnitSize::Byte, 8, 20, true);
    EXPECT_EQ(clampPlace(layout, hex(25, 1)), hex(20, 0));
    // In byte mode the append place has a high digit only, so the low one falls back to it.
    EXPECT_EQ(clampPlace(layout, hex(20, 1)), hex(20, 0));
    EXPECT_EQ(clampPlace(layout, ascii(30)), ascii(20));
    // This stays off for the rest of the test, as configure doesn't set it.
    layout.setAsciiRequested(false);
    EXPECT_EQ(clampPlace(layout, ascii(3)), hex(3, 0)) << "no ASCII column";
    configure(layout, UnitSize::Word, 4, 0, false);
    // clampPlace returns a place even when none is valid, so its result can't tell a caller that
    // the grid is empty. firstPlace can: it returns nullopt here.
    EXPECT_EQ(clampPlace(layout, hex(5, 1)), hex(0, 0)) << "nothing valid at all";
    EXPECT_EQ(firstPlace(layout, Area::Hex), std::nullopt);
    configure(layout, UnitSize::Word, 4, 0, true);
    EXPECT_EQ(firstPlace(layout, Area::Hex), hex(1, 0)) << "an empty buffer's append unit";
}

} // namespace
} // namespace bytegrid
