/*
 * Blocks a library call inside the hook, on the caller's thread. Two flags under one mutex carry
 * the handshake: hold sets m_held and waits for m_released, while the test waits for m_held and
 * then calls release.
 */
#include "token_call_pause.h"

#include "qzemu_call_hook.h"

TokenCallPause::TokenCallPause(std::string function)
    : m_function(std::move(function))
{
    qzemu_set_call_hook(&TokenCallPause::hook, this);
}

TokenCallPause::~TokenCallPause()
{
    release();
    qzemu_set_call_hook(nullptr, nullptr);
}

bool TokenCallPause::waitUntilHeld()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, kPatience, [this] { return m_held; });
}

void TokenCallPause::release()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
}

void TokenCallPause::hook(const char* function, void* self)
{
    auto* pause = static_cast<TokenCallPause*>(self);
    if (pause->m_function == function) {
        pause->hold();
    }
}

void TokenCallPause::hold()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_held) {
        return; // only the first call is held
    }
    m_held = true;
    m_changed.notify_all();
    // Waiting gives up the mutex, which lets release take it.
    m_changed.wait_for(lock, kPatience, [this] { return m_released; });
}
