#include "platform/win/IconResource.h"

#include "ByteBuilder.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A BITMAPINFOHEADER of an icon image: the stored height counts colour and mask rows.
ByteBuilder infoHeader(LONG width, LONG storedHeight, WORD bitCount, DWORD colorsUsed = 0) {
    return ByteBuilder()
        .u32(40)           // 0: header size
        .i32(width)        // 4: width
        .i32(storedHeight) // 8: height, doubled
        .u16(1)            // 12: planes
        .u16(bitCount)     // 14: bits per pixel
        .u32(0)            // 16: compression
        .u32(0)            // 20: image size
        .i32(0)            // 24: horizontal resolution
        .i32(0)            // 28: vertical resolution
        .u32(colorsUsed)   // 32: colours used
        .u32(0);           // 36: important colours
}

// A whole 32 x 32, 4 bits per pixel image: 40 + 64 + 512 + 128 = 744 bytes.
ByteBuilder fourBitImage32() {
    return infoHeader(32, 64, 4).fill(64).fill(512).fill(128);
}

ByteBuilder groupEntry(BYTE size, WORD bitCount, WORD id) {
    return ByteBuilder()
        .u8(size)      // width
        .u8(size)      // height
        .u8(0)         // colour count
        .u8(0)         // reserved
        .u16(1)        // planes
        .u16(bitCount) // bits per pixel
        .u32(0)        // image size
        .u16(id);      // icon id
}

} // namespace

TEST(IconGroup, MalformedGroupsAreReportedExactly) {
    struct Case {
        const char* name;
        ByteBuilder bytes;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"empty", ByteBuilder(), "icon group: reserved word at offset 0: needs 2 bytes, 0 left"},
        {"reserved word set", ByteBuilder().u16(5).u16(1).u16(0),
         "icon group: reserved word at offset 0: 5 is not 0"},
        {"a cursor group", ByteBuilder().u16(0).u16(2).u16(0),
         "icon group: type at offset 2: 2 is not 1 (icons)"},
        {"entry count beyond the data",
         ByteBuilder()
             .u16(0)                       // reserved
             .u16(1)                       // type
             .u16(3)                       // three entries announced
             .bytes(groupEntry(32, 4, 1)), // one given
         "icon group: entries at offset 6: 42 bytes run past the end (14 left)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto group = win::parseIconGroup(c.bytes);
        ASSERT_FALSE(group);
        EXPECT_EQ(group.error().message, c.error);
    }
}

TEST(IconGroup, ChoosesTheClosestSizeThenTheMostColours) {
    const ByteBuilder bytes = ByteBuilder()
                                  .u16(0)
                                  .u16(1)
                                  .u16(5)
                                  .bytes(groupEntry(16, 4, 1))
                                  .bytes(groupEntry(32, 4, 2))
                                  .bytes(groupEntry(32, 8, 3))
                                  .bytes(groupEntry(48, 32, 4))
                                  .bytes(groupEntry(0, 32, 5)); // 0 means 256
    const auto group = win::parseIconGroup(bytes);
    ASSERT_TRUE(group) << group.error().message;
    EXPECT_EQ(win::chooseIconEntry(*group, 32, 32)->iconId, 3);
    EXPECT_EQ(win::chooseIconEntry(*group, 16, 16)->iconId, 1);
    EXPECT_EQ(win::chooseIconEntry(*group, 20, 20)->iconId, 1);
    EXPECT_EQ(win::chooseIconEntry(*group, 200, 200)->iconId, 5);
    EXPECT_EQ(win::chooseIconEntry(win::IconGroup{}, 32, 32), nullptr);
}

