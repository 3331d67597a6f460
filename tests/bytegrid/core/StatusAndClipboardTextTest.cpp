// The status row's text at each width, and bytes as clipboard text and back.
#include "bytegrid/core/ClipboardText.h"
#include "bytegrid/core/StatusText.h"

#include <gtest/gtest.h>

namespace bytegrid {
namespace {

TEST(StatusText, TheRichestTextThatFits) {
    StatusInfo info;
    info.hasBuffer = true;
    info.offset = 0x1F;
    info.selection = ByteRange{0x10, 0x14};
    struct Case {
        int cells;
        const char* text;
    };
    const Case cases[] = {
        {80, "Offset 0000001F (31)  Selected 4 bytes  Overwrite"},
        {49, "Offset 0000001F (31)  Selected 4 bytes  Overwrite"},
        {48, "Offset 0000001F (31)  Sel 4  OVR"},
        {30, "0000001F (31)  Sel 4 OVR"},
        {20, "0000001F (31) OVR"},
        {16, "0000001F OVR"},
        {11, "0000001F"},
        {5, "00000"},
        {0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatStatus(info, c.cells), c.text) << c.cells << " cells";
    }
    info.selection.reset();
    info.insertMode = true;
    info.offset = 0x80000001;
    info.offsetDigits = 4;
    info.upperCase = false;
    EXPECT_EQ(formatStatus(info, 80), "Offset 80000001 (2147483649)  Insert");
    info.readOnly = true;
    EXPECT_EQ(formatStatus(info, 20), "80000001 R/O");
    info.message = "the grid is read-only";
    EXPECT_EQ(formatStatus(info, 80), "Offset 80000001 (2147483649)  The grid is read-only");
    EXPECT_EQ(formatStatus(info, 30), "80000001  The grid is read-onl");
    EXPECT_EQ(formatStatus(StatusInfo{}, 80), "No buffer");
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
    for (const char* text : {"", "  ", "4D 5", "4D 5G", "MZ", "0x", "4D-5A", "0x4D0x5A"}) {
        EXPECT_EQ(parseHexText(text), std::nullopt) << '"' << text << '"';
    }
}

} // namespace
} // namespace bytegrid
