// Reads records from a byte stream with bounds checking: a read past the end gives nothing and
// moves nowhere. Records are trivially copyable structs of byte-order-explicit fields.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>

namespace bytegrid {

class StreamReader {
public:
    explicit StreamReader(std::span<const std::byte> stream) : m_stream(stream) {}

    template <class Record> [[nodiscard]] std::optional<Record> read() {
        static_assert(std::is_trivially_copyable_v<Record>);
        if (remaining() < sizeof(Record)) {
            return std::nullopt;
        }
        Record record;
        std::memcpy(&record, m_stream.data() + m_position, sizeof(Record));
        m_position += sizeof(Record);
        return record;
    }

    [[nodiscard]] std::size_t remaining() const { return m_stream.size() - m_position; }

private:
    std::span<const std::byte> m_stream;
    std::size_t m_position = 0;
};

} // namespace bytegrid
