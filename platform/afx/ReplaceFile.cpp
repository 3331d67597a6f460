#include "platform/afx/ReplaceFile.h"

#include "platform/afx/PathName.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Op = CFileException::Operation;

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names once its symbolic links are followed; for a file that does not exist
// yet, the path itself made absolute.
std::string resolveTarget(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        return path;
    }
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.string() : resolved.string();
}

int openRetrying(const char* path, int flags) {
    int fd;
    do {
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

void afx::detail::UniqueFd::reset(int fd) {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
}

CReplaceFile::TempName::~TempName() {
    if (!path.empty()) {
        ::unlink(path.c_str());
    }
}

CReplaceFile::CReplaceFile(LPCTSTR lpszFileName) : m_strFileName(lpszFileName) {
    if (m_strFileName.IsEmpty()) {
        Fail(CFileException::badPath, ENOENT, Op::open);
    }
    m_strTarget = resolveTarget(m_strFileName.str());
    struct stat st {};
    const bool exists = ::stat(m_strTarget.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        Fail(CFileException::OsErrorToException(errno), errno, Op::open);
    }
    if (exists && S_ISDIR(st.st_mode)) {
        Fail(CFileException::accessDenied, EISDIR, Op::open);
    }

    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a FIFO: there is nothing to rename over, so it is written in place. A FIFO
        // without a reader is refused rather than waited for.
        const int fd =
            openRetrying(m_strTarget.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            const int error = errno;
            Fail(CFileException::OsErrorToException(error), error, Op::open,
                 error == ENXIO ? "no program is reading from it" : nullptr);
        }
        m_hFile.reset(fd);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return;
    }

    if (exists) {
        // The old file must be one we may write: a rename would replace even a read-only one.
        // The mode is looked at first, so that any user, root included, hears the same reason.
        if ((st.st_mode & 0222) == 0) {
            Fail(CFileException::accessDenied, EACCES, Op::open, "the file is read-only");
        }
        m_hLock.reset(openRetrying(m_strTarget.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
        if (m_hLock.get() < 0) {
            Fail(CFileException::OsErrorToException(errno), errno, Op::open);
        }
        if (::flock(m_hLock.get(), LOCK_EX | LOCK_NB) != 0 &&
            (errno == EWOULDBLOCK || errno == EINTR)) {
            Fail(CFileException::sharingViolation, EWOULDBLOCK, Op::open);
        }
    }

    const std::string folder = folderOf(m_strTarget);
    std::string pattern = folder + "/." + baseNameOf(m_strTarget) + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        CString reason;
        if (error == ENOENT) {
            reason.Format("the folder %s does not exist", folder.c_str());
        } else {
            reason.Format("cannot create a file in the folder %s: %s", folder.c_str(),
                          std::strerror(error));
        }
        Fail(CFileException::OsErrorToException(error), error, Op::open, reason);
    }
    m_temp.path = pattern;
    m_hFile.reset(fd);
    // The new file takes the old one's permissions (and owner, where allowed); a file that is
    // new gets what a plain creation would give.
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Only the superuser may give a file away; the content matters more than the owner.
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        Fail(CFileException::OsErrorToException(errno), errno, Op::open);
    }
}

CReplaceFile::~CReplaceFile() = default;

void CReplaceFile::Fail(int nCause, int nError, Op operation, LPCTSTR lpszReason) const {
    CFileException e(nCause, nError, m_strFileName, operation);
    if (lpszReason) {
        e.m_strReason = lpszReason;
    }
    throw e;
}

void CReplaceFile::Write(const void* lpBuf, UINT nCount) {
    const auto* p = static_cast<const char*>(lpBuf);
    std::size_t left = nCount;
    while (left > 0) {
        const ssize_t n =
            ::write(m_hFile.get(), p, std::min<std::size_t>(left, std::size_t{1} << 30));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(CFileException::OsErrorToException(errno), errno, Op::write);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void CReplaceFile::Commit() {
    if (m_temp.path.empty()) {
        // In place: a device may not support flushing, which is no failure of the write.
        if (::fsync(m_hFile.get()) != 0 && errno != EINVAL && errno != EROFS) {
            Fail(CFileException::OsErrorToException(errno), errno, Op::flush);
        }
        m_bCommitted = true;
        return;
    }
    if (::fsync(m_hFile.get()) != 0) {
        Fail(CFileException::OsErrorToException(errno), errno, Op::flush);
    }
    if (::close(m_hFile.release()) != 0) {
        Fail(CFileException::OsErrorToException(errno), errno, Op::write);
    }
    if (::rename(m_temp.path.c_str(), m_strTarget.c_str()) != 0) {
        Fail(CFileException::OsErrorToException(errno), errno, Op::rename);
    }
    m_temp.path.clear();
    m_bCommitted = true;
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folderOf(m_strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
