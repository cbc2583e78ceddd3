#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A one-way gate between test threads; waiting gives up after the patience
// limit, so that a module that serialised two transactions fails the test
// instead of hanging it.
class Gate
{
public:
    static constexpr std::chrono::seconds kPatience { 30 };

    void open()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // True once open; false when it stayed shut for the patience limit.
    bool wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};
