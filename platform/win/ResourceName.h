// A resource or window-class name as resource formats store it: an ordinal or a string.
#pragma once

#include "platform/win/WinDef.h"

#include <optional>
#include <string>

namespace win {

struct ResourceName {
    std::optional<WORD> ordinal; // set for an ordinal name
    std::string text;            // UTF-8, for a string name

    static ResourceName fromOrdinal(WORD value) { return {value, {}}; }
    static ResourceName fromText(std::string value) { return {std::nullopt, std::move(value)}; }
    // Accepts what MAKEINTRESOURCE or a string pointer gives.
    static ResourceName fromPointer(LPCTSTR name);

    [[nodiscard]] bool isOrdinal() const { return ordinal.has_value(); }
    [[nodiscard]] bool empty() const { return !ordinal && text.empty(); }
    // Ordinals compare by value; strings without regard to ASCII case, as the platform does.
    [[nodiscard]] bool matches(const ResourceName& other) const;
    [[nodiscard]] std::string toString() const; // "#102" or the text
};

} // namespace win
