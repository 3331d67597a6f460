// The value inspector's conversions, both ways, in both byte orders.
#include "bytegrid/core/ValueDecoder.h"

#include "bytegrid/GridTestData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bytegrid {
namespace {

// Takes a copy, so the caller's bytes stay as they are. The braces hold two iterators, which build
// the vector from the range and not from a list of two bytes.
std::vector<std::byte> reversed(std::vector<std::byte> bytes) {
    return {bytes.rbegin(), bytes.rend()};
}

// Bytes as stored little-endian, the text they read as, and whether that text writes the same
// bytes back (NaN payloads and "invalid" do not).
struct Case {
    // The field decides how the bytes are read: 0xFF is "255" as UInt8 and "-1" as Int8.
    ValueField field;
    // Exactly as many bytes as the value takes, since the encoded result is compared with them
    // whole. For UTF-8 this is the reading order, which no byte order changes.
    std::vector<std::byte> little;
    const char* text;
    // True unless a row says otherwise, so only rows whose text cannot give back the same bytes
    // need a fourth value.
    bool roundTrips = true;
};

const std::vector<Case>& cases() {
    using F = ValueField;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The integer rows sit at the ends of each range, such as 0x7F for 127 and 0x80 for
    // -128 in Int8. The float rows take both infinities, negative zero and the least subnormal,
    // where a conversion through decimal text most easily loses a bit or a sign.
    static const std::vector<Case> all = {
        {F::Binary, bytesOf({0xA5}), "10100101"},
        {F::UInt8, bytesOf({0x00}), "0"},
        {F::UInt8, bytesOf({0xFF}), "255"},
        {F::Int8, bytesOf({0x7F}), "127"},
        {F::Int8, bytesOf({0x80}), "-128"},
        {F::Int8, bytesOf({0xFF}), "-1"},
        {F::UInt16, bytesOf({0xFF, 0xFF}), "65535"},
        {F::UInt16, bytesOf({0x34, 0x12}), "4660"},
        {F::Int16, bytesOf({0xFF, 0x7F}), "32767"},
        {F::Int16, bytesOf({0x00, 0x80}), "-32768"},
        {F::UInt32, bytesOf({0xFF, 0xFF, 0xFF, 0xFF}), "4294967295"},
        {F::UInt32, bytesOf({0x78, 0x56, 0x34, 0x12}), "305419896"},
        {F::Int32, bytesOf({0xFF, 0xFF, 0xFF, 0x7F}), "2147483647"},
        {F::Int32, bytesOf({0x00, 0x00, 0x00, 0x80}), "-2147483648"},
        {F::UInt64, bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         "18446744073709551615"},
        {F::Int64, bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
         "9223372036854775807"},
        {F::Int64, bytesOf({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}),
         "-9223372036854775808"},
        {F::Float32, bytesOf({0x00, 0x00, 0x80, 0x3F}), "1"},
        {F::Float32, bytesOf({0x00, 0x00, 0x00, 0x80}), "-0"},
        {F::Float32, bytesOf({0x00, 0x00, 0x80, 0x7F}), "Infinity"},
        {F::Float32, bytesOf({0x00, 0x00, 0x80, 0xFF}), "-Infinity"},
        {F::Float32, bytesOf({0x00, 0x00, 0xC0, 0x7F}), "NaN", false},
        {F::Float32, bytesOf({0x01, 0x00, 0x00, 0x00}), "1e-45"},         // least subnormal
        {F::Float32, bytesOf({0xFF, 0xFF, 0x7F, 0x00}), "1.1754942e-38"}, // greatest subnormal
        {F::Float32, bytesOf({0xFF, 0xFF, 0x7F, 0x7F}), "3.4028235e+38"}, // greatest finite
        {F::Float64, bytesOf({0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}), "0.1"},
        {F::Float64, bytesOf({0, 0, 0, 0, 0, 0, 0, 0x80}), "-0"},
        {F::Float64, bytesOf({0, 0, 0, 0, 0, 0, 0xF0, 0x7F}), "Infinity"},
        {F::Float64, bytesOf({0, 0, 0, 0, 0, 0, 0xF0, 0xFF}), "-Infinity"},
        {F::Float64, bytesOf({1, 0, 0, 0, 0, 0, 0xF8, 0xFF}), "NaN", false},
        {F::Float64, bytesOf({1, 0, 0, 0, 0, 0, 0, 0}), "5e-324"},
        {F::Float64, bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0x7F}),
         "1.7976931348623157e+308"},
        {F::Latin1, bytesOf({0x41}), "A"},
        {F::Latin1, bytesOf({0xE9}), "\xC3\xA9"}, // é
        {F::Latin1, bytesOf({0x07}), "U+0007"},
        {F::Latin1, bytesOf({0xA0}), "U+00A0"},
        {F::Utf8, bytesOf({0x41}), "U+0041 A"},
        {F::Utf8, bytesOf({0xE2, 0x82, 0xAC}), "U+20AC \xE2\x82\xAC"},
        {F::Utf8, bytesOf({0xF0, 0x9F, 0x98, 0x80}), "U+1F600 \xF0\x9F\x98\x80"},
        {F::Utf8, bytesOf({0x0A}), "U+000A"},
        {F::Utf8, bytesOf({0xC0, 0x80}), "invalid", false},       // overlong
        {F::Utf8, bytesOf({0xED, 0xA0, 0x80}), "invalid", false}, // a surrogate
        {F::Utf8, bytesOf({0x80}), "invalid", false},             // a continuation
        {F::Utf8, bytesOf({0xE2, 0x41, 0x41}), "invalid", false},
    };
    return all;
}

