/*
 * Does CString's byte-level work on the one std::string each object holds. Counts and positions
 * come in as int; Count turns negative ones into zero before they meet the unsigned sizes of
 * std::string, and npos goes out as -1. Case changes touch ASCII letters only, whatever the
 * locale, so the bytes of longer UTF-8 characters stay as they are. After GetBuffer has enlarged
 * the text, ReleaseBuffer must set the real length before other methods rely on it.
 */
#include "platform/afx/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr const char* kWhiteSpace = " \t\r\n\v\f";

} // namespace

CString& CString::operator=(LPCTSTR psz) {
    m_str = psz ? psz : "";
    return *this;
}

// Only grows the text, padding it with zero bytes that count as length. "abc" after GetBuffer(10)
// has length 10 until ReleaseBuffer() cuts it at the first zero, back to 3 if nothing was written.
LPTSTR CString::GetBuffer(int nMinBufLength) {
    if (Count(nMinBufLength) > m_str.size())
        m_str.resize(Count(nMinBufLength));
    return m_str.data();
}

// Unlike GetBuffer, this also shortens the text.
LPTSTR CString::GetBufferSetLength(int nNewLength) {
    m_str.resize(Count(nNewLength));
    return m_str.data();
}

// A length beyond the buffer is cut to its size, so this does not lengthen the text.
void CString::ReleaseBuffer(int nNewLength) {
    if (nNewLength < 0)
        m_str.resize(std::strlen(m_str.c_str()));
    else
        m_str.resize(std::min(Count(nNewLength), m_str.size()));
}

void CString::Format(LPCTSTR pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCTSTR pszFormat, va_list args) {
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // second pass.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, pszFormat, measure);
    va_end(measure);
    if (length < 0) {
        // Only a bad conversion fails; keep the format itself so the fault is visible.
        m_str = pszFormat;
        return;
    }
    // Built aside, so that an argument may point into this string's own text. The size passed on
    // is one more than the length, for the terminator: 42 under "%d" gives length 2 and size 3.
    std::string result(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(result.data(), result.size() + 1, pszFormat, args);
    m_str = std::move(result);
}

void CString::AppendFormat(LPCTSTR pszFormat, ...) {
    CString tail;
    va_list args;
    va_start(args, pszFormat);
    tail.FormatV(pszFormat, args);
    va_end(args);
    m_str += tail.m_str;
}

// Stops at the first zero byte, whereas == between two CStrings compares their full lengths.
int CString::Compare(LPCTSTR psz) const {
    return _mbscmp(reinterpret_cast<const unsigned char*>(m_str.c_str()),
                   reinterpret_cast<const unsigned char*>(psz ? psz : ""));
}

int CString::CompareNoCase(LPCTSTR psz) const {
    const char* a = m_str.c_str();
    const char* b = psz ? psz : "";
    for (;; ++a, ++b) {
        const auto ca = static_cast<unsigned char>(FoldAscii(*a));
        const auto cb = static_cast<unsigned char>(FoldAscii(*b));
        // Equal bytes end the loop only at the terminator; a shorter string differs there. "ab"
        // against "ABC" gives 0 - 'c', which is -99.
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

CString CString::Left(int nCount) const {
    return CString(m_str.substr(0, Count(nCount)));
}

CString CString::Right(int nCount) const {
    // Without the limit the subtraction below would wrap: Right(9) of "abc" must take 3.
    const std::size_t n = std::min(Count(nCount), m_str.size());
    return CString(m_str.substr(m_str.size() - n));
}

CString CString::Mid(int nFirst) const {
    // substr throws for a start past the end; limited to the size, it gives an empty string.
    const std::size_t first = std::min(Count(nFirst), m_str.size());
    return CString(m_str.substr(first));
}

CString CString::Mid(int nFirst, int nCount) const {
    const std::size_t first = std::min(Count(nFirst), m_str.size());
    return CString(m_str.substr(first, Count(nCount)));
}

int CString::Find(TCHAR ch, int nStart) const {
    if (nStart < 0 || Count(nStart) > m_str.size())
        return -1;
    const std::size_t pos = m_str.find(ch, Count(nStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

// A start equal to the length is allowed, and an empty pszSub matches right there: Find("", 3) in
// "abc" gives 3.
int CString::Find(LPCTSTR pszSub, int nStart) const {
    if (!pszSub || nStart < 0 || Count(nStart) > m_str.size())
        return -1;
    const std::size_t pos = m_str.find(pszSub, Count(nStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(TCHAR ch) const {
    const std::size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

CString& CString::Trim() {
    return Trim(kWhiteSpace);
}

CString& CString::TrimLeft() {
    m_str.erase(0, std::min(m_str.find_first_not_of(kWhiteSpace), m_str.size()));
    return *this;
}

CString& CString::TrimRight() {
    const std::size_t last = m_str.find_last_not_of(kWhiteSpace);
    // Keeps up to and including the last other byte: for "ab  " last is 1 and the cut is at 2. All
    // white space leaves nothing.
    m_str.erase(last == std::string::npos ? 0 : last + 1);
    return *this;
}

// The targets are a set of bytes, not a word: Trim("ab") turns "abcab" into "c". Null or empty
// targets remove nothing.
CString& CString::Trim(LPCTSTR pszTargets) {
    const char* targets = pszTargets ? pszTargets : "";
    const std::size_t last = m_str.find_last_not_of(targets);
    m_str.erase(last == std::string::npos ? 0 : last + 1);
    m_str.erase(0, std::min(m_str.find_first_not_of(targets), m_str.size()));
    return *this;
}

CString& CString::MakeUpper() {
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), UpperAscii);
    return *this;
}

CString& CString::MakeLower() {
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), FoldAscii);
    return *this;
}

int CString::Replace(LPCTSTR pszOld, LPCTSTR pszNew) {
    // An empty pattern would match at every position, and the loop would not end.
    if (!pszOld || !*pszOld)
        return 0;
    const std::string_view from(pszOld);
    const std::string_view to(pszNew ? pszNew : "");
    int count = 0;
    // The search goes on behind the inserted text, so replacements are not replaced again: "a" to
    // "aa" in "aba" gives "aabaa" and count 2.
    for (std::size_t pos = m_str.find(from); pos != std::string::npos;
         pos = m_str.find(from, pos + to.size())) {
        m_str.replace(pos, from.size(), to);
        ++count;
    }
    return count;
}

int _mbscmp(const unsigned char* string1, const unsigned char* string2) {
    // Bytes compare as unsigned, so UTF-8 sorts by code point.
    return std::strcmp(reinterpret_cast<const char*>(string1),
                       reinterpret_cast<const char*>(string2));
}
