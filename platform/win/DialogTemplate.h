// A dialog template, parsed from its binary resource (the extended form or the classic one).
#pragma once

#include "platform/win/Expected.h"
#include "platform/win/ResourceName.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace win {

// Ordinals of the predefined window classes in templates.
constexpr WORD kButtonClassOrdinal = 0x0080;
constexpr WORD kEditClassOrdinal = 0x0081;
constexpr WORD kStaticClassOrdinal = 0x0082;
constexpr WORD kListBoxClassOrdinal = 0x0083;
constexpr WORD kScrollBarClassOrdinal = 0x0084;
constexpr WORD kComboBoxClassOrdinal = 0x0085;

struct DialogItemTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0;
    SHORT y = 0;
    SHORT cx = 0;
    SHORT cy = 0;
    DWORD id = 0; // 32 bits in the extended form, 16 in the classic one
    ResourceName windowClass;
    ResourceName title;
    std::vector<std::byte> creationData;
};

struct DialogTemplate {
    bool extended = false; // DLGTEMPLATEEX (version 1, signature 0xFFFF)
    WORD version = 0;
    WORD signature = 0;
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0;
    SHORT y = 0;
    SHORT cx = 0;
    SHORT cy = 0;
    ResourceName menu;
    ResourceName windowClass;
    std::string title;
    // Present only with DS_SETFONT (or DS_SHELLFONT).
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::string typeface;
    std::vector<DialogItemTemplate> items;

    static Expected<DialogTemplate> parse(std::span<const std::byte> bytes);
};

} // namespace win
