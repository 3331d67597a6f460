/*
 * Reads what the user typed into search bytes or a buffer offset, and writes bytes back as short
 * hex for messages. Both parsers work on a view with the outer blanks trimmed, and give either the
 * value or an Error that is a finished sentence quoting the input. Nothing is kept between calls:
 * relative offsets count from the cursor passed in.
 */
#include "bytegrid/core/SearchText.h"

#include "bytegrid/core/ClipboardText.h"
#include "bytegrid/core/HexDigits.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace bytegrid {

namespace {

// The result is a view into the caller's text, so that text must outlive it.
std::string_view trimmed(std::string_view text) {
    // isspace is undefined for negative values, which the bytes of UTF-8 text can be where char is
    // signed, hence the cast.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A long text quoted by its start, so that a message stays a line.
std::string quotedShort(std::string_view text) {
    constexpr std::size_t kShown = 40;
    if (text.size() <= kShown) {
        return "\"" + std::string(text) + "\"";
    }
    std::size_t cut = kShown;
    // text[cut] is the first byte left out; while it continues a character, the cut moves back to
    // that character's lead byte. A three-byte character at 39 to 41 gives cut 39 instead of 40.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut; // not inside a character
    }
    return "\"" + std::string(text.substr(0, cut)) + "...\"";
}

} // namespace

// The first character after trimming decides the reading: a double quote means text, anything else
// hex digits. The length limit is tested first, on the untrimmed text, so blanks around it count
// too.
Expected<std::vector<std::byte>> parseSearchText(std::string_view text, SearchField field) {
    const bool find = field == SearchField::Find;
    const std::string name = find ? "Find: " : "Replace with: ";
    const std::string_view entered = trimmed(text);
    // Characters, not bytes: UTF-8 continuation bytes do not start one.
    const auto characters =
        static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    if (characters > kLongestSearchText) {
        return Error{name + "the text is too long: at most " + std::to_string(kLongestSearchText) +
                     " characters are taken"};
    }
    std::vector<std::byte> bytes;
    if (entered.empty()) {
        if (find) {
            return Error{name + "there is nothing to find"};
        }
        return bytes;
    }
    if (entered.front() == '"') {
        // A lone quote is both front and back, so the size test is what refuses it.
        if (entered.size() < 2 || entered.back() != '"') {
            return Error{name + "the text has no closing double quote: put it between two, like "
                                "\"PE\""};
        }
        if (entered.size() == 2 && find) {
            return Error{name + "there is nothing between the double quotes"};
        }
        // Only the outer quotes are taken off and there are no escapes: "a"b" stands for the three
        // characters a"b.
        for (const char c : entered.substr(1, entered.size() - 2)) {
            bytes.push_back(static_cast<std::byte>(c));
        }
        return bytes;
    }
    // The first digit of a pair waits here; -1 means none is waiting. Spaces leave it alone, so "4
    // D" is the byte 4D just as "4D" is.
    int high = -1;
    for (const char c : entered) {
        if (c == ' ') {
            continue;
        }
        const int value = hexDigitValue(c);
        if (value < 0) {
            return Error{name + quotedShort(entered) +
                         " is not hex bytes like 4D 5A; put text in double quotes"};
        }
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<std::byte>(high << 4 | value));
            high = -1;
        }
    }
    // A digit still waiting has no partner, like the 5 in "4D 5".
    if (high >= 0) {
        return Error{name + quotedShort(entered) + " has an odd number of hex digits"};
    }
    return bytes;
}

Expected<std::uint64_t> parseOffsetText(std::string_view text, std::uint64_t cursor) {
    std::string_view rest = trimmed(text);
    // Built before the sign and base prefix come off, so that the message quotes the whole entry.
    const Error wrong{"\"" + std::string(rest) +
                      "\" is not an offset: give it in hex like 1F0, or in decimal like #496"};
    int sign = 0;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        sign = rest.front() == '+' ? 1 : -1;
        rest.remove_prefix(1);
    }
    unsigned base = 16;
    // The sign is read before the base, so "+#16" at cursor 20 hex gives 30 hex, while "#+16"
    // fails at its plus.
    if (!rest.empty() && rest.front() == '#') {
        base = 10;
        rest.remove_prefix(1);
    } else if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        rest.remove_prefix(2);
    }
    // Reached with nothing left by blank input and by a bare "+", "-" or "#".
    if (rest.empty()) {
        return wrong;
    }
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const char c : rest) {
        const int digit = base == 16 ? hexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0) {
            return wrong;
        }
        // Tests before multiplying, since the unsigned product would wrap unnoticed. In hex,
        // sixteen F digits still fit; a seventeenth finds value above the limit and is refused.
        if (value > (kMax - static_cast<std::uint64_t>(digit)) / base) {
            return Error{"\"" + std::string(trimmed(text)) + "\" is too large an offset"};
        }
        value = value * base + static_cast<std::uint64_t>(digit);
    }
    if (sign > 0) {
        // Compared by subtraction, because cursor + value could itself wrap.
        if (value > kMax - cursor) {
            return Error{"\"" + std::string(trimmed(text)) + "\" is too large an offset"};
        }
        return cursor + value;
    }
    if (sign < 0) {
        // Going back exactly to 0 is allowed: at cursor 10 hex, "-10" gives 0 and "-11" is
        // refused.
        if (value > cursor) {
            return Error{"\"" + std::string(trimmed(text)) +
                         "\" goes back past the start of the buffer"};
        }
        return cursor - value;
    }
    // The buffer's length is not known here, so the offset may lie past its end.
    return value;
}

std::string describeBytes(const std::vector<std::byte>& bytes) {
    constexpr std::size_t kShown = 8;
    // first() requires a count no larger than the span, hence the min. Eight bytes show in full; a
    // ninth adds the ellipsis.
    std::string text = hexText(std::span(bytes).first(std::min(bytes.size(), kShown)), true);
    if (bytes.size() > kShown) {
        text += " ...";
    }
    return text;
}

} // namespace bytegrid
