// Icon groups (RT_GROUP_ICON) and icon images (RT_ICON): parsing and decoding to a QImage.
#pragma once

#include "platform/win/Expected.h"
#include "platform/win/WinDef.h"

#include <QImage>

#include <cstddef>
#include <span>
#include <vector>

namespace win {

struct IconGroupEntry {
    BYTE width = 0;  // 0 means 256
    BYTE height = 0; // 0 means 256
    BYTE colorCount = 0;
    WORD planes = 0;
    WORD bitCount = 0;
    DWORD bytesInRes = 0;
    WORD iconId = 0; // name of the RT_ICON resource
};

struct IconGroup {
    WORD type = 0; // 1 for icons
    std::vector<IconGroupEntry> entries;
};

Expected<IconGroup> parseIconGroup(std::span<const std::byte> bytes);

// Chooses the entry closest to the wanted size, preferring more colours on a tie.
const IconGroupEntry* chooseIconEntry(const IconGroup& group, int width, int height);

// Decodes a DIB-format icon image (BITMAPINFOHEADER with doubled height, palette, XOR bits,
// AND mask) of 1, 4, 8, 24 or 32 bits per pixel; PNG images are decoded as PNG.
Expected<QImage> decodeIconImage(std::span<const std::byte> bytes);

} // namespace win
