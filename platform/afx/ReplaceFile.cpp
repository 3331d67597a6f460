#include "platform/afx/ReplaceFile.h"
#include "platform/afx/FileReplacement.h"

#include "platform/afx/FileVersion.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/PathName.h"
#include "platform/afx/TransferProgress.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using afx::detail::Op;
using afx::detail::UniqueFd;

// The kernel's own limit on following links.
constexpr int kMostLinks = 40;
constexpr int kMostNameTries = 100;

constexpr const char* kNewPrefix = ".palvane-";
constexpr const char* kBackupPrefix = ".palvane-backup-";
// A backup being written where no unnamed file can be made: not a backup yet.
constexpr const char* kPartialPrefix = ".palvane-partial-";

// A replaced file at least this long is closed off the Save's clock.
constexpr off_t kCloseAsideFrom = off_t{64} << 20;

// Whether a file that is open but has no name any more is out of sight until it closes. FUSE
// and network file systems give it a hidden name of its own meanwhile, which a Save must not
// leave behind when it returns.
bool closesUnseen(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case FUSE_SUPER_MAGIC:
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
        return false;
    default:
        return true;
    }
}

// Attributes that the kernel takes off a file when data are written to it: they go on after the
// data.
bool putOnAfterData(const std::string& name) {
    return name == "security.capability";
}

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

// A prefix and six random letters or digits: short enough for any folder that can hold the
// target, whatever the length of the target's own name.
std::string randomName(const char* prefix) {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        for (unsigned char& byte : random)
            byte = static_cast<unsigned char>(::rand());
    }
    std::string name(prefix);
    for (const unsigned char byte : random)
        name += kAlphabet[byte % (sizeof kAlphabet - 1)];
    return name;
}

bool procAvailable() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

// The names of a file's extended attributes; empty where the file system has none.
bool listAttributes(int fd, std::vector<std::string>& names) {
    names.clear();
    std::vector<char> list(1024);
    for (;;) {
        const ssize_t n = ::flistxattr(fd, list.data(), list.size());
        if (n >= 0) {
            for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
                names.emplace_back(list.data() + at);
                at += names.back().size() + 1;
            }
            return true;
        }
        if (errno == ENOTSUP)
            return true;
        if (errno != ERANGE)
            return false;
        list.resize(list.size() * 4);
    }
}

bool readAttribute(int fd, const std::string& name, std::vector<char>& value) {
    value.resize(256);
    for (;;) {
        const ssize_t n = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (n >= 0) {
            value.resize(static_cast<std::size_t>(n));
            return true;
        }
        if (errno != ERANGE)
            return false;
        value.resize(value.size() * 4);
    }
}

// Copies count bytes from one descriptor to another, both from offset 0.
void copyContent(int from, int to, off_t count, const CString& fromName, const CString& toName) {
    off_t done = 0;
    while (done < count) {
        loff_t in = done;
        loff_t out = done;
        const ssize_t n =
            ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(count - done), 0);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n == 0)
            afx::detail::ThrowFileError(EIO, fromName, Op::read, "it ended early");
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            afx::detail::ThrowFileError(errno, toName, Op::write);
        // No kernel copy here: through memory.
        std::vector<std::byte> buffer(std::size_t{4} << 20);
        while (done < count) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<off_t>(count - done, buffer.size()));
            const std::size_t got =
                afx::detail::PreadAll(from, std::span(buffer).first(want), done, fromName);
            if (got == 0)
                afx::detail::ThrowFileError(EIO, fromName, Op::read, "it ended early");
            afx::detail::PwriteAll(to, std::span(buffer).first(got), done, toName);
            done += static_cast<off_t>(got);
        }
    }
}

// Whether the file is that long already: some file systems (FAT through FUSE) refuse an
// ftruncate that would change nothing.
bool HasLength(int fd, off_t length) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_size == length;
}

// What went wrong, without the name of the file it went wrong on.
CString reasonOf(const CException& e) {
    if (const auto* file = dynamic_cast<const CFileException*>(&e)) {
        if (!file->m_strReason.IsEmpty())
            return file->m_strReason;
        if (file->m_lOsError > 0)
            return CString(std::strerror(static_cast<int>(file->m_lOsError)));
    }
    return e.GetErrorText();
}

