// The version block (RT_VERSION): its fixed part, string tables and translations.
#pragma once

#include "platform/win/Expected.h"
#include "platform/win/WinDef.h"

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace win {

struct FixedFileInfo {
    DWORD signature = 0; // 0xFEEF04BD
    DWORD structVersion = 0;
    DWORD fileVersionMS = 0;
    DWORD fileVersionLS = 0;
    DWORD productVersionMS = 0;
    DWORD productVersionLS = 0;
    DWORD fileFlagsMask = 0;
    DWORD fileFlags = 0;
    DWORD fileOS = 0;
    DWORD fileType = 0;
    DWORD fileSubtype = 0;
    DWORD fileDateMS = 0;
    DWORD fileDateLS = 0;
};

struct VersionStringTable {
    std::string key;                                          // "040904B0"
    std::vector<std::pair<std::string, std::string>> strings; // in stored order
};

struct VersionInfo {
    FixedFileInfo fixed;
    std::vector<VersionStringTable> stringTables;
    std::vector<std::pair<WORD, WORD>> translations; // (language, code page)
};

Expected<VersionInfo> parseVersionInfo(std::span<const std::byte> bytes);

} // namespace win
