// The text the view paints for a row: address, little-endian units, ASCII with dots.
#include "bytegrid/core/RowText.h"

#include "bytegrid/GridTestData.h"

#include <gtest/gtest.h>

namespace bytegrid {
namespace {

using Strings = std::vector<std::string>;

// Pins down the text that formatRow and formatHeader return for a grid row and for the column
// captions. The fixture keeps an OwnedBuffer, a Document attached to its VARIANT and a Layout;
// show() fills them, and the tests then format single rows and compare the address, units and
// ASCII strings. The Layout learns the data length only through setDataLength, so a test that
// changes the buffer must pass the new length on before it formats again. The header test needs a
// Layout alone, since captions depend on no data.
class RowTextTest : public ::testing::Test {
protected:
    // The document must be attached before the last step, because the layout takes its data length
    // from document.length().
    void show(std::initializer_list<int> bytes, UnitSize unit, int columns) {
        buffer.assign(bytes);
        document.attach(&buffer.variant);
        layout.setUnitSize(unit);
        layout.setRequestedColumns(columns);
        layout.setMinimumAddressDigits(4);
        layout.setDataLength(document.length());
    }

    OwnedBuffer buffer;
    Document document;
    Layout layout;
};

TEST_F(RowTextTest, BytesWithAddressAndAscii) {
    show({0x41, 0x00, 0x7F, 0x20, 0x7E, 0x1F, 0x80, 0xFF, 0x30}, UnitSize::Byte, 8);
    const RowText first = formatRow(document, layout, 0, true);
    EXPECT_EQ(first.address, "0000");
    EXPECT_EQ(first.units, (Strings{"41", "00", "7F", "20", "7E", "1F", "80", "FF"}));
    // One character stands for each byte: 0x20 and 0x7E are the outermost printable values and
    // show as themselves, while 0x1F, 0x7F and those from 0x80 up become dots.
    EXPECT_EQ(first.ascii, "A.. ~...");
    // Nine bytes in eight columns leave one for row 1, which starts at offset 8 and gets a single
    // unit, with no padding units for the empty columns.
    const RowText last = formatRow(document, layout, 1, false);
    EXPECT_EQ(last.address, "0008");
    EXPECT_EQ(last.units, (Strings{"30"}));
    EXPECT_EQ(last.ascii, "0");
}

TEST_F(RowTextTest, SixteenBitAddressesKeepFourDigitsUpToTheAppendRow) {
    ASSERT_TRUE(buffer.allocate(0x10000));
    document.attach(&buffer.variant);
    layout.setRequestedColumns(16);
    layout.setMinimumAddressDigits(4);
    layout.setAppendPlace(true);
    layout.setDataLength(document.length());
    EXPECT_EQ(formatRow(document, layout, 0, true).address, "0000");
    // Row 0xFFF times 16 columns gives 0xFFF0, the last row address that fits in four digits.
    EXPECT_EQ(formatRow(document, layout, 0xFFF, true).address, "FFF0");
    // 0x10000 bytes fill 0x1000 rows exactly, so the append place at offset 0x10000 falls on a
    // further row, and its address needs a fifth digit.
    ASSERT_EQ(layout.displayedRowCount(), 0x1001u) << "the append place has a row of its own";
    EXPECT_EQ(formatRow(document, layout, 0x1000, true).address, "10000")
        << "its address is never cut";
}

TEST_F(RowTextTest, WordsAreLittleEndianAndAPartialUnitShowsItsBytesOnly) {
    show({0x01, 0x02, 0x03, 0x04, 0xAB}, UnitSize::Word, 8);
    const RowText row = formatRow(document, layout, 0, false);
    // Bytes 01 02 read as 0201. The lone AB is the low byte of its word, so it stands on the
    // right, with two spaces where the high byte would be.
    EXPECT_EQ(row.units, (Strings{"0201", "0403", "  ab"}));
    EXPECT_EQ(row.ascii, "") << "no ASCII column for words";
}

TEST_F(RowTextTest, DoubleWords) {
    show({0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, UnitSize::DoubleWord, 1);
    EXPECT_EQ(formatRow(document, layout, 0, true).units, (Strings{"04030201"}));
    // One column of double words holds four bytes a row, so row 1 starts at offset 4 with only 05
    // 06 left: four digits behind four spaces.
    EXPECT_EQ(formatRow(document, layout, 1, true).units, (Strings{"    0605"}));
    EXPECT_EQ(formatRow(document, layout, 1, true).address, "0004");
}

TEST_F(RowTextTest, HiddenColumnsAndRowsPastTheEnd) {
    show({0x61, 0x62}, UnitSize::Byte, 4);
    layout.setAddressShown(false);
    layout.setAsciiRequested(false);
    const RowText row = formatRow(document, layout, 0, true);
    EXPECT_EQ(row.address, "");
    EXPECT_EQ(row.ascii, "");
    EXPECT_EQ(row.units, (Strings{"61", "62"}));
    // Two bytes in four columns make one row; asking for row 5 yields no units rather than an
    // error.
    EXPECT_TRUE(formatRow(document, layout, 5, true).units.empty());
}

TEST_F(RowTextTest, FollowsTheOwnersArrayWhenItChanges) {
    show({1, 2, 3}, UnitSize::Byte, 8);
    buffer.assign({9, 8, 7, 6, 5}); // a new array in the same VARIANT
    layout.setDataLength(document.length());
    EXPECT_EQ(formatRow(document, layout, 0, true).units, (Strings{"09", "08", "07", "06", "05"}));
    buffer.clear();
    layout.setDataLength(document.length());
    EXPECT_TRUE(formatRow(document, layout, 0, true).units.empty());
}

TEST(HeaderText, CaptionsAndUnitOffsetsPerUnit) {
    struct Case {
        UnitSize unit;
        int columns;
        int addressDigits;
        const char* address;
        Strings firstUnits; // the first three
        std::string lastUnit;
        const char* ascii;
    };
    // The last caption is (columns - 1) times the unit size in hex: 99 * 2 = 198 = C6 for words,
    // 99 * 4 = 396 = 18C for double words. Captions are padded to the width of a unit, 2, 4 or 8
    // characters. The address caption is cut to the address digits and the ASCII caption to the
    // column count, hence "Addr" and "ASC".
    const Case cases[] = {
        {UnitSize::Byte, 16, 8, "Address", {"00", "01", "02"}, "0F", "ASCII"},
        {UnitSize::Byte, 100, 4, "Addr", {"00", "01", "02"}, "63", "ASCII"},
        {UnitSize::Byte, 3, 8, "Address", {"00", "01", "02"}, "02", "ASC"},
        {UnitSize::Word, 8, 8, "Address", {"  00", "  02", "  04"}, "  0E", ""},
        {UnitSize::Word, 100, 8, "Address", {"  00", "  02", "  04"}, "  C6", ""},
        {UnitSize::DoubleWord,
         100,
         4,
         "Addr",
         {"      00", "      04", "      08"},
         "     18C",
         ""},
    };
    for (const Case& c : cases) {
        Layout layout;
        layout.setUnitSize(c.unit);
        layout.setRequestedColumns(c.columns);
        layout.setMinimumAddressDigits(c.addressDigits);
        const HeaderText header = formatHeader(layout, true);
        SCOPED_TRACE(std::to_string(bytesOf(c.unit)) + "-byte units, " + std::to_string(c.columns) +
                     " columns");
        EXPECT_EQ(header.address, c.address);
        // This must stop the test on failure, because the lines below take iterators into the
        // units and their last element.
        ASSERT_EQ(header.units.size(), static_cast<std::size_t>(c.columns));
        EXPECT_EQ(Strings(header.units.begin(), header.units.begin() + std::min(3, c.columns)),
                  c.firstUnits);
        EXPECT_EQ(header.units.back(), c.lastUnit);
        EXPECT_EQ(header.ascii, c.ascii);
    }
    Layout layout;
    layout.setAddressShown(false);
    layout.setAsciiRequested(false);
    layout.setRequestedColumns(16);
    const HeaderText header = formatHeader(layout, false);
    EXPECT_EQ(header.address, "");
    EXPECT_EQ(header.ascii, "");
    EXPECT_EQ(header.units[10], "0a") << "lower-case hex as the rows";
}

} // namespace
} // namespace bytegrid
