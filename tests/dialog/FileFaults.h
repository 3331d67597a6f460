// Real faults for file tests: a thread without root's permission override, a file locked by
// another process, and a file-size limit.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

// While it lives, this thread's permission checks apply as for any user, root's too. Root's
// capabilities stay permitted, so they come back afterwards.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride() {
        if (::geteuid() != 0) {
            return;
        }
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) {
            throw std::system_error(errno, std::generic_category(), "capget");
        }
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        }
        if (::syscall(SYS_capset, &m_header, reduced) != 0) {
            throw std::system_error(errno, std::generic_category(), "capset");
        }
        m_active = true;
    }
    ~WithoutPermissionOverride() {
        if (m_active) {
            ::syscall(SYS_capset, &m_header, m_saved);
        }
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_active = false;
};

// Another process that holds the file open and locked until this object goes.
class LockedByAnotherProcess {
public:
    explicit LockedByAnotherProcess(const std::string& path) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_release) != 0) {
            throw std::system_error(errno, std::generic_category(), "pipe");
        }
        m_child = ::fork();
        if (m_child == 0) {
            ::close(m_release[1]); // else the child would wait for itself
            ::close(ready[0]);
            const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT, 0644);
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            char byte;
            (void)!::read(m_release[0], &byte, 1); // until the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(m_release[0]);
        char ok = 'n';
        (void)!::read(ready[0], &ok, 1);
        ::close(ready[0]);
        if (ok != 'y') {
            throw std::runtime_error("the other process could not lock " + path);
        }
    }
    ~LockedByAnotherProcess() {
        ::close(m_release[1]);
        ::waitpid(m_child, nullptr, 0);
    }
    LockedByAnotherProcess(const LockedByAnotherProcess&) = delete;
    LockedByAnotherProcess& operator=(const LockedByAnotherProcess&) = delete;

private:
    pid_t m_child = -1;
    int m_release[2] = {-1, -1};
};

// Writes beyond this many bytes fail with EFBIG while it lives, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace testsupport