// The reason an exception gives, with more said after it.
void appendToReason(CFileException& e, const CString& more) {
    CString reason = e.m_strReason;
    if (reason.IsEmpty())
        reason = e.m_lOsError > 0 ? std::strerror(static_cast<int>(e.m_lOsError)) : "it failed";
    e.m_strReason = reason + more;
}

} // namespace

namespace afx::detail {

FileReplacement::FileReplacement(LPCTSTR lpszFileName, KeepWaiting keepWaiting)
    : m_strFileName(lpszFileName), m_keepWaiting(std::move(keepWaiting)) {
    if (m_strFileName.IsEmpty())
        throw CFileException(CFileException::badPath, ENOENT, m_strFileName, Op::open);
    ResolveTarget();

    struct stat info {};
    if (::fstatat(m_hFolder.get(), m_strBase.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(info.st_mode))
            Fail(EISDIR, Op::open);
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
            if (S_ISSOCK(info.st_mode))
                Fail(ENXIO, Op::open, "it is a socket, not a file that can be written");
            // A device or a FIFO: nothing to rename over, so it is written in place. A FIFO
            // without a reader is refused rather than waited for.
            m_method = Method::stream;
            m_hFile.reset(afx::detail::OpenRetrying(m_hFolder.get(), m_strBase.c_str(),
                                                    O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                                                        O_NOFOLLOW));
            if (!m_hFile) {
                const int error = errno;
                Fail(error, Op::open, error == ENXIO ? "no program is reading from it" : nullptr);
            }
            return;
        }
        m_bExisted = true;
    } else if (errno != ENOENT) {
        Fail(errno, Op::open);
    }

    if (m_bExisted) {
        OpenOldFile();
        ReadLateAttributes();
    }
    if (!m_bExisted || m_oldInfo.st_nlink <= 1) {
        if (CreateNewFile())
            return;
    }
    MakeBackup();
}

FileReplacement::~FileReplacement() {
    // The old file, renamed over, is freed when its last descriptor closes (60 ms per GiB
    // here): the Save is done by then, so that is not waited for. In place behind a backup the
    // old file is the target itself, whose lock must go now.
    if (m_bCommitted) {
        if (m_method == Method::newFile && m_oldInfo.st_size >= kCloseAsideFrom &&
            closesUnseen(m_hOld.get()))
            afx::detail::CloseInBackground(std::move(m_hOld));
        return;
    }
    if (!m_strNewName.empty())
        ::unlinkat(m_hFolder.get(), m_strNewName.c_str(), 0);
    // A stopped or failed Save frees what it wrote when the new file closes, as long again as
    // the old one's close above: its name is gone already, so nothing waits for that either.
    if (m_method == Method::newFile && m_nWritten >= kCloseAsideFrom && closesUnseen(m_hFile.get()))
        afx::detail::CloseInBackground(std::move(m_hFile));
    if (!m_strBackup.empty()) {
        // Nothing can be said from here; a backup that could not be put back stays.
        if (!m_bTouched || RestoreFromBackup().IsEmpty())
            ::unlinkat(m_hFolder.get(), m_strBackup.c_str(), 0);
    }
}

void FileReplacement::Fail(int nError, Op operation, LPCTSTR lpszReason) const {
    afx::detail::ThrowFileError(nError, m_strFileName, operation, lpszReason);
}

