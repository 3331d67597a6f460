#include "platform/afx/File.h"

#include "platform/afx/ContentChecksum.h"
#include "platform/afx/FileVersion.h"
#include "platform/afx/PathName.h"
#include "platform/afx/PosixFile.h"
#include "platform/afx/TransferProgress.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

using afx::detail::Op;

constexpr UINT kAccessMask = 0x0003;
constexpr UINT kShareMask = 0x0070;

// The lock a share mode takes: 0 for none.
int LockFor(UINT share) {
    switch (share) {
    case CFile::shareDenyNone:
        return 0;
    case CFile::shareDenyWrite:
        return LOCK_SH;
    default: // shareCompat, shareExclusive, shareDenyRead (flock cannot deny only reading)
        return LOCK_EX;
    }
}

bool IsReadOnly(const struct stat& info) {
    return (info.st_mode & 0222) == 0;
}

} // namespace

CFile::CFile() = default;

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) {
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        throw error;
}

CFile::~CFile() {
    CFile::Abort();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    if (m_hFile != hFileNull)
        Abort();
    const CString path = afx::detail::AbsolutePath(CString(lpszFileName));

    auto fail = [&](int cause, int osError) {
        if (pError)
            *pError = CFileException(cause, osError, path, Op::open);
        return FALSE;
    };
    auto failErrno = [&](int osError) {
        return fail(CFileException::OsErrorToException(osError), osError);
    };
    auto failReadOnly = [&] {
        if (pError) {
            *pError = CFileException(CFileException::accessDenied, EACCES, path, Op::open);
            pError->m_strReason = "the file is read-only";
        }
        return FALSE;
    };

    int flags = O_CLOEXEC | O_NOCTTY;
    switch (nOpenFlags & kAccessMask) {
    case modeRead:
        flags |= O_RDONLY;
        break;
    case modeWrite:
        flags |= O_WRONLY;
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        return fail(CFileException::genericException, EINVAL);
    }
    const bool writable = (nOpenFlags & kAccessMask) != modeRead;
    const bool truncate = (nOpenFlags & modeCreate) && !(nOpenFlags & modeNoTruncate);
    if (nOpenFlags & modeCreate)
        flags |= O_CREAT;
    // A writable file is truncated only once it is locked, so that an open refused for a lock
    // leaves the other program's file as it was. A read-only descriptor cannot truncate.
    if (truncate && !writable)
        flags |= O_TRUNC;

    afx::detail::UniqueFd fd(afx::detail::OpenRetrying(AT_FDCWD, path.GetString(), flags));
    if (!fd) {
        const int osError = errno;
        // Refused for its mode: the same words as Save gives.
        struct stat info {};
        if (osError == EACCES && writable && ::stat(path.GetString(), &info) == 0 &&
            IsReadOnly(info))
            return failReadOnly();
        // A socket cannot be opened at all; the system's words for that name no socket.
        if (osError == ENXIO && ::stat(path.GetString(), &info) == 0 && S_ISSOCK(info.st_mode)) {
            if (pError) {
                *pError = CFileException(CFileException::accessDenied, osError, path, Op::open);
                pError->m_strReason = "it is a socket, not a file that can be opened";
            }
            return FALSE;
        }
        // The same errno stands for a missing file and a missing folder; say which.
        if (osError == ENOENT && !path.IsEmpty()) {
            std::error_code ignored;
            const CString folder = afx::detail::ParentFolder(path);
            if (!folder.IsEmpty() && !std::filesystem::is_directory(folder.str(), ignored))
                return fail(CFileException::badPath, osError);
        }
        return failErrno(osError);
    }

    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return failErrno(errno);
    if (S_ISDIR(info.st_mode))
        return failErrno(EISDIR); // opening a folder for reading succeeds on this system
    // Root may open a file without write permission for writing, but a file its owner made
    // read-only is not to be written by anyone: Save would refuse it after every edit.
    if (writable && IsReadOnly(info))
        return failReadOnly();

    if (const int lock = LockFor(nOpenFlags & kShareMask); lock != 0) {
        try {
            afx::detail::LockWithoutWaiting(fd.get(), lock, path);
        } catch (const CFileException& e) {
            if (pError)
                *pError = e;
            return FALSE;
        }
    }

    if (truncate && writable && ::ftruncate(fd.get(), 0) != 0)
        return failErrno(errno);

    m_hFile = fd.release();
    m_strFileName = path;
    return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
    const std::span buffer(static_cast<std::byte*>(lpBuf), nCount);
    if (m_nReadAheadAt < m_readAhead.size()) {
        const std::size_t n = std::min<std::size_t>(nCount, m_readAhead.size() - m_nReadAheadAt);
        std::copy_n(m_readAhead.begin() + static_cast<std::ptrdiff_t>(m_nReadAheadAt), n,
                    buffer.begin());
        m_nReadAheadAt += n;
        if (m_nReadAheadAt == m_readAhead.size())
            std::vector<std::byte>().swap(m_readAhead);
        return static_cast<UINT>(n);
    }
    struct stat info {};
    if (nCount == 0 || ::fstat(m_hFile, &info) != 0 || !S_ISREG(info.st_mode))
        return static_cast<UINT>(afx::detail::ReadAll(m_hFile, buffer, m_strFileName));
    // A regular file is read in parallel from the current position, which then moves on.
    const off_t position = ::lseek(m_hFile, 0, SEEK_CUR);
    if (position < 0)
        ThrowLastError(Op::read);
    // A long read moves the progress of the transfer it belongs to, and can be cancelled.
    const std::size_t done =
        afx::detail::PreadAllParallel(m_hFile, buffer, position, m_strFileName, [](std::size_t n) {
            return CTransferProgress::MovedAlong(n) != FALSE;
        });
    // The buffer the bytes went to carries the file's version, for a later Save to compare.
    if (!m_pLoadChecksum)
        m_pLoadChecksum = std::make_unique<afx::detail::LoadChecksum>();
    const std::optional<afx::detail::ContentChecksum> content =
        m_pLoadChecksum->Read(m_hFile, info, position, buffer.first(done));
    afx::detail::RecordBufferOrigin(lpBuf, done, afx::detail::FileVersion::Of(info), content);
    if (::lseek(m_hFile, position + static_cast<off_t>(done), SEEK_SET) < 0)
        ThrowLastError(Op::read);
    return static_cast<UINT>(done);
}

