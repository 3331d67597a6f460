/*
 * Hands jobs to one detached thread, which runs them one at a time in arrival order. The first
 * call starts the thread; the queue and both flags are guarded by one mutex, released while a job
 * runs. If the thread cannot be started, jobs run on their callers.
 */
#include "platform/ole/WorkAside.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace ole {

namespace {

class Aside {
public:
    static Aside& instance() {
        // Never destroyed, so the detached thread can still use the mutex and queue during static
        // destruction.
        static Aside* const aside = std::make_unique<Aside>().release();
        return *aside;
    }
    Aside() = default;
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;
    ~Aside() = default;

    void run(std::function<void()> job) {
        {
            const std::lock_guard lock(m_mutex);
            if (started()) {
                m_jobs.push_back(std::move(job));
                m_wake.notify_one();
                return;
            }
        }
        job();
    }

private:
    // Under m_mutex.
    bool started() {
        // A failed start is remembered and not tried again.
        if (!m_started && !m_failed) {
            try {
                std::thread([this] { loop(); }).detach();
                m_started = true;
            } catch (const std::system_error&) {
                m_failed = true;
            }
        }
        return m_started;
    }

    void loop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_jobs.empty(); });
            const std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Unlocked so that callers can queue meanwhile, and the job itself may call runAside.
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_started = false;
    bool m_failed = false;
};

} // namespace

void runAside(std::function<void()> job) {
    Aside::instance().run(std::move(job));
}

} // namespace ole
