#include "platform/win/DialogTemplate.h"
#include "platform/win/WinStyles.h"

#include "ByteBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using win::DialogTemplate;

namespace {

// An extended header with a one-character caption: 34 bytes, 40 with DS_SETFONT and "A".
ByteBuilder extendedHeader(WORD items, DWORD style) {
    ByteBuilder b;
    b.u16(1)                 // 0: version
        .u16(0xFFFF)         // 2: signature
        .u32(0)              // 4: help id
        .u32(0)              // 8: extended style
        .u32(style)          // 12: style
        .u16(items)          // 16: item count
        .rect(0, 0, 100, 50) // 18: x, y, cx, cy
        .u16(0)              // 26: no menu
        .u16(0)              // 28: default class
        .sz16("T");          // 30: caption
    if (style & DS_SETFONT) {
        b.u16(8)        // 34: point size
            .u16(400)   // 36: weight
            .u8(1)      // 38: italic
            .u8(0)      // 39: character set
            .sz16("A"); // 40: typeface
    }
    return b;
}

// An extended item, DWORD-aligned first: 24 fixed bytes, class, title, creation-data count;
// 36 bytes. After extendedHeader() without a font, the first one spans 36 to 72.
ByteBuilder& extendedItem(ByteBuilder& b, DWORD id, WORD extraCount = 0) {
    b.pad4()
        .u32(0)                     // help id
        .u32(0)                     // extended style
        .u32(WS_CHILD | WS_VISIBLE) // style
        .rect(1, 2, 3, 4)           // x, y, cx, cy
        .u32(id)                    // id
        .ordinal(0x0080)            // class: Button
        .sz16("OK")                 // title
        .u16(extraCount);           // creation data bytes that follow
    return b;
}

struct MalformedCase {
    const char* name;
    ByteBuilder bytes;
    std::string error;
};

std::vector<MalformedCase> malformedTemplates() {
    std::vector<MalformedCase> cases;
    cases.push_back({"empty input", ByteBuilder(),
                     "dialog template: style at offset 0: needs 4 bytes, 0 left"});
    cases.push_back({"extended header cut inside the style",
                     ByteBuilder()
                         .u16(1)      // version
                         .u16(0xFFFF) // signature
                         .u32(0)      // help id
                         .u32(0)      // extended style
                         .u16(0),     // half of the style
                     "dialog template: style at offset 12: needs 4 bytes, 2 left"});
    cases.push_back({"signature 0xFFFF with another version",
                     ByteBuilder()
                         .u16(2)      // version
                         .u16(0xFFFF) // signature
                         .fill(40),
                     "dialog template: version at offset 0: 2 is not 1 (the extended form)"});
    cases.push_back({"caption running off the end", extendedHeader(0, 0).cut(4).sz16("Pal", false),
                     "dialog template: caption at offset 30: no terminating zero before the end"});
    cases.push_back({"typeface running off the end",
                     extendedHeader(0, DS_SETFONT).cut(4).sz16("MS", false),
                     "dialog template: font typeface at offset 40: no terminating zero before "
                     "the end"});
    cases.push_back({"font cut after the point size", extendedHeader(0, DS_SETFONT).cut(8),
                     "dialog template: font weight at offset 36: needs 2 bytes, 0 left"});
    {
        ByteBuilder b = extendedHeader(2, 0); // two items announced
        extendedItem(b, 1);                   // one given
        cases.push_back({"item count beyond the data", b,
                         "dialog template: item 2 of 2 help id at offset 72: needs 4 bytes, 0 "
                         "left"});
    }
    {
        ByteBuilder b = extendedHeader(1, 0);
        b.pad4().fill(24).u16(0xFFFF); // fixed part, then a class ordinal without its value
        cases.push_back({"class ordinal cut short", b,
                         "dialog template: item 1 of 1 class at offset 62: needs 2 bytes, 0 left"});
    }
    {
        ByteBuilder b = extendedHeader(1, 0);
        b.pad4().fill(24).ordinal(0x0080).sz16("Cancel", false); // title without its zero
        cases.push_back({"item title running off the end", b,
                         "dialog template: item 1 of 1 title at offset 64: no terminating zero "
                         "before the end"});
    }
    {
        ByteBuilder b = extendedHeader(1, 0);
        extendedItem(b, 1, 0xFFFF).fill(4); // 65535 bytes announced, 4 given
        cases.push_back({"creation data larger than the rest", b,
                         "dialog template: item 1 of 1 creation data at offset 72: needs 65535 "
                         "bytes, 4 left"});
    }
    cases.push_back({"classic creation data size below its own word",
                     ByteBuilder()
                         .u32(WS_POPUP)      // 0: style
                         .u32(0)             // 4: extended style
                         .u16(1)             // 8: item count
                         .rect(0, 0, 10, 10) // 10: rectangle
                         .u16(0)
                         .u16(0)
                         .u16(0)           // 18: menu, class, caption
                         .pad4()           // 24: item
                         .u32(WS_CHILD)    // style
                         .u32(0)           // extended style
                         .rect(0, 0, 1, 1) // rectangle
                         .u16(7)           // 40: id
                         .ordinal(0x0082)  // 42: class
                         .u16(0)           // 46: title
                         .u16(1),          // 48: creation data size
                     "dialog template: item 1 of 1 creation data size at offset 48: 1 is smaller "
                     "than the size word itself"});
    return cases;
}

} // namespace

