/*
 * Checks a byte-wise string comparison and the CString class against literal results. The
 * comparison runs through a table of pairs, with two helpers reducing its result to a sign so that
 * the expected order does not depend on the size of the number returned. The CString tests each
 * build their own strings and share no state, so they can run in any order. Within a test the
 * steps build on each other, as when text is appended to what was formatted before.
 */
#include "platform/afx/String.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Each comparison counts as 0 or 1: 5 gives 1 - 0 = 1, -5 gives 0 - 1 = -1, and 0 gives 0.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

int Mbscmp(const char* a, const char* b) {
    return Sign(_mbscmp(reinterpret_cast<const unsigned char*>(a),
                        reinterpret_cast<const unsigned char*>(b)));
}

TEST(MbscmpTest, ComparesBytesCaseSensitively) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"noname", "noname", 0},
        {"noname", "Noname", 1},   // 'n' > 'N': case matters
        {"noname", "noname ", -1}, // a prefix sorts first
        {"", "", 0},
        {"", "noname", -1},
        {"\xC3\xA9", "z", 1}, // bytes are unsigned: UTF-8 sorts after ASCII
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mbscmp(c.a, c.b), c.sign) << '"' << c.a << "\" vs \"" << c.b << '"';
}

TEST(CStringTest, FormatsLikePrintfAtAnyLength) {
    CString s;
    s.Format("%d of %s, 0x%04X, %%", 3, "four", 0xBEEFu);
    EXPECT_STREQ(s, "3 of four, 0xBEEF, %");

    // 5000 characters and two brackets make the 5002 expected below, so a result cut to a small
    // fixed buffer would show.
    const std::string longText(5000, 'x');
    s.Format("[%s]", longText.c_str());
    EXPECT_EQ(s.GetLength(), 5002);
    EXPECT_EQ(s.str(), "[" + longText + "]");

    s.AppendFormat(" %u", 7u);
    EXPECT_EQ(s.Right(2), " 7");
}

TEST(CStringTest, ComparesWithStringsAndPointers) {
    const CString name("noname");
    EXPECT_TRUE(name == "noname");
    EXPECT_TRUE("noname" == name);
    EXPECT_TRUE(name != "Noname");
    EXPECT_EQ(name.Compare("noname"), 0);
    EXPECT_LT(name.Compare("nonamf"), 0);
    EXPECT_EQ(name.CompareNoCase("NoNaMe"), 0);
    EXPECT_TRUE(CString("a") < CString("b"));
    EXPECT_EQ(CString(static_cast<LPCTSTR>(nullptr)), "");
}

TEST(CStringTest, SubstringsClampOutOfRangeArguments) {
    const CString s("abcdef");
    EXPECT_EQ(s.Left(2), "ab");
    EXPECT_EQ(s.Left(99), "abcdef");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Right(2), "ef");
    EXPECT_EQ(s.Right(99), "abcdef");
    EXPECT_EQ(s.Mid(4), "ef");
    EXPECT_EQ(s.Mid(2, 2), "cd");
    EXPECT_EQ(s.Mid(99), "");
    EXPECT_EQ(s.Find('d'), 3);
    EXPECT_EQ(s.Find("cd"), 2);
    // The only 'a' is at 0, so a search from 1 misses it; a start past the end also finds nothing.
    EXPECT_EQ(s.Find('a', 1), -1);
    EXPECT_EQ(s.Find('a', 99), -1);
    EXPECT_EQ(s.ReverseFind('f'), 5);
}

TEST(CStringTest, TrimsAndConcatenates) {
    CString s(" \t padded \r\n");
    EXPECT_EQ(s.Trim(), "padded");
    CString blank("   ");
    EXPECT_TRUE(blank.Trim().IsEmpty());

    CString path("/tmp");
    path += '/';
    path += "name";
    EXPECT_EQ(path + ".bin", "/tmp/name.bin");
    EXPECT_EQ("file:" + path, "file:/tmp/name");
}

TEST(CStringTest, BufferCanBeWrittenAndReleased) {
    CString s;
    char* buffer = s.GetBuffer(16);
    // GetBuffer counts characters without the terminator, so asking for 16 leaves room for 17
    // bytes.
    std::snprintf(buffer, 17, "%s", "written");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "written");
    EXPECT_EQ(s.GetLength(), 7);

    buffer = s.GetBuffer();
    buffer[0] = 'W';
    // A given length cuts the text there; without one, as above, the terminator decides.
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, "Wri");
}

} // namespace
