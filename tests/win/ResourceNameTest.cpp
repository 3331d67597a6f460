/*
 * Checks how resource names compare and how they are read from a pointer. A name holds either text
 * or a 16-bit ordinal, and the two kinds are expected not to match even when their digits agree.
 * Text compares without regard to ASCII case only.
 */
#include "platform/win/ResourceName.h"

#include <gtest/gtest.h>

using win::ResourceName;

TEST(ResourceName, StringsMatchWithoutAsciiCase) {
    EXPECT_TRUE(ResourceName::fromText("Button").matches(ResourceName::fromText("BUTTON")));
    EXPECT_TRUE(ResourceName::fromText("msctls_updown32")
                    .matches(ResourceName::fromText("MSCTLS_UpDown32")));
    EXPECT_FALSE(ResourceName::fromText("Button").matches(ResourceName::fromText("Buttons")));
    // Only ASCII letters fold: "\xC3\xA9" and "\xC3\x89" (e acute, E acute) differ.
    EXPECT_FALSE(ResourceName::fromText("\xC3\xA9").matches(ResourceName::fromText("\xC3\x89")));
}

TEST(ResourceName, OrdinalsMatchByValueAndNeverAString) {
    EXPECT_TRUE(ResourceName::fromOrdinal(102).matches(ResourceName::fromOrdinal(102)));
    EXPECT_FALSE(ResourceName::fromOrdinal(102).matches(ResourceName::fromOrdinal(103)));
    EXPECT_FALSE(ResourceName::fromOrdinal(102).matches(ResourceName::fromText("102")));
    EXPECT_FALSE(ResourceName::fromText("#102").matches(ResourceName::fromOrdinal(102)));
}

TEST(ResourceName, FromPointerTakesAnIntegerResourceOrAString) {
    // MAKEINTRESOURCE stores the number in the pointer value itself, so there is no string behind
    // it and it has to be recognised before anything is dereferenced.
    const ResourceName ordinal = ResourceName::fromPointer(MAKEINTRESOURCE(128));
    ASSERT_TRUE(ordinal.isOrdinal());
    EXPECT_EQ(*ordinal.ordinal, 128);
    EXPECT_EQ(ordinal.toString(), "#128");

    // "#" and a decimal number name an ordinal, as the lookup functions accept.
    EXPECT_EQ(ResourceName::fromPointer("#102").ordinal, WORD(102));
    // 70000 is above 65535, the largest WORD, so the string stays text rather than wrapping to
    // 4464.
    EXPECT_EQ(ResourceName::fromPointer("#70000").text, "#70000");
    EXPECT_EQ(ResourceName::fromPointer("#1x").text, "#1x");
    EXPECT_EQ(ResourceName::fromPointer("MAINICON").text, "MAINICON");
    EXPECT_EQ(ResourceName::fromPointer("MAINICON").toString(), "MAINICON");
}
