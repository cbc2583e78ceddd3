#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

// Holds the first call of one token library function, on whichever thread
// makes it, until the test releases it: the stand-in's call hook, so that
// another transaction can run at exactly that point. Only one pause may be
// alive at a time. A held call that is never released goes on by itself
// after the patience limit, so a broken test fails instead of hanging.
class TokenCallPause
{
public:
    explicit TokenCallPause(std::string function);
    ~TokenCallPause();
    TokenCallPause(const TokenCallPause&) = delete;
    TokenCallPause& operator=(const TokenCallPause&) = delete;

    // True once a call is held (false when none came within the limit).
    bool waitUntilHeld();
    void release();

    static constexpr std::chrono::seconds kPatience { 60 };

private:
    static void hook(const char* function, void* self);
    void hold();

    const std::string m_function;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
};