void FileReplacement::ResolveTarget() {
    std::string path = afx::detail::AbsolutePath(m_strFileName).str();
    bool viaLink = false;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            const int error = errno;
            if (error == ELOOP)
                Fail(error, Op::open, "its path runs in a loop of symbolic links");
            if (error != ENOENT)
                Fail(error, Op::open);
            break; // a new file: created where the path says
        }
        if (!S_ISLNK(info.st_mode))
            break;
        if (links == kMostLinks)
            Fail(ELOOP, Op::open, "it is a loop of symbolic links");
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            Fail(errno, Op::open);
        target.resize(static_cast<std::size_t>(n));
        // Relative to the link's folder, exactly as the system would follow it.
        path = target.front() == '/' ? target : folderOf(path) + "/" + target;
        viaLink = true;
    }
    m_strTarget = path;
    m_strFolder = folderOf(path);
    m_strBase = baseNameOf(path);

    m_hFolder.reset(afx::detail::OpenRetrying(AT_FDCWD, m_strFolder.c_str(),
                                              O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_hFolder) {
        const int error = errno;
        CString reason;
        if (error == ENOENT || error == ENOTDIR) {
            if (viaLink)
                reason.Format("it is a symbolic link to %s, in a folder that does not exist",
                              m_strTarget.c_str());
            else
                reason.Format("the folder %s does not exist", m_strFolder.c_str());
            Fail(error, Op::open, reason);
        }
        if (error == ELOOP)
            Fail(error, Op::open, "its path runs in a loop of symbolic links");
        reason.Format("cannot open the folder %s: %s", m_strFolder.c_str(), std::strerror(error));
        Fail(error, Op::open, reason);
    }
}

void FileReplacement::OpenOldFile() {
    // The old file must be one we may write: a rename would replace even a read-only one.
    // The mode is looked at first, so that any user, root included, hears the same reason.
    struct stat info {};
    if (::fstatat(m_hFolder.get(), m_strBase.c_str(), &info, 0) == 0 && (info.st_mode & 0222) == 0)
        Fail(EACCES, Op::open, "the file is read-only");
    const int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
    m_hOld.reset(afx::detail::OpenRetrying(m_hFolder.get(), m_strBase.c_str(), flags | O_RDWR));
    m_bOldReadable = static_cast<bool>(m_hOld);
    if (!m_hOld && errno == EACCES)
        m_hOld.reset(
            afx::detail::OpenRetrying(m_hFolder.get(), m_strBase.c_str(), flags | O_WRONLY));
    if (!m_hOld)
        Fail(errno, Op::open);
    afx::detail::LockWithoutWaiting(m_hOld.get(), LOCK_EX, m_strFileName);
    m_oldInfo = afx::detail::StatOf(m_hOld.get(), m_strFileName);
}

std::optional<FileVersion> FileReplacement::OldVersion() const {
    if (!m_bExisted || m_method == Method::stream)
        return std::nullopt;
    return FileVersion::Of(m_oldInfo);
}

std::optional<ContentChecksum> FileReplacement::OldContent() const {
    if (!m_bExisted || m_method == Method::stream || !m_bOldReadable)
        return std::nullopt;
    return ChecksumOfFile(m_hOld.get());
}

bool FileReplacement::HasCoarseTimes() const {
    if (m_method == Method::stream)
        return false;
    return m_bExisted ? afx::detail::HasCoarseTimes(m_hOld.get(), m_oldInfo)
                      : HasCoarseFileSystem(m_hFolder.get());
}

