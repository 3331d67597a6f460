#include "platform/afx/PosixFile.h"

#include "platform/ole/WorkAside.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <unistd.h>

namespace afx::detail {

namespace {

// Per system call; Linux moves at most about 2 GiB in one call anyway.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// A huge page: the unit in which parallel reads split their buffer.
constexpr std::size_t kPiece = std::size_t{2} << 20;
// Below this, threads cost more than they save.
constexpr std::size_t kParallelFrom = std::size_t{16} << 20;
constexpr unsigned kMostThreads = 16;

constexpr int kPollMilliseconds = 100;
// How often a parallel read tells its caller how far it has got.
constexpr auto kAlongEvery = std::chrono::milliseconds(20);

// Reader threads kept for the process's life, so that every piece of a Load is read by the
// same readers: started for each call, each reader waited about 14 ms on the address-space lock
// behind the other readers' page faults before it read at all, so a 0.1 s piece never had all
// of them running. They are started the first time that many are wanted.
class ReaderPool {
public:
    static ReaderPool& instance() {
        static ReaderPool pool;
        return pool;
    }
    ReaderPool(const ReaderPool&) = delete;
    ReaderPool& operator=(const ReaderPool&) = delete;
    ~ReaderPool() {
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_wake.notify_all();
        for (std::thread& reader : m_readers)
            reader.join();
    }

    // Runs task on n readers at once beside the calling thread, which runs it too, and returns
    // once every one of them is done (fewer readers when no more threads can be had).
    void runBeside(unsigned n, const std::function<void()>& task) {
        struct Ended {
            std::mutex mutex;
            std::condition_variable changed;
            unsigned count = 0;
        };
        const auto ended = std::make_shared<Ended>();
        unsigned started = 0;
        {
            const std::lock_guard lock(m_mutex);
            try {
                while (m_readers.size() < n)
                    m_readers.emplace_back([this] { loop(); });
            } catch (const std::system_error&) {
            }
            started = std::min<unsigned>(n, static_cast<unsigned>(m_readers.size()));
            for (unsigned i = 0; i < started; ++i) {
                m_tasks.emplace_back([&task, ended] {
                    task();
                    const std::lock_guard done(ended->mutex);
                    ++ended->count;
                    ended->changed.notify_one();
                });
            }
        }
        m_wake.notify_all();
        task();
        std::unique_lock lock(ended->mutex);
        ended->changed.wait(lock, [&] { return ended->count == started; });
    }

private:
    ReaderPool() = default;

    void loop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_ending || !m_tasks.empty(); });
            if (m_ending)
                return;
            const std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_readers;
    bool m_ending = false;
};

// The pieces of one parallel read cut into one run of neighbours per reader, each read in
// order: the kernel then sees a sequential stream per reader and reads ahead for it, where
// pieces handed out one by one from a shared counter made a cold Load 1.1-5 times slower than
// contiguous reads. A reader whose run is done takes the back half of the longest run left, so
// that a reader the machine slows down does not hold up the others.
class PieceRuns {
public:
    PieceRuns(std::size_t pieces, unsigned n)
        : m_runs(std::make_unique<std::atomic<std::uint64_t>[]>(n)), m_count(n) {
        for (unsigned r = 0; r < n; ++r)
            m_runs[r] = pack(pieces * r / n, pieces * (r + 1) / n);
    }

    // The next piece for the reader of run r; none once every run is done.
    std::optional<std::size_t> next(unsigned r) {
        for (;;) {
            std::uint64_t run = m_runs[r].load();
            while (front(run) < back(run)) {
                if (m_runs[r].compare_exchange_weak(run, pack(front(run) + 1, back(run))))
                    return front(run);
            }
            if (!steal(r))
                return std::nullopt;
        }
    }

private:
    // Front in the low half, back (exclusive) in the high half: one compare-exchange moves
    // either end. A buffer of 4 GiB has 2049 pieces.
    static std::uint64_t pack(std::size_t front, std::size_t back) {
        return static_cast<std::uint64_t>(back) << 32 | static_cast<std::uint32_t>(front);
    }
    static std::size_t front(std::uint64_t run) { return run & 0xFFFFFFFFu; }
    static std::size_t back(std::uint64_t run) { return run >> 32; }

    // Moves the back half of the longest run that has two pieces or more into run r, which is
    // done; false when there is none.
    bool steal(unsigned r) {
        for (;;) {
            unsigned longest = r;
            std::uint64_t seen = 0;
            for (unsigned v = 0; v < m_count; ++v) {
                const std::uint64_t run = m_runs[v].load();
                if (back(run) - front(run) > back(seen) - front(seen)) {
                    longest = v;
                    seen = run;
                }
            }
            if (longest == r || back(seen) - front(seen) < 2)
                return false;
            const std::size_t middle = front(seen) + (back(seen) - front(seen)) / 2;
            if (m_runs[longest].compare_exchange_strong(seen, pack(front(seen), middle))) {
                m_runs[r] = pack(middle, back(seen));
                return true;
            }
        }
    }

