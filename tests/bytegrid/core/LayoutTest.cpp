// The grid's geometry. Expected values are derived from the layout's named cell counts: a row
// is margin, address, gap, units separated by one space, gap, ASCII, margin.
#include "bytegrid/core/Layout.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace bytegrid {
namespace {

// Width and height differ, so a mix-up of the two axes would change the results. With ten pixels
// to a cell the cell count can be read off a pixel value: 770 pixels are 77 cells.
constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;

// The first cell of the hex area with an address column of the given width.
constexpr int hexStart(int addressDigits) {
    // With 8 digits this is 1 + 8 + 2 = 11. It holds only while the address is shown, and the
    // argument must be the width really displayed, which grows with the data length.
    return Layout::kMarginCells + addressDigits + Layout::kAddressGapCells;
}

// Sets neither the viewport width nor the append place: a test of automatic columns must give the
// width itself, and an append place set earlier is not reset by a second call on the same layout.
// The minimum of 8 digits keeps the hex area at hexStart(8) for lengths up to 2^32.
void configure(Layout& layout, UnitSize unit, int columns, std::uint64_t length) {
    layout.setUnitSize(unit);
    layout.setRequestedColumns(columns);
    layout.setMinimumAddressDigits(8);
    layout.setAddressShown(true);
    layout.setAsciiRequested(true);
    layout.setCellSize(kCellWidth, kCellHeight);
    layout.setDataLength(length);
}

struct AutomaticCase {
    UnitSize unit;
    int width; // viewport pixels
    int columns;
};

class LayoutAutomaticColumns : public ::testing::TestWithParam<AutomaticCase> {};

// The width is divided into whole cells, the fixed ones are taken off and the rest is shared out:
// words at 500 pixels have 50 - 11 = 39 cells, enough for 7 units of 5. A width too small for one
// unit still gives one column, as 160 pixels do for bytes (16 - 13 = 3 cells of the 4 needed).
TEST_P(LayoutAutomaticColumns, FitTheWidthWithinOneToHundred) {
    const AutomaticCase c = GetParam();
    Layout layout;
    configure(layout, c.unit, Layout::kAutomaticColumns, 1000);
    layout.setViewportWidth(c.width);
    EXPECT_EQ(layout.columns(), c.columns);
    // The computed count must not replace the request, or later width changes would no longer be
    // followed.
    EXPECT_EQ(layout.requestedColumns(), Layout::kAutomaticColumns);
}

// Bytes: 13 fixed cells (2 margins, 8 address digits, 2 + 2 gaps, less the space the last unit
// lacks) and 4 per unit (2 digits, a space, an ASCII character). Words: 11 fixed, 5 per unit.
// Double words: 11 fixed, 9 per unit.
INSTANTIATE_TEST_SUITE_P(
    Widths, LayoutAutomaticColumns,
    ::testing::Values(
        AutomaticCase{UnitSize::Byte, 0, 1}, AutomaticCase{UnitSize::Byte, 160, 1},
        AutomaticCase{UnitSize::Byte, 210, 2}, AutomaticCase{UnitSize::Byte, 500, 9},
        AutomaticCase{UnitSize::Byte, 769, 15}, AutomaticCase{UnitSize::Byte, 770, 16},
        AutomaticCase{UnitSize::Byte, 4129, 99}, AutomaticCase{UnitSize::Byte, 4130, 100},
        AutomaticCase{UnitSize::Byte, 100000, 100}, AutomaticCase{UnitSize::Word, 500, 7},
        AutomaticCase{UnitSize::Word, 5110, 100}, AutomaticCase{UnitSize::DoubleWord, 500, 4},
        AutomaticCase{UnitSize::DoubleWord, 100, 1}));

// Over a sweep of widths, the automatic count is the largest that fits (unless clamped).
TEST(Layout, AutomaticColumnsAreTheMostThatFit) {
    for (const UnitSize unit : {UnitSize::Byte, UnitSize::Word, UnitSize::DoubleWord}) {
        // A step of 37 shares no factor with the cell width of 10, so the sweep meets each
        // remainder of a partly visible cell. It also passes 4130 and 5110 pixels, where bytes and
        // words reach the upper limit; double words would need 9110.
        for (int width = 0; width < 6000; width += 37) {
            Layout layout;
            configure(layout, unit, Layout::kAutomaticColumns, 1000);
            layout.setViewportWidth(width);
            // Has to be read before the request below replaces automatic mode. From there on
            // contentWidth() measures a fixed count: bytes at width 777 give 16 columns, 770
            // pixels wide, while 17 would take 810.
            const int columns = layout.columns();
            ASSERT_GE(columns, Layout::kMinColumns);
            ASSERT_LE(columns, Layout::kMaxColumns);
            layout.setRequestedColumns(columns);
            // A single column is given even when it does not fit, at width 0 for instance, so the
            // minimum says nothing about the content width.
            if (columns > Layout::kMinColumns) {
                EXPECT_LE(layout.contentWidth(), width)
                    << "unit " << bytesOf(unit) << " width " << width;
            }
            // At the maximum a request for one more is clamped back, and the content may well be
            // narrower than the viewport, so there is nothing to compare.
            if (columns < Layout::kMaxColumns) {
                layout.setRequestedColumns(columns + 1);
                EXPECT_GT(layout.contentWidth(), width)
                    << "unit " << bytesOf(unit) << " width " << width;
            }
        }
    }
}

TEST(Layout, GivenColumnsAreClampedAndAsciiOnlyForBytes) {
    Layout layout;
    configure(layout, UnitSize::Byte, 0, 10);
    layout.setRequestedColumns(250);
    EXPECT_EQ(layout.columns(), Layout::kMaxColumns);
    // A negative request is clamped like any other number out of range; it does not stand for
    // automatic columns.
    layout.setRequestedColumns(-3);
    EXPECT_EQ(layout.columns(), Layout::kMinColumns);

    // What is requested and what is shown are kept apart: the unit size only masks the request, so
    // going back to bytes brings the column back without another call.
    EXPECT_TRUE(layout.showsAscii());
    layout.setUnitSize(UnitSize::Word);
    EXPECT_FALSE(layout.showsAscii());
    EXPECT_TRUE(layout.asciiRequested()) << "the request survives the word unit";
    layout.setUnitSize(UnitSize::Byte);
    EXPECT_TRUE(layout.showsAscii());
}

// The expected digits are those of the last address in hex, length - 1, but no fewer than the
// minimum. An empty buffer has no last address and gets the minimum.
struct AddressCase {
    int minimum;
    std::uint64_t length;
    bool appendPlace;
    int digits;
};

TEST(Layout, AddressDigitsGrowWithTheLastAddress) {
    const AddressCase cases[] = {
        {4, 0, false, 4},
        {4, 0x10000, false, 4}, // last address 0xFFFF
        {4, 0x10001, false, 5},
        {4, 0x1000001, false, 7},
        {8, 0x10001, false, 8},
        {8, 0x100000000, false, 8}, // last address 0xFFFFFFFF
        {8, 0x100000001, false, 9},
        {8, UINT64_MAX, false, 16},
        // The append place's row may start at the length; it does not widen the others.
        {4, 0, true, 4},
        {4, 0xFFFF, true, 4},
        {4, 0x10000, true, 4},
        {4, 0x10001, true, 5},
        {8, 0x100000000, true, 8},
    };
    for (const AddressCase& c : cases) {
        Layout layout;
        configure(layout, UnitSize::Byte, 16, c.length);
        layout.setAppendPlace(c.appendPlace);
        // Must come after configure(), which sets the minimum to 8 and would hide the cases that
        // start from 4.
        layout.setMinimumAddressDigits(c.minimum);
        EXPECT_EQ(layout.addressDigits(), c.digits)
            << "minimum " << c.minimum << " length 0x" << std::hex << c.length << " append place "
            << c.appendPlace;
        // The minimum stays as it was set even where the column has grown: length 0x10001 shows 5
        // digits with a minimum of 4.
        EXPECT_EQ(layout.minimumAddressDigits(), c.minimum);
    }
}

struct RowCase {
    UnitSize unit;
    // Counted in units, not bytes: 3 columns of double words make a row of 12 bytes, so 25 bytes
    // take 3 rows.
    int columns;
    std::uint64_t length;
    std::uint64_t rows;
};

TEST(Layout, RowCountsIncludeAPartialLastRow) {
    const RowCase cases[] = {
        {UnitSize::Byte, 16, 0, 0},
        {UnitSize::Byte, 16, 1, 1},
        {UnitSize::Byte, 16, 16, 1},
        {UnitSize::Byte, 16, 17, 2},
        {UnitSize::Word, 8, 17, 2},       // 16 bytes a row
        {UnitSize::Word, 8, 3, 1},        // a word and a half
        {UnitSize::DoubleWord, 3, 25, 3}, // 12 bytes a row; the last row holds one byte
        {UnitSize::DoubleWord, 1, 4, 1},
        {UnitSize::Byte, 1, std::uint64_t{1} << 40, std::uint64_t{1} << 40},
        {UnitSize::DoubleWord, 100, UINT64_MAX, UINT64_MAX / 400 + 1},
    };
    for (const RowCase& c : cases) {
        Layout layout;
        configure(layout, c.unit, c.columns, c.length);
        // The longest length rules out rounding up by adding first: UINT64_MAX + 399 wraps to 398,
        // which would give 0 rows of 400 bytes. Dividing first leaves a remainder of 15, hence the
        // one extra row.
        EXPECT_EQ(layout.rowCount(), c.rows)
            << "unit " << bytesOf(c.unit) << " columns " << c.columns << " length " << c.length;
    }
}

struct HitCase {
    const char* what;
    int cell; // x in cells
    std::int64_t row;
    // Empty where no byte lies under the point, as in margins, gaps, the address and the missing
    // part of a last unit.
    std::optional<std::uint64_t> offset;
};

void expectHits(const Layout& layout, std::initializer_list<HitCase> cases) {
    for (const HitCase& c : cases) {
        // The middle of the cell, and its edges, give the same answer.
        for (const int dx : {0, kCellWidth / 2, kCellWidth - 1}) {
            const std::int64_t x = static_cast<std::int64_t>(c.cell) * kCellWidth + dx;
            // Rows are measured from the top of row 0, with no header or scroll position in
            // between, and in 64 bits.
            const std::int64_t y = c.row * kCellHeight + kCellHeight / 2;
            EXPECT_EQ(layout.offsetAt(x, y), c.offset) << c.what << " at x " << x;
        }
    }
}

// A word takes 5 cells, four digits and a space, and its high byte is drawn first: the right pair
// of word n is byte 2n, the left pair byte 2n + 1. In row 2 the third word starts at offset 36,
// the last byte, so only its right pair answers.
TEST(Layout, HitTestOfWordsIsLittleEndian) {
    Layout layout;
    configure(layout, UnitSize::Word, 8, 37); // 16 bytes a row; the last word is partial
    const int h = hexStart(8);
    expectHits(layout, {
                           {"left margin", 0, 0, std::nullopt},
                           {"address", 3, 0, std::nullopt},
                           {"left pair of word 0", h, 0, 1},
                           {"right pair of word 0", h + 3, 0, 0},
                           {"space after word 0", h + 4, 0, std::nullopt},
                           {"left pair of word 1", h + 5, 0, 3},
                           {"word 7, right pair", h + 7 * 5 + 2, 0, 14},
                           {"past the last word", h + 8 * 5, 0, std::nullopt},
                           {"row 1, word 0", h + 2, 1, 16},
                           {"partial word: missing byte", h + 2 * 5, 2, std::nullopt},
                           {"partial word: present byte", h + 2 * 5 + 2, 2, 36},
                           {"after the last byte", h + 3 * 5 + 2, 2, std::nullopt},
                           {"below the last row", h, 3, std::nullopt},
                       });
    EXPECT_EQ(layout.offsetAt(-1, 5), std::nullopt);
    // Integer division truncates toward zero, so -1 / 20 would give row 0, and this x lies on a
    // byte there. Negative coordinates have to be turned away before they are divided.
    EXPECT_EQ(layout.offsetAt(h * kCellWidth, -1), std::nullopt);
}

TEST(Layout, HitTestOfBytesCoversTheAsciiColumn) {
    Layout layout;
    configure(layout, UnitSize::Byte, 8, 20);
    const int h = hexStart(8);
    // Eight bytes take three cells each, but the last has no space after it: 11 + 24 - 1 + 2 = 36.
    const int ascii = h + 8 * 3 - 1 + Layout::kAsciiGapCells;
    expectHits(layout, {
                           {"byte 0", h + 1, 0, 0},
                           {"byte 7", h + 7 * 3, 0, 7},
                           {"gap before ASCII", ascii - 1, 0, std::nullopt},
                           {"ASCII 0", ascii, 0, 0},
                           {"ASCII 7", ascii + 7, 0, 7},
                           {"right margin", ascii + 8, 0, std::nullopt},
                           {"ASCII of row 2", ascii + 3, 2, 19},
                           {"ASCII past the end", ascii + 4, 2, std::nullopt},
                       });
    EXPECT_EQ(layout.asciiX(0), ascii * kCellWidth);
    EXPECT_EQ(layout.contentWidth(), (ascii + 8 + Layout::kMarginCells) * kCellWidth);

    // Hiding the address removes its gap as well, so the hex area follows the margin directly.
    layout.setAddressShown(false);
    expectHits(layout, {{"byte 0 without address", Layout::kMarginCells, 0, 0}});
}

TEST(Layout, HitTestBeyondTwoToTheThirtyOneRows) {
    Layout layout;
    configure(layout, UnitSize::Byte, 1, std::uint64_t{1} << 36);
    // One byte to a row makes the row number equal the offset. The last address, 0xFFFFFFFFF, has
    // 9 digits, which moves the hex area one cell right of where the minimum of 8 puts it, and y
    // is far beyond 32 bits.
    const std::int64_t row = (std::int64_t{1} << 36) - 1;
    EXPECT_EQ(layout.offsetAt(hexStart(9) * kCellWidth, row * kCellHeight), std::uint64_t(row));
}

} // namespace
} // namespace bytegrid

