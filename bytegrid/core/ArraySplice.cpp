#include "bytegrid/core/ArraySplice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace bytegrid {

namespace {

// Holds the array's lock while its data are touched, so that nobody resizes it meanwhile.
class DataAccess {
public:
    explicit DataAccess(SAFEARRAY* array) : m_array(array) {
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

    [[nodiscard]] std::byte* data() const { return static_cast<std::byte*>(m_data); }

private:
    SAFEARRAY* m_array;
    void* m_data = nullptr;
};

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

Error resizeError(HRESULT hr, std::uint64_t from, std::uint64_t to) {
    std::string why;
    switch (hr) {
    case DISP_E_ARRAYISLOCKED:
        why = "its owner holds it locked";
        break;
    case E_OUTOFMEMORY:
        why = "there is not enough memory";
        break;
    default:
        why = "SafeArrayRedim failed with " + hex(static_cast<std::uint32_t>(hr));
        break;
    }
    return Error{"cannot resize the buffer from " + std::to_string(from) + " to " +
                 std::to_string(to) + " bytes: " + why};
}

Expected<Done> resize(SAFEARRAY* array, std::uint64_t from, std::uint64_t to) {
    SAFEARRAYBOUND bound = array->rgsabound[0];
    bound.cElements = static_cast<ULONG>(to);
    const HRESULT hr = SafeArrayRedim(array, &bound);
    if (FAILED(hr)) {
        return resizeError(hr, from, to);
    }
    return Done{};
}

Error lockError() {
    return Error{"cannot reach the buffer's bytes: SafeArrayAccessData failed"};
}

} // namespace

SAFEARRAY* byteArrayOf(const VARIANT* owner) {
    if (owner == nullptr) {
        return nullptr;
    }
    SAFEARRAY* array = nullptr;
    if (owner->vt == (VT_ARRAY | VT_UI1)) {
        array = owner->parray;
    } else if (owner->vt == (VT_BYREF | VT_ARRAY | VT_UI1) && owner->pparray != nullptr) {
        array = *owner->pparray;
    }
    if (array == nullptr || array->cDims != 1 || array->cbElements != 1) {
        return nullptr;
    }
    return array;
}

std::uint64_t lengthOf(const SAFEARRAY* array) {
    return array == nullptr ? 0 : array->rgsabound[0].cElements;
}

std::size_t readArray(SAFEARRAY* array, std::uint64_t offset, std::span<std::byte> out) {
    const std::uint64_t length = lengthOf(array);
    if (offset >= length || out.empty()) {
        return 0;
    }
    const DataAccess access(array);
    if (access.data() == nullptr) {
        return 0;
    }
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), length - offset));
    std::memcpy(out.data(), access.data() + offset, count);
    return count;
}

namespace {

// A lock is the owner's (the grid holds none between calls), who is reading or writing the
// bytes, so they are not changed in place either.
Expected<Done> checkChangeable(const SAFEARRAY* array, std::uint64_t length,
                               std::uint64_t newLength) {
    if (array->cLocks != 0) {
        return Error{"cannot change the buffer: its owner holds it locked"};
    }
    if (newLength != length && (array->fFeatures & (FADF_FIXEDSIZE | FADF_STATIC)) != 0) {
        return Error{"cannot resize the buffer from " + std::to_string(length) + " to " +
                     std::to_string(newLength) + " bytes: its owner made it fixed in size"};
    }
    return Done{};
}

// removedBytes: the bytes removed, to put back should the array refuse to shrink; empty when
// there is no copy of them.
Expected<Done> splice(SAFEARRAY* array, std::uint64_t offset, std::uint64_t removed,
                      std::span<const std::byte> inserted,
                      std::span<const std::byte> removedBytes) {
    if (array == nullptr) {
        return Error{"there is no buffer to change"};
    }
    const std::uint64_t length = lengthOf(array);
    if (offset > length || removed > length - offset) {
        return Error{"cannot change " + std::to_string(removed) + " bytes at offset " +
                     hex(offset) + ": the buffer holds " + std::to_string(length)};
    }
    const std::uint64_t added = inserted.size();
    if (added > removed && added - removed > kMaxBufferLength - length) {
        return Error{"cannot insert " + std::to_string(added - removed) +
                     " bytes: the buffer would pass its limit of " +
                     std::to_string(kMaxBufferLength) + " bytes"};
    }
    const std::uint64_t newLength = length - removed + added;
    const std::uint64_t tail = length - offset - removed;
    // Refused before anything moves: a shrink comes after the tail has moved.
    if (Expected<Done> changeable = checkChangeable(array, length, newLength); !changeable) {
        return changeable;
    }
    if (newLength > length) {
        // Grow first, unlocked; the new room at the end is then filled by moving the tail.
        Expected<Done> grown = resize(array, length, newLength);
        if (!grown) {
            return grown;
        }
    }
    {
        const DataAccess access(array);
        std::byte* data = access.data();
        if (data == nullptr && newLength != 0) {
            if (newLength > length) {
                (void)resize(array, newLength, length);
            }
            return lockError();
        }
        if (tail != 0 && added != removed) {
            std::memmove(data + offset + added, data + offset + removed,
                         static_cast<std::size_t>(tail));
        }
        if (added != 0) {
            std::memcpy(data + offset, inserted.data(), static_cast<std::size_t>(added));
        }
    }
    if (newLength < length) {
        Expected<Done> shrunk = resize(array, length, newLength);
        if (!shrunk) {
            // Put the bytes back as they were: the array still has its old length.
            const DataAccess access(array);
            if (std::byte* data = access.data()) {
                std::memmove(data + offset + removed, data + offset + added,
                             static_cast<std::size_t>(tail));
                if (removedBytes.size() == removed) {
                    std::memcpy(data + offset, removedBytes.data(),
                                static_cast<std::size_t>(removed));
                } else {
                    return Error{shrunk.error().message + "; the " + std::to_string(removed) +
                                 " bytes at offset " + hex(offset) +
                                 " were overwritten and are lost"};
                }
            }
            return shrunk;
        }
    }
    return Done{};
}

} // namespace

