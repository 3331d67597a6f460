// The typed front of the dispatch calls: what the caller passed, kept with its C++ type, so that
// InvokeHelper can compare it with the VTS_ parameter string at run time and SetProperty with the
// property's VARTYPE at compile time.
#pragma once

#include "platform/ole/OleAuto.h"

#include <concepts>
#include <type_traits>
#include <variant>

class CString;

namespace afx_dispatch {

// A value argument: an integer of the width the caller used, text, or a VARIANT by address.
struct Integer {
    LONGLONG value;
    bool isShort; // passed as short: only then does it fit a VT_I2 parameter
};
// An argument passed by address, with the VARTYPE of what it points to.
struct Reference {
    VARTYPE pointee;
    void* address;
};
using Argument = std::variant<Integer, LPCTSTR, const VARIANT*, Reference>;

template <class T>
concept Text = std::convertible_to<T, LPCTSTR> && !std::is_null_pointer_v<T>;

template <class T>
concept Passable = std::same_as<T, short> || std::same_as<T, int> || std::same_as<T, long> ||
    std::same_as<T, bool> || Text<T> || std::same_as<T, const VARIANT*> ||
    std::same_as<T, VARIANT*> || std::same_as<T, short*> || std::same_as<T, LONG*>;

template <class T> Argument ToArgument(const T& value) {
    static_assert(Passable<T>, "a dispatch argument must be short, int, long, bool, text, "
                               "VARIANT* or a short/LONG/VARIANT pointer for a by-reference "
                               "parameter");
    if constexpr (std::same_as<T, short*>) {
        return Reference{VT_I2, value};
    } else if constexpr (std::same_as<T, LONG*>) {
        return Reference{VT_I4, value};
    } else if constexpr (std::same_as<T, VARIANT*>) {
        return Reference{VT_VARIANT, value};
    } else if constexpr (std::same_as<T, const VARIANT*>) {
        return value;
    } else if constexpr (Text<T>) {
        return static_cast<LPCTSTR>(value);
    } else {
        return Integer{static_cast<LONGLONG>(value), std::same_as<T, short>};
    }
}

// Which argument types a property of each VARTYPE takes.
template <class T> consteval bool PropertyAccepts(VARTYPE vt) {
    switch (vt) {
    case VT_I2:
        return std::same_as<T, short>;
    case VT_I4:
        return std::same_as<T, int> || std::same_as<T, long>;
    case VT_BOOL:
        return std::same_as<T, BOOL> || std::same_as<T, bool>;
    case VT_BSTR:
        return Text<T>;
    case VT_VARIANT:
        return std::same_as<T, const VARIANT*> || std::same_as<T, VARIANT*>;
    default:
        return false;
    }
}

// Not constexpr: reaching it while the property type is checked is what fails the compile.
void the_property_VARTYPE_does_not_take_this_argument_type();

// The VARTYPE of a SetProperty call, checked against the argument's type where the call is
// compiled; the call site's VT_ constant converts to it.
template <class T> struct PropertyType {
    consteval PropertyType(VARENUM vt) : value(vt) { // NOLINT: the call sites pass VT_ constants
        if (!PropertyAccepts<T>(vt)) {
            the_property_VARTYPE_does_not_take_this_argument_type();
        }
    }
    VARTYPE value;
};

// Which result types a property get of each VARTYPE fills: exactly the type of the value's width,
// so that nothing is written beyond the caller's variable.
template <class T> consteval bool ResultAccepts(VARTYPE vt) {
    switch (vt) {
    case VT_I2:
        return std::same_as<T, SHORT>;
    case VT_I4: // NOLINT(bugprone-branch-clone): LONG and BOOL are both int
        return std::same_as<T, LONG>;
    case VT_BOOL:
        return std::same_as<T, BOOL>;
    case VT_BSTR:
        return std::same_as<T, CString>;
    case VT_VARIANT:
        return std::same_as<T, VARIANT>;
    default:
        return false;
    }
}

void the_property_VARTYPE_does_not_fill_this_result_type();

// The VARTYPE of a GetProperty call, checked against the type of the variable it fills.
template <class T> struct ResultType {
    consteval ResultType(VARENUM vt) : value(vt) { // NOLINT: the call sites pass VT_ constants
        if (!ResultAccepts<T>(vt)) {
            the_property_VARTYPE_does_not_fill_this_result_type();
        }
    }
    VARTYPE value;
};

} // namespace afx_dispatch
