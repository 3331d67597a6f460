// The text the view paints for a row: address, little-endian units, ASCII with dots.
#include "bytegrid/RowText.h"

#include "GridTestData.h"

#include <gtest/gtest.h>

namespace bytegrid {
namespace {

using Strings = std::vector<std::string>;

// Checks the strings formatRow builds for one row from a Document and a Layout. The fixture fills
// the owner's buffer, attaches the document and sets up the layout, then a test asks for rows by
// index. The layout does not follow the document by itself, so its data length must be set again
// after each change of the buffer. The last argument of formatRow selects upper-case hex digits.
class RowTextTest : public ::testing::Test {
protected:
    void show(std::initializer_list<int> bytes, UnitSize unit, int columns) {
        buffer.assign(bytes);
        document.attach(&buffer.variant);
        layout.setUnitSize(unit);
        layout.setRequestedColumns(columns);
        layout.setMinimumAddressDigits(4);
        // Set last, from the attached document, because the layout has no other source for the
        // length.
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
    // Bytes 0x20 to 0x7E show as themselves and the rest as dots: 0x7E gives a tilde, 0x7F a dot.
    EXPECT_EQ(first.ascii, "A.. ~...");
    const RowText last = formatRow(document, layout, 1, false);
    EXPECT_EQ(last.address, "0008");
    EXPECT_EQ(last.units, (Strings{"30"}));
    EXPECT_EQ(last.ascii, "0");
}

TEST_F(RowTextTest, WordsAreLittleEndianAndAPartialUnitShowsItsBytesOnly) {
    show({0x01, 0x02, 0x03, 0x04, 0xAB}, UnitSize::Word, 8);
    const RowText row = formatRow(document, layout, 0, false);
    // The high byte is printed first, so the missing one of the last word leaves two blanks on the
    // left and AB keeps its low place.
    EXPECT_EQ(row.units, (Strings{"0201", "0403", "  ab"}));
    EXPECT_EQ(row.ascii, "") << "no ASCII column for words";
}

TEST_F(RowTextTest, DoubleWords) {
    show({0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, UnitSize::DoubleWord, 1);
    EXPECT_EQ(formatRow(document, layout, 0, true).units, (Strings{"04030201"}));
    EXPECT_EQ(formatRow(document, layout, 1, true).units, (Strings{"    0605"}));
    // One unit of four bytes a row puts row 1 at offset 4.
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
    // Row 5 would start at offset 20, past the two bytes, and gives no units.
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

} // namespace
} // namespace bytegrid