bool FileReplacement::CreateNewFile() {
    // An existing file's content is not to be seen by others before its mode is carried over:
    // the new file starts private. A new one gets what a plain creation gives (umask or the
    // folder's default ACL).
    const mode_t mode = m_bExisted ? 0600 : 0666;
    int fd = -1;
    int error = EOPNOTSUPP;
    if (procAvailable()) {
        fd = afx::detail::OpenRetrying(m_hFolder.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        error = errno;
    }
    if (fd >= 0) {
        m_bUnnamed = true;
    } else if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) {
        // No unnamed files here: a short name from the start.
        for (int tries = 0; fd < 0 && tries < kMostNameTries; ++tries) {
            const std::string name = randomName(kNewPrefix);
            fd = afx::detail::OpenRetrying(m_hFolder.get(), name.c_str(),
                                           O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
            error = errno;
            if (fd >= 0)
                m_strNewName = name;
            else if (error != EEXIST)
                break;
        }
    }
    if (fd < 0) {
        CString reason;
        reason.Format("cannot create a file in the folder %s: %s", m_strFolder.c_str(),
                      std::strerror(error));
        Fail(error, Op::open, reason);
    }
    m_hFile.reset(fd);
    if (!m_bExisted || CarryIdentity())
        return true;
    // Kept behind a backup instead, so that nothing is dropped.
    if (!m_strNewName.empty())
        ::unlinkat(m_hFolder.get(), m_strNewName.c_str(), 0);
    m_strNewName.clear();
    m_hFile.reset();
    m_bUnnamed = false;
    return false;
}

void FileReplacement::ReadLateAttributes() {
    std::vector<std::string> names;
    std::vector<char> value;
    if (!listAttributes(m_hOld.get(), names))
        return;
    for (const std::string& name : names) {
        if (putOnAfterData(name) && readAttribute(m_hOld.get(), name, value))
            m_late.push_back(LateAttribute{name, value});
    }
}

void FileReplacement::PutLateAttributes(int fd) const {
    // A write by a program without the right to keep them also clears the set-id bits.
    if ((m_oldInfo.st_mode & 06000) != 0 && ::fchmod(fd, m_oldInfo.st_mode & 07777) != 0)
        Fail(errno, Op::save);
    for (const LateAttribute& attribute : m_late) {
        if (::fsetxattr(fd, attribute.name.c_str(), attribute.value.data(), attribute.value.size(),
                        0) != 0) {
            const int error = errno;
            CString reason;
            reason.Format("its attribute %s cannot be given back: %s", attribute.name.c_str(),
                          std::strerror(error));
            Fail(error, Op::save, reason);
        }
    }
}

bool FileReplacement::CarryIdentity() const {
    const int to = m_hFile.get();
    const int from = m_hOld.get();
    struct stat now {};
    if (::fstat(to, &now) != 0)
        return false;
    if ((now.st_uid != m_oldInfo.st_uid || now.st_gid != m_oldInfo.st_gid) &&
        ::fchown(to, m_oldInfo.st_uid, m_oldInfo.st_gid) != 0)
        return false;
    // After the owner: a change of owner clears the set-id bits. A file system without modes
    // (FAT) refuses fchmod, and its new file already has the mode every file there has.
    if (::fchmod(to, m_oldInfo.st_mode & 07777) != 0) {
        struct stat after {};
        if (::fstat(to, &after) != 0 || (after.st_mode & 07777) != (m_oldInfo.st_mode & 07777))
            return false;
    }

    std::vector<std::string> names;
    std::vector<char> value;
    if (!listAttributes(from, names))
        return false;
    for (const std::string& name : names) {
        if (putOnAfterData(name))
            continue; // ReadLateAttributes kept it for PutLateAttributes
        if (!readAttribute(from, name, value) ||
            ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    // What the new file got by itself (a default ACL of the folder) is not the old file's.
    std::vector<std::string> own;
    if (!listAttributes(to, own))
        return false;
    const std::set<std::string> old(names.begin(), names.end());
    for (const std::string& name : own) {
        if (!old.contains(name) && ::fremovexattr(to, name.c_str()) != 0)
            return false;
    }
    return true;
}

void FileReplacement::MakeBackup() {
    if (!m_bOldReadable)
        Fail(EACCES, Op::open,
             "it must be written in place behind a backup copy, and it cannot be read");
    m_method = Method::behindBackup;
    // The backup gets its name only once it holds the whole old content on disk, so that a
    // crash never leaves a named backup that is cut: unnamed until then (O_TMPFILE), else under
    // a name that says it is not a backup yet.
    UniqueFd backup;
    std::string partial;
    int error = EOPNOTSUPP;
    if (procAvailable()) {
        backup.reset(
            afx::detail::OpenRetrying(m_hFolder.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        error = errno;
    }
    for (int tries = 0;
         !backup &&
         (error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == EEXIST) &&
         tries < kMostNameTries;
         ++tries) {
        partial = randomName(kPartialPrefix);
        backup.reset(afx::detail::OpenRetrying(m_hFolder.get(), partial.c_str(),
                                               O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600));
        error = errno;
        if (!backup)
            partial.clear();
    }
    if (!backup) {
        CString reason;
        reason.Format("its old content cannot be kept aside first: cannot create a file in the "
                      "folder %s: %s",
                      m_strFolder.c_str(), std::strerror(error));
        Fail(error, Op::save, reason);
    }
    try {
        const CString aside = CString(m_strFolder.c_str());
        copyContent(m_hOld.get(), backup.get(), m_oldInfo.st_size, m_strFileName, aside);
        afx::detail::SyncFile(backup.get(), aside);
        m_strBackup = partial.empty() ? LinkUnnamed(backup.get(), kBackupPrefix)
                                      : RenameNoReplace(partial, kBackupPrefix);
        partial.clear();
        afx::detail::SyncFolder(m_hFolder.get(), m_strFolder.c_str());
    } catch (CFileException& e) {
        if (!partial.empty())
            ::unlinkat(m_hFolder.get(), partial.c_str(), 0);
        if (!m_strBackup.empty())
            ::unlinkat(m_hFolder.get(), m_strBackup.c_str(), 0);
        m_strBackup.clear();
        // Said of the user's file: the copy is only where its old content would have gone.
        CString reason;
        reason.Format("its old content cannot be kept aside first: %s", reasonOf(e).GetString());
        Fail(static_cast<int>(e.m_lOsError > 0 ? e.m_lOsError : EIO), Op::save, reason);
    }
}

std::string FileReplacement::LinkUnnamed(int fd, const char* prefix) const {
    // AT_EMPTY_PATH would need a capability that ordinary users lack; the descriptor's entry
    // in /proc does not.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int tries = 0; tries < kMostNameTries; ++tries) {
        std::string name = randomName(prefix);
        if (::linkat(AT_FDCWD, self.c_str(), m_hFolder.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return name;
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    CString reason;
    reason.Format("cannot create a file in the folder %s: %s", m_strFolder.c_str(),
                  std::strerror(error));
    Fail(error, Op::save, reason);
}

std::string FileReplacement::RenameNoReplace(const std::string& from, const char* prefix) const {
    for (int tries = 0; tries < kMostNameTries; ++tries) {
        std::string name = randomName(prefix);
        if (::renameat2(m_hFolder.get(), from.c_str(), m_hFolder.get(), name.c_str(),
                        RENAME_NOREPLACE) == 0)
            return name;
        if (errno == EINVAL && ::faccessat(m_hFolder.get(), name.c_str(), F_OK, 0) != 0 &&
            ::renameat(m_hFolder.get(), from.c_str(), m_hFolder.get(), name.c_str()) == 0)
            return name; // no RENAME_NOREPLACE here, and the name was free
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    CString reason;
    reason.Format("cannot name a file in the folder %s: %s", m_strFolder.c_str(),
                  std::strerror(error));
    Fail(error, Op::save, reason);
}

CString FileReplacement::RestoreFromBackup() {
    const CString backupPath = CString((m_strFolder + "/" + m_strBackup).c_str());
    try {
        UniqueFd backup(afx::detail::OpenRetrying(m_hFolder.get(), m_strBackup.c_str(),
                                                  O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!backup)
            afx::detail::ThrowFileError(errno, backupPath, Op::open);
        copyContent(backup.get(), m_hOld.get(), m_oldInfo.st_size, backupPath, m_strFileName);
        if (!HasLength(m_hOld.get(), m_oldInfo.st_size) &&
            ::ftruncate(m_hOld.get(), m_oldInfo.st_size) != 0)
            afx::detail::ThrowFileError(errno, m_strFileName, Op::setLength);
        try {
            PutLateAttributes(m_hOld.get());
        } catch (const CFileException&) {
            // The content is back; the message is about the write that failed.
        }
        afx::detail::SyncFile(m_hOld.get(), m_strFileName);
        m_bTouched = false;
        return {};
    } catch (const CException& e) {
        CString text;
        text.Format("; putting the old content back failed too (%s): the old content is kept "
                    "in %s",
                    reasonOf(e).GetString(), backupPath.GetString());
        return text;
    }
}

void FileReplacement::Write(const void* lpBuf, UINT nCount) {
    const std::span data(static_cast<const std::byte*>(lpBuf), nCount);
    switch (m_method) {
    case Method::stream:
        afx::detail::WriteAll(m_hFile.get(), data, m_strFileName, m_keepWaiting);
        return;
    case Method::newFile:
        WriteNewFile(data);
        return;
    case Method::behindBackup:
        try {
            m_bTouched = true;
            afx::detail::PwriteAll(m_hOld.get(), data, m_nWritten, m_strFileName);
            m_nWritten += static_cast<off_t>(nCount);
        } catch (CFileException& e) {
            const CString failed = RestoreFromBackup();
            if (failed.IsEmpty()) {
                ::unlinkat(m_hFolder.get(), m_strBackup.c_str(), 0);
                m_strBackup.clear();
                appendToReason(e, "; the old content was put back");
            } else {
                appendToReason(e, failed);
            }
            throw;
        }
        return;
    }
}

void FileReplacement::WriteNewFile(std::span<const std::byte> data) {
    // Large pieces that start on a block in memory and in the file go straight to the disk
    // (O_DIRECT): no copy into the page cache, and the disk writes while the next piece is
    // handed over. Measured here for 1 GiB into a new file with fsync, best of three: 0.16 s,
    // against 0.40 s through the page cache and 0.42 s with its writeback started in windows.
    // The rest, and every file system that refuses O_DIRECT (tmpfs), goes the plain way.
    constexpr std::size_t kBlock = 4096;
    constexpr std::size_t kDirectFrom = std::size_t{4} << 20;
    const int fd = m_hFile.get();
    const std::size_t aligned = data.size() / kBlock * kBlock;
    if (m_bDirect && reinterpret_cast<std::uintptr_t>(data.data()) % kBlock == 0 &&
        m_nWritten % static_cast<off_t>(kBlock) == 0 && aligned >= kDirectFrom) {
        if (afx::detail::SetDirect(fd, true)) {
            try {
                afx::detail::WriteAll(fd, data.first(aligned), m_strFileName);
                m_nWritten += static_cast<off_t>(aligned);
                data = data.subspan(aligned);
            } catch (const CFileException& e) {
                if (e.m_lOsError != EINVAL)
                    throw;
                // Refused for this memory or device after all: the piece again, the plain way.
                m_bDirect = false;
                if (::lseek(fd, m_nWritten, SEEK_SET) < 0)
                    Fail(errno, Op::write);
            }
        } else {
            m_bDirect = false;
        }
    }
    if (data.empty())
        return;
    (void)afx::detail::SetDirect(fd, false);
    afx::detail::WriteAll(fd, data, m_strFileName);
    m_nWritten += static_cast<off_t>(data.size());
    m_writeBehind.Wrote(fd, m_nWritten, m_strFileName);
}

void FileReplacement::Commit() {
    switch (m_method) {
    case Method::stream:
        // A device may not support flushing, which is no failure of the write.
        afx::detail::SyncFile(m_hFile.get(), m_strFileName);
        m_bCommitted = true;
        return;
    case Method::newFile:
        PutLateAttributes(m_hFile.get());
        afx::detail::SyncFile(m_hFile.get(), m_strFileName);
        LinkIn();
        Rename();
        m_bCommitted = true;
        m_committed = VersionNow();
        afx::detail::SyncFolder(m_hFolder.get(), m_strFolder.c_str());
        return;
    case Method::behindBackup:
        try {
            m_bTouched = true;
            if (!HasLength(m_hOld.get(), m_nWritten) && ::ftruncate(m_hOld.get(), m_nWritten) != 0)
                Fail(errno, Op::setLength);
            PutLateAttributes(m_hOld.get());
            afx::detail::SyncFile(m_hOld.get(), m_strFileName);
        } catch (CFileException& e) {
            const CString failed = RestoreFromBackup();
            appendToReason(e,
                           failed.IsEmpty() ? CString("; the old content was put back") : failed);
            throw;
        }
        m_bCommitted = true;
        m_committed = VersionNow();
        ::unlinkat(m_hFolder.get(), m_strBackup.c_str(), 0);
        m_strBackup.clear();
        afx::detail::SyncFolder(m_hFolder.get(), m_strFolder.c_str());
        return;
    }
}

void FileReplacement::LinkIn() {
    if (!m_bUnnamed)
        return;
    m_strNewName = LinkUnnamed(m_hFile.get(), kNewPrefix);
    m_bUnnamed = false;
}

void FileReplacement::Rename() {
    const char* const replaced = "another program has put something else in its place meanwhile";
    struct stat now {};
    const bool present =
        ::fstatat(m_hFolder.get(), m_strBase.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (present &&
        !(m_bExisted && now.st_dev == m_oldInfo.st_dev && now.st_ino == m_oldInfo.st_ino))
        Fail(EEXIST, Op::save, replaced);
    int rc;
    if (present) {
        rc = ::renameat(m_hFolder.get(), m_strNewName.c_str(), m_hFolder.get(), m_strBase.c_str());
    } else {
        // Nothing there: make sure nothing came meanwhile either.
        rc = ::renameat2(m_hFolder.get(), m_strNewName.c_str(), m_hFolder.get(), m_strBase.c_str(),
                         RENAME_NOREPLACE);
        if (rc != 0 && errno == EINVAL)
            rc = ::renameat(m_hFolder.get(), m_strNewName.c_str(), m_hFolder.get(),
                            m_strBase.c_str());
        if (rc != 0 && errno == EEXIST)
            Fail(EEXIST, Op::save, replaced);
    }
    if (rc != 0)
        Fail(errno, Op::rename);
    m_strNewName.clear();
}

std::optional<FileVersion> FileReplacement::VersionNow() const {
    const int fd = m_method == Method::behindBackup ? m_hOld.get() : m_hFile.get();
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return FileVersion::Of(info);
}

} // namespace afx::detail

CReplaceFile::CReplaceFile(LPCTSTR lpszFileName)
    : m_strFileName(lpszFileName),
      // The application's code hands the transfer's progress no file: a write that waits for a
      // slow reader serves the progress of the transfer it runs in.
      m_pImpl(std::make_unique<afx::detail::FileReplacement>(
          lpszFileName, [] { return CTransferProgress::KeepWaiting() != FALSE; })),
      m_nEmptyAccessesBefore(afx::detail::EmptyArrayAccesses()) {}

CReplaceFile::~CReplaceFile() = default;

void CReplaceFile::ConfirmOnce(const void* lpBuf, UINT nCount) {
    if (m_bConfirmed)
        return;
    m_pOrigin = afx::detail::BufferOriginAt(lpBuf, nCount);
    if (!m_pOrigin && nCount == 0)
        m_pOrigin = afx::detail::OriginOfEmptyArrayAccessedAfter(m_nEmptyAccessesBefore);
    afx::detail::ConfirmReplacing(m_strFileName, m_pOrigin.get(), m_pImpl->OldVersion(),
                                  m_pImpl->TargetPath(), [this] { return m_pImpl->OldContent(); });
    // The next Save there compares what this one wrote.
    if (m_pOrigin && m_pImpl->HasCoarseTimes())
        m_pWritten = std::make_unique<afx::detail::ContentHasher>();
    m_bConfirmed = true;
}

void CReplaceFile::Write(const void* lpBuf, UINT nCount) {
    ConfirmOnce(lpBuf, nCount);
    m_pImpl->Write(lpBuf, nCount);
    if (m_pWritten)
        m_pWritten->Add(std::span(static_cast<const std::byte*>(lpBuf), nCount));
}

void CReplaceFile::Commit() {
    ConfirmOnce(nullptr, 0); // nothing written: no buffer to compare
    m_pImpl->Commit();
    if (m_pOrigin && m_pImpl->CommittedVersion()) {
        m_pOrigin->version = *m_pImpl->CommittedVersion();
        m_pOrigin->content.reset();
        if (m_pWritten)
            m_pOrigin->content = m_pWritten->Digest();
    }
}

BOOL CReplaceFile::IsInPlace() const {
    return m_pImpl->IsInPlace();
}
