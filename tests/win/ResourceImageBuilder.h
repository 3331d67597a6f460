// Builds .res images entry by entry for tests of the resource table and its users.
#pragma once

#include "platform/win/ResourceName.h"

#include "ByteBuilder.h"

inline ByteBuilder& nameField(ByteBuilder& b, const win::ResourceName& name) {
    return name.isOrdinal() ? b.ordinal(*name.ordinal) : b.sz16(name.text);
}

// One .res entry, DWORD-aligned before and after.
inline ByteBuilder& resourceEntry(ByteBuilder& b, const win::ResourceName& type,
                                  const win::ResourceName& name, LANGID language,
                                  std::span<const std::byte> data) {
    b.pad4();
    const std::size_t start = b.size();
    b.u32(static_cast<DWORD>(data.size())) // data size
        .u32(0);                           // header size, patched below
    nameField(b, type);
    nameField(b, name);
    b.pad4()
        .u32(0)        // data version
        .u16(0x1030)   // memory flags
        .u16(language) // language
        .u32(0)        // version
        .u32(0);       // characteristics
    b.patch16(start + 4, static_cast<WORD>(b.size() - start));
    return b.bytes(data);
}

// The empty entry that opens every image.
inline ByteBuilder emptyResourceEntry() {
    ByteBuilder b;
    return resourceEntry(b, win::ResourceName::fromOrdinal(0), win::ResourceName::fromOrdinal(0), 0,
                         {});
}