TEST(IconImage, HeadersThatLieAreReportedExactly) {
    struct Case {
        const char* name;
        ByteBuilder bytes;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"header too short for its own size field", ByteBuilder().u16(40),
         "icon image: header size at offset 0: needs 4 bytes, 2 left"},
        {"a BITMAPCOREHEADER", ByteBuilder().u32(12).fill(8),
         "icon image: header size at offset 0: 12 is smaller than a BITMAPINFOHEADER (40 bytes)"},
        {"zero width", infoHeader(0, 64, 4), "icon image: width at offset 4: 0 is not positive"},
        {"odd stored height", infoHeader(32, 33, 4),
         "icon image: height at offset 8: 33 is not a positive even number (colour rows and "
         "mask rows)"},
        {"top-down height", infoHeader(32, -64, 4),
         "icon image: height at offset 8: -64 is not a positive even number (colour rows and "
         "mask rows)"},
        {"two planes", infoHeader(32, 64, 4).patch16(12, 2),
         "icon image: planes at offset 12: 2 is not 1"},
        {"three bits per pixel", infoHeader(32, 64, 3),
         "icon image: bits per pixel at offset 14: 3 is not 1, 4, 8, 24 or 32"},
        {"compressed", infoHeader(32, 64, 4).patch16(16, 1),
         "icon image: compression at offset 16: 1 is not 0 (uncompressed)"},
        {"more colours than four bits hold", infoHeader(32, 64, 4, 17),
         "icon image: colours used at offset 32: 17 exceeds 16 for 4 bits per pixel"},
        {"claims 8 bits per pixel over 4-bit data", fourBitImage32().patch16(14, 8),
         "icon image: palette at offset 40: needs 1024 bytes, 704 left"},
        {"claims twice the width of its data", fourBitImage32().patch16(4, 64),
         "icon image: colour bits at offset 104: needs 1024 bytes, 640 left"},
        {"mask rows missing", fourBitImage32().cut(1),
         "icon image: mask bits at offset 616: needs 128 bytes, 127 left"},
        {"a width of two thousand million pixels", infoHeader(0x7FFFFFFF, 2, 1).fill(8),
         "icon image: colour bits at offset 48: needs 268435456 bytes, 0 left"},
        {"PNG signature over garbage",
         ByteBuilder()
             .u8s({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) // PNG signature
             .fill(16, 0x55),                                    // not a PNG chunk
         "icon image: PNG data at offset 0: cannot be decoded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = win::decodeIconImage(c.bytes);
        ASSERT_FALSE(image);
        EXPECT_EQ(image.error().message, c.error);
    }
}

TEST(IconImage, PaletteImagesUseTheMaskForTransparency) {
    // 2 x 2, 1 bit per pixel: palette black and red; the top row is (red, black), the bottom
    // row (black, red); the mask makes the top-right pixel transparent. Rows are bottom-up.
    const ByteBuilder bytes = infoHeader(2, 4, 1)
                                  .u32(0x00000000)   // palette 0: black
                                  .u32(0x00FF0000)   // palette 1: red (B, G, R, 0)
                                  .u32(0b0100'0000)  // colour row, bottom: black, red
                                  .u32(0b1000'0000)  // colour row, top: red, black
                                  .u32(0b0000'0000)  // mask row, bottom: opaque
                                  .u32(0b0100'0000); // mask row, top: right transparent
    const auto image = win::decodeIconImage(bytes);
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->size(), QSize(2, 2));
    EXPECT_EQ(image->pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(image->pixel(1, 0)), 0);
    EXPECT_EQ(image->pixel(0, 1), qRgba(0, 0, 0, 255));
    EXPECT_EQ(image->pixel(1, 1), qRgba(255, 0, 0, 255));
}

TEST(IconImage, EightBitIndexesAndDirectColour) {
    {
        // 1 x 1, 8 bits per pixel, a palette of three colours used.
        const ByteBuilder bytes = infoHeader(1, 2, 8, 3)
                                      .u32(0)
                                      .u32(0)
                                      .u32(0x00123456) // palette 2
                                      .u32(2)          // colour row: index 2, padded
                                      .u32(0);         // mask row
        const auto image = win::decodeIconImage(bytes);
        ASSERT_TRUE(image) << image.error().message;
        EXPECT_EQ(image->pixel(0, 0), qRgba(0x12, 0x34, 0x56, 255));
    }
    {
        // 1 x 1, 24 bits per pixel: B, G, R.
        const ByteBuilder bytes = infoHeader(1, 2, 24)
                                      .u32(0x00102030) // colour row: B, G, R, padding
                                      .u32(0);         // mask row
        const auto image = win::decodeIconImage(bytes);
        ASSERT_TRUE(image) << image.error().message;
        EXPECT_EQ(image->pixel(0, 0), qRgba(0x10, 0x20, 0x30, 255));
    }
    {
        // 1 x 1, 32 bits per pixel with alpha: the mask, which says transparent, is ignored.
        const ByteBuilder bytes = infoHeader(1, 2, 32)
                                      .u32(0x80102030) // colour row: B, G, R, A
                                      .u32(0x80);      // mask row: transparent
        const auto image = win::decodeIconImage(bytes);
        ASSERT_TRUE(image) << image.error().message;
        EXPECT_EQ(image->pixel(0, 0), qRgba(0x10, 0x20, 0x30, 0x80));
    }
}

TEST(IconImage, PngImagesAreDecodedAsPng) {
    QImage original(3, 2, QImage::Format_ARGB32);
    original.fill(qRgba(1, 2, 3, 200));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(original.save(&buffer, "PNG"));
    const auto image = win::decodeIconImage(std::as_bytes(std::span(png.data(), png.size())));
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->size(), QSize(3, 2));
    EXPECT_EQ(image->pixel(2, 1), qRgba(1, 2, 3, 200));
}
