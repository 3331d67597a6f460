/*
 * Builds version blocks as trees of nested nodes and checks what the parser returns or the exact
 * error it reports. The helpers assemble a tree from the inside out: each child is a finished
 * block with its own length, which its parent copies in after padding. Malformed cases either pass
 * bad parts to these helpers or patch a length in the finished bytes. The valid blocks check the
 * fixed part, the string tables, the translations and the two ways of counting a text length.
 */
#include "platform/win/VersionInfo.h"

#include "ByteBuilder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr WORD kBinary = 0;
constexpr WORD kText = 1;

// A node: length, value length, type, key, padding, value, padding, children. Every node
// starts DWORD-aligned, so padding within one matches padding within the whole block.
ByteBuilder node(std::string_view key, WORD type, WORD valueLength, const ByteBuilder& value,
                 std::initializer_list<ByteBuilder> children = {}) {
    // The key starts at offset 6, after three WORDs. For "VS_VERSION_INFO" it takes 32 bytes with
    // its zero and ends at 38, so the value is padded to offset 40.
    ByteBuilder b;
    b.u16(0) // length, patched below
        .u16(valueLength)
        .u16(type)
        .sz16(key)
        .pad4()
        .bytes(value);
    // Padding goes before a child, not after it, so a node's length leaves out the padding that
    // follows it but covers the padding between its own children.
    for (const auto& child : children) {
        b.pad4().bytes(child);
    }
    return b.patch16(0, static_cast<WORD>(b.size()));
}

// The value length counts UTF-16 characters with the terminating zero, so "A" gives 2. Taking it
// from the size of the narrow string holds for ASCII values, where one byte becomes one character.
ByteBuilder text(std::string_view key, std::string_view value) {
    return node(key, kText, static_cast<WORD>(value.size() + 1), ByteBuilder().sz16(value));
}

// Thirteen DWORDs make the 52 bytes the parser expects. Each version DWORD holds two parts, the
// high word first: 0x20001 is 2 and 1.
ByteBuilder fixedPart(DWORD signature = 0xFEEF04BD) {
    ByteBuilder b;
    b.u32(signature)  // signature
        .u32(0x10000) // structure version
        .u32(0x20001) // file version 2.1
        .u32(0x30004) //   .3.4
        .u32(0x50006) // product version 5.6
        .u32(0x70008) //   .7.8
        .u32(0x3F)    // flags mask
        .u32(0x2)     // flags: prerelease
        .u32(0x40004) // OS
        .u32(2)       // type: a library
        .u32(0)       // subtype
        .u32(0)       // date
        .u32(0);      //   date
    return b;
}

ByteBuilder root(std::initializer_list<ByteBuilder> children,
                 const ByteBuilder& fixed = fixedPart()) {
    return node("VS_VERSION_INFO", kBinary, static_cast<WORD>(fixed.size()), fixed, children);
}

// The value is binary, so its length is in bytes: two pairs of WORDs give 8. The outer node has no
// value, only the child.
ByteBuilder translations(const ByteBuilder& pairs) {
    return node("VarFileInfo", kText, 0, {},
                {node("Translation", kBinary, static_cast<WORD>(pairs.size()), pairs)});
}

} // namespace

