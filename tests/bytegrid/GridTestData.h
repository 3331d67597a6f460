// Shared data of the grid's tests: bytes written as numbers, an owner's buffer VARIANT and the
// template's state stream.
#pragma once

#include "platform/ole/OleAuto.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace bytegrid {

// Bytes written as numbers, as a test reads them.
inline std::vector<std::byte> bytesOf(std::initializer_list<int> values) {
    std::vector<std::byte> bytes;
    for (const int v : values) {
        bytes.push_back(static_cast<std::byte>(v));
    }
    return bytes;
}

// The persisted state a dialog template carries for the grid.
inline constexpr std::array<unsigned char, 37> kTemplateState = {
    0x00, 0x00, 0x01, 0x00, 0x94, 0x20, 0x00, 0x00, 0xf4, 0x1a, 0x00, 0x00, 0x89,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x01, 0x00,
    0x01, 0x01, 0x02, 0x00, 0x08, 0x00, 0x08, 0x00, 0x0e, 0x00, 0x00};

inline std::vector<std::byte> templateState() {
    std::vector<std::byte> bytes(kTemplateState.size());
    std::memcpy(bytes.data(), kTemplateState.data(), kTemplateState.size());
    return bytes;
}

// What an owner holds: a VARIANT with a byte array, or nothing.
struct OwnedBuffer {
    OwnedBuffer() = default;
    OwnedBuffer(const OwnedBuffer&) = delete;
    OwnedBuffer& operator=(const OwnedBuffer&) = delete;
    ~OwnedBuffer() { clear(); }

    void assign(std::initializer_list<int> bytes) {
        std::vector<unsigned char> data;
        for (const int b : bytes) {
            data.push_back(static_cast<unsigned char>(b));
        }
        assign(data);
    }
    void assign(const std::vector<unsigned char>& bytes) {
        clear();
        SAFEARRAYBOUND bound{static_cast<ULONG>(bytes.size()), 0};
        variant.vt = VT_ARRAY | VT_UI1;
        variant.parray = SafeArrayCreate(VT_UI1, 1, &bound);
        if (!bytes.empty()) {
            std::memcpy(variant.parray->pvData, bytes.data(), bytes.size());
        }
    }
    // A buffer of length bytes, zero, without touching its pages.
    bool allocate(ULONG length) {
        clear();
        SAFEARRAYBOUND bound{length, 0};
        variant.parray = SafeArrayCreate(VT_UI1, 1, &bound);
        variant.vt = variant.parray != nullptr ? VT_ARRAY | VT_UI1 : VT_EMPTY;
        return variant.parray != nullptr;
    }
    void clear() { (void)VariantClear(&variant); }

    VARIANT variant;
};

} // namespace bytegrid
