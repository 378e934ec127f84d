// A guard for tests that hand a FIFO without a writer to code that must refuse it at once. If the
// code has not returned after a generous time, the watchdog opens the FIFO for writing, which
// releases an open() or read() blocked on it, and records that it had to. A passing test never
// waits on the timer: stop() ends the watch at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

class FifoWatchdog {
public:
    explicit FifoWatchdog(std::filesystem::path fifo,
                          std::chrono::seconds patience = std::chrono::seconds(30))
        : m_fifo(std::move(fifo))
        , m_thread([this, patience] { watch(patience); })
    {
    }
    ~FifoWatchdog() { stop(); }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // Ends the watch; true when the watched code outlasted the patience and the FIFO was released.
    bool stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    void watch(std::chrono::seconds patience)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_wake.wait_for(lock, patience, [this] { return m_done; })) {
            m_fired = true;
            // Non-blocking: a reader waiting in open() counts as one, and with no reader at all
            // the watchdog must not hang itself. Closing at once gives a blocked read its end.
            const int fd = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }

    std::filesystem::path m_fifo;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;   // set by stop()
    bool m_fired = false;  // the FIFO had to be released; read after the thread ended
    std::thread m_thread;  // last: starts once the members above exist
};

}  // namespace testsupport
