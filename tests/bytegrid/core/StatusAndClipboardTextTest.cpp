// The status row's text at each width, and bytes as clipboard text and back.
#include "bytegrid/core/ClipboardText.h"
#include "bytegrid/core/StatusText.h"

#include <gtest/gtest.h>

namespace bytegrid {
namespace {

TEST(StatusText, TheRichestTextThatFits) {
    StatusInfo info;
    info.hasBuffer = true;
    info.offset = 0x14; // after a match of four bytes, the cursor at its end
    // The end is exclusive: 0x10 to 0x14 is four bytes, and the last one shown is 0x13.
    info.selection = ByteRange{0x10, 0x14};
    const char* const full =
        "Offset 00000014 (20)  Selected 00000010 to 00000013 (4 bytes)  Overwrite";
    struct Case {
        int cells;
        const char* text;
    };
    // The widths sit at the edges of the steps. The full text takes 72 cells, so 71 loses the word
    // Offset. The form for 49 is 8 + 2 + 39 cells, so 48 loses the word Selected, and 30 just
    // holds the range without its count.
    const Case cases[] = {
        {80, full},
        {72, full},
        {71, "00000014 (20)  Selected 00000010 to 00000013 (4 bytes)  Overwrite"},
        {49, "00000014  Selected 00000010 to 00000013 (4 bytes)"},
        {48, "00000014  00000010 to 00000013 (4 bytes)"},
        {30, "00000014  00000010 to 00000013"},
        {29, "00000014  Selected 4 bytes"},
        {25, "00000014"},
        {7, "0000..."},
        {3, "000"},
        {0, ""},
    };
    for (const Case& c : cases) {
        const StatusLine line = statusLine(info, c.cells);
        EXPECT_EQ(line.shown, c.text) << c.cells << " cells";
        EXPECT_EQ(line.whole, full) << c.cells << " cells";
        // Dropping labels or the range is not a cut. Only below the eight digits of the bare
        // offset is text lost, and at 3 cells the dots give way to digits.
        EXPECT_EQ(line.cut, c.cells < 8) << c.cells << " cells";
    }
    info.selection.reset();
    info.insertMode = true;
    info.offset = 0x80000001;
    // A minimum, not a limit: 0x80000001 still shows all its eight digits.
    info.offsetDigits = 4;
    info.upperCase = false;
    EXPECT_EQ(formatStatus(info, 80), "Offset 80000001 (2147483649)  Insert");
    EXPECT_EQ(formatStatus(info, 20), "80000001  Insert") << "one name for each mode";
    // insertMode is still true here, so read-only must win over it.
    info.readOnly = true;
    EXPECT_EQ(formatStatus(info, 20), "80000001  Read-only");
    EXPECT_EQ(formatStatus(StatusInfo{}, 80), "No buffer");
}

TEST(StatusText, AMessageThatDoesNotFitIsCutVisibly) {
    StatusInfo info;
    info.hasBuffer = true;
    info.offset = 0x2A;
    info.message = "replaced 10 matches of 47 4C 49 42";
    const StatusLine wide = statusLine(info, 80);
    EXPECT_EQ(wide.shown, "Offset 0000002A (42)  Replaced 10 matches of 47 4C 49 42");
    EXPECT_FALSE(wide.cut);
    // The short offset form comes first, then the cut: 8 digits, 2 spaces, 17 characters of the
    // message and 3 dots make exactly 30.
    const StatusLine narrow = statusLine(info, 30);
    EXPECT_EQ(narrow.shown, "0000002A  Replaced 10 match...");
    EXPECT_TRUE(narrow.cut);
    EXPECT_EQ(narrow.whole, wide.shown) << "the whole text is kept for the tooltip and a reader";

    // A result beside a selection keeps the selection's range where there is room.
    info.selection = ByteRange{0x26, 0x2A};
    info.message = "found from the start again";
    EXPECT_EQ(formatStatus(info, 100), "Offset 0000002A (42)  Selected 00000026 to 00000029 "
                                       "(4 bytes)  Found from the start again");
    // With the range the line would take 20 + 2 + 39 + 2 + 26 = 89 cells; without it, 48.
    EXPECT_EQ(formatStatus(info, 60), "Offset 0000002A (42)  Found from the start again")
        << "short of room, the message comes first";
}

TEST(ClipboardText, HexTextBothWays) {
    const std::vector<std::byte> bytes{std::byte{0x4D}, std::byte{0x5A}, std::byte{0x90},
                                       std::byte{0x0a}};
    EXPECT_EQ(hexText(bytes, true), "4D 5A 90 0A");
    EXPECT_EQ(hexText(bytes, false), "4d 5a 90 0a");
    EXPECT_EQ(hexText({}, true), "");
    for (const char* text :
         {"4D 5A 90 0A", "4d5a900a", "0x4D, 0x5A; 0x90\n0A", " 4D5A\t900A \r\n"}) {
        EXPECT_EQ(parseHexText(text), bytes) << text;
    }
    // Half a byte, a bare prefix, a dash as separator, or a second prefix with no separator before
    // it refuses the whole text; so does text with no bytes at all.
    for (const char* text : {"", "  ", "4D 5", "4D 5G", "MZ", "0x", "4D-5A", "0x4D0x5A"}) {
        EXPECT_EQ(parseHexText(text), std::nullopt) << '"' << text << '"';
    }
}

} // namespace
} // namespace bytegrid
