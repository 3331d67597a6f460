// Class identifiers: parsed from and written as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include "platform/win/WinDef.h"

#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

struct GUID {
    DWORD Data1 = 0;
    WORD Data2 = 0;
    WORD Data3 = 0;
    std::array<BYTE, 8> Data4{};

    friend auto operator<=>(const GUID&, const GUID&) = default;
};
using CLSID = GUID;
using REFCLSID = const CLSID&;
using IID = GUID;

// Accepts the braced form only, as class names in templates carry it; hex digits in any case.
std::optional<GUID> ParseGuid(std::string_view text);
std::string GuidToString(const GUID& guid); // upper case, braced
HRESULT CLSIDFromString(LPCTSTR text, CLSID* clsid);
