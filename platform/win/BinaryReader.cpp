/*
 * Decodes little-endian integers, byte runs and UTF-16 strings from a span that it borrows, moving
 * a position forward as fields are read. The position stays between the reader's begin and end,
 * which is what keeps the unsigned count of remaining bytes from wrapping. Reads check the range
 * before they touch the bytes, and errors carry the position where the failing field starts.
 * Readers made by sub() share the whole input and differ only in their range, so offsets and
 * alignment mean the same in all of them.
 */
#include "platform/win/BinaryReader.h"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace win {

namespace {

// Expects a code point up to 0x10FFFF that is no surrogate. U+20AC takes the three-byte branch and
// gives E2 82 AC.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::string utf16ToUtf8(std::span<const char16_t> units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (isHighSurrogate(unit) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(units[i + 1]) - 0xDC00));
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            // Only the unpaired unit is consumed, so the one after it is still decoded on its own.
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

} // namespace

BinaryReader::BinaryReader(std::span<const std::byte> bytes, std::string source)
    : BinaryReader(bytes, 0, bytes.size(), std::move(source), {}) {}

BinaryReader::BinaryReader(std::span<const std::byte> bytes, std::size_t pos, std::size_t end,
                           std::string source, std::string scope)
    : m_bytes(bytes), m_begin(pos), m_pos(pos), m_end(end), m_source(std::move(source)),
      m_scope(std::move(scope)) {}

Error BinaryReader::failAt(std::size_t offset, std::string_view what,
                           std::string_view reason) const {
    std::string message = m_source + ": ";
    if (!m_scope.empty()) {
        message += m_scope + ' ';
    }
    message += what;
    message += " at offset " + std::to_string(offset) + ": ";
    message += reason;
    return Error{std::move(message)};
}

Error BinaryReader::fail(std::string_view what, std::string_view reason) const {
    return failAt(m_pos, what, reason);
}

Error BinaryReader::truncated(std::string_view what, std::size_t needed) const {
    return fail(what, "needs " + std::to_string(needed) + (needed == 1 ? " byte, " : " bytes, ") +
                          std::to_string(remaining()) + " left");
}

template <class T> Expected<T> BinaryReader::readLittleEndian(std::string_view what) {
    using U = std::make_unsigned_t<T>;
    // A short read fails before the position moves, so the error names the field's own offset.
    if (remaining() < sizeof(T)) {
        return truncated(what, sizeof(T));
    }
    // Assembled unsigned, so the sign appears only in the final cast: FE FF read as a SHORT is
    // 0xFFFE, then -2.
    U value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        value |= static_cast<U>(std::to_integer<U>(m_bytes[m_pos + i]) << (8 * i));
    }
    m_pos += sizeof(T);
    return static_cast<T>(value);
}

Expected<BYTE> BinaryReader::readU8(std::string_view what) {
    return readLittleEndian<BYTE>(what);
}
Expected<WORD> BinaryReader::readU16(std::string_view what) {
    return readLittleEndian<WORD>(what);
}
Expected<DWORD> BinaryReader::readU32(std::string_view what) {
    return readLittleEndian<DWORD>(what);
}
Expected<SHORT> BinaryReader::readI16(std::string_view what) {
    return readLittleEndian<SHORT>(what);
}
Expected<LONG> BinaryReader::readI32(std::string_view what) {
    return readLittleEndian<LONG>(what);
}

Expected<std::span<const std::byte>> BinaryReader::readBytes(std::size_t count,
                                                             std::string_view what) {
    if (remaining() < count) {
        return truncated(what, count);
    }
    // A view into the input, not a copy; it is valid only as long as the input's bytes are.
    const auto bytes = m_bytes.subspan(m_pos, count);
    m_pos += count;
    return bytes;
}

Expected<std::span<const std::byte>> BinaryReader::readArray(std::size_t count, std::size_t size,
                                                             std::string_view what) {
    // Dividing tests the product without computing it, since a wrapped one could pass the range
    // check in readBytes. A size of 0 must skip the division and yields an empty span.
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) {
        return fail(what, std::to_string(count) + " elements of " + std::to_string(size) +
                              " bytes overflow the size range");
    }
    return readBytes(count * size, what);
}

Expected<std::string> BinaryReader::readSz16(std::string_view what) {
    std::u16string units;
    // Scans with its own position, so a string without a terminator leaves the reader where it
    // was. A single odd byte at the end is never read as a unit.
    for (std::size_t pos = m_pos; pos + 2 <= m_end; pos += 2) {
        const auto unit = static_cast<char16_t>(std::to_integer<unsigned>(m_bytes[pos]) |
                                                (std::to_integer<unsigned>(m_bytes[pos + 1]) << 8));
        if (unit == 0) {
            m_pos = pos + 2;
            return utf16ToUtf8(units);
        }
        units += unit;
    }
    return fail(what, "no terminating zero before the end");
}

Expected<ResourceName> BinaryReader::readNameOrOrdinal(std::string_view what) {
    const std::size_t start = m_pos;
    WORD first = 0;
    WIN_TRY(first, readU16(what));
    if (first == 0xFFFF) {
        WORD ordinal = 0;
        WIN_TRY(ordinal, readU16(what));
        return ResourceName::fromOrdinal(ordinal);
    }
    // The unit just read was the string's first character or its terminator, so the string is read
    // again from the start.
    m_pos = start;
    std::string text;
    WIN_TRY(text, readSz16(what));
    return ResourceName::fromText(std::move(text));
}

void BinaryReader::align(std::size_t alignment) {
    // The alignment must not be 0. From position 13 with alignment 4 the rest is 1, so it moves 3
    // bytes to 16, or to the end if that comes first.
    const std::size_t rest = m_pos % alignment;
    if (rest != 0) {
        m_pos = std::min(m_end, m_pos + (alignment - rest));
    }
}

Expected<std::size_t> BinaryReader::seek(std::size_t offset, std::string_view what) {
    // The end itself is allowed and leaves nothing to read. The lower bound keeps a reader made by
    // sub() out of the bytes before its range.
    if (offset < m_begin || offset > m_end) {
        return fail(what, "offset " + std::to_string(offset) + " is outside the data (" +
                              std::to_string(m_begin) + " to " + std::to_string(m_end) + ")");
    }
    m_pos = offset;
    return offset;
}

Expected<BinaryReader> BinaryReader::sub(std::size_t length, std::string_view what) {
    if (remaining() < length) {
        return fail(what, std::to_string(length) + " bytes run past the end (" +
                              std::to_string(remaining()) + " left)");
    }
    // The inner reader starts with a copy of the scope, so setting a scope on either one later
    // does not change the other's errors.
    BinaryReader inner(m_bytes, m_pos, m_pos + length, m_source, m_scope);
    m_pos += length;
    return inner;
}

} // namespace win
