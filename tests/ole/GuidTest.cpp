/*
 * Checks the conversion between a GUID and its text in both directions. ParseGuid takes the braced
 * form with hex digits in either case and gives an empty optional for other text, GuidToString
 * writes upper case, and CLSIDFromString reports through an HRESULT.
 */
#include "platform/ole/Guid.h"
#include "platform/ole/OleAuto.h"

#include <gtest/gtest.h>

namespace {

// The first two bytes of Data4 are the fourth group of the text, 886A, and the other six are the
// last group, D5B04470796A.
constexpr GUID kGrid{0x2E93307E, 0x777D, 0x49E4, {0x88, 0x6A, 0xD5, 0xB0, 0x44, 0x70, 0x79, 0x6A}};

TEST(Guid, ParsesTheBracedFormInAnyCase) {
    for (const char* text :
         {"{2E93307E-777D-49E4-886A-D5B04470796A}", "{2e93307e-777d-49e4-886a-d5b04470796a}",
          "{2e93307E-777d-49E4-886a-D5b04470796A}"}) {
        const std::optional<GUID> guid = ParseGuid(text);
        ASSERT_TRUE(guid) << text;
        EXPECT_EQ(*guid, kGrid) << text;
    }
    // All zeros is a valid id: the optional holds GUID{} and is not empty.
    EXPECT_EQ(ParseGuid("{00000000-0000-0000-0000-000000000000}"), GUID{});
    EXPECT_EQ(ParseGuid("{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}")->Data4[7], 0xFF);
}

TEST(Guid, RefusesOtherForms) {
    for (const char* text : {
             "",
             "2E93307E-777D-49E4-886A-D5B04470796A",    // no braces
             "{2E93307E-777D-49E4-886A-D5B04470796A",   // no closing brace
             "(2E93307E-777D-49E4-886A-D5B04470796A)",  // wrong brackets
             "{2E93307E-777D-49E4-886A-D5B04470796A}x", // trailing text
             " {2E93307E-777D-49E4-886A-D5B04470796A}", // leading space
             "{2E93307E-777D-49E4-886AD-5B04470796A}",  // dash moved
             "{2E93307E:777D-49E4-886A-D5B04470796A}",  // wrong separator
             "{2E93307G-777D-49E4-886A-D5B04470796A}",  // not hex
             "{2E93307E-777D-49E4-886A-D5B04470796 }",  // space as a digit
             "{2E93307E-777D-49E4-886A-D5B04470796AA}", // one digit too many
             "{+E93307E-777D-49E4-886A-D5B04470796A}",  // sign
         }) {
        // The quotes make the empty text and the leading space visible in a failure message.
        EXPECT_FALSE(ParseGuid(text)) << '"' << text << '"';
    }
}

TEST(Guid, WritesUpperCaseAndRoundTrips) {
    EXPECT_EQ(GuidToString(kGrid), "{2E93307E-777D-49E4-886A-D5B04470796A}");
    EXPECT_EQ(ParseGuid(GuidToString(kGrid)), kGrid);
    EXPECT_EQ(GuidToString(GUID{}), "{00000000-0000-0000-0000-000000000000}");
}

TEST(Guid, ClsidFromString) {
    CLSID clsid;
    EXPECT_EQ(CLSIDFromString("{2e93307e-777d-49e4-886a-d5b04470796a}", &clsid), S_OK);
    EXPECT_EQ(clsid, kGrid);
    // Starts with a known value, so that a write by the failing call would show.
    CLSID untouched = kGrid;
    EXPECT_EQ(CLSIDFromString("Palvane.Grid", &untouched), CO_E_CLASSSTRING);
    EXPECT_EQ(untouched, kGrid);
    // A null text is an invalid argument, unlike text of the wrong form, which gives
    // CO_E_CLASSSTRING.
    EXPECT_EQ(CLSIDFromString(nullptr, &clsid), E_INVALIDARG);
    EXPECT_EQ(CLSIDFromString("{2E93307E-777D-49E4-886A-D5B04470796A}", nullptr), E_INVALIDARG);
}

} // namespace
