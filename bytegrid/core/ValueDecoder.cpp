/*
 * Turns bytes into display text and typed text back into bytes, one ValueField at a time. Both
 * directions ask integerKindOf first: the integer fields share one path driven by width and sign,
 * and the rest are handled one by one in a switch. Decoding gathers the bytes into an integer in
 * the chosen byte order and then reinterprets it; encoding parses and range-checks the text, then
 * hands the bit pattern to bytesOf. The byte order is the decoder's only state and touches just
 * the integer and floating point fields, since binary and Latin-1 take one byte and UTF-8 fixes
 * its own order.
 */
#include "bytegrid/core/ValueDecoder.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <system_error>

namespace bytegrid {

namespace {

// Width and sign are all that separates the integer fields, so one path can decode and encode
// them.
struct IntegerKind {
    int bytes;
    bool isSigned;
};

// Nothing for a field that is not an integer, which sends decode and encode on to their own
// switch.
std::optional<IntegerKind> integerKindOf(ValueField field) {
    switch (field) {
    case ValueField::UInt8:
        return IntegerKind{1, false};
    case ValueField::Int8:
        return IntegerKind{1, true};
    case ValueField::UInt16:
        return IntegerKind{2, false};
    case ValueField::Int16:
        return IntegerKind{2, true};
    case ValueField::UInt32:
        return IntegerKind{4, false};
    case ValueField::Int32:
        return IntegerKind{4, true};
    case ValueField::UInt64:
        return IntegerKind{8, false};
    case ValueField::Int64:
        return IntegerKind{8, true};
    default:
        return std::nullopt;
    }
}

// Builds the value from its most significant byte down, so little-endian input is walked from the
// last byte to the first: 34 12 gives 0x12, then 0x1234. The caller must have checked that bytes
// holds at least width bytes, and width must not pass 8, or the top bytes would be shifted out.
std::uint64_t readUnsigned(std::span<const std::byte> bytes, int width, ByteOrder order) {
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
        const int index = order == ByteOrder::Little ? width - 1 - i : i;
        value = value << 8 | static_cast<std::uint64_t>(bytes[static_cast<std::size_t>(index)]);
    }
    return value;
}

// The reverse of readUnsigned: byte i of the value, counted from the least significant, lands at
// index i or at its mirror. Bits above width bytes are dropped, which lets a negative number come
// in as its 64-bit two's complement: -2 in two little-endian bytes is FE FF.
std::vector<std::byte> bytesOf(std::uint64_t value, int width, ByteOrder order) {
    std::vector<std::byte> bytes(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i) {
        const int index = order == ByteOrder::Little ? i : width - 1 - i;
        bytes[static_cast<std::size_t>(index)] = static_cast<std::byte>(value >> (8 * i) & 0xFF);
    }
    return bytes;
}

// Sign-extends the low width bytes of value.
std::int64_t signedOf(std::uint64_t value, int width) {
    // Moves the value's sign bit up to bit 63, so that the signed shift back fills with copies of
    // it. For 0xFE in one byte the shift is 56 and the result -2; for eight bytes it is 0 and the
    // bits pass unchanged.
    const int shift = 64 - 8 * width;
    return static_cast<std::int64_t>(value << shift) >> shift;
}

// Returns a view into the caller's text, not a copy; text of nothing but blanks comes back empty.
std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// NaN and the infinities are caught first because to_chars has its own spelling for them. A NaN
// gives the same word whatever its sign and payload.
template <class Float> std::string floatText(Float value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so the buffer is large enough and result.ec needs no check.
    char text[64];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

template <class Float> Expected<Float> parseFloat(std::string_view text, const char* label) {
    std::string_view digits = text;
    // from_chars takes a leading minus but no plus, so the plus is dropped here; the messages
    // still quote the text as typed.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    Float value{};
    const std::from_chars_result result =
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Text counts as a number only when the parse used up all of it, so "1.5x" fails here. An
    // out-of-range result passes this test, being well formed, and gets its own message below.
    if (digits.empty() || result.ptr != digits.data() + digits.size() ||
        (result.ec != std::errc{} && result.ec != std::errc::result_out_of_range)) {
        return Error{quoted(text) + " is not a number"};
    }
    if (result.ec == std::errc::result_out_of_range) {
        return Error{quoted(text) + " is out of range for " + label};
    }
    return value;
}

struct CodePoint {
    char32_t value;
    std::size_t length; // bytes of its UTF-8 form
};

// Short is kept apart from Invalid so that decode can show nothing for a sequence cut off by the
// end of the bytes, yet "invalid" for one that is wrong.
enum class Utf8Read { Valid, Invalid, Short };

// The code point whose UTF-8 form starts bytes: Short when bytes end inside it.
Utf8Read readUtf8(std::span<const std::byte> bytes, CodePoint& out) {
    if (bytes.empty()) {
        return Utf8Read::Short;
    }
    const auto lead = static_cast<unsigned>(bytes[0]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0; // the smallest value of that length: anything less is overlong
    if (lead < 0x80) {
        out = {lead, 1};
        return Utf8Read::Valid;
    }
    // C0 and C1 are left out because they could only start overlong forms of ASCII, and leads from
    // F5 up would pass U+10FFFF; 80 to BF are continuation bytes and cannot start a sequence.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return Utf8Read::Invalid;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC. A wrong byte met
    // before the end gives Invalid even when the bytes are also too few.
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) {
            return Utf8Read::Short;
        }
        const auto next = static_cast<unsigned>(bytes[i]);
        if ((next & 0xC0) != 0x80) {
            return Utf8Read::Invalid;
        }
        value = value << 6 | (next & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 would give 0, F4 90 80 80 would give
    // 0x110000 and ED A0 80 the surrogate 0xD800.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return Utf8Read::Invalid;
    }
    out = {value, length};
    return Utf8Read::Valid;
}

// Does not check its argument: the callers pass a single byte's value or one that came through
// readUtf8 or parseCodePoint. For U+20AC the three parts are 2, 2 and 0x2C, giving E2 82 AC.
std::string utf8Of(char32_t value) {
    std::string text;
    if (value < 0x80) {
        text += static_cast<char>(value);
    } else if (value < 0x800) {
        text += static_cast<char>(0xC0 | value >> 6);
        text += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        text += static_cast<char>(0xE0 | value >> 12);
        text += static_cast<char>(0x80 | (value >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | value >> 18);
        text += static_cast<char>(0x80 | (value >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (value >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (value & 0x3F));
    }
    return text;
}

// At least four digits, more where needed: 7 gives U+0007 and 0x1F600 gives U+1F600.
std::string codeText(char32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(value));
    return text;
}

// Shown as itself: not a control character, nor one that shows as nothing (no-break space,
// soft hyphen).
bool printable(char32_t value) {
    return value >= 0x20 && value != 0x7F && !(value >= 0x80 && value <= 0xA0) && value != 0xAD;
}

// A view of the text's own storage, so the text must outlive the span.
std::span<const std::byte> asBytes(std::string_view text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

// A code point typed as "U+20AC", "U+20AC €" (as shown) or as the one character itself.
Expected<char32_t> parseCodePoint(std::string_view text) {
    const std::string_view typed = trimmed(text);
    if (typed.size() > 2 && (typed[0] == 'U' || typed[0] == 'u') && typed[1] == '+') {
        std::string_view rest = typed.substr(2);
        const std::size_t space = rest.find(' ');
        // With no space in the text, find gives npos and substr takes all of the rest.
        const std::string_view digits = rest.substr(0, space);
        unsigned value = 0;
        const std::from_chars_result result =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        // A number too big for unsigned leaves value at 0, so value proves nothing by itself: the
        // tests below look at result.ec with it.
        const bool allDigits = !digits.empty() && result.ptr == digits.data() + digits.size();
        const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
        // Surrogates lie below 0x10FFFF and would pass the next test, so they are refused first,
        // with a message of their own.
        if (allDigits && result.ec == std::errc{} && surrogate) {
            return Error{quoted(text) + " is a surrogate (U+D800 to U+DFFF), not a character"};
        }
        if (allDigits && result.ec == std::errc{} && value <= 0x10FFFF) {
            // Whatever follows the number must be the character it names.
            if (space == std::string_view::npos ||
                trimmed(rest.substr(space)) == utf8Of(static_cast<char32_t>(value))) {
                return static_cast<char32_t>(value);
            }
        }
        return Error{quoted(text) + " is not a code point (U+0000 to U+10FFFF)"};
    }
    CodePoint point{};
    // Reads the text untrimmed, since a blank can be the very character meant: " " is U+0020, but
    // trimmed it would be empty. The length test refuses text that goes on after the first
    // character.
    if (!text.empty() && readUtf8(asBytes(text), point) == Utf8Read::Valid &&
        point.length == text.size()) {
        return point.value;
    }
    return Error{quoted(text) + " is not one character"};
}

} // namespace

// There is no default case, so that a compiler that checks enum switches can point out a field
// left out; the empty text is for a value outside the enum.
const char* labelOf(ValueField field) {
    switch (field) {
    case ValueField::Binary:
        return "binary";
    case ValueField::UInt8:
        return "uint8";
    case ValueField::Int8:
        return "int8";
    case ValueField::UInt16:
        return "uint16";
    case ValueField::Int16:
        return "int16";
    case ValueField::UInt32:
        return "uint32";
    case ValueField::Int32:
        return "int32";
    case ValueField::UInt64:
        return "uint64";
    case ValueField::Int64:
        return "int64";
    case ValueField::Float32:
        return "float32";
    case ValueField::Float64:
        return "float64";
    case ValueField::Latin1:
        return "Latin-1";
    case ValueField::Utf8:
        return "UTF-8";
    }
    return "";
}

std::optional<std::string> ValueDecoder::decode(ValueField field,
                                                std::span<const std::byte> bytes) const {
    if (const std::optional<IntegerKind> kind = integerKindOf(field)) {
        // readUnsigned indexes without a check of its own and relies on this one.
        if (bytes.size() < static_cast<std::size_t>(kind->bytes)) {
            return std::nullopt;
        }
        const std::uint64_t value = readUnsigned(bytes, kind->bytes, m_order);
        return kind->isSigned ? std::to_string(signedOf(value, kind->bytes))
                              : std::to_string(value);
    }
    switch (field) {
    case ValueField::Binary: {
        if (bytes.empty()) {
            return std::nullopt;
        }
        std::string bits;
        // Runs from bit 7 down so that the text starts with the most significant bit: 0x05 gives
        // 00000101.
        for (int bit = 7; bit >= 0; --bit) {
            bits += (static_cast<unsigned>(bytes[0]) >> bit & 1) != 0 ? '1' : '0';
        }
        return bits;
    }
    case ValueField::Float32:
        if (bytes.size() < 4) {
            return std::nullopt;
        }
        // The bits are put together as an integer first, which settles the byte order before the
        // cast: 00 00 80 3F read as little-endian is 0x3F800000, shown as 1.
        return floatText(
            std::bit_cast<float>(static_cast<std::uint32_t>(readUnsigned(bytes, 4, m_order))));
    case ValueField::Float64:
        if (bytes.size() < 8) {
            return std::nullopt;
        }
        return floatText(std::bit_cast<double>(readUnsigned(bytes, 8, m_order)));
    case ValueField::Latin1: {
        if (bytes.empty()) {
            return std::nullopt;
        }
        // Latin-1 byte values are the code points U+0000 to U+00FF, so the byte needs no table: E9
        // is U+00E9.
        const char32_t value = static_cast<unsigned>(bytes[0]);
        return printable(value) ? utf8Of(value) : codeText(value);
    }
    case ValueField::Utf8: {
        CodePoint point{};
        switch (readUtf8(bytes, point)) {
        case Utf8Read::Short:
            return std::nullopt;
        case Utf8Read::Invalid:
            return "invalid";
        case Utf8Read::Valid:
            break;
        }
        // parseCodePoint takes this whole text back, checking the character against the number.
        return printable(point.value) ? codeText(point.value) + " " + utf8Of(point.value)
                                      : codeText(point.value);
    }
    default:
        return std::nullopt;
    }
}

Expected<std::vector<std::byte>> ValueDecoder::encode(ValueField field,
                                                      std::string_view text) const {
    const std::string_view typed = trimmed(text);
    const char* label = labelOf(field);
    if (const std::optional<IntegerKind> kind = integerKindOf(field)) {
        std::string_view digits = typed;
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
            digits.remove_prefix(1);
        }
        int base = 10;
        // The sign is off before the prefix is looked for, so "-0x80" is taken. A bare "0x" is too
        // short for this test and stays in base 10, where the parse stops at the x and the text is
        // refused.
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            digits.remove_prefix(2);
            base = 16;
        }
        std::uint64_t magnitude = 0;
        const std::from_chars_result result =
            std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
        if (digits.empty() || result.ptr != digits.data() + digits.size() ||
            (result.ec != std::errc{} && result.ec != std::errc::result_out_of_range)) {
            return Error{quoted(typed) + " is not a number"};
        }
        const int bits = 8 * kind->bytes;
        // Shifting a 64-bit 1 by 64 is undefined, hence the separate case for the widest fields.
        // For int8 the three limits come out as 255, 127 and 128; for uint8 as 255, 255 and 0.
        const std::uint64_t unsignedMax = bits == 64 ? UINT64_MAX : (std::uint64_t{1} << bits) - 1;
        const std::uint64_t positiveMax = kind->isSigned ? unsignedMax >> 1 : unsignedMax;
        const std::uint64_t negativeMax = kind->isSigned ? positiveMax + 1 : 0;
        // After an overflow magnitude is still 0, which would seem to fit, so the parse result is
        // tested first.
        const bool fits = result.ec == std::errc{} &&
                          (negative ? magnitude <= negativeMax : magnitude <= positiveMax);
        const std::string least =
            kind->isSigned ? "-" + std::to_string(negativeMax) : std::string("0");
        const std::string range = " (" + least + " to " + std::to_string(positiveMax) + ")";
        if (negative && !kind->isSigned) {
            // Even "-0": a sign on an unsigned field is a slip, not a way to write 0.
            return Error{quoted(typed) + " has a minus sign, which " + label + " does not take" +
                         range};
        }
        if (!fits) {
            return Error{quoted(typed) + " is out of range for " + label + range};
        }
        // Unsigned subtraction wraps by definition: -128 becomes 0xFFFFFFFFFFFFFF80, of which
        // bytesOf keeps 80 for an int8.
        const std::uint64_t value = negative ? 0 - magnitude : magnitude;
        return bytesOf(value, kind->bytes, m_order);
    }
    switch (field) {
    case ValueField::Binary: {
        // The limit of eight digits keeps value within one byte; fewer digits stand for the low
        // bits, so "101" gives 05.
        if (typed.empty() || typed.size() > 8 ||
            typed.find_first_not_of("01") != std::string_view::npos) {
            return Error{quoted(typed) + " is not 1 to 8 binary digits"};
        }
        unsigned value = 0;
        for (const char digit : typed) {
            value = value << 1 | static_cast<unsigned>(digit - '0');
        }
        return std::vector<std::byte>{static_cast<std::byte>(value)};
    }
    case ValueField::Float32: {
        Expected<float> value = parseFloat<float>(typed, label);
        if (!value) {
            return value.error();
        }
        return bytesOf(std::bit_cast<std::uint32_t>(*value), 4, m_order);
    }
    case ValueField::Float64: {
        Expected<double> value = parseFloat<double>(typed, label);
        if (!value) {
            return value.error();
        }
        return bytesOf(std::bit_cast<std::uint64_t>(*value), 8, m_order);
    }
    case ValueField::Latin1: {
        // Passes text, not typed: parseCodePoint decides for itself where blanks count.
        Expected<char32_t> point = parseCodePoint(text);
        if (!point) {
            return point.error();
        }
        if (*point > 0xFF) {
            return Error{codeText(*point) + " is not a Latin-1 character"};
        }
        return std::vector<std::byte>{static_cast<std::byte>(*point)};
    }
    case ValueField::Utf8: {
        Expected<char32_t> point = parseCodePoint(text);
        if (!point) {
            return point.error();
        }
        const std::string encoded = utf8Of(*point);
        // The span points into encoded, so its bytes are copied into the vector while that string
        // still lives.
        const std::span<const std::byte> bytes = asBytes(encoded);
        return std::vector<std::byte>(bytes.begin(), bytes.end());
    }
    default:
        return Error{std::string("no value is typed as ") + label};
    }
}

} // namespace bytegrid
