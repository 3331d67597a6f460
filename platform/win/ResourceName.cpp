/*
 * Turns the name argument of a lookup call into an ordinal or a string, and compares such names.
 */
#include "platform/win/ResourceName.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace win {

namespace {

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// "#123" names ordinal 123, as the platform's lookup functions accept.
std::optional<WORD> ordinalFromText(std::string_view text) {
    if (text.size() < 2 || text.front() != '#') {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : text.substr(1)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // Checking after each digit keeps the value far below 32-bit overflow: "#65535" is an
        // ordinal, while "#65536" is refused and stays a text name.
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 0xFFFF) {
            return std::nullopt;
        }
    }
    return static_cast<WORD>(value);
}

} // namespace

ResourceName ResourceName::fromPointer(LPCTSTR name) {
    // Must come first: an ordinal packed into the pointer is no address, and the steps below read
    // through it.
    if (IS_INTRESOURCE(name)) {
        return fromOrdinal(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name)));
    }
    if (const auto ordinal = ordinalFromText(name)) {
        return fromOrdinal(*ordinal);
    }
    return fromText(name);
}

bool ResourceName::matches(const ResourceName& other) const {
    if (isOrdinal() || other.isOrdinal()) {
        // An ordinal never equals a string name, because an empty optional differs from a set one.
        return ordinal == other.ordinal;
    }
    return std::ranges::equal(text, other.text,
                              [](char a, char b) { return asciiLower(a) == asciiLower(b); });
}

std::string ResourceName::toString() const {
    return isOrdinal() ? "#" + std::to_string(*ordinal) : text;
}

} // namespace win