// Tells which fields keep their bytes in place under big-endian order. For the one-byte fields
// reversing would change nothing; the answer matters for UTF-8, where E2 82 AC must not become AC
// 82 E2.
bool byteWise(ValueField field) {
    return field == ValueField::Binary || field == ValueField::UInt8 || field == ValueField::Int8 ||
           field == ValueField::Latin1 || field == ValueField::Utf8;
}

// Runs each row twice, once per byte order. The stored bytes are reversed for big-endian where the
// field has an order, so the expected text is the same both times: 34 12 read little and 12 34
// read big are both "4660".
TEST(ValueDecoder, ReadsAndWritesEachWidthInBothOrders) {
    for (const Case& c : cases()) {
        for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
            const ValueDecoder decoder(order);
            // A code point's bytes are in reading order whatever the switch says.
            const std::vector<std::byte> bytes =
                order == ByteOrder::Big && !byteWise(c.field) ? reversed(c.little) : c.little;
            // Names the field, text and order, since one failing row among many would otherwise be
            // hard to find.
            const std::string label = std::string(labelOf(c.field)) + " " + c.text +
                                      (order == ByteOrder::Big ? " big" : " little");
            // Bytes beyond the value's own are not read.
            std::vector<std::byte> longer = bytes;
            // An extra byte that would change the result if it were read. It is also no UTF-8
            // continuation byte, so it cannot complete a broken sequence, and the rows expected to
            // be "invalid" stay so.
            longer.push_back(std::byte{0x41});
            // "invalid" is a text like the others here: the bytes are present but form no
            // character. Too few bytes give no text at all, which is tested separately.
            EXPECT_EQ(decoder.decode(c.field, longer), std::optional<std::string>(c.text)) << label;
            // The text "NaN" does not say which payload or sign the bytes had, and "invalid" is a
            // message and not a value, so neither can give the bytes back.
            if (!c.roundTrips) {
                continue;
            }
            const bytegrid::Expected<std::vector<std::byte>> encoded =
                decoder.encode(c.field, c.text);
            // Must come before the result is dereferenced, which is only allowed when it holds a
            // value. A failure ends the whole test, not just this row.
            ASSERT_TRUE(encoded) << label << ": " << encoded.error().message;
            // Compared with the bytes before the extra one was added: encoding writes the value's
            // own width and nothing more.
            EXPECT_EQ(*encoded, bytes) << label;
        }
    }
}

