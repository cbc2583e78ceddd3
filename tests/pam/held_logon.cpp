#include "held_logon.h"

#include "token_call_pause.h"

#include <process_state.h>

#include <atomic>
#include <chrono>
#include <thread>

HeldLogon::HeldLogon(const PamServiceDir& dir, std::string service, std::string user, const std::string& pin,
                     CK_SLOT_ID slot)
    : m_dir(dir)
    , m_service(std::move(service))
    , m_user(std::move(user))
    , m_slot(slot)
{
    m_conversation.answer(PAM_PROMPT_ECHO_OFF, pin);
}

bool HeldLogon::runAlongside(const std::function<void()>& other, Release release)
{
    TokenCallPause pause("QZ_DV_ReadPassword");
    std::thread logon([this] {
        PamTransaction pam(m_dir, m_service, m_user, m_conversation);
        m_result = pam.authenticate();
    });
    const bool held = pause.waitUntilHeld();

    std::atomic<bool> otherEnded { false };
    std::thread second([&] {
        other();
        otherEnded = true;
    });
    const auto ended = [&] { return otherEnded.load(); };
    const bool otherReady
        = release == Release::WhenOtherEnds ? waitUntilTrue(ended) : waitForHoldWaiter(m_slot, ended);
    pause.release();
    second.join();
    logon.join();
    return held && otherReady;
}

bool waitUntilTrue(const std::function<bool()>& ready)
{
    const auto deadline = std::chrono::steady_clock::now() + TokenCallPause::kPatience;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool waitForHoldWaiter(CK_SLOT_ID slot, const std::function<bool()>& done)
{
    return waitUntilTrue([&] { return done() || qzdv_hold_waiters(slot) > 0; });
}
