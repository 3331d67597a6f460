/*
 * Checks the text copyAsText makes of a run of bytes in the different copy forms. Fixed
 * expectations pin down the exact characters, and a round trip through Python then shows that the
 * text still means the same bytes. Both ways feed the bytes in through one helper that views text
 * as bytes. The round trip needs python3 on the machine and skips itself without it.
 */
#include "bytegrid/core/CopyAsText.h"

#include "bytegrid/Oracle.h"

#include <gtest/gtest.h>

#include <string_view>

namespace bytegrid {
namespace {

// The span points into the text's own storage, so that text must outlive every use of the result.
std::span<const std::byte> bytesOf(std::string_view text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

// The fields are views, not char pointers, because one case holds a zero byte. That case states
// its length, 11, since a view built from the bare literal would stop at the zero. Its literal is
// split before "A" because the escape \xff would otherwise swallow the A as one more hex digit.
struct Case {
    std::string_view bytes;
    std::string_view python; // repr() of the bytes
    std::string_view base64; // base64.b64encode
    std::string_view hex;    // bytes.hex()
};

// From Python: every quote rule of repr, each escape, and each Base64 padding.
const Case kCases[] = {
    {"", "b''", "", ""},
    {"M", "b'M'", "TQ==", "4d"},
    {"'", "b\"'\"", "Jw==", "27"},
    {"\"", "b'\"'", "Ig==", "22"},
    {"\"'", "b'\"\\''", "Iic=", "2227"},
    {"a'b", "b\"a'b\"", "YSdi", "612762"},
    {std::string_view("\t\n\r\\\0\x7f\x80\xff"
                      "A ~",
                      11),
     "b'\\t\\n\\r\\\\\\x00\\x7f\\x80\\xffA ~'", "CQoNXAB/gP9BIH4=", "090a0d5c007f80ff41207e"},
};

TEST(CopyAsText, PythonBytesBase64AndHexAsPythonWritesThem) {
    for (const Case& c : kCases) {
        EXPECT_EQ(copyAsText(CopyForm::PythonBytes, bytesOf(c.bytes)), c.python);
        EXPECT_EQ(copyAsText(CopyForm::Base64, bytesOf(c.bytes)), c.base64);
        EXPECT_EQ(copyAsText(CopyForm::HexString, bytesOf(c.bytes)), c.hex);
    }
}

TEST(CopyAsText, CArrayHasTwelveBytesALineAndItsLength) {
    EXPECT_EQ(copyAsText(CopyForm::CArray, {}), "unsigned char data[0] = {};\n");
    EXPECT_EQ(copyAsText(CopyForm::CArray, bytesOf(std::string_view("\0\xff", 2))),
              "unsigned char data[2] = {\n    0x00, 0xff\n};\n");
    // Thirteen is the smallest count that wraps: twelve values fill the first line and the last
    // stands alone, with no comma after it.
    const std::string twelve(13, 'A');
    EXPECT_EQ(copyAsText(CopyForm::CArray, bytesOf(twelve)),
              "unsigned char data[13] = {\n"
              "    0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41,\n"
              "    0x41\n};\n");
}

// Every byte value, read back by Python from each form.
TEST(CopyAsText, EveryFormReadsBackInPythonAsTheSameBytes) {
    if (!hasProgram("python3")) {
        GTEST_SKIP() << "python3 is missing";
    }
    std::vector<std::byte> bytes = mixedBytes(3000);
    for (int v = 0; v < 256; ++v) {
        bytes.push_back(static_cast<std::byte>(v));
    }
    std::string forms;
    for (const CopyForm form : kCopyForms) {
        // The separator follows the last form too, so Python's split gives five parts and the
        // empty fifth lands in "_". The script unpacks by position, which ties it to the order of
        // kCopyForms: C array, Python bytes, Base64, hex.
        forms += copyAsText(form, bytes) + '\x1e';
    }
    const std::optional<std::string> oracle = oracleOutput(
        "python3 -c 'import sys, ast, base64, re; c, p, b, h, _ = open(sys.argv[1]).read()"
        ".split(\"\\x1e\"); want = bytes(ast.literal_eval(p)); "
        "got = [bytes(int(x, 16) for x in re.findall(\"0x([0-9a-f]{2})\", c.split(\"{\")[1])), "
        "base64.b64decode(b, validate=True), bytes.fromhex(h)]; "
        "print(all(g == want for g in got), len(want), want.hex() == h)'",
        bytesOf(forms));
    ASSERT_TRUE(oracle.has_value());
    EXPECT_EQ(*oracle, "True " + std::to_string(bytes.size()) + " True\n");
}

} // namespace
} // namespace bytegrid