TEST(ValueDecoder, TooFewBytesShowNothing) {
    // With no argument the order is little-endian, as the 65534 below shows; big-endian would read
    // FE FF as 65279.
    const ValueDecoder decoder;
    // Three bytes are enough for a 16-bit value and one short of a 32-bit one, so the same input
    // shows both outcomes. A missing byte must not be taken as zero, which would show a plausible
    // but wrong number.
    const std::vector<std::byte> three = bytesOf({0xFE, 0xFF, 0xFF});
    EXPECT_EQ(decoder.decode(ValueField::UInt16, three), "65534");
    EXPECT_EQ(decoder.decode(ValueField::UInt32, three), std::nullopt);
    EXPECT_EQ(decoder.decode(ValueField::Float32, three), std::nullopt);
    EXPECT_EQ(decoder.decode(ValueField::Int64, three), std::nullopt);
    // With no bytes even the one-byte fields have nothing to show.
    EXPECT_EQ(decoder.decode(ValueField::UInt8, {}), std::nullopt);
    EXPECT_EQ(decoder.decode(ValueField::Binary, {}), std::nullopt);
    // A sequence cut off by the end is not yet a character.
    EXPECT_EQ(decoder.decode(ValueField::Utf8, bytesOf({0xE2, 0x82})), std::nullopt);
}

// Reads one group of bytes at several widths. Little-endian puts FE lowest, so the signed fields
// give -2 at each width: 0xFE, 0xFFFE and 0xFFFFFFFE.
TEST(ValueDecoder, TheBytesOfFEFFFFFF) {
    const std::vector<std::byte> bytes = bytesOf({0xFE, 0xFF, 0xFF, 0xFF});
    const ValueDecoder little;
    EXPECT_EQ(little.decode(ValueField::UInt8, bytes), "254");
    EXPECT_EQ(little.decode(ValueField::Int8, bytes), "-2");
    EXPECT_EQ(little.decode(ValueField::UInt16, bytes), "65534");
    EXPECT_EQ(little.decode(ValueField::Int16, bytes), "-2");
    EXPECT_EQ(little.decode(ValueField::UInt32, bytes), "4294967294");
    EXPECT_EQ(little.decode(ValueField::Int32, bytes), "-2");
    // Now FE is the highest byte: two bytes make 0xFEFF, or 65279, and four make 0xFEFFFFFF, or
    // 4278190079. The one-byte value stays 254.
    const ValueDecoder big(ByteOrder::Big);
    EXPECT_EQ(big.decode(ValueField::UInt8, bytes), "254");
    EXPECT_EQ(big.decode(ValueField::UInt16, bytes), "65279");
    EXPECT_EQ(big.decode(ValueField::UInt32, bytes), "4278190079");
}

TEST(ValueDecoder, OtherSpellingsOfTypedValues) {
    struct Typed {
        ValueField field;
        const char* text;
        std::vector<std::byte> little;
    };
    using F = ValueField;
    // Input may be looser than what decoding prints: spaces around it, a plus sign, a 0x prefix
    // after the sign, or fewer than eight binary digits, where "101" fills up with zeros on the
    // left to 05. "1e-40" is not exact in a float32 and becomes 71362 steps of the least
    // subnormal, 0x000116C2. The Latin-1 rows type é as UTF-8 or as a code point, and both store
    // the single byte E9.
    const std::vector<Typed> typed = {
        {F::UInt16, " 0x1234 ", bytesOf({0x34, 0x12})},
        {F::Int16, "-0x8000", bytesOf({0x00, 0x80})},
        {F::UInt8, "+7", bytesOf({0x07})},
        {F::Binary, "101", bytesOf({0x05})},
        {F::Float32, "-inf", bytesOf({0x00, 0x00, 0x80, 0xFF})},
        {F::Float32, "1e-40", bytesOf({0xC2, 0x16, 0x01, 0x00})}, // rounds to a subnormal
        {F::Float64, "+1.5", bytesOf({0, 0, 0, 0, 0, 0, 0xF8, 0x3F})},
        {F::Float64, "-0.0", bytesOf({0, 0, 0, 0, 0, 0, 0, 0x80})},
        {F::Latin1, "U+00E9", bytesOf({0xE9})},
        {F::Latin1, "\xC3\xA9", bytesOf({0xE9})},
        {F::Utf8, "U+20AC", bytesOf({0xE2, 0x82, 0xAC})},
        {F::Utf8, "\xE2\x82\xAC", bytesOf({0xE2, 0x82, 0xAC})},
    };
    const ValueDecoder decoder;
    for (const Typed& t : typed) {
        const bytegrid::Expected<std::vector<std::byte>> encoded = decoder.encode(t.field, t.text);
        ASSERT_TRUE(encoded) << t.text << ": " << encoded.error().message;
        EXPECT_EQ(*encoded, t.little) << t.text;
    }
    // A NaN typed is a NaN written, whichever payload.
    const bytegrid::Expected<std::vector<std::byte>> nan = decoder.encode(F::Float64, "NaN");
    // Checked by decoding again and not by comparing bytes, so the encoder is free to choose its
    // payload.
    ASSERT_TRUE(nan);
    EXPECT_EQ(decoder.decode(F::Float64, *nan), "NaN");
}

