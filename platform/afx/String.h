// CString: the class library's text value, UTF-8 bytes in a std::string (TCHAR is char).
// Lengths and positions count bytes, as the platform's narrow strings do.
#pragma once

#include "platform/win/WinDef.h"

#include <cstdarg>
#include <string>
#include <string_view>
#include <utility>

class CString {
public:
    CString() = default;
    CString(LPCTSTR psz) : m_str(psz ? psz : "") {} // NOLINT: implicit, as on the platform
    CString(LPCTSTR pch, int nLength) : m_str(pch ? std::string(pch, Count(nLength)) : "") {}
    CString(TCHAR ch, int nRepeat = 1) : m_str(Count(nRepeat), ch) {}
    CString(const std::string& str) : m_str(str) {}       // NOLINT: implicit
    CString(std::string&& str) : m_str(std::move(str)) {} // NOLINT: implicit
    CString(std::string_view str) : m_str(str) {}         // NOLINT: implicit

    operator LPCTSTR() const { return m_str.c_str(); }
    [[nodiscard]] LPCTSTR GetString() const { return m_str.c_str(); }
    [[nodiscard]] const std::string& str() const { return m_str; }
    [[nodiscard]] std::string_view view() const { return m_str; }

    [[nodiscard]] int GetLength() const { return static_cast<int>(m_str.size()); }
    [[nodiscard]] BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    [[nodiscard]] TCHAR GetAt(int nIndex) const { return m_str.at(Count(nIndex)); }
    void SetAt(int nIndex, TCHAR ch) { m_str.at(Count(nIndex)) = ch; }
    [[nodiscard]] TCHAR operator[](int nIndex) const { return GetAt(nIndex); }

    // A writable buffer of at least nMinBufLength bytes plus a terminator. ReleaseBuffer
    // takes the length given, or up to the first zero byte when it is -1.
    LPTSTR GetBuffer(int nMinBufLength = 0);
    LPTSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);

    // printf-style formatting; the result replaces the text.
    void Format(LPCTSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(LPCTSTR pszFormat, va_list args) __attribute__((format(printf, 2, 0)));
    void AppendFormat(LPCTSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));

    // Byte-wise comparison: negative, zero or positive. CompareNoCase folds ASCII letters only.
    [[nodiscard]] int Compare(LPCTSTR psz) const;
    [[nodiscard]] int CompareNoCase(LPCTSTR psz) const;

    // Out of line: inlined, GCC 12 warns falsely (-Wrestrict) on assigning short literals.
    CString& operator=(LPCTSTR psz);
    CString& operator=(const std::string& str) {
        m_str = str;
        return *this;
    }
    CString& operator=(TCHAR ch) {
        m_str.assign(1, ch);
        return *this;
    }
    CString& operator+=(const CString& s) {
        m_str += s.m_str;
        return *this;
    }
    CString& operator+=(LPCTSTR psz) {
        if (psz)
            m_str += psz;
        return *this;
    }
    CString& operator+=(TCHAR ch) {
        m_str += ch;
        return *this;
    }

    // Substrings; out-of-range counts and positions are clamped, as on the platform.
    [[nodiscard]] CString Left(int nCount) const;
    [[nodiscard]] CString Right(int nCount) const;
    [[nodiscard]] CString Mid(int nFirst) const;
    [[nodiscard]] CString Mid(int nFirst, int nCount) const;

    // Position of the first match at or after nStart, or -1.
    [[nodiscard]] int Find(TCHAR ch, int nStart = 0) const;
    [[nodiscard]] int Find(LPCTSTR pszSub, int nStart = 0) const;
    [[nodiscard]] int ReverseFind(TCHAR ch) const;

    // Remove ASCII white space (or the given characters) from the ends.
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(LPCTSTR pszTargets);

    CString& MakeUpper();
    CString& MakeLower();
    int Replace(LPCTSTR pszOld, LPCTSTR pszNew);

    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, LPCTSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(LPCTSTR a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, LPCTSTR b) { return !(a == b); }
    friend bool operator!=(LPCTSTR a, const CString& b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }
    friend bool operator<(const CString& a, LPCTSTR b) { return a.Compare(b) < 0; }
    friend bool operator<(LPCTSTR a, const CString& b) { return b.Compare(a) > 0; }
    friend bool operator>(const CString& a, const CString& b) { return b < a; }

    friend CString operator+(const CString& a, const CString& b) {
        return CString(a.m_str + b.m_str);
    }
    friend CString operator+(const CString& a, LPCTSTR b) { return a + CString(b); }
    friend CString operator+(LPCTSTR a, const CString& b) { return CString(a) + b; }
    friend CString operator+(const CString& a, TCHAR b) { return CString(a.m_str + b); }
    friend CString operator+(TCHAR a, const CString& b) { return CString(a + b.m_str); }

private:
    static std::size_t Count(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

    std::string m_str;
};

// Case-sensitive comparison of two zero-terminated byte strings: negative, zero when
// identical, positive.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the class library's own name
int _mbscmp(const unsigned char* string1, const unsigned char* string2);
