/*
 * Reads the owner's bytes through its VARIANT. Each read finds the array afresh, clamps the
 * request to the array's present length, locks the data, copies and unlocks, so nothing learnt in
 * one call is relied on in the next. A detached owner, an unsuitable array and a failed lock give
 * zero bytes rather than an error.
 */
#include "bytegrid/Document.h"

#include <algorithm>
#include <cstring>

namespace bytegrid {

namespace {

// Holds the array's lock while its data are read, so that nobody resizes it meanwhile.
class DataAccess {
public:
    explicit DataAccess(SAFEARRAY* array) : m_array(array) {
        // A failed lock clears the array too, so the destructor does not release a lock that was
        // never taken.
        if (FAILED(SafeArrayAccessData(array, &m_data))) {
            m_array = nullptr;
            m_data = nullptr;
        }
    }
    ~DataAccess() {
        if (m_array != nullptr) {
            (void)SafeArrayUnaccessData(m_array);
        }
    }
    DataAccess(const DataAccess&) = delete;
    DataAccess& operator=(const DataAccess&) = delete;

    [[nodiscard]] const std::byte* data() const { return static_cast<const std::byte*>(m_data); }

private:
    SAFEARRAY* m_array;
    void* m_data = nullptr;
};

} // namespace

SAFEARRAY* Document::array() const {
    if (m_owner == nullptr) {
        return nullptr;
    }
    SAFEARRAY* array = nullptr;
    if (m_owner->vt == (VT_ARRAY | VT_UI1)) {
        array = m_owner->parray;
    } else if (m_owner->vt == (VT_BYREF | VT_ARRAY | VT_UI1) && m_owner->pparray != nullptr) {
        array = *m_owner->pparray;
    }
    // With one dimension of one-byte elements, rgsabound[0].cElements is the length in bytes, as
    // length() and read() take it.
    if (array == nullptr || array->cDims != 1 || array->cbElements != 1) {
        return nullptr;
    }
    return array;
}

std::uint64_t Document::length() const {
    const SAFEARRAY* a = array();
    return a == nullptr ? 0 : a->rgsabound[0].cElements;
}

std::size_t Document::read(std::uint64_t offset, std::span<std::byte> out) const {
    SAFEARRAY* a = array();
    if (a == nullptr) {
        return 0;
    }
    const std::uint64_t length = a->rgsabound[0].cElements;
    if (offset >= length || out.empty()) {
        return 0;
    }
    const DataAccess access(a);
    if (access.data() == nullptr) {
        return 0;
    }
    // With 10 bytes in the array, offset 8 and room for 16, this is min(16, 10 - 8) = 2.
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), length - offset));
    std::memcpy(out.data(), access.data() + offset, count);
    return count;
}

std::optional<std::byte> Document::byteAt(std::uint64_t offset) const {
    std::byte value{};
    if (read(offset, std::span(&value, 1)) != 1) {
        return std::nullopt;
    }
    return value;
}

} // namespace bytegrid
