// BSTR strings: UTF-8 text preceded by its byte length and followed by a NUL, so that the
// pointer handed out is an ordinary C string and the length is known without scanning.
#include "platform/ole/OleAuto.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

using Prefix = UINT;

char* prefixOf(BSTR text) {
    return text - sizeof(Prefix);
}

} // namespace

BSTR SysAllocString(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const std::size_t length = std::strlen(text);
    if (length > std::numeric_limits<UINT>::max()) {
        return nullptr;
    }
    return SysAllocStringLen(text, static_cast<UINT>(length));
}

BSTR SysAllocStringLen(const char* text, UINT length) {
    // sizeof(Prefix) + length + 1 cannot overflow size_t for a 32-bit length on 64-bit hosts,
    // but the check keeps the function honest on narrower ones.
    if (static_cast<std::size_t>(length) >
        std::numeric_limits<std::size_t>::max() - sizeof(Prefix) - 1) {
        return nullptr;
    }
    auto* block = static_cast<char*>(std::malloc(sizeof(Prefix) + length + 1));
    if (block == nullptr) {
        return nullptr;
    }
    std::memcpy(block, &length, sizeof(Prefix));
    BSTR result = block + sizeof(Prefix);
    if (text != nullptr) {
        std::memcpy(result, text, length);
    } else {
        std::memset(result, 0, length);
    }
    result[length] = '\0';
    return result;
}

void SysFreeString(BSTR text) {
    if (text != nullptr) {
        std::free(prefixOf(text));
    }
}

UINT SysStringLen(BSTR text) {
    if (text == nullptr) {
        return 0;
    }
    Prefix length = 0;
    std::memcpy(&length, prefixOf(text), sizeof(Prefix));
    return length;
}
