// Builds little-endian test inputs field by field, so that each field of a hand-made resource
// sits on its own line with its comment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

class ByteBuilder {
public:
    ByteBuilder& u8(std::uint8_t value) {
        m_bytes.push_back(std::byte{value});
        return *this;
    }
    ByteBuilder& u8s(std::initializer_list<std::uint8_t> values) {
        for (const auto value : values) {
            u8(value);
        }
        return *this;
    }
    ByteBuilder& u16(std::uint16_t value) { return u8(value & 0xFF).u8(value >> 8); }
    ByteBuilder& u32(std::uint32_t value) { return u16(value & 0xFFFF).u16(value >> 16); }
    ByteBuilder& i16(std::int16_t value) { return u16(static_cast<std::uint16_t>(value)); }
    // x, y, cx, cy of a dialog template or item.
    ByteBuilder& rect(std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy) {
        return i16(x).i16(y).i16(cx).i16(cy);
    }
    ByteBuilder& i32(std::int32_t value) { return u32(static_cast<std::uint32_t>(value)); }
    // ASCII text as UTF-16 code units, with the terminating zero unless `terminated` is false.
    ByteBuilder& sz16(std::string_view text, bool terminated = true) {
        for (const char c : text) {
            u16(static_cast<unsigned char>(c));
        }
        return terminated ? u16(0) : *this;
    }
    ByteBuilder& ordinal(std::uint16_t value) { return u16(0xFFFF).u16(value); }
    ByteBuilder& bytes(std::span<const std::byte> data) {
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
        return *this;
    }
    ByteBuilder& fill(std::size_t count, std::uint8_t value = 0) {
        m_bytes.insert(m_bytes.end(), count, std::byte{value});
        return *this;
    }
    // Zero bytes up to the next multiple of four.
    ByteBuilder& pad4() {
        while (m_bytes.size() % 4 != 0) {
            u8(0);
        }
        return *this;
    }
    // Overwrites a 16-bit field written earlier, such as a length known only at the end.
    ByteBuilder& patch16(std::size_t offset, std::uint16_t value) {
        m_bytes.at(offset) = static_cast<std::byte>(value & 0xFF);
        m_bytes.at(offset + 1) = static_cast<std::byte>(value >> 8);
        return *this;
    }
    ByteBuilder& cut(std::size_t count) {
        m_bytes.resize(m_bytes.size() - count);
        return *this;
    }

    [[nodiscard]] std::size_t size() const { return m_bytes.size(); }
    [[nodiscard]] const std::vector<std::byte>& data() const { return m_bytes; }
    operator std::span<const std::byte>() const { return m_bytes; }

private:
    std::vector<std::byte> m_bytes;
};
