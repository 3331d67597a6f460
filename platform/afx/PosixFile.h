// The POSIX core under CFile and CReplaceFile: an owned descriptor, opening, whole reads and
// writes (interrupted and short calls continued), the lock, flushing a file and its folder.
// Every failure throws CFileException naming the file and the system's reason. Inside the
// layer only.
#pragma once

#include "platform/afx/Exceptions.h"
#include "platform/afx/String.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace afx::detail {

// An owned descriptor, closed with its owner, also when a constructor throws half-way.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        reset(other.release());
        return *this;
    }
    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] explicit operator bool() const { return m_fd >= 0; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

using Op = CFileException::Operation;

// Throws the exception for an errno value; lpszReason, when given, replaces the system's text.
[[noreturn]] void ThrowFileError(int osError, const CString& name, Op operation,
                                 LPCTSTR lpszReason = nullptr);

// open/openat, continued after EINTR; -1 with errno on failure.
[[nodiscard]] int OpenRetrying(int dirFd, const char* path, int flags, mode_t mode = 0666);

// Reads from the current position until the buffer is full or the file ends; returns the
// count read.
std::size_t ReadAll(int fd, std::span<std::byte> buffer, const CString& name);
// The same at an offset, leaving the position alone.
std::size_t PreadAll(int fd, std::span<std::byte> buffer, off_t offset, const CString& name);
// PreadAll split over worker threads in pieces aligned to 2 MiB of the buffer, so that each
// huge page is faulted in by one thread and the faults run on all cores. The count is the
// length of the part that is complete from the start: less than the buffer only where the file
// ends (or was cut while being read).
// along, when given, hears the bytes read so far on the calling thread, about every 20 ms
// between its own pieces, so that a long read keeps a progress window moving; when it returns
// false the readers stop and CUserException is thrown.
std::size_t PreadAllParallel(int fd, std::span<std::byte> buffer, off_t offset, const CString& name,
                             const std::function<bool(std::size_t read)>& along = {});

// How PreadAllParallel reads: the pieces' reader (the count it got, short only where the file
// ends), how many threads, and a call right after a thread has taken a piece, through which
// tests put the threads in the order they need.
struct PieceReading {
    std::function<std::size_t(std::span<std::byte> piece, std::size_t start)> read;
    unsigned threads = 1;
    std::function<void(std::size_t piece)> taken;
    std::function<bool(std::size_t read)> along; // as for PreadAllParallel
};
std::size_t ReadInPieces(std::span<std::byte> buffer, const PieceReading& how);

// Asked while a write waits for a slow reader (about every 100 ms): false stops the write.
using KeepWaiting = std::function<bool()>;

// Writes the whole buffer at the current position. A descriptor in non-blocking mode (a FIFO,
// a device) waits in poll and asks keepWaiting meanwhile; false there throws CUserException.
// A reader that has gone away is a clear error, never the end of the program (SIGPIPE is
// held back while writing).
void WriteAll(int fd, std::span<const std::byte> buffer, const CString& name,
              const KeepWaiting& keepWaiting = {});
// The same at an offset.
void PwriteAll(int fd, std::span<const std::byte> buffer, off_t offset, const CString& name);

// Starts the disk writes of a file being written through the page cache while more of it is
// still being copied in, and keeps at most a few windows of it waiting in memory, so that
// copying and writeback overlap instead of all writeback waiting for the final fsync. For the
// pieces that cannot go straight to the disk (O_DIRECT): small or unaligned ones, and file
// systems without it.
class WriteBehind {
public:
    // Call after the bytes up to end have been written; a failure of the writeback it waited
    // for throws.
    void Wrote(int fd, off_t end, const CString& name);

private:
    off_t m_started = 0; // writeback started up to here
    off_t m_waited = 0;  // and waited for up to here
    bool m_bUnsupported = false;
};

// Turns O_DIRECT on or off for an open file; false where it cannot be (a file system without
// it). Nothing happens when it is already as asked.
bool SetDirect(int fd, bool on);

// flock without waiting (LOCK_SH or LOCK_EX): a lock held elsewhere is a sharingViolation,
// another failure a lockViolation; a file system without locks lets the file be used unlocked.
// An interrupted call is tried again.
void LockWithoutWaiting(int fd, int operation, const CString& name);

// Closes fd on a thread of the process's own, or here when that thread cannot be had. For the
// last descriptor of a file a rename has replaced: closing it frees the file's blocks, 60 ms
// per GiB on this system, which nobody needs to wait for.
void CloseInBackground(UniqueFd fd);

// fsync; a descriptor that has nothing to write through (a pipe, some devices) is no failure.
void SyncFile(int fd, const CString& name);
// fsync of a folder, so that a name made or changed in it reaches the disk.
void SyncFolder(int dirFd, const CString& folderName);

// fstat, throwing on failure.
[[nodiscard]] struct stat StatOf(int fd, const CString& name);

// The absolute path of the file an open descriptor stands for, links resolved (as the
// system shows it in /proc); empty when it cannot be told.
[[nodiscard]] std::string PathOfDescriptor(int fd);

} // namespace afx::detail