TEST(VersionInfo, MalformedBlocksAreReportedExactly) {
    struct Case {
        const char* name;
        ByteBuilder bytes;
        std::string error;
    };
    // Offsets follow from the node layout. A root without children is 92 bytes (40 up to the
    // value, then 52), so the first child starts at 92. "StringFileInfo" takes 36 bytes, which
    // puts the table at 128, "CompanyName" at 152 and its value at 184. For the translation the
    // message gives the start of the child node, 124, not of its value; its 6 bytes are one and a
    // half pairs.
    const std::vector<Case> cases = {
        {"empty", ByteBuilder(), "version block: length at offset 0: needs 2 bytes, 0 left"},
        {"length smaller than a node header", ByteBuilder().u16(4).u16(0),
         "version block: length at offset 0: 4 is smaller than a node header (6 bytes)"},
        {"length beyond the data", root({}).patch16(0, 200),
         "version block: length at offset 0: 200 runs past the end of the data (92 bytes left)"},
        {"another root key", node("VS_VERSION", kBinary, 52, fixedPart()),
         "version block: key at offset 6: \"VS_VERSION\" is not \"VS_VERSION_INFO\""},
        {"fixed part with a bad signature", root({}, fixedPart(0x12345678)),
         "version block: fixed part signature at offset 40: 0x12345678 is not 0xFEEF04BD"},
        {"fixed part of another size", root({}, ByteBuilder().fill(20)),
         "version block: fixed part at offset 40: 20 bytes, expected 52"},
        {"child longer than its parent",
         root({node("StringFileInfo", kText, 0, {})}).patch16(92, 500),
         "version block: VS_VERSION_INFO child length at offset 92: 500 runs past the end of "
         "VS_VERSION_INFO (36 bytes left)"},
        {"string value without its zero",
         root({node("StringFileInfo", kText, 0, {},
                    {node("040904B0", kText, 0, {},
                          {node("CompanyName", kText, 4, ByteBuilder().sz16("Co", false))})})}),
         "version block: VS_VERSION_INFO/StringFileInfo/040904B0/CompanyName text value at "
         "offset 184: no terminating zero before the end"},
        {"translation that is not whole pairs", root({translations(ByteBuilder().fill(6))}),
         "version block: VS_VERSION_INFO/VarFileInfo child Translation value at offset 124: 6 "
         "bytes are not whole (language, code page) pairs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = win::parseVersionInfo(c.bytes);
        ASSERT_FALSE(info);
        EXPECT_EQ(info.error().message, c.error);
    }
}

TEST(VersionInfo, FixedPartStringTablesAndTranslationsInStoredOrder) {
    // The value of "SomethingElse" ends off a DWORD boundary, so finding the translations after it
    // also depends on skipping the padding between siblings.
    const ByteBuilder bytes = root({
        node("StringFileInfo", kText, 0, {},
             {node("040904B0", kText, 0, {},
                   {text("Zeta", "last in name, first in place"), text("Empty", ""),
                    node("NoValue", kText, 0, {})}),
              node("041904E3", kText, 0, {}, {text("Alpha", "A")})}),
        node("SomethingElse", kBinary, 2, ByteBuilder().u16(7)), // not ours: skipped
        translations(ByteBuilder().u16(0x0409).u16(0x04B0).u16(0x0419).u16(0x04E3)),
    });
    const auto info = win::parseVersionInfo(bytes);
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_EQ(info->fixed.fileVersionMS, 0x20001u);
    EXPECT_EQ(info->fixed.productVersionLS, 0x70008u);
    EXPECT_EQ(info->fixed.fileFlags, 2u);
    EXPECT_EQ(info->fixed.fileType, 2u);

    using Strings = std::vector<std::pair<std::string, std::string>>;
    ASSERT_EQ(info->stringTables.size(), 2u);
    EXPECT_EQ(info->stringTables[0].key, "040904B0");
    // Strings keep their stored order rather than being sorted by name. "Empty" has a value of
    // just a zero and "NoValue" has none at all, yet both read as an empty string.
    EXPECT_EQ(info->stringTables[0].strings,
              (Strings{{"Zeta", "last in name, first in place"}, {"Empty", ""}, {"NoValue", ""}}));
    EXPECT_EQ(info->stringTables[1].key, "041904E3");
    EXPECT_EQ(info->stringTables[1].strings, (Strings{{"Alpha", "A"}}));
    using Translations = std::vector<std::pair<WORD, WORD>>;
    EXPECT_EQ(info->translations, (Translations{{0x0409, 0x04B0}, {0x0419, 0x04E3}}));
}

TEST(VersionInfo, TextValueLengthInBytesReadsTheSameString) {
    // Some compilers count a text value's length in bytes rather than characters.
    const ByteBuilder bytes = root({node(
        "StringFileInfo", kText, 0, {},
        {node("040904B0", kText, 0, {}, {node("Name", kText, 8, ByteBuilder().sz16("abc"))})})});
    const auto info = win::parseVersionInfo(bytes);
    ASSERT_TRUE(info) << info.error().message;
    ASSERT_EQ(info->stringTables.size(), 1u);
    EXPECT_EQ(info->stringTables[0].strings.front().second, "abc");
}
