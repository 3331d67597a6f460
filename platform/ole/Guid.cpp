/*
 * Converts class identifiers between braced text and the binary GUID. ParseGuid checks length and
 * punctuation before it reads digits at fixed positions, since readHex does no bounds check of its
 * own. CLSIDFromString adds the null checks and turns a failed parse into an HRESULT.
 */
#include "platform/ole/Guid.h"
#include "platform/ole/OleAuto.h"

#include <cstdio>

namespace {

constexpr std::size_t kBracedLength = 38; // {8-4-4-4-12}

std::optional<unsigned> hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A' + 10);
    }
    return std::nullopt;
}

// Reads digits hex digits at text[pos]; nothing when one of them is not a hex digit.
std::optional<unsigned long long> readHex(std::string_view text, std::size_t pos,
                                          std::size_t digits) {
    unsigned long long value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const std::optional<unsigned> digit = hexValue(text[pos + i]);
        if (!digit) {
            return std::nullopt;
        }
        // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 16 | 15 = 31.
        // Callers ask for at most 8 digits, so nothing is shifted out.
        value = value << 4 | *digit;
    }
    return value;
}

} // namespace

std::optional<GUID> ParseGuid(std::string_view text) {
    // The size test has to stay first: it keeps front(), back() and the indexed reads within the
    // text.
    if (text.size() != kBracedLength || text.front() != '{' || text.back() != '}' ||
        text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') {
        return std::nullopt;
    }
    const auto data1 = readHex(text, 1, 8);
    const auto data2 = readHex(text, 10, 4);
    const auto data3 = readHex(text, 15, 4);
    if (!data1 || !data2 || !data3) {
        return std::nullopt;
    }
    GUID guid;
    guid.Data1 = static_cast<DWORD>(*data1);
    guid.Data2 = static_cast<WORD>(*data2);
    guid.Data3 = static_cast<WORD>(*data3);
    // Data4: two bytes before the last dash, six after it.
    constexpr std::size_t kBytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    // The positions step over the dash at 24; the last pair covers 35 and 36, just before the
    // closing brace at 37.
    for (std::size_t i = 0; i < 8; ++i) {
        const auto byte = readHex(text, kBytePositions[i], 2);
        if (!byte) {
            return std::nullopt;
        }
        guid.Data4[i] = static_cast<BYTE>(*byte);
    }
    return guid;
}

std::string GuidToString(const GUID& guid) {
    // One byte more than the text, for the terminating NUL.
    char buffer[kBracedLength + 1];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
                  static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2],
                  guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return buffer;
}

HRESULT CLSIDFromString(LPCTSTR text, CLSID* clsid) {
    if (text == nullptr || clsid == nullptr) {
        return E_INVALIDARG;
    }
    // The parse goes to a local first, so *clsid keeps its value when the text is malformed.
    const std::optional<GUID> parsed = ParseGuid(text);
    if (!parsed) {
        return CO_E_CLASSSTRING;
    }
    *clsid = *parsed;
    return S_OK;
}