namespace bytegrid {
namespace {

// Cursor places and their hit tests, per unit: the digits of a unit name its bytes backwards.
struct PlaceCase {
    const char* what;
    int cell;
    std::int64_t row;
    std::optional<GridPosition> place;
};

// Checks both directions: the place found at a point must be drawn at the very cell that was hit.
// Hit testing and drawing therefore have to change together, or the cursor would appear beside the
// click. Only x is converted back; the row is covered by the offset.
void expectPlaces(const Layout& layout, std::initializer_list<PlaceCase> cases) {
    for (const PlaceCase& c : cases) {
        const std::int64_t x = static_cast<std::int64_t>(c.cell) * kCellWidth + kCellWidth / 2;
        const std::int64_t y = c.row * kCellHeight + 1;
        EXPECT_EQ(layout.positionAt(x, y), c.place) << c.what;
        if (c.place) {
            const int expectedX = c.place->area == Area::Ascii
                                      ? layout.asciiCellX(c.place->offset)
                                      : layout.digitX(c.place->offset, c.place->nibble);
            EXPECT_EQ(expectedX, c.cell * kCellWidth) << c.what << ": the cell drawn there";
        }
    }
}

// Nibble 0 is the high digit of the byte and 1 the low one, whatever the unit; it is not the
// digit's index within a word or double word.
constexpr GridPosition hexAt(std::uint64_t offset, int nibble) {
    return {offset, nibble, Area::Hex};
}

// The append place has the offset equal to the length, 17 here. For bytes it is a single hex cell,
// the high digit, plus one ASCII cell.
TEST(LayoutPlaces, BytesWithTheAppendPlace) {
    Layout layout;
    configure(layout, UnitSize::Byte, 8, 17); // the append place at 17: row 2, column 1
    layout.setAppendPlace(true);
    const int h = hexStart(8);
    const int ascii = h + 8 * 3 - 1 + Layout::kAsciiGapCells;
    expectPlaces(layout, {
                             {"byte 0, high digit", h, 0, hexAt(0, 0)},
                             {"byte 0, low digit", h + 1, 0, hexAt(0, 1)},
                             {"space", h + 2, 0, std::nullopt},
                             {"byte 9, low digit", h + 4, 1, hexAt(9, 1)},
                             {"byte 16", h, 2, hexAt(16, 0)},
                             {"append place", h + 3, 2, hexAt(17, 0)},
                             {"append place, low digit", h + 4, 2, std::nullopt},
                             {"past the append place", h + 6, 2, std::nullopt},
                             {"ASCII 16", ascii, 2, GridPosition{16, 0, Area::Ascii}},
                             {"ASCII append", ascii + 1, 2, GridPosition{17, 0, Area::Ascii}},
                             {"ASCII past it", ascii + 2, 2, std::nullopt},
                             {"below", h, 3, std::nullopt},
                         });
    EXPECT_EQ(layout.displayedRowCount(), 3u);
    // 16 bytes fill two rows exactly, so offset 16 falls into column 0 of a third. rowCount()
    // counts rows of data only; displayedRowCount() adds that row.
    layout.setDataLength(16);
    EXPECT_EQ(layout.displayedRowCount(), 3u) << "the append place begins a row of its own";
    EXPECT_EQ(layout.rowCount(), 2u);
    layout.setAppendPlace(false);
    EXPECT_EQ(layout.displayedRowCount(), 2u);
    layout.setDataLength(0);
    EXPECT_EQ(layout.displayedRowCount(), 0u);
    layout.setAppendPlace(true);
    EXPECT_EQ(layout.displayedRowCount(), 1u) << "an empty buffer can be typed into";
}

// With an append place, a partial last unit is completed by the places of its missing bytes: byte
// 8 has the right pair and offset 9 the left. No further unit is offered until that one is full.
TEST(LayoutPlaces, WordsAndDoubleWordsWithTheirAppendUnit) {
    Layout layout;
    configure(layout, UnitSize::Word, 4, 9); // the last word holds byte 8 only
    layout.setAppendPlace(true);
    const int h = hexStart(8);
    expectPlaces(layout, {
                             {"word 0, digit 0", h, 0, hexAt(1, 0)},
                             {"word 0, digit 1", h + 1, 0, hexAt(1, 1)},
                             {"word 0, digit 2", h + 2, 0, hexAt(0, 0)},
                             {"word 0, digit 3", h + 3, 0, hexAt(0, 1)},
                             {"word 1, digit 0", h + 5, 0, hexAt(3, 0)},
                             {"row 1, word 0, digit 3", h + 3, 1, hexAt(8, 1)},
                             {"its missing byte: the append unit", h, 1, hexAt(9, 0)},
                             {"the next word", h + 5, 1, std::nullopt},
                         });
    layout.setAppendPlace(false);
    expectPlaces(layout, {{"missing byte, read-only", h, 1, std::nullopt},
                          {"present byte, read-only", h + 2, 1, hexAt(8, 0)}});

    // Now the data ends on a unit boundary, so a whole new unit is offered, bytes 8 to 11. Its
    // first digit belongs to byte 11, so a valid place can lie several bytes past the length.
    configure(layout, UnitSize::DoubleWord, 2, 8);
    layout.setAppendPlace(true);
    expectPlaces(layout, {
                             {"dword 0, digit 0", h, 0, hexAt(3, 0)},
                             {"dword 0, digit 7", h + 7, 0, hexAt(0, 1)},
                             {"dword 1, digit 6", h + 9 + 6, 0, hexAt(4, 0)},
                             {"append unit, digit 0", h, 1, hexAt(11, 0)},
                             {"append unit, digit 7", h + 7, 1, hexAt(8, 1)},
                         });
    // The conversions by hand: unit 2 starts at 2 * 4 = 8 and digits 0 and 1 belong to its highest
    // byte, 8 + 3 = 11. In reverse 11 / 4 = 2, and the low nibble of the unit's lowest byte is its
    // last digit, 7.
    EXPECT_EQ(layout.hexPlace(2, 0), hexAt(11, 0));
    EXPECT_EQ(layout.unitOf(hexAt(11, 0)), 2u);
    EXPECT_EQ(layout.digitOf(hexAt(8, 1)), 7);
}

// Unlike positionAt(), this answers for points outside the cells too. Row and column are clamped
// separately: far right in row 1 stays in that row, at the low digit of byte 15, and row 99
// becomes row 2 with the column kept.
TEST(LayoutPlaces, NearestPlaceClampsIntoTheArea) {
    Layout layout;
    configure(layout, UnitSize::Byte, 8, 20);
    layout.setAppendPlace(true);
    const int h = hexStart(8);
    const auto at = [&](int cell, std::int64_t row, Area area) {
        return layout.nearestPosition(static_cast<std::int64_t>(cell) * kCellWidth,
                                      row * kCellHeight, area);
    };
    EXPECT_EQ(at(0, 0, Area::Hex), hexAt(0, 0)) << "left of the hex column";
    EXPECT_EQ(at(h + 2, 0, Area::Hex), hexAt(0, 1)) << "the space after a byte";
    EXPECT_EQ(at(500, 1, Area::Hex), hexAt(15, 1)) << "right of a row";
    EXPECT_EQ(at(h + 20, 2, Area::Hex), hexAt(20, 0)) << "past the end: the append place";
    EXPECT_EQ(at(h, 99, Area::Hex), hexAt(16, 0)) << "below the rows: the last row";
    EXPECT_EQ(at(h, -5, Area::Hex), hexAt(0, 0));
    EXPECT_EQ(at(0, 1, Area::Ascii), (GridPosition{8, 0, Area::Ascii}));
    EXPECT_EQ(at(500, 2, Area::Ascii), (GridPosition{20, 0, Area::Ascii}));
    layout.setAsciiRequested(false);
    EXPECT_EQ(at(0, 1, Area::Ascii), hexAt(8, 0)) << "no ASCII column: the hex one";
    Layout empty;
    // Even an empty grid gets an answer, offset 0, though no byte is there. A returned place is
    // therefore no proof that its offset can be read.
    configure(empty, UnitSize::Word, 8, 0);
    EXPECT_EQ(empty.nearestPosition(50, 50, Area::Hex), hexAt(0, 0)) << "nothing to reach";
}

} // namespace
} // namespace bytegrid
