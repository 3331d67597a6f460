// Reading the grid's persisted state: the template's 37 bytes, and every way a stream can be
// wrong, each refused with the reason.
#include "bytegrid/component/PersistedState.h"

#include "bytegrid/GridTestData.h"

#include <gtest/gtest.h>

#include <string>

namespace bytegrid {
namespace {

TEST(PersistedState, ReadsTheTemplateStream) {
    const std::vector<std::byte> stream = templateState();
    const bytegrid::Expected<PersistedState> state = parsePersistedState(stream);
    ASSERT_TRUE(state) << state.error().message;
    EXPECT_EQ(state->extentWidth, 8340u);
    EXPECT_EQ(state->extentHeight, 6900u);
    // 0x89 is 0x80 + 0x08 + 0x01. The next check ties these three bits to the named flags.
    EXPECT_EQ(state->flags, 0x89u);
    EXPECT_EQ(state->flags, kUpperCaseHex | kSystemColours | kFocusRectangle);
    EXPECT_EQ(state->textColour, 0x000000u);
    EXPECT_EQ(state->backColour, 0xFFFFFFu);
    EXPECT_EQ(state->border, BorderStyle::Sunken);
    EXPECT_TRUE(state->showAddress);
    EXPECT_TRUE(state->showAscii);
    EXPECT_EQ(state->dataDigits, 2);
    EXPECT_EQ(state->addressDigits, 8);
    EXPECT_EQ(state->columns, 8);
    EXPECT_EQ(state->fontHeight, 14);
    EXPECT_FALSE(state->readOnly);
    // Compares whole states, so a new field whose default differs from the template fails here.
    // Other tests rely on this when they change a few fields of a default state.
    EXPECT_EQ(*state, PersistedState{}) << "the defaults are the template's values";
}

TEST(PersistedState, WritesWhatItReads) {
    const auto written = serialisePersistedState(PersistedState{});
    // Goes byte for byte against the template, which also covers the parts of the stream that have
    // no field in the state, such as the version.
    EXPECT_EQ(std::vector<std::byte>(written.begin(), written.end()), templateState());

    // Fields are moved off their defaults so that one lost in writing or reading comes back as the
    // default and fails the comparison. The three bytes of 0x123456 differ, so a wrong byte order
    // shows as well.
    PersistedState changed;
    changed.flags = kSystemColours;
    changed.textColour = 0x123456;
    changed.border = BorderStyle::None;
    changed.showAscii = false;
    changed.dataDigits = 8;
    changed.addressDigits = 4;
    changed.columns = 0;
    changed.fontHeight = 20;
    changed.readOnly = true;
    const auto bytes = serialisePersistedState(changed);
    const bytegrid::Expected<PersistedState> back = parsePersistedState(bytes);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, changed);
}

TEST(PersistedState, RefusesStreamsOfOtherLengthOrVersion) {
    // A case cuts or extends the template to length, then sets the byte at patchOffset. The reason
    // is a part of the message, not the whole of it.
    struct Case {
        const char* what;
        std::size_t length;
        std::size_t patchOffset;
        unsigned char patchValue;
        const char* reason;
    };
    // The template is version 1.0, with the minor number at offset 0 and the major at offset 2.
    // The length cases write 0 at offset 0, which is there already, so the length alone is wrong
    // in them.
    const Case cases[] = {
        {"empty", 0, 0, 0x00, "stream of 0 bytes is shorter"},
        {"one byte short", 36, 0, 0x00, "stream of 36 bytes is shorter"},
        {"one byte long", 38, 0, 0x00, "1 bytes follow"},
        {"minor version 1", 37, 0, 0x01, "unknown format version 1.1"},
        {"major version 2", 37, 2, 0x02, "unknown format version 2.0"},
        {"major version 0", 37, 2, 0x00, "unknown format version 0.0"},
    };
    for (const Case& c : cases) {
        std::vector<std::byte> stream = templateState();
        // Shortens the stream or pads it with zeros: 38 gives the template's 37 bytes and one
        // more.
        stream.resize(c.length, std::byte{0});
        // The empty stream has no byte to patch.
        if (c.patchOffset < stream.size()) {
            stream[c.patchOffset] = std::byte{c.patchValue};
        }
        const bytegrid::Expected<PersistedState> state = parsePersistedState(stream);
        // Has to be fatal, because error() is read next and there is one only after a refusal.
        ASSERT_FALSE(state) << c.what;
        EXPECT_NE(state.error().message.find(c.reason), std::string::npos)
            << c.what << ": " << state.error().message;
    }
}

TEST(PersistedState, RefusesFieldsOutOfRange) {
    struct Case {
        std::size_t offset;
        std::initializer_list<unsigned char> bytes; // written at offset, little-endian
        const char* reason;
    };
    // Values as the parser puts them together: 41 42 0F 00 is 0x000F4241 = 1000001, and 00 00 00
    // 80 is 0x80000000. The flags 0x8B are the template's 0x89 with bit 0x02 added. A 1 at offset
    // 19 is the top byte of the text colour, 0x01000000 = 16777216, one more than 24 bits hold.
    // 0x65 is 101 and 0x49 is 73.
    const Case cases[] = {
        {4, {0x41, 0x42, 0x0F, 0x00}, "extent width 1000001"},
        {8, {0x00, 0x00, 0x00, 0x80}, "extent height"},
        {12, {0x8B}, "flags 139"},
        {19, {0x01}, "text colour 16777216"},
        {23, {0x02}, "background colour"},
        {24, {0x02}, "border style 2"},
        {26, {0x02}, "ShowAddress 2"},
        {27, {0xFF}, "ShowAscii 255"},
        {28, {0x03}, "DataDigits 3"},
        {28, {0x00}, "DataDigits 0"},
        {30, {0x02}, "AddressDigits 2"},
        {32, {0x65}, "Columns 101"},
        {34, {0x05}, "font height 5"},
        {34, {0x49}, "font height 73"},
        {36, {0x02}, "read-only 2"},
    };
    for (const Case& c : cases) {
        // Starts from a fresh template, so one field is wrong at a time.
        std::vector<std::byte> stream = templateState();
        std::size_t at = c.offset;
        for (const unsigned char b : c.bytes) {
            // Overwrites in place. The length stays 37 and the version is untouched, so parsing
            // gets as far as the field under test.
            stream[at++] = std::byte{b};
        }
        const bytegrid::Expected<PersistedState> state = parsePersistedState(stream);
        ASSERT_FALSE(state) << c.reason;
        EXPECT_NE(state.error().message.find(c.reason), std::string::npos)
            << "expected \"" << c.reason << "\" in: " << state.error().message;
    }
}

} // namespace
} // namespace bytegrid
