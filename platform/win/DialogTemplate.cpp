// The two binary forms of a dialog template. Extended: DLGTEMPLATEEX (version 1, signature
// 0xFFFF, help id, extended style, style, item count, rectangle), menu, class, caption, then with
// DS_SETFONT or DS_SHELLFONT the point size, weight, italic flag, character set and typeface;
// each item DWORD-aligned: help id, extended style, style, rectangle, 32-bit id, class, title,
// and a count of creation-data bytes that follow. Classic: DLGTEMPLATE (style, extended style,
// item count, rectangle), menu, class, caption, with DS_SETFONT the point size and typeface;
// each item DWORD-aligned: style, extended style, rectangle, 16-bit id, class, title, and
// creation data whose first word is its size including that word.
#include "platform/win/DialogTemplate.h"

#include "platform/win/BinaryReader.h"
#include "platform/win/WinStyles.h"

namespace win {

namespace {

Status readRectangle(BinaryReader& reader, SHORT& x, SHORT& y, SHORT& cx, SHORT& cy) {
    WIN_TRY(x, reader.readI16("x"));
    WIN_TRY(y, reader.readI16("y"));
    WIN_TRY(cx, reader.readI16("cx"));
    WIN_TRY(cy, reader.readI16("cy"));
    return ok();
}

Status readItem(BinaryReader& reader, bool extended, DialogItemTemplate& item) {
    if (extended) {
        WIN_TRY(item.helpId, reader.readU32("help id"));
        WIN_TRY(item.exStyle, reader.readU32("extended style"));
        WIN_TRY(item.style, reader.readU32("style"));
    } else {
        WIN_TRY(item.style, reader.readU32("style"));
        WIN_TRY(item.exStyle, reader.readU32("extended style"));
    }
    WIN_CHECK(readRectangle(reader, item.x, item.y, item.cx, item.cy));
    if (extended) {
        WIN_TRY(item.id, reader.readU32("id"));
    } else {
        WIN_TRY(item.id, reader.readU16("id"));
    }
    WIN_TRY(item.windowClass, reader.readNameOrOrdinal("class"));
    WIN_TRY(item.title, reader.readNameOrOrdinal("title"));

    const std::size_t countOffset = reader.offset();
    WORD count = 0;
    WIN_TRY(count, reader.readU16("creation data size"));
    std::size_t length = count;
    if (!extended && count != 0) {
        if (count < 2) {
            return reader.failAt(countOffset, "creation data size",
                                 "1 is smaller than the size word itself");
        }
        length = count - 2u;
    }
    std::span<const std::byte> data;
    WIN_TRY(data, reader.readBytes(length, "creation data"));
    item.creationData.assign(data.begin(), data.end());
    return ok();
}

} // namespace

Expected<DialogTemplate> DialogTemplate::parse(std::span<const std::byte> bytes) {
    BinaryReader reader(bytes, "dialog template");
    DialogTemplate result;

    // The extended form is told apart by the signature 0xFFFF in its second word, where the
    // classic form has the high word of its style.
    result.extended =
        bytes.size() >= 4 && bytes[2] == std::byte{0xFF} && bytes[3] == std::byte{0xFF};

    WORD itemCount = 0;
    if (result.extended) {
        WIN_TRY(result.version, reader.readU16("version"));
        if (result.version != 1) {
            return reader.failAt(0, "version",
                                 std::to_string(result.version) + " is not 1 (the extended form)");
        }
        WIN_TRY(result.signature, reader.readU16("signature"));
        WIN_TRY(result.helpId, reader.readU32("help id"));
        WIN_TRY(result.exStyle, reader.readU32("extended style"));
        WIN_TRY(result.style, reader.readU32("style"));
    } else {
        WIN_TRY(result.style, reader.readU32("style"));
        WIN_TRY(result.exStyle, reader.readU32("extended style"));
    }
    WIN_TRY(itemCount, reader.readU16("item count"));
    WIN_CHECK(readRectangle(reader, result.x, result.y, result.cx, result.cy));
    WIN_TRY(result.menu, reader.readNameOrOrdinal("menu"));
    WIN_TRY(result.windowClass, reader.readNameOrOrdinal("class"));
    WIN_TRY(result.title, reader.readSz16("caption"));

    // DS_SHELLFONT includes DS_SETFONT.
    if ((result.style & DS_SETFONT) != 0) {
        WIN_TRY(result.pointSize, reader.readU16("font point size"));
        if (result.extended) {
            WIN_TRY(result.weight, reader.readU16("font weight"));
            WIN_TRY(result.italic, reader.readU8("font italic flag"));
            WIN_TRY(result.charset, reader.readU8("font character set"));
        }
        WIN_TRY(result.typeface, reader.readSz16("font typeface"));
    }

    for (WORD index = 0; index < itemCount; ++index) {
        reader.align(4);
        reader.setScope("item " + std::to_string(index + 1) + " of " + std::to_string(itemCount));
        DialogItemTemplate item;
        WIN_CHECK(readItem(reader, result.extended, item));
        result.items.push_back(std::move(item));
    }
    return result;
}

} // namespace win
