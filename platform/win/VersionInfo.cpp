// The version block is a tree of nodes: a 16-bit length of the whole node, a value length (in
// characters for text, in bytes for binary), a type (1 text, 0 binary), a zero-terminated UTF-16
// key, padding to a DWORD, the value, padding, then the child nodes, each DWORD-aligned. The
// root "VS_VERSION_INFO" holds VS_FIXEDFILEINFO; its children "StringFileInfo" (tables of
// strings, keyed by language and code page) and "VarFileInfo" ("Translation": pairs of words).
#include "platform/win/VersionInfo.h"

#include "platform/win/BinaryReader.h"

#include <cstdio>

namespace win {

namespace {

// Three 16-bit words precede the key, so no valid node is shorter than this.
constexpr WORD kNodeHeaderSize = 6;
constexpr WORD kTextType = 1;
constexpr DWORD kFixedInfoSize = 13 * 4;
constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;

struct Node {
    std::string key;
    std::string text;                  // a text value
    // A view into the parsed bytes, not a copy, so it is valid only as long as they are.
    std::span<const std::byte> binary; // a binary value
    BinaryReader children;             // over the child nodes
};

// Builds the location shown in errors, such as "VS_VERSION_INFO/StringFileInfo"; the root has no
// parent and stands alone.
std::string childPath(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + '/' + key;
}

// Reads the node at the reader's offset. `path` names the enclosing node in errors.
Expected<Node> readNode(BinaryReader& parent, const std::string& path) {
    parent.align(4);
    parent.setScope(path.empty() ? std::string() : path + " child");
    // Kept because the length errors below must point at the start of the node, not past the field
    // just read.
    const std::size_t start = parent.offset();
    WORD length = 0;
    WIN_TRY(length, parent.readU16("length"));
    if (length < kNodeHeaderSize) {
        return parent.failAt(start, "length",
                             std::to_string(length) + " is smaller than a node header (6 bytes)");
    }
    // The length counts its own two bytes, which are already read. For a length of 60 with 50
    // bytes left at the node's start, 58 is compared with the remaining 48, and the message adds
    // the 2 back to report 50. The check above keeps the subtraction from going below zero.
    if (length - 2u > parent.remaining()) {
        return parent.failAt(start, "length",
                             std::to_string(length) + " runs past the end of " +
                                 (path.empty() ? "the data" : path) + " (" +
                                 std::to_string(parent.remaining() + 2) + " bytes left)");
    }
    BinaryReader body;
    WIN_TRY(body, parent.sub(length - 2u, "node"));

    WORD valueLength = 0;
    WORD type = 0;
    WIN_TRY(valueLength, body.readU16("value length"));
    WIN_TRY(type, body.readU16("type"));
    std::string key;
    WIN_TRY(key, body.readSz16("key"));
    body.setScope(childPath(path, key));
    body.align(4);

    Node node;
    node.key = std::move(key);
    if (type == kTextType) {
        // For text the value length only tells whether a value exists; the terminator decides
        // where it ends.
        if (valueLength != 0) {
            WIN_TRY(node.text, body.readSz16("text value"));
        }
    } else {
        WIN_TRY(node.binary, body.readBytes(valueLength, "binary value"));
    }
    body.align(4);
    // The reader now stands behind the value, so what is left of the node is its children.
    node.children = body;
    return node;
}

// Decodes the root's binary value. The offset serves only error messages: the local reader counts
// from the value's start, so errors go through the context reader, which covers the whole block.
Expected<FixedFileInfo> readFixedInfo(std::span<const std::byte> bytes, std::size_t offset,
                                      const BinaryReader& context) {
    // A block without a fixed part is accepted and leaves every field 0, the signature included.
    if (bytes.empty()) {
        return FixedFileInfo{};
    }
    if (bytes.size() != kFixedInfoSize) {
        return context.failAt(offset, "fixed part",
                              std::to_string(bytes.size()) + " bytes, expected 52");
    }
    BinaryReader reader(bytes, "version block");
    FixedFileInfo info;
    // The list follows the stored order of the fields, so moving an entry would put values in the
    // wrong members. Its 13 fields of 4 bytes use up exactly the 52 checked above.
    for (DWORD* field :
         {&info.signature, &info.structVersion, &info.fileVersionMS, &info.fileVersionLS,
          &info.productVersionMS, &info.productVersionLS, &info.fileFlagsMask, &info.fileFlags,
          &info.fileOS, &info.fileType, &info.fileSubtype, &info.fileDateMS, &info.fileDateLS}) {
        WIN_TRY(*field, reader.readU32("fixed part"));
    }
    if (info.signature != kFixedInfoSignature) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", info.signature);
        return context.failAt(offset, "fixed part signature",
                              std::string(text) + " is not 0xFEEF04BD");
    }
    return info;
}

// Walks two levels, tables and then their strings, and appends each table once it is read in full.
// The first malformed node ends the parse with an error.
Status readStringTables(Node& fileInfo, const std::string& path, VersionInfo& result) {
    while (!fileInfo.children.atEnd()) {
        Node table;
        WIN_TRY(table, readNode(fileInfo.children, path));
        VersionStringTable strings{table.key, {}};
        const std::string tablePath = childPath(path, table.key);
        while (!table.children.atEnd()) {
            Node entry;
            WIN_TRY(entry, readNode(table.children, tablePath));
            strings.strings.emplace_back(std::move(entry.key), std::move(entry.text));
        }
        result.stringTables.push_back(std::move(strings));
    }
    return ok();
}

Status readTranslations(Node& fileInfo, const std::string& path, VersionInfo& result) {
    while (!fileInfo.children.atEnd()) {
        // Taken before readNode moves the reader past the node, so that an error can point back to
        // it.
        const std::size_t offset = fileInfo.children.offset();
        Node var;
        WIN_TRY(var, readNode(fileInfo.children, path));
        if (var.key != "Translation") {
            continue;
        }
        // A pair is two 16-bit words: 8 bytes hold two pairs, while 6 would leave half a pair.
        if (var.binary.size() % 4 != 0) {
            return fileInfo.children.failAt(offset, "Translation value",
                                            std::to_string(var.binary.size()) +
                                                " bytes are not whole (language, code page) pairs");
        }
        BinaryReader pairs(var.binary, "version block");
        while (!pairs.atEnd()) {
            WORD language = 0;
            WORD codePage = 0;
            WIN_TRY(language, pairs.readU16("language"));
            WIN_TRY(codePage, pairs.readU16("code page"));
            result.translations.emplace_back(language, codePage);
        }
    }
    return ok();
}

} // namespace