    std::unique_ptr<std::atomic<std::uint64_t>[]> m_runs;
    unsigned m_count;
};

// While it lives, a SIGPIPE raised by this thread's writes stays pending instead of ending the
// process, and is discarded afterwards unless it was pending before.
class SigpipeHeldBack {
public:
    SigpipeHeldBack() {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_set, &m_previous);
        sigset_t pending;
        sigemptyset(&pending);
        m_wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeHeldBack() {
        if (!m_wasPending) {
            const timespec now{};
            while (sigtimedwait(&m_set, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SigpipeHeldBack(const SigpipeHeldBack&) = delete;
    SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

private:
    sigset_t m_set{};
    sigset_t m_previous{};
    bool m_wasPending = false;
};

// Waits until fd takes more bytes; keepWaiting decides, about every 100 ms, whether to go on.
void WaitUntilWritable(int fd, const KeepWaiting& keepWaiting) {
    for (;;) {
        pollfd entry{fd, POLLOUT, 0};
        const int rc = ::poll(&entry, 1, kPollMilliseconds);
        if (rc > 0)
            return; // writable, or an error that the next write reports
        if (rc < 0 && errno != EINTR)
            return;
        if (keepWaiting && !keepWaiting())
            AfxThrowUserException();
    }
}

// The cores this process may run on: pinned to two, two threads read, not one per core of the
// machine.
unsigned UsableCores() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0)
        return static_cast<unsigned>(CPU_COUNT(&cpus));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

void UniqueFd::reset(int fd) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

void ThrowFileError(int osError, const CString& name, Op operation, LPCTSTR lpszReason) {
    CFileException e(CFileException::OsErrorToException(osError), osError, name, operation);
    if (lpszReason)
        e.m_strReason = lpszReason;
    else if (osError == EPIPE)
        e.m_strReason = "no program is reading from it any more";
    throw e;
}

int OpenRetrying(int dirFd, const char* path, int flags, mode_t mode) {
    for (;;) {
        const int fd = ::openat(dirFd, path, flags, mode);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

std::size_t ReadAll(int fd, std::span<std::byte> buffer, const CString& name) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const std::size_t chunk = std::min(buffer.size() - done, kMaxTransfer);
        const ssize_t got = ::read(fd, buffer.data() + done, chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowFileError(errno, name, Op::read);
        }
        if (got == 0)
            break; // end of file
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::size_t PreadAll(int fd, std::span<std::byte> buffer, off_t offset, const CString& name) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const std::size_t chunk = std::min(buffer.size() - done, kMaxTransfer);
        const ssize_t got =
            ::pread(fd, buffer.data() + done, chunk, offset + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowFileError(errno, name, Op::read);
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::size_t PreadAllParallel(int fd, std::span<std::byte> buffer, off_t offset, const CString& name,
                             const std::function<bool(std::size_t)>& along) {
    const unsigned cores = UsableCores();
    // On one core a long read still goes in pieces when someone hears how far it has got: a
    // Load reads all but its first piece in one call.
    if (buffer.size() < kParallelFrom || (cores == 1 && !along))
        return PreadAll(fd, buffer, offset, name);
    PieceReading how;
    how.read = [&](std::span<std::byte> piece, std::size_t start) {
        return PreadAll(fd, piece, offset + static_cast<off_t>(start), name);
    };
    how.threads = std::min(cores, kMostThreads);
    how.along = along;
    return ReadInPieces(buffer, how);
}

std::size_t ReadInPieces(std::span<std::byte> buffer, const PieceReading& how) {
    const std::size_t size = buffer.size();
    // Piece i ends at the i-th 2 MiB boundary of the buffer's address, so that no huge page is
    // shared by two threads.
    const auto base = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::size_t head = kPiece - base % kPiece;
    const std::size_t pieces = 1 + (size > head ? (size - head + kPiece - 1) / kPiece : 0);
    auto pieceStart = [&](std::size_t i) {
        return i == 0 ? 0 : std::min(size, head + (i - 1) * kPiece);
    };

    const unsigned threads =
        static_cast<unsigned>(std::min<std::size_t>({std::max(how.threads, 1u), pieces}));
    PieceRuns runs(pieces, threads);
    std::atomic<unsigned> seats{0};
    std::atomic<std::size_t> complete{size}; // the start of the first hole
    std::atomic<std::size_t> read{0};
    std::atomic<bool> failed{false};
    bool stopped = false; // by along, on the calling thread
    std::exception_ptr failure;
    std::mutex failureMutex;
    const std::thread::id caller = std::this_thread::get_id();
    auto lastAlong = std::chrono::steady_clock::now();

    // A piece once taken is read, unless it lies beyond where the file was seen to end: the
    // count says the bytes before the first hole are there, so none of them may be skipped.
    auto work = [&] {
        const unsigned seat = seats.fetch_add(1) % threads;
        const bool hears = how.along && std::this_thread::get_id() == caller;
        while (!failed.load(std::memory_order_relaxed)) {
            if (hears && std::chrono::steady_clock::now() - lastAlong >= kAlongEvery) {
                bool goOn = false;
                try {
                    goOn = how.along(read.load());
                } catch (...) {
                    const std::lock_guard lock(failureMutex);
                    if (!failure)
                        failure = std::current_exception();
                }
                lastAlong = std::chrono::steady_clock::now();
                if (!goOn) {
                    stopped = true;
                    failed = true;
                    return;
                }
            }
            const std::optional<std::size_t> i = runs.next(seat);
            if (!i)
                return;
            if (how.taken)
                how.taken(*i);
            const std::size_t start = pieceStart(*i);
            const std::size_t end = pieceStart(*i + 1);
            if (start >= complete.load())
                continue; // the file ends before this piece
            try {
                const std::size_t got = how.read(buffer.subspan(start, end - start), start);
                read.fetch_add(got, std::memory_order_relaxed);
                if (got < end - start) {
                    std::size_t seen = complete.load();
                    while (start + got < seen &&
                           !complete.compare_exchange_weak(seen, start + got)) {
                    }
                }
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        }
    };

    ReaderPool::instance().runBeside(threads - 1, work);
    if (failure)
        std::rethrow_exception(failure);
    if (stopped)
        AfxThrowUserException();
    return complete.load();
}

void WriteAll(int fd, std::span<const std::byte> buffer, const CString& name,
              const KeepWaiting& keepWaiting) {
    const SigpipeHeldBack heldBack;
    std::size_t done = 0;
    while (done < buffer.size()) {
        const std::size_t chunk = std::min(buffer.size() - done, kMaxTransfer);
        const ssize_t put = ::write(fd, buffer.data() + done, chunk);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put == 0) // nothing written and no error: no room left
            ThrowFileError(ENOSPC, name, Op::write);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN) {
            WaitUntilWritable(fd, keepWaiting);
            continue;
        }
        ThrowFileError(errno, name, Op::write);
    }
}

void PwriteAll(int fd, std::span<const std::byte> buffer, off_t offset, const CString& name) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const std::size_t chunk = std::min(buffer.size() - done, kMaxTransfer);
        const ssize_t put =
            ::pwrite(fd, buffer.data() + done, chunk, offset + static_cast<off_t>(done));
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put == 0)
            ThrowFileError(ENOSPC, name, Op::write);
        if (errno != EINTR)
            ThrowFileError(errno, name, Op::write);
    }
}

void WriteBehind::Wrote(int fd, off_t end, const CString& name) {
    constexpr off_t kWindow = off_t{32} << 20;
    // Two windows in flight while the next is copied.
    constexpr off_t kInFlight = 2 * kWindow;
    if (m_bUnsupported)
        return;
    auto sync = [&](off_t from, off_t length, unsigned flags) {
        if (::sync_file_range(fd, from, length, flags) == 0)
            return true;
        if (errno == EINVAL || errno == ESPIPE || errno == ENOSYS) {
            m_bUnsupported = true; // nothing to hurry here; the final fsync does it all
            return false;
        }
        // Waiting consumed the error, so the final fsync would not see it: report it now.
        ThrowFileError(errno, name, Op::write);
    };
    while (end - m_started >= kWindow) {
        if (!sync(m_started, kWindow, SYNC_FILE_RANGE_WRITE))
            return;
        m_started += kWindow;
        if (m_started - m_waited > kInFlight) {
            if (!sync(m_waited, kWindow,
                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                          SYNC_FILE_RANGE_WAIT_AFTER))
                return;
            m_waited += kWindow;
        }
    }
}

bool SetDirect(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    if (((flags & O_DIRECT) != 0) == on)
        return true;
    return ::fcntl(fd, F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
}

void LockWithoutWaiting(int fd, int operation, const CString& name) {
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return;
        const int osError = errno;
        switch (osError) {
        case EINTR:
            continue;
        case EWOULDBLOCK:
            throw CFileException(CFileException::sharingViolation, osError, name, Op::open);
        case ENOLCK:
        case EINVAL:
        case EOPNOTSUPP:
            // A file system without locks (some network and virtual ones): the file is
            // usable, it just cannot exclude others.
            return;
        default: {
            CString reason;
            reason.Format("it cannot be locked: %s", std::strerror(osError));
            CFileException e(CFileException::lockViolation, osError, name, Op::open);
            e.m_strReason = reason;
            throw e;
        }
        }
    }
}

void CloseInBackground(UniqueFd fd) {
    if (fd)
        ole::runAside([raw = fd.release()] { ::close(raw); });
}

void SyncFile(int fd, const CString& name) {
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        ThrowFileError(errno, name, Op::flush);
}

void SyncFolder(int dirFd, const CString& folderName) {
    if (::fsync(dirFd) != 0 && errno != EINVAL)
        ThrowFileError(errno, folderName, Op::flush);
}

struct stat StatOf(int fd, const CString& name) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        ThrowFileError(errno, name, Op::access);
    return info;
}

std::string PathOfDescriptor(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string path(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(n));
    return path.front() == '/' ? path : std::string();
}

} // namespace afx::detail