Expected<Done> spliceArray(SAFEARRAY* array, std::uint64_t offset,
                           std::span<const std::byte> removed,
                           std::span<const std::byte> inserted) {
    return splice(array, offset, removed.size(), inserted, removed);
}

Expected<Done> spliceArray(SAFEARRAY* array, std::uint64_t offset, std::uint64_t removed,
                           std::span<const std::byte> inserted) {
    return splice(array, offset, removed, inserted, {});
}

namespace {

// Both work in place on data of the old and of the new length (the larger of the two is there).
// Shrinking goes from the front, so that nothing is overwritten before it has moved.
void spliceForwards(std::byte* data, std::uint64_t length, const Places& places, std::size_t count,
                    std::span<const std::byte> inserted, std::uint64_t removed) {
    std::uint64_t to = places.at(0);
    for (std::size_t i = 0; i < count; ++i) {
        if (!inserted.empty()) {
            std::memcpy(data + to, inserted.data(), inserted.size());
        }
        to += inserted.size();
        const std::uint64_t from = places.at(i) + removed;
        const std::uint64_t until = i + 1 < count ? places.at(i + 1) : length;
        if (until > from && to != from) {
            std::memmove(data + to, data + from, static_cast<std::size_t>(until - from));
        }
        to += until - from;
    }
}

// Moves n bytes up to a higher address, from the end down. memmove copies each short piece
// upwards, and against a pass that goes down through the buffer that costs about twice as much.
void moveUp(std::byte* to, const std::byte* from, std::size_t n) {
    constexpr std::size_t kBlock = 64;
    if (to < from) {
        std::memmove(to, from, n);
        return;
    }
    while (n >= kBlock) {
        n -= kBlock;
        std::byte block[kBlock]; // read whole before written: the two may overlap
        std::memcpy(block, from + n, kBlock);
        std::memcpy(to + n, block, kBlock);
    }
    std::memmove(to, from, n);
}

// Growing goes from the back.
void spliceBackwards(std::byte* data, std::uint64_t length, std::uint64_t newLength,
                     const Places& places, std::size_t count, std::span<const std::byte> inserted,
                     std::uint64_t removed) {
    std::uint64_t until = length;
    std::uint64_t to = newLength;
    for (std::size_t i = count; i-- > 0;) {
        const std::uint64_t from = places.at(i) + removed;
        to -= until - from;
        if (until > from && to != from) {
            moveUp(data + to, data + from, static_cast<std::size_t>(until - from));
        }
        to -= inserted.size();
        if (!inserted.empty()) {
            std::memcpy(data + to, inserted.data(), inserted.size());
        }
        until = places.at(i);
    }
}

} // namespace

Expected<Done> spliceEach(SAFEARRAY* array, const Places& places,
                          std::span<const std::byte> removed, std::span<const std::byte> inserted) {
    if (array == nullptr) {
        return Error{"there is no buffer to change"};
    }
    const std::size_t count = places.first.size();
    if (count == 0) {
        return Done{};
    }
    const std::uint64_t length = lengthOf(array);
    const std::uint64_t p = removed.size();
    const std::uint64_t q = inserted.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t at = places.at(i);
        const bool apart = i == 0 || at >= places.at(i - 1) + p;
        if (!apart || at > length || p > length - at) {
            return Error{"cannot change " + std::to_string(p) + " bytes at offset " + hex(at) +
                         ": the buffer holds " + std::to_string(length)};
        }
    }
    if (q > p && (q - p) > (kMaxBufferLength - length) / count) {
        return Error{"cannot replace " + std::to_string(count) + " times " + std::to_string(p) +
                     " bytes with " + std::to_string(q) +
                     ": the buffer would grow past its limit of " +
                     std::to_string(kMaxBufferLength) + " bytes"};
    }
    const std::uint64_t newLength = q >= p ? length + (q - p) * count : length - (p - q) * count;
    if (Expected<Done> changeable = checkChangeable(array, length, newLength); !changeable) {
        return changeable;
    }
    if (newLength > length) {
        Expected<Done> grown = resize(array, length, newLength);
        if (!grown) {
            return grown;
        }
    }
    {
        const DataAccess access(array);
        std::byte* data = access.data();
        if (data == nullptr) {
            if (newLength > length) {
                (void)resize(array, newLength, length);
            }
            return lockError();
        }
        if (newLength > length) {
            spliceBackwards(data, length, newLength, places, count, inserted, p);
        } else {
            spliceForwards(data, length, places, count, inserted, p);
        }
    }
    if (newLength < length) {
        Expected<Done> shrunk = resize(array, length, newLength);
        if (!shrunk) {
            // The array kept its old length: the same change the other way puts it back.
            const DataAccess access(array);
            if (std::byte* data = access.data()) {
                const Places after{places.first, places.drift + static_cast<std::int64_t>(q) -
                                                     static_cast<std::int64_t>(p)};
                spliceBackwards(data, newLength, length, after, count, removed, q);
            }
            return shrunk;
        }
    }
    return Done{};
}

} // namespace bytegrid