// Parses the whole block or returns the first error. The result holds its own strings and numbers,
// so the bytes need not outlive the call.
Expected<VersionInfo> parseVersionInfo(std::span<const std::byte> bytes) {
    BinaryReader reader(bytes, "version block");
    Node root;
    WIN_TRY(root, readNode(reader, {}));
    if (root.key != "VS_VERSION_INFO") {
        // The key begins at byte 6, behind the three header words.
        return reader.failAt(6, "key", '"' + root.key + "\" is not \"VS_VERSION_INFO\"");
    }
    VersionInfo result;
    // The value is a view into the same bytes, so the pointer difference is its offset in the
    // block.
    const std::size_t fixedOffset = static_cast<std::size_t>(root.binary.data() - bytes.data());
    WIN_TRY(result.fixed, readFixedInfo(root.binary, fixedOffset, reader));
    while (!root.children.atEnd()) {
        Node child;
        WIN_TRY(child, readNode(root.children, root.key));
        const std::string path = childPath(root.key, child.key);
        // Children with other keys are skipped; readNode has already moved past them.
        if (child.key == "StringFileInfo") {
            WIN_CHECK(readStringTables(child, path, result));
        } else if (child.key == "VarFileInfo") {
            WIN_CHECK(readTranslations(child, path, result));
        }
    }
    return result;
}

} // namespace win
