// A compiled resource image: entries of DataSize, HeaderSize, type and name (each an ordinal or a
// string), DWORD padding, DataVersion, MemoryFlags, LanguageId, Version and Characteristics, then
// the data at HeaderSize from the entry's start, padded to a DWORD. The first entry is the empty
// one (no data, type and name #0) that marks a 32-bit resource file.
#include "platform/win/ResourceTable.h"

#include "platform/win/BinaryReader.h"

namespace win {

namespace {

struct EntryHeader {
    DWORD dataSize = 0;
    DWORD headerSize = 0;
    ResourceEntry entry;
};

// Leaves the reader just after the fixed fields, which may be short of the data; parse() moves on
// to it using headerSize. Any field that cannot be read ends the parse with that error.
Expected<EntryHeader> readEntryHeader(BinaryReader& reader) {
    const std::size_t start = reader.offset();
    EntryHeader header;
    WIN_TRY(header.dataSize, reader.readU32("data size"));
    WIN_TRY(header.headerSize, reader.readU32("header size"));
    WIN_TRY(header.entry.type, reader.readNameOrOrdinal("type"));
    WIN_TRY(header.entry.name, reader.readNameOrOrdinal("name"));
    // String names vary in length, so the fields after them start at the next DWORD boundary.
    reader.align(4);
    WIN_CHECK(reader.readU32("data version"));
    WIN_TRY(header.entry.memoryFlags, reader.readU16("memory flags"));
    WIN_TRY(header.entry.language, reader.readU16("language"));
    WIN_CHECK(reader.readU32("version"));
    WIN_CHECK(reader.readU32("characteristics"));
    const std::size_t fieldsSize = reader.offset() - start;
    // With ordinal type and name the fields take 32 bytes, so 28 is refused here. parse() relies
    // on this check, as its unsigned subtraction would otherwise wrap. The error points at start +
    // 4, just past the data size.
    if (header.headerSize < fieldsSize) {
        return reader.failAt(start + 4, "header size",
                             std::to_string(header.headerSize) + " is smaller than its fields (" +
                                 std::to_string(fieldsSize) + " bytes)");
    }
    return header;
}

bool isOrdinal(const ResourceName& name, WORD value) {
    return name.isOrdinal() && *name.ordinal == value;
}

} // namespace

Expected<ResourceTable> ResourceTable::parse(std::span<const std::byte> image) {
    BinaryReader reader(image, "resource image");
    ResourceTable table;
    // The first pass runs even on an empty image, so that this is reported as an error and not
    // taken for a table without resources.
    for (std::size_t index = 0; index == 0 || !reader.atEnd(); ++index) {
        reader.setScope("entry " + std::to_string(index + 1));
        const std::size_t start = reader.offset();
        EntryHeader header;
        WIN_TRY(header, readEntryHeader(reader));
        // Compares what is left of the header with what is left of the image, so that the seek
        // below stays inside it.
        if (header.headerSize - (reader.offset() - start) > reader.remaining()) {
            return reader.failAt(start + 4, "header size",
                                 std::to_string(header.headerSize) + " runs past the end (" +
                                     std::to_string(image.size() - start) +
                                     " bytes from the entry's start)");
        }
        WIN_CHECK(reader.seek(start + header.headerSize, "data"));
        WIN_TRY(header.entry.data, reader.readBytes(header.dataSize, "data"));
        reader.align(4);
        if (index == 0) {
            if (header.dataSize != 0 || !isOrdinal(header.entry.type, 0) ||
                !isOrdinal(header.entry.name, 0)) {
                return reader.failAt(start, "header",
                                     "not the empty entry that opens a 32-bit resource file");
            }
            continue;
        }
        // The opening entry was skipped above, so the table holds real resources only.
        table.m_entries.push_back(std::move(header.entry));
    }
    return table;
}

// With entries in languages 1033 and 1031, in that order, asking for 1031 gives the second, while
// 1036 or no language gives the first. A caller that needs an exact language must check the
// result, as FindResourceEx does. The pointer refers into the table's own storage and is null when
// type and name match nothing.
const ResourceEntry* ResourceTable::find(const ResourceName& type, const ResourceName& name,
                                         std::optional<LANGID> language) const {
    const ResourceEntry* anyLanguage = nullptr;
    for (const ResourceEntry& entry : m_entries) {
        if (!entry.type.matches(type) || !entry.name.matches(name)) {
            continue;
        }
        if (!language || entry.language == *language) {
            return &entry;
        }
        if (!anyLanguage) {
            anyLanguage = &entry;
        }
    }
    return anyLanguage;
}

// Built on first call, so a registrar running during static initialisation finds it ready whatever
// the order of the source files.
Module& Module::program() {
    static Module module;
    return module;
}

// Replaces the whole table, so entry pointers and HRSRC handles obtained earlier no longer hold.
// After a failure the table is empty and imageError() tells why; a later success clears that
// error.
void Module::setImage(std::span<const std::byte> image) {
    auto table = ResourceTable::parse(image);
    if (table) {
        m_table = std::move(*table);
        m_error.reset();
    } else {
        m_table = ResourceTable();
        m_error = table.error();
    }
}

} // namespace win
