// Icon groups: a header (reserved 0, type 1, count) and 14-byte entries (width, height, colour
// count, reserved, planes, bits per pixel, image size, RT_ICON id). Icon images: a
// BITMAPINFOHEADER whose height counts the colour rows and the mask rows, a palette for 8 bits
// per pixel or fewer, the colour rows and a 1-bit mask (1 = transparent), rows bottom-up and
// padded to a DWORD; or a PNG file.
#include "platform/win/IconResource.h"

#include "platform/win/BinaryReader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace win {

namespace {

constexpr std::size_t kGroupEntrySize = 14;
constexpr DWORD kInfoHeaderSize = 40;
constexpr DWORD kUncompressed = 0;
constexpr std::array<std::byte, 8> kPngSignature = {
    std::byte{0x89}, std::byte{'P'},  std::byte{'N'},  std::byte{'G'},
    std::byte{0x0D}, std::byte{0x0A}, std::byte{0x1A}, std::byte{0x0A}};

// A byte cannot hold 256, so the format stores that size as 0.
int entryDimension(BYTE value) {
    return value == 0 ? 256 : value;
}

// Wide enough for any 16-bit depth times any 16-bit plane count of a malformed entry.
long long entryDepth(const IconGroupEntry& entry) {
    // A plane count of 0 is taken as 1, so 4 bits with 0 planes still rank as depth 4.
    if (entry.bitCount != 0) {
        return static_cast<long long>(entry.bitCount) * std::max<long long>(entry.planes, 1);
    }
    long long depth = 0;
    // Without a bit count the depth comes from the number of colours, halved until 1 is left: 16
    // colours give 4, and 0, which stands for 256, gives 8.
    for (int colours = entry.colorCount == 0 ? 256 : entry.colorCount; colours > 1; colours >>= 1) {
        ++depth;
    }
    return depth;
}

// Bytes in a row, rounded up to whole 32-bit units: 17 pixels at 24 bits need 51 bytes and take
// 52; 33 pixels at 1 bit take 8.
std::size_t rowStride(std::size_t width, std::size_t bitCount) {
    return (width * bitCount + 31) / 32 * 4;
}

// There is no range check: the caller must keep index inside the span.
BYTE byteAt(std::span<const std::byte> bytes, std::size_t index) {
    return std::to_integer<BYTE>(bytes[index]);
}

struct InfoHeader {
    DWORD size = 0;
    LONG width = 0;
    LONG height = 0; // of the image, half the stored height
    WORD bitCount = 0;
    DWORD colorsUsed = 0;
};

// Reads the fields in stored order and leaves the reader at the palette, where decodeIconImage
// goes on. The number given to failAt is the field's byte offset in the header, so it must follow
// any change of the field it reports.
Expected<InfoHeader> readInfoHeader(BinaryReader& reader) {
    InfoHeader header;
    WIN_TRY(header.size, reader.readU32("header size"));
    if (header.size < kInfoHeaderSize) {
        return reader.failAt(0, "header size",
                             std::to_string(header.size) +
                                 " is smaller than a BITMAPINFOHEADER (40 bytes)");
    }
    WIN_TRY(header.width, reader.readI32("width"));
    if (header.width <= 0) {
        return reader.failAt(4, "width", std::to_string(header.width) + " is not positive");
    }
    LONG storedHeight = 0;
    WIN_TRY(storedHeight, reader.readI32("height"));
    // A negative height, which marks top-down rows in a bitmap, is refused too, so the decoder can
    // rely on bottom-up order.
    if (storedHeight <= 0 || storedHeight % 2 != 0) {
        return reader.failAt(8, "height",
                             std::to_string(storedHeight) +
                                 " is not a positive even number (colour rows and mask rows)");
    }
    // Exact, since odd values were refused: a stored height of 64 means 32 colour rows and 32 mask
    // rows.
    header.height = storedHeight / 2;
    WORD planes = 0;
    WIN_TRY(planes, reader.readU16("planes"));
    if (planes != 1) {
        return reader.failAt(12, "planes", std::to_string(planes) + " is not 1");
    }
    WIN_TRY(header.bitCount, reader.readU16("bits per pixel"));
    switch (header.bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
    case 32:
        break;
    default:
        return reader.failAt(14, "bits per pixel",
                             std::to_string(header.bitCount) + " is not 1, 4, 8, 24 or 32");
    }
    DWORD compression = 0;
    WIN_TRY(compression, reader.readU32("compression"));
    if (compression != kUncompressed) {
        return reader.failAt(16, "compression",
                             std::to_string(compression) + " is not 0 (uncompressed)");
    }
    // These values are not used, but must be read to move the reader on to the next field.
    WIN_CHECK(reader.readU32("image size"));
    WIN_CHECK(reader.readI32("horizontal resolution"));
    WIN_CHECK(reader.readI32("vertical resolution"));
    WIN_TRY(header.colorsUsed, reader.readU32("colours used"));
    // At 4 bits at most 16 colours are allowed. The depth test comes first because shifting by 32
    // would be undefined.
    if (header.bitCount <= 8 && header.colorsUsed > (1u << header.bitCount)) {
        return reader.failAt(32, "colours used",
                             std::to_string(header.colorsUsed) + " exceeds " +
                                 std::to_string(1u << header.bitCount) + " for " +
                                 std::to_string(header.bitCount) + " bits per pixel");
    }
    WIN_CHECK(reader.readU32("important colours"));
    // Longer headers are accepted and their extra bytes skipped: a size of 108 skips 68. The check
    // at the top keeps this subtraction from wrapping.
    WIN_CHECK(reader.readBytes(header.size - kInfoHeaderSize, "header extension"));
    return header;
}

Expected<QImage> decodePng(std::span<const std::byte> bytes) {
    QImage image;
    // Qt takes the length as an int here, so the size is tested before the cast. Naming the format
    // keeps Qt from trying other decoders on the data.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<int>(bytes.size()), "PNG")) {
        return BinaryReader(bytes, "icon image").fail("PNG data", "cannot be decoded");
    }
    // Gives PNG images the same pixel format as the bitmap path, so callers need not tell them
    // apart.
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

Expected<IconGroup> parseIconGroup(std::span<const std::byte> bytes) {
    BinaryReader reader(bytes, "icon group");
    IconGroup group;
    WORD reserved = 0;
    WIN_TRY(reserved, reader.readU16("reserved word"));
    if (reserved != 0) {
        return reader.failAt(0, "reserved word", std::to_string(reserved) + " is not 0");
    }
    WIN_TRY(group.type, reader.readU16("type"));
    if (group.type != 1) {
        return reader.failAt(2, "type", std::to_string(group.type) + " is not 1 (icons)");
    }
    WORD count = 0;
    WIN_TRY(count, reader.readU16("entry count"));
    BinaryReader entries;
    // All entries are claimed in one piece, 42 bytes for a count of 3, so a count larger than the
    // data fails before the vector is resized.
    WIN_TRY(entries, reader.sub(count * kGroupEntrySize, "entries"));
    group.entries.resize(count);
    for (std::size_t index = 0; index < count; ++index) {
        IconGroupEntry& entry = group.entries[index];
        entries.setScope("entry " + std::to_string(index + 1));
        WIN_TRY(entry.width, entries.readU8("width"));
        WIN_TRY(entry.height, entries.readU8("height"));
        WIN_TRY(entry.colorCount, entries.readU8("colour count"));
        WIN_CHECK(entries.readU8("reserved byte"));
        WIN_TRY(entry.planes, entries.readU16("planes"));
        WIN_TRY(entry.bitCount, entries.readU16("bits per pixel"));
        WIN_TRY(entry.bytesInRes, entries.readU32("image size"));
        WIN_TRY(entry.iconId, entries.readU16("icon id"));
    }
    return group;
}

// Picks the entry with the smallest sum of width and height differences. For 32 x 32, entries of
// 16 x 16 and 48 x 48 are both 32 away; the greater depth then wins, and on a full tie the earlier
// entry stays. The result is null for an empty group and otherwise points into the group, which
// must outlive it.
const IconGroupEntry* chooseIconEntry(const IconGroup& group, int width, int height) {
    const IconGroupEntry* best = nullptr;
    int bestDistance = 0;
    for (const IconGroupEntry& entry : group.entries) {
        const int distance = std::abs(entryDimension(entry.width) - width) +
                             std::abs(entryDimension(entry.height) - height);
        if (!best || distance < bestDistance ||
            (distance == bestDistance && entryDepth(entry) > entryDepth(*best))) {
            best = &entry;
            bestDistance = distance;
        }
    }
    return best;
}

Expected<QImage> decodeIconImage(std::span<const std::byte> bytes) {
    // The size test keeps memcmp inside the data. Anything without the signature is read as a
    // bitmap, whose header checks then refuse unsuitable data.
    if (bytes.size() >= kPngSignature.size() &&
        std::memcmp(bytes.data(), kPngSignature.data(), kPngSignature.size()) == 0) {
        return decodePng(bytes);
    }
    BinaryReader reader(bytes, "icon image");
    InfoHeader header;
    WIN_TRY(header, readInfoHeader(reader));

    const std::size_t width = static_cast<std::size_t>(header.width);
    const std::size_t height = static_cast<std::size_t>(header.height);
    // Up to 8 bits, 0 colours used means a full palette, 256 entries at 8 bits. At 24 and 32 bits
    // the pixels need no palette, but one that is declared must still be stepped over to reach the
    // colour rows.
    const std::size_t paletteSize =
        header.bitCount <= 8 ? (header.colorsUsed != 0 ? header.colorsUsed : 1u << header.bitCount)
                             : header.colorsUsed;
    std::span<const std::byte> palette;
    std::span<const std::byte> colourBits;
    std::span<const std::byte> maskBits;
    WIN_TRY(palette, reader.readArray(paletteSize, 4, "palette"));
    const std::size_t colourStride = rowStride(width, header.bitCount);
    const std::size_t maskStride = rowStride(width, 1);
    // Colour rows and then mask rows are taken before the image is allocated, so a header that
    // claims huge dimensions without the data for them fails here.
    WIN_TRY(colourBits, reader.readArray(height, colourStride, "colour bits"));
    WIN_TRY(maskBits, reader.readArray(height, maskStride, "mask bits"));

    QImage image(header.width, header.height, QImage::Format_ARGB32);
    if (image.isNull()) {
        return reader.failAt(4, "width", "the image is too large to allocate");
    }
    // Palette entries are 4 bytes, with blue first. A palette may be shorter than the depth
    // allows: with 10 colours at 4 bits, pixel value 12 has no entry and becomes black.
    auto paletteColour = [&](std::size_t index) -> QRgb {
        if (index >= paletteSize) {
            return qRgb(0, 0, 0);
        }
        return qRgb(byteAt(palette, index * 4 + 2), byteAt(palette, index * 4 + 1),
                    byteAt(palette, index * 4));
    };
    // Set only by 32-bit pixels. If every alpha byte is 0, the image counts as having no alpha
    // channel; taken literally, it would be wholly invisible.
    bool anyAlpha = false;
    for (std::size_t row = 0; row < height; ++row) {
        // Stored rows run bottom-up: with 32 rows, image row 0 comes from stored row 31.
        const auto line = colourBits.subspan((height - 1 - row) * colourStride, colourStride);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(row)));
        for (std::size_t x = 0; x < width; ++x) {
            switch (header.bitCount) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by 5.
                out[x] = paletteColour((byteAt(line, x / 8) >> (7 - x % 8)) & 1);
                break;
            case 4:
                // Even pixels sit in the high half of the byte: x = 5 is the low half of byte 2.
                out[x] = paletteColour((byteAt(line, x / 2) >> (x % 2 == 0 ? 4 : 0)) & 0x0F);
                break;
            case 8:
                out[x] = paletteColour(byteAt(line, x));
                break;
            case 24:
                out[x] =
                    qRgb(byteAt(line, x * 3 + 2), byteAt(line, x * 3 + 1), byteAt(line, x * 3));
                break;
            default: // 32
                out[x] = qRgba(byteAt(line, x * 4 + 2), byteAt(line, x * 4 + 1),
                               byteAt(line, x * 4), byteAt(line, x * 4 + 3));
                anyAlpha = anyAlpha || byteAt(line, x * 4 + 3) != 0;
                break;
            }
        }
    }
    // With an alpha channel in the colour bits the mask is redundant; otherwise it decides.
    if (!anyAlpha) {
        // This needs a second pass, because only after the last colour row is it known that no
        // pixel has alpha.
        for (std::size_t row = 0; row < height; ++row) {
            const auto line = maskBits.subspan((height - 1 - row) * maskStride, maskStride);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(row)));
            for (std::size_t x = 0; x < width; ++x) {
                const bool transparent = ((byteAt(line, x / 8) >> (7 - x % 8)) & 1) != 0;
                // Opaque pixels get their alpha set here, which 32-bit pixels need since theirs is
                // 0 at this point. Transparent ones lose their colour as well.
                out[x] = transparent ? qRgba(0, 0, 0, 0) : (out[x] | 0xFF000000u);
            }
        }
    }
    return image;
}

} // namespace win