// Each row pairs a typed text with the exact message shown for it, which quotes the text and
// mostly names what the field would take. A change of wording in the encoder therefore has to be
// made here too.
TEST(ValueDecoder, RefusesWhatIsNoValueOfTheField) {
    struct Refused {
        ValueField field;
        const char* text;
        const char* error;
    };
    using F = ValueField;
    // Which message wins matters as much as the refusal. A minus sign on an unsigned field is
    // reported before the value is looked at, so even "-0" is refused. A surrogate is reported as
    // one before the Latin-1 limit, as U+DFFF shows. The range rows sit one step outside the
    // limits, such as 256 for uint8 and -129 for int8, while "12a" is no number because hex digits
    // need the 0x prefix.
    const std::vector<Refused> refused = {
        {F::UInt8, "256", "\"256\" is out of range for uint8 (0 to 255)"},
        {F::UInt8, "-1", "\"-1\" has a minus sign, which uint8 does not take (0 to 255)"},
        {F::UInt8, "-0", "\"-0\" has a minus sign, which uint8 does not take (0 to 255)"},
        {F::UInt64, "-0x0",
         "\"-0x0\" has a minus sign, which uint64 does not take (0 to 18446744073709551615)"},
        {F::Int8, "-129", "\"-129\" is out of range for int8 (-128 to 127)"},
        {F::Int8, "128", "\"128\" is out of range for int8 (-128 to 127)"},
        {F::UInt16, "65536", "\"65536\" is out of range for uint16 (0 to 65535)"},
        {F::Int32, "2147483648",
         "\"2147483648\" is out of range for int32 (-2147483648 to 2147483647)"},
        {F::UInt64, "18446744073709551616",
         "\"18446744073709551616\" is out of range for uint64 (0 to 18446744073709551615)"},
        {F::Int64, "-9223372036854775809",
         "\"-9223372036854775809\" is out of range for int64 (-9223372036854775808 to "
         "9223372036854775807)"},
        {F::UInt32, "", "\"\" is not a number"},
        {F::UInt32, "12a", "\"12a\" is not a number"},
        {F::UInt32, "1.5", "\"1.5\" is not a number"},
        {F::UInt32, "0x", "\"0x\" is not a number"},
        {F::Int16, "--1", "\"--1\" is not a number"},
        {F::Float32, "abc", "\"abc\" is not a number"},
        {F::Float32, "1e39", "\"1e39\" is out of range for float32"},
        {F::Float64, "1e309", "\"1e309\" is out of range for float64"},
        {F::Float64, "1.5x", "\"1.5x\" is not a number"},
        {F::Binary, "102", "\"102\" is not 1 to 8 binary digits"},
        {F::Binary, "111111111", "\"111111111\" is not 1 to 8 binary digits"},
        {F::Latin1, "U+0100", "U+0100 is not a Latin-1 character"},
        {F::Latin1, "ab", "\"ab\" is not one character"},
        {F::Utf8, "U+D800", "\"U+D800\" is a surrogate (U+D800 to U+DFFF), not a character"},
        {F::Latin1, "U+DFFF", "\"U+DFFF\" is a surrogate (U+D800 to U+DFFF), not a character"},
        {F::Utf8, "U+110000", "\"U+110000\" is not a code point (U+0000 to U+10FFFF)"},
        {F::Utf8, "U+20AC x", "\"U+20AC x\" is not a code point (U+0000 to U+10FFFF)"},
    };
    // A refusal concerns the typed text, before any bytes are laid out, so both orders must give
    // the same message.
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        const ValueDecoder decoder(order);
        for (const Refused& r : refused) {
            const bytegrid::Expected<std::vector<std::byte>> encoded =
                decoder.encode(r.field, r.text);
            // The error can only be read when there is no value, so this has to hold before the
            // message is compared.
            ASSERT_FALSE(encoded) << r.text;
            EXPECT_EQ(encoded.error().message, r.error);
        }
    }
}

} // namespace
} // namespace bytegrid
