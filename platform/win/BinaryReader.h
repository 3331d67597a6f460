// A bounds-checked little-endian reader over a resource's bytes. Every read returns the value or
// an error naming the input, the field being read, its offset and what went wrong, so that a
// malformed resource is reported, never read past.
#pragma once

#include "platform/win/Expected.h"
#include "platform/win/ResourceName.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace win {

class BinaryReader {
public:
    BinaryReader() = default; // over no bytes
    // `source` names the input in errors ("dialog template").
    BinaryReader(std::span<const std::byte> bytes, std::string source);

    // Offsets count from the start of the whole input, also in a reader made by sub().
    [[nodiscard]] std::size_t offset() const { return m_pos; }
    [[nodiscard]] std::size_t remaining() const { return m_end - m_pos; }
    [[nodiscard]] bool atEnd() const { return m_pos == m_end; }

    // A prefix for the fields named in errors, such as "item 3"; empty for none.
    void setScope(std::string scope) { m_scope = std::move(scope); }

    Expected<BYTE> readU8(std::string_view what);
    Expected<WORD> readU16(std::string_view what);
    Expected<DWORD> readU32(std::string_view what);
    Expected<SHORT> readI16(std::string_view what);
    Expected<LONG> readI32(std::string_view what);
    Expected<std::span<const std::byte>> readBytes(std::size_t count, std::string_view what);
    // `count` elements of `size` bytes each; the product is checked for overflow.
    Expected<std::span<const std::byte>> readArray(std::size_t count, std::size_t size,
                                                   std::string_view what);
    // A zero-terminated UTF-16 string, returned as UTF-8. Unpaired surrogates become U+FFFD.
    Expected<std::string> readSz16(std::string_view what);
    // 0xFFFF and a 16-bit ordinal, or a zero-terminated UTF-16 string (0x0000 alone: empty).
    Expected<ResourceName> readNameOrOrdinal(std::string_view what);

    // Moves to the next multiple of `alignment` from the start of the input; stops at the end,
    // since padding after the last field is optional.
    void align(std::size_t alignment);
    // Moves to an absolute offset within this reader's range.
    Expected<std::size_t> seek(std::size_t offset, std::string_view what);
    // A reader over the next `length` bytes, which this reader then skips.
    Expected<BinaryReader> sub(std::size_t length, std::string_view what);

    // "<source>: <scope> <what> at offset <offset>: <reason>", at the current offset.
    [[nodiscard]] Error fail(std::string_view what, std::string_view reason) const;
    [[nodiscard]] Error failAt(std::size_t offset, std::string_view what,
                               std::string_view reason) const;

private:
    BinaryReader(std::span<const std::byte> bytes, std::size_t pos, std::size_t end,
                 std::string source, std::string scope);
    [[nodiscard]] Error truncated(std::string_view what, std::size_t needed) const;
    template <class T> Expected<T> readLittleEndian(std::string_view what);

    std::span<const std::byte> m_bytes; // the whole input
    std::size_t m_begin = 0;            // this reader's range within it
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::string m_source;
    std::string m_scope;
};

// The result of a step that yields nothing but may fail.
using Status = Expected<std::monostate>;
inline Status ok() {
    return std::monostate{};
}

// Assigns the value of an Expected expression to `target`, or returns its error from the
// enclosing function (which returns an Expected).
#define WIN_TRY(target, expression)                                                                \
    do {                                                                                           \
        auto win_try_result_ = (expression);                                                       \
        if (!win_try_result_) {                                                                    \
            return win_try_result_.error();                                                        \
        }                                                                                          \
        (target) = std::move(*win_try_result_);                                                    \
    } while (false)

// Returns the error of an Expected expression from the enclosing function, if it has one.
#define WIN_CHECK(expression)                                                                      \
    do {                                                                                           \
        auto win_check_result_ = (expression);                                                     \
        if (!win_check_result_) {                                                                  \
            return win_check_result_.error();                                                      \
        }                                                                                          \
    } while (false)

} // namespace win
