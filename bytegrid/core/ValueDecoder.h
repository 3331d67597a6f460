// The value inspector's conversions: the bytes at an offset read as numbers of each width, as a
// Latin-1 character and as the UTF-8 code point that starts there, and a typed value turned
// back into the bytes it takes. Free of widgets and of the document, so that each conversion can
// be checked alone.
//
// Texts: integers in decimal (typed also as 0x hexadecimal); floating point numbers in the
// shortest form that reads back to the same bits, "Infinity", "-Infinity" and "NaN"; binary as
// eight digits; characters as themselves when printable, else as "U+0007". A code point is
// shown as "U+20AC €" and typed as "U+20AC" or as the character.
#pragma once

#include "bytegrid/core/Expected.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bytegrid {

enum class ByteOrder { Little, Big };

enum class ValueField {
    Binary,
    UInt8,
    Int8,
    UInt16,
    Int16,
    UInt32,
    Int32,
    UInt64,
    Int64,
    Float32,
    Float64,
    Latin1,
    Utf8,
};

inline constexpr std::array kValueFields{
    ValueField::Binary, ValueField::UInt8,   ValueField::Int8,    ValueField::UInt16,
    ValueField::Int16,  ValueField::UInt32,  ValueField::Int32,   ValueField::UInt64,
    ValueField::Int64,  ValueField::Float32, ValueField::Float64, ValueField::Latin1,
    ValueField::Utf8,
};

// "binary", "uint8" .. "float64", "Latin-1", "UTF-8": the field's label.
[[nodiscard]] const char* labelOf(ValueField field);

class ValueDecoder {
public:
    explicit ValueDecoder(ByteOrder order = ByteOrder::Little) : m_order(order) {}

    [[nodiscard]] ByteOrder order() const { return m_order; }

    // The text of the value that bytes (those from the offset on, as many as there are) start
    // with; nothing when they are too few for the field. A UTF-8 sequence that is not valid
    // reads as "invalid".
    [[nodiscard]] std::optional<std::string> decode(ValueField field,
                                                    std::span<const std::byte> bytes) const;
    // The bytes of a typed value, or why it cannot be one: not a number, out of range, ...
    [[nodiscard]] Expected<std::vector<std::byte>> encode(ValueField field,
                                                          std::string_view text) const;

private:
    ByteOrder m_order;
};

} // namespace bytegrid
