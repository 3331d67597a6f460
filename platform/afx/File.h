// CFile: an open file of the operating system (a POSIX descriptor, never inherited by child
// processes). Failures throw CFileException with the file's name and the system's reason.
#pragma once

#include "platform/afx/Exceptions.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace afx::detail {
class LoadChecksum;
} // namespace afx::detail

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        // Share modes are advisory locks (flock) that every CFile takes, so that two programs
        // using CFile exclude each other: shareCompat, shareExclusive and shareDenyRead lock
        // exclusively, shareDenyWrite shares with other readers, shareDenyNone takes no lock.
        // The lock is tried without waiting; a file locked elsewhere is a sharingViolation.
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080, // descriptors are always close-on-exec
        modeCreate = 0x1000,    // create when missing; truncate unless modeNoTruncate
        modeNoTruncate = 0x2000,
        typeText = 0x4000, // text and binary are the same here
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0x0, current = 0x1, end = 0x2 };
    static constexpr int hFileNull = -1;

    CFile();
    // Opens at once; throws CFileException when the file cannot be opened.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override; // closes, ignoring errors
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE on failure, with the reason in *pError when given. A file already open is closed
    // first.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    // Reads until nCount bytes are read or the file ends; returns the count read, less than
    // nCount only at the end of the file.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Writes all nCount bytes or throws.
    virtual void Write(const void* lpBuf, UINT nCount);

    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    [[nodiscard]] virtual ULONGLONG GetPosition() const;
    // The length in bytes. A regular file whose size says 0 (the system's files in /proc) is
    // read to its end here, up to 4 GiB, and its Read gives what was read; a block device gives
    // its size. A character device, a FIFO or a socket has no length: that throws, naming what
    // the file is.
    [[nodiscard]] virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG dwNewLen);

    // Writes the file's data through to the disk (fsync).
    virtual void Flush();
    // Closes the file, throwing when the system reports an error (data may then be lost).
    virtual void Close();
    // Closes the file, ignoring errors.
    virtual void Abort();

    // The absolute path the file was opened with, its name, and its name without extension.
    [[nodiscard]] CString GetFilePath() const { return m_strFileName; }
    [[nodiscard]] CString GetFileName() const;
    [[nodiscard]] CString GetFileTitle() const;

    static void Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    static void Remove(LPCTSTR lpszFileName);

    int m_hFile = hFileNull;

private:
    [[noreturn]] void ThrowLastError(CFileException::Operation operation) const;

    CString m_strFileName;
    // What GetLength read of a file whose size says 0, until Read hands it on.
    mutable std::vector<std::byte> m_readAhead;
    mutable std::size_t m_nReadAheadAt = 0;
    // What the reads from the start hold, where the file's times may not show a change.
    std::unique_ptr<afx::detail::LoadChecksum> m_pLoadChecksum;
};
