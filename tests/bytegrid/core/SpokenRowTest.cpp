// The cursor's row as a screen reader reads it: the painted cells without margins, and the
// mapping between cursor places, text positions and the selection.
#include "bytegrid/core/SpokenRow.h"

#include "bytegrid/GridTestData.h"

#include <gtest/gtest.h>

namespace bytegrid {
namespace {

class SpokenRowTest : public ::testing::Test {
protected:
    void show(const std::vector<unsigned char>& bytes, UnitSize unit, int columns,
              bool address = true) {
        buffer.assign(bytes);
        document.attach(&buffer.variant);
        layout.setUnitSize(unit);
        layout.setRequestedColumns(columns);
        layout.setMinimumAddressDigits(4);
        layout.setAddressShown(address);
        layout.setDataLength(document.length());
        layout.setAppendPlace(true);
    }

    OwnedBuffer buffer;
    Document document;
    Layout layout;
};

TEST_F(SpokenRowTest, TheTextIsThePaintedRow) {
    show({0x4D, 0x5A, 0x90, 0x41, 0x42}, UnitSize::Byte, 4);
    EXPECT_EQ(spokenRowText(document, layout, 0, true), "0000  4D 5A 90 41  MZ.A");
    EXPECT_EQ(spokenRowText(document, layout, 1, false), "0004  42           B   ");
    show({0x01, 0x02, 0x03}, UnitSize::Word, 2, false);
    EXPECT_EQ(spokenRowText(document, layout, 0, true), "0201   03");
}

TEST_F(SpokenRowTest, PlacesAndPositionsMapBothWays) {
    struct Case {
        UnitSize unit;
        bool address;
        GridPosition place;
        int position;
    };
    const std::vector<Case> cases = {
        {UnitSize::Byte, true, {0, 0, Area::Hex}, 6},
        {UnitSize::Byte, true, {0, 1, Area::Hex}, 7},
        {UnitSize::Byte, true, {3, 1, Area::Hex}, 16},
        {UnitSize::Byte, true, {2, 0, Area::Ascii}, 21},
        {UnitSize::Byte, false, {1, 0, Area::Hex}, 3},
        {UnitSize::Byte, true, {4, 0, Area::Hex}, 6}, // the append place, on a row of its own
        // A word's first byte is its right digit pair.
        {UnitSize::Word, true, {0, 0, Area::Hex}, 8},
        {UnitSize::Word, true, {1, 1, Area::Hex}, 7},
        {UnitSize::Word, true, {2, 1, Area::Hex}, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        show({1, 2, 3, 4}, c.unit, c.unit == UnitSize::Byte ? 4 : 2, c.address);
        EXPECT_EQ(spokenPositionOf(layout, c.place), c.position);
        EXPECT_EQ(placeAtSpoken(layout, layout.rowOf(c.place.offset), c.position), c.place);
    }
    show({1, 2, 3, 4}, UnitSize::Byte, 4);
    for (int position : {-1, 0, 3, 4, 5, 8, 17, 18, 99}) { // address, gaps, outside
        EXPECT_EQ(placeAtSpoken(layout, 0, position), std::nullopt) << position;
    }
}

TEST_F(SpokenRowTest, TheSelectionCoversWhatFallsInTheRow) {
    show(std::vector<unsigned char>(12, 0x41), UnitSize::Byte, 8);
    EXPECT_EQ(spokenSelection(layout, 0, {1, 3}, Area::Hex), (TextSpan{9, 14}));
    EXPECT_EQ(spokenSelection(layout, 0, {1, 3}, Area::Ascii), (TextSpan{32, 34}));
    // Across two rows, each gets its part.
    EXPECT_EQ(spokenSelection(layout, 0, {6, 10}, Area::Hex), (TextSpan{24, 29}));
    EXPECT_EQ(spokenSelection(layout, 1, {6, 10}, Area::Hex), (TextSpan{6, 11}));
    EXPECT_EQ(spokenSelection(layout, 1, {0, 8}, Area::Hex), std::nullopt);
    // Part of a word selects the whole word in the hex column.
    show(std::vector<unsigned char>(8, 0x41), UnitSize::Word, 4);
    EXPECT_EQ(spokenSelection(layout, 0, {3, 4}, Area::Hex), (TextSpan{11, 15}));
}

} // namespace
} // namespace bytegrid
