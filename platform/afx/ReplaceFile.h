// CReplaceFile: gives a file new content without destroying the old content first. The data go
// to a new file beside the target (created exclusively, with the target's permission bits),
// which Commit flushes to disk and renames over the target before flushing the folder. Until
// Commit succeeds the target is untouched, and an object destroyed earlier removes its new
// file. A symbolic link is followed: the link stays and its target is replaced. A target that
// is no regular file (a device, a FIFO) is written in place. The target is held locked
// (flock, exclusive) against other programs for the object's lifetime.
#pragma once

#include "platform/afx/Exceptions.h"
#include "platform/afx/String.h"

#include <string>

namespace afx::detail {
// An owned descriptor, closed with its owner, also when a constructor throws half-way.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        reset(other.release());
        return *this;
    }
    [[nodiscard]] int get() const { return m_fd; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};
} // namespace afx::detail

class CReplaceFile {
public:
    // Throws CFileException when the target cannot be written: no name, a folder, a read-only
    // file, a file in use by another program, a folder that does not exist or cannot take a
    // new file.
    explicit CReplaceFile(LPCTSTR lpszFileName);
    ~CReplaceFile();
    CReplaceFile(const CReplaceFile&) = delete;
    CReplaceFile& operator=(const CReplaceFile&) = delete;

    // Writes the whole count or throws (a full disk, a quota, an I/O error).
    void Write(const void* lpBuf, UINT nCount);
    // Makes the written content the target's. Throws when that cannot be done safely; the
    // target then keeps its old content.
    void Commit();

    [[nodiscard]] BOOL IsInPlace() const { return m_temp.path.empty() ? TRUE : FALSE; }
    [[nodiscard]] const std::string& GetTargetPath() const { return m_strTarget; }

private:
    [[noreturn]] void Fail(int nCause, int nError, CFileException::Operation operation,
                           LPCTSTR lpszReason = nullptr) const;

    // A new file not yet renamed over the target, removed however the object goes.
    struct TempName {
        std::string path;
        ~TempName();
    };

    CString m_strFileName;         // as given; errors name it
    std::string m_strTarget;       // the file that gets the content, links resolved
    afx::detail::UniqueFd m_hLock; // the old file, held locked
    TempName m_temp;               // empty when writing in place
    afx::detail::UniqueFd m_hFile; // where the content goes
    bool m_bCommitted = false;
};