void CFile::Write(const void* lpBuf, UINT nCount) {
    afx::detail::WriteAll(m_hFile, std::span(static_cast<const std::byte*>(lpBuf), nCount),
                          m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    int whence = SEEK_SET;
    switch (nFrom) {
    case begin:
        whence = SEEK_SET;
        break;
    case current:
        whence = SEEK_CUR;
        break;
    case end:
        whence = SEEK_END;
        break;
    default:
        CFileException::ThrowErrno(CFileException::badSeek, EINVAL, m_strFileName, Op::seek);
    }
    const off_t position = ::lseek(m_hFile, static_cast<off_t>(lOff), whence);
    if (position < 0) {
        const int osError = errno;
        CFileException::ThrowErrno(CFileException::badSeek, osError, m_strFileName, Op::seek);
    }
    return static_cast<ULONGLONG>(position);
}

ULONGLONG CFile::GetPosition() const {
    const off_t position = ::lseek(m_hFile, 0, SEEK_CUR);
    if (position < 0)
        ThrowLastError(Op::seek);
    return static_cast<ULONGLONG>(position);
}

ULONGLONG CFile::GetLength() const {
    struct stat info {};
    if (::fstat(m_hFile, &info) != 0)
        ThrowLastError(Op::getLength);
    auto refuse = [&](const char* what) {
        CString reason;
        reason.Format("it is %s, not a file that can be loaded", what);
        afx::detail::ThrowFileError(ENODEV, m_strFileName, Op::read, reason);
    };
    if (S_ISCHR(info.st_mode))
        refuse("a character device");
    if (S_ISFIFO(info.st_mode))
        refuse("a FIFO");
    if (S_ISSOCK(info.st_mode))
        refuse("a socket");
    if (S_ISBLK(info.st_mode)) {
        std::uint64_t bytes = 0;
        if (::ioctl(m_hFile, BLKGETSIZE64, &bytes) != 0)
            ThrowLastError(Op::getLength);
        return bytes;
    }
    const int access = ::fcntl(m_hFile, F_GETFL) & O_ACCMODE;
    if (info.st_size != 0 || !S_ISREG(info.st_mode) || access == O_WRONLY)
        return static_cast<ULONGLONG>(info.st_size);
    // The size of many of the system's files says 0 although a reader gets their content: read
    // it now, in steps, to its end or just past the largest length a buffer can hold.
    if (m_nReadAheadAt < m_readAhead.size())
        return m_readAhead.size() - m_nReadAheadAt;
    constexpr std::size_t kMost = (std::size_t{1} << 32) + 1;
    std::vector<std::byte> content;
    std::size_t got = 0;
    for (std::size_t step = 64 * 1024; got < kMost; step = std::min(step * 2, kMost - got)) {
        content.resize(got + std::min(step, kMost - got));
        const std::size_t n =
            afx::detail::ReadAll(m_hFile, std::span(content).subspan(got), m_strFileName);
        got += n;
        if (got < content.size())
            break;
    }
    content.resize(got);
    m_readAhead = std::move(content);
    m_nReadAheadAt = 0;
    if (got == 0)
        afx::detail::NoteEmptyFile(this, afx::detail::FileVersion::Of(info));
    return got;
}

void CFile::SetLength(ULONGLONG dwNewLen) {
    if (dwNewLen > static_cast<ULONGLONG>(std::numeric_limits<off_t>::max()))
        CFileException::ThrowErrno(CFileException::diskFull, EFBIG, m_strFileName, Op::setLength);
    if (::ftruncate(m_hFile, static_cast<off_t>(dwNewLen)) != 0)
        ThrowLastError(Op::setLength);
}

void CFile::Flush() {
    if (m_hFile == hFileNull)
        return;
    afx::detail::SyncFile(m_hFile, m_strFileName);
}

void CFile::Close() {
    afx::detail::ForgetEmptyFile(this);
    if (m_hFile == hFileNull)
        return;
    std::vector<std::byte>().swap(m_readAhead);
    m_nReadAheadAt = 0;
    const int fd = std::exchange(m_hFile, hFileNull);
    const CString name = std::exchange(m_strFileName, CString());
    // After EINTR the descriptor is gone all the same on this system; do not close it twice.
    if (::close(fd) != 0 && errno != EINTR) {
        const int osError = errno;
        CFileException::ThrowOsError(osError, name, Op::close);
    }
}

void CFile::Abort() {
    afx::detail::ForgetEmptyFile(this);
    std::vector<std::byte>().swap(m_readAhead);
    m_nReadAheadAt = 0;
    if (m_hFile == hFileNull)
        return;
    ::close(std::exchange(m_hFile, hFileNull));
    m_strFileName.Empty();
}

CString CFile::GetFileName() const {
    return CString(std::filesystem::path(m_strFileName.str()).filename().string());
}

CString CFile::GetFileTitle() const {
    return CString(std::filesystem::path(m_strFileName.str()).stem().string());
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) {
    if (::rename(lpszOldName ? lpszOldName : "", lpszNewName ? lpszNewName : "") != 0) {
        const int osError = errno;
        CFileException::ThrowOsError(osError, lpszOldName, Op::rename);
    }
}

void CFile::Remove(LPCTSTR lpszFileName) {
    if (::unlink(lpszFileName ? lpszFileName : "") != 0) {
        const int osError = errno;
        CFileException::ThrowOsError(osError, lpszFileName, Op::remove);
    }
}

void CFile::ThrowLastError(CFileException::Operation operation) const {
    const int osError = errno;
    CFileException::ThrowOsError(osError, m_strFileName, operation);
}
