/*
 * Turns bytes into one of four text forms, with copyAsText choosing the writer by CopyForm. Each
 * writer builds and returns a whole string from the bytes alone and keeps no state between calls.
 * The C array, the Python literal's escapes and the hex string share appendHex, so their digits
 * are lower-case alike; Base64 regroups the bits itself.
 */
#include "bytegrid/core/CopyAsText.h"

namespace bytegrid {

namespace {

constexpr char kDigits[] = "0123456789abcdef";
// Twelve "0x00, " a line keeps a line of the array within 80 columns.
constexpr std::size_t kArrayBytesPerLine = 12;

void appendHex(std::string& text, std::byte b) {
    const auto value = static_cast<unsigned>(b);
    text += kDigits[value >> 4];
    text += kDigits[value & 0x0F];
}

std::string cArray(std::span<const std::byte> bytes) {
    std::string text = "unsigned char data[" + std::to_string(bytes.size()) + "] = {";
    text.reserve(text.size() + bytes.size() * 6 + bytes.size() / kArrayBytesPerLine * 3 + 8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The first byte and every twelfth after it open a new indented line, so 13 bytes make two
        // lines, the second holding one byte.
        text += i % kArrayBytesPerLine == 0 ? "\n    0x" : " 0x";
        appendHex(text, bytes[i]);
        if (i + 1 < bytes.size()) {
            text += ',';
        }
    }
    // With no bytes no line was opened, so the brace closes at once: "unsigned char data[0] =
    // {};".
    text += bytes.empty() ? "};\n" : "\n};\n";
    return text;
}

std::string pythonBytes(std::span<const std::byte> bytes) {
    // Python's own choice of quote: single, unless there is a single quote and no double one.
    bool single = false;
    bool dual = false;
    for (const std::byte b : bytes) {
        single = single || b == std::byte{'\''};
        dual = dual || b == std::byte{'"'};
    }
    // The bytes it's give double quotes and need no escape; with both kinds of quote present the
    // literal is single-quoted and only its single quotes are escaped.
    const char quote = single && !dual ? '"' : '\'';
    std::string text = "b";
    // Room for the worst case: four characters a byte, as in \x00, plus the b and two quotes.
    text.reserve(bytes.size() * 4 + 3);
    text += quote;
    for (const std::byte b : bytes) {
        const auto c = static_cast<char>(b);
        if (c == quote || c == '\\') {
            text += '\\';
            text += c;
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\r') {
            text += "\\r";
        } else if (b >= std::byte{0x20} && b < std::byte{0x7F}) {
            text += c;
        } else {
            // Control bytes without a short escape, 0x7F and everything from 0x80 up end here.
            // Python reads exactly two digits after \x, so a digit character that follows is not
            // drawn into the escape.
            text += "\\x";
            appendHex(text, b);
        }
    }
    text += quote;
    return text;
}

std::string base64(std::span<const std::byte> bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Three bytes make a 24-bit word, cut into four 6-bit indexes: 4D 61 6E gives 19, 22, 5, 46,
    // or "TWFu". Testing i + 3 rather than size - 3 keeps inputs under three bytes from wrapping
    // the unsigned size.
    for (; i + 3 <= bytes.size(); i += 3) {
        const auto word = static_cast<std::uint32_t>(bytes[i]) << 16 |
                          static_cast<std::uint32_t>(bytes[i + 1]) << 8 |
                          static_cast<std::uint32_t>(bytes[i + 2]);
        text += kAlphabet[word >> 18];
        text += kAlphabet[(word >> 12) & 0x3F];
        text += kAlphabet[(word >> 6) & 0x3F];
        text += kAlphabet[word & 0x3F];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest != 0) {
        // One or two bytes left are padded with zero bits, and = stands for each missing byte: 4D
        // gives "TQ==", 4D 61 gives "TWE=".
        std::uint32_t word = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (rest == 2) {
            word |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        }
        text += kAlphabet[word >> 18];
        text += kAlphabet[(word >> 12) & 0x3F];
        text += rest == 2 ? kAlphabet[(word >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

std::string hexString(std::span<const std::byte> bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::byte b : bytes) {
        appendHex(text, b);
    }
    return text;
}

} // namespace

std::string_view nameOf(CopyForm form) {
    switch (form) {
    case CopyForm::CArray:
        return "C array";
    case CopyForm::PythonBytes:
        return "Python bytes";
    case CopyForm::Base64:
        return "Base64";
    case CopyForm::HexString:
        return "Hex string";
    }
    return {};
}

std::string copyAsText(CopyForm form, std::span<const std::byte> bytes) {
    switch (form) {
    case CopyForm::CArray:
        return cArray(bytes);
    case CopyForm::PythonBytes:
        return pythonBytes(bytes);
    case CopyForm::Base64:
        return base64(bytes);
    case CopyForm::HexString:
        return hexString(bytes);
    }
    return {};
}

} // namespace bytegrid
