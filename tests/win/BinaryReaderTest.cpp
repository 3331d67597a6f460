/*
 * Checks how win::BinaryReader moves through a little-endian buffer: the tests lay out a small
 * input with ByteBuilder, read it back and compare values, offsets and exact error texts. A read
 * yields either a value or an error, so the tests dereference it directly where it must succeed
 * and look at error().message where it must fail. The messages are built from the input name given
 * to the constructor, the scope if one is set, the field name and the offset, so a change of
 * wording shows up here.
 */
#include "platform/win/BinaryReader.h"

#include "ByteBuilder.h"

#include <gtest/gtest.h>

#include <limits>

using win::BinaryReader;

TEST(BinaryReader, ReadsLittleEndianFieldsAndAdvances) {
    const ByteBuilder bytes = ByteBuilder().u8(0x7F).u16(0xBEEF).u32(0x12345678).i16(-2).i32(-3);
    BinaryReader reader(bytes, "test input");
    EXPECT_EQ(*reader.readU8("a"), 0x7F);
    EXPECT_EQ(*reader.readU16("b"), 0xBEEF);
    EXPECT_EQ(*reader.readU32("c"), 0x12345678u);
    EXPECT_EQ(*reader.readI16("d"), -2);
    EXPECT_EQ(*reader.readI32("e"), -3);
    // The fields take 1 + 2 + 4 + 2 + 4 = 13 bytes, so ending here shows that each read moved by
    // its own width, with no alignment before the 16-bit field at offset 1.
    EXPECT_TRUE(reader.atEnd());
}

TEST(BinaryReader, ShortReadNamesFieldOffsetAndCountAndDoesNotMove) {
    const ByteBuilder bytes = ByteBuilder().u16(1).u8(2);
    BinaryReader reader(bytes, "test input");
    ASSERT_TRUE(reader.readU16("first"));
    // The scope is put between the input name and the field name in later messages.
    reader.setScope("entry 4");
    const auto value = reader.readU32("style");
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().message,
              "test input: entry 4 style at offset 2: needs 4 bytes, 1 left");
    // The failed read leaves the one remaining byte unread, so the next message reports offset 2
    // again.
    EXPECT_EQ(reader.offset(), 2u);
    EXPECT_EQ(reader.readBytes(2, "data").error().message,
              "test input: entry 4 data at offset 2: needs 2 bytes, 1 left");
}

TEST(BinaryReader, ArraySizeOverflowIsAnErrorNotAWrap) {
    const ByteBuilder bytes = ByteBuilder().fill(8);
    BinaryReader reader(bytes, "test input");
    // Half the range plus one, times 2, wraps to exactly 0. A size check made after the
    // multiplication would accept that.
    const std::size_t huge = std::numeric_limits<std::size_t>::max() / 2 + 1;
    const auto array = reader.readArray(huge, 2, "rows");
    ASSERT_FALSE(array);
    EXPECT_EQ(array.error().message, "test input: rows at offset 0: " + std::to_string(huge) +
                                         " elements of 2 bytes overflow the size range");
    // 3 * 3 = 9 does not overflow, so this is reported as an ordinary short read. The 2 * 4 = 8
    // bytes below then fit exactly, which also shows that neither failure moved the reader.
    EXPECT_EQ(reader.readArray(3, 3, "rows").error().message,
              "test input: rows at offset 0: needs 9 bytes, 8 left");
    EXPECT_EQ(reader.readArray(2, 4, "rows")->size(), 8u);
}

