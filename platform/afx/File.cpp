#include "platform/afx/File.h"

#include "platform/afx/PathName.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

using Op = CFileException::Operation;

// Per system call; Linux transfers at most about 2 GiB in one call anyway.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

constexpr UINT kAccessMask = 0x0003;
constexpr UINT kShareMask = 0x0070;

// A descriptor that closes itself unless released: an open that fails half-way leaves
// nothing open.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

int OpenRetrying(const char* path, int flags) {
    for (;;) {
        const int fd = ::open(path, flags, 0666);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

int FlockRetrying(int fd, int operation) {
    for (;;) {
        const int rc = ::flock(fd, operation);
        if (rc == 0 || errno != EINTR)
            return rc;
    }
}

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

} // namespace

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

    Descriptor fd(OpenRetrying(path.GetString(), flags));
    if (fd.get() < 0) {
        const int osError = errno;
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

    if (const int lock = LockFor(nOpenFlags & kShareMask); lock != 0) {
        if (FlockRetrying(fd.get(), lock | LOCK_NB) != 0) {
            const int osError = errno;
            if (osError == EWOULDBLOCK)
                return fail(CFileException::sharingViolation, osError);
            // A file system without locks (some network and virtual ones): the file is
            // usable, it just cannot exclude others.
            if (osError != ENOLCK && osError != EINVAL && osError != EOPNOTSUPP)
                return fail(CFileException::lockViolation, osError);
        }
    }

    if (truncate && writable && ::ftruncate(fd.get(), 0) != 0)
        return failErrno(errno);

    m_hFile = fd.release();
    m_strFileName = path;
    return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
    auto* bytes = static_cast<std::byte*>(lpBuf);
    std::size_t done = 0;
    while (done < nCount) {
        const std::size_t chunk = std::min<std::size_t>(nCount - done, kMaxTransfer);
        const ssize_t got = ::read(m_hFile, bytes + done, chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowLastError(Op::read);
        }
        if (got == 0)
            break; // end of file
        done += static_cast<std::size_t>(got);
    }
    return static_cast<UINT>(done);
}

void CFile::Write(const void* lpBuf, UINT nCount) {
    const auto* bytes = static_cast<const std::byte*>(lpBuf);
    std::size_t done = 0;
    while (done < nCount) {
        const std::size_t chunk = std::min<std::size_t>(nCount - done, kMaxTransfer);
        const ssize_t put = ::write(m_hFile, bytes + done, chunk);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            ThrowLastError(Op::write);
        }
        if (put == 0) // nothing written and no error: no room left
            CFileException::ThrowErrno(CFileException::diskFull, ENOSPC, m_strFileName, Op::write);
        done += static_cast<std::size_t>(put);
    }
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
    return static_cast<ULONGLONG>(info.st_size);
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
    // EINVAL: a device or pipe that has nothing to write through.
    if (::fsync(m_hFile) != 0 && errno != EINVAL)
        ThrowLastError(Op::flush);
}

void CFile::Close() {
    if (m_hFile == hFileNull)
        return;
    const int fd = std::exchange(m_hFile, hFileNull);
    const CString name = std::exchange(m_strFileName, CString());
    // After EINTR the descriptor is gone all the same on this system; do not close it twice.
    if (::close(fd) != 0 && errno != EINTR) {
        const int osError = errno;
        CFileException::ThrowOsError(osError, name, Op::close);
    }
}

void CFile::Abort() {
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
