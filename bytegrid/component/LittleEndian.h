// An unsigned integer stored as little-endian bytes: a field of an on-disk record, alignment 1,
// whatever the host's byte order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace bytegrid {

template <class T> class LittleEndian {
    static_assert(std::is_unsigned_v<T>);

public:
    [[nodiscard]] constexpr T value() const {
        T v = 0;
        for (std::size_t i = sizeof(T); i-- > 0;) {
            v = static_cast<T>(v << 8 | static_cast<T>(m_bytes[i]));
        }
        return v;
    }
    constexpr void set(T v) {
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            m_bytes[i] = static_cast<std::byte>(v >> (8 * i) & 0xFF);
        }
    }

private:
    std::array<std::byte, sizeof(T)> m_bytes{};
};

using ULittle8 = LittleEndian<std::uint8_t>;
using ULittle16 = LittleEndian<std::uint16_t>;
using ULittle32 = LittleEndian<std::uint32_t>;

static_assert(sizeof(ULittle16) == 2 && alignof(ULittle16) == 1);
static_assert(sizeof(ULittle32) == 4 && alignof(ULittle32) == 1);

} // namespace bytegrid