TEST(BinaryReader, Utf16StringsBecomeUtf8) {
    const ByteBuilder bytes = ByteBuilder()
                                  .u16('A')
                                  .u16(0x00E9) // e acute: two UTF-8 bytes
                                  .u16(0x20AC) // euro sign: three
                                  .u16(0xD83D) // U+1F600 as a surrogate pair: four
                                  .u16(0xDE00)
                                  .u16(0xDC00) // a lone low surrogate
                                  .u16(0)
                                  .u16(0); // an empty string
    BinaryReader reader(bytes, "test input");
    // The pair D83D DE00 joins into one code point, while the lone DC00 becomes the replacement
    // character U+FFFD, the last three bytes EF BF BD.
    EXPECT_EQ(*reader.readSz16("text"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD");
    EXPECT_EQ(*reader.readSz16("text"), "");
    EXPECT_TRUE(reader.atEnd());
}

TEST(BinaryReader, UnterminatedStringIsAnError) {
    // An odd trailing byte cannot hold the terminating zero either.
    const ByteBuilder bytes = ByteBuilder().sz16("ab", false).u8(0);
    BinaryReader reader(bytes, "test input");
    // The error gives the offset where the string starts, not where the data ran out, and the
    // reader stays there.
    EXPECT_EQ(reader.readSz16("caption").error().message,
              "test input: caption at offset 0: no terminating zero before the end");
    EXPECT_EQ(reader.offset(), 0u);
}

TEST(BinaryReader, NameOrOrdinal) {
    const ByteBuilder bytes = ByteBuilder()
                                  .ordinal(0x80) // 0xFFFF and the ordinal
                                  .sz16("Edit")  // a string
                                  .u16(0)        // empty
                                  .u16(0xFFFF);  // an ordinal cut short
    BinaryReader reader(bytes, "test input");
    // The entries start at offsets 0, 4, 14 and 16: an ordinal takes 4 bytes, "Edit" with its zero
    // 10, and an empty name just its zero word.
    EXPECT_EQ(reader.readNameOrOrdinal("class")->ordinal, 0x80);
    EXPECT_EQ(reader.readNameOrOrdinal("class")->text, "Edit");
    EXPECT_TRUE(reader.readNameOrOrdinal("class")->empty());
    // The offset is that of the missing ordinal, after the 0xFFFF at 16.
    EXPECT_EQ(reader.readNameOrOrdinal("class").error().message,
              "test input: class at offset 18: needs 2 bytes, 0 left");
}

TEST(BinaryReader, AlignCountsFromTheStartAndStopsAtTheEnd) {
    const ByteBuilder bytes = ByteBuilder().fill(6);
    BinaryReader reader(bytes, "test input");
    ASSERT_TRUE(reader.readU8("a"));
    // Offset 1 rounds up to 4, and an offset that is already a multiple of 4 stays where it is.
    reader.align(4);
    EXPECT_EQ(reader.offset(), 4u);
    reader.align(4);
    EXPECT_EQ(reader.offset(), 4u);
    ASSERT_TRUE(reader.readU8("b"));
    reader.align(4); // 8 would be past the end
    EXPECT_EQ(reader.offset(), 6u);
}

TEST(BinaryReader, SubReaderKeepsAbsoluteOffsetsAndItsOwnEnd) {
    const ByteBuilder bytes = ByteBuilder().u16(1).u16(2).u16(3).u16(4);
    BinaryReader reader(bytes, "test input");
    ASSERT_TRUE(reader.readU16("a"));
    // Taking the block moves the outer reader past all 4 bytes at once, whatever is later read
    // from the inner one.
    auto inner = reader.sub(4, "block");
    ASSERT_TRUE(inner);
    EXPECT_EQ(reader.offset(), 6u);
    EXPECT_EQ(inner->offset(), 2u);
    EXPECT_EQ(*inner->readU16("b"), 2);
    EXPECT_EQ(*inner->readU16("c"), 3);
    // The outer data goes on for 2 more bytes here, but the inner reader must not run into them.
    EXPECT_EQ(inner->readU16("d").error().message,
              "test input: d at offset 6: needs 2 bytes, 0 left");
    EXPECT_EQ(inner->seek(1, "back").error().message,
              "test input: back at offset 6: offset 1 is outside the data (2 to 6)");
    EXPECT_EQ(reader.sub(3, "block").error().message,
              "test input: block at offset 6: 3 bytes run past the end (2 left)");
}