TEST(DialogTemplate, MalformedInputsAreReportedExactly) {
    for (const auto& c : malformedTemplates()) {
        SCOPED_TRACE(c.name);
        const auto parsed = DialogTemplate::parse(c.bytes);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().message, c.error);
    }
}

TEST(DialogTemplate, ExtendedFormKeepsCreationDataAndAlignsItems) {
    ByteBuilder b = extendedHeader(2, DS_SETFONT);
    extendedItem(b, 0x12345, 3).u8s({0xA1, 0xA2, 0xA3}); // odd end: next item needs padding
    extendedItem(b, 2);
    const auto parsed = DialogTemplate::parse(b);
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_TRUE(parsed->extended);
    EXPECT_EQ(parsed->title, "T");
    EXPECT_EQ(parsed->pointSize, 8);
    EXPECT_EQ(parsed->weight, 400);
    EXPECT_EQ(parsed->italic, 1);
    EXPECT_EQ(parsed->typeface, "A");
    ASSERT_EQ(parsed->items.size(), 2u);
    EXPECT_EQ(parsed->items[0].id, 0x12345u);
    EXPECT_EQ(parsed->items[0].creationData,
              (std::vector<std::byte>{std::byte{0xA1}, std::byte{0xA2}, std::byte{0xA3}}));
    EXPECT_EQ(parsed->items[1].id, 2u);
    EXPECT_EQ(parsed->items[1].windowClass.ordinal, win::kButtonClassOrdinal);
    EXPECT_EQ(parsed->items[1].title.text, "OK");
    EXPECT_EQ(parsed->items[1].x, 1);
    EXPECT_EQ(parsed->items[1].cy, 4);
}

TEST(DialogTemplate, ClassicFormWithFontStringClassAndCreationData) {
    const ByteBuilder b = ByteBuilder()
                              .u32(WS_POPUP | DS_SETFONT) // style
                              .u32(WS_EX_DLGMODALFRAME)   // extended style
                              .u16(1)                     // item count
                              .rect(5, 6, 200, 100)       // rectangle
                              .ordinal(7)                 // menu #7
                              .sz16("MyDialogClass")      // class
                              .sz16("Classic")            // caption
                              .u16(9)                     // point size (no weight etc.)
                              .sz16("Tahoma")             // typeface
                              .pad4()                     // item
                              .u32(WS_CHILD | WS_VISIBLE) // style
                              .u32(0)                     // extended style
                              .rect(10, 11, 12, 13)       // rectangle
                              .u16(0xFFFF)                // id: -1 in 16 bits
                              .sz16("Static")             // class by name
                              .ordinal(128)               // title: a resource ordinal
                              .u16(4)                     // creation data size with itself
                              .u8s({0xC1, 0xC2});         // the data
    const auto parsed = DialogTemplate::parse(b);
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_FALSE(parsed->extended);
    EXPECT_EQ(parsed->style, DWORD(WS_POPUP | DS_SETFONT));
    EXPECT_EQ(parsed->exStyle, DWORD(WS_EX_DLGMODALFRAME));
    EXPECT_EQ(parsed->x, 5);
    EXPECT_EQ(parsed->cy, 100);
    EXPECT_EQ(parsed->menu.ordinal, WORD(7));
    EXPECT_EQ(parsed->windowClass.text, "MyDialogClass");
    EXPECT_EQ(parsed->title, "Classic");
    EXPECT_EQ(parsed->pointSize, 9);
    EXPECT_EQ(parsed->weight, 0);
    EXPECT_EQ(parsed->typeface, "Tahoma");
    ASSERT_EQ(parsed->items.size(), 1u);
    const auto& item = parsed->items[0];
    EXPECT_EQ(item.id, 0xFFFFu);
    EXPECT_TRUE(item.windowClass.matches(win::ResourceName::fromText("STATIC")));
    EXPECT_EQ(item.title.ordinal, WORD(128));
    EXPECT_EQ(item.creationData, (std::vector<std::byte>{std::byte{0xC1}, std::byte{0xC2}}));
}

TEST(DialogTemplate, NoFontDataWithoutSetFont) {
    // Without DS_SETFONT the first item follows the caption directly.
    ByteBuilder b = extendedHeader(1, 0);
    extendedItem(b, 5);
    const auto parsed = DialogTemplate::parse(b);
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(parsed->pointSize, 0);
    EXPECT_EQ(parsed->typeface, "");
    ASSERT_EQ(parsed->items.size(), 1u);
    EXPECT_EQ(parsed->items[0].id, 5u);
}
