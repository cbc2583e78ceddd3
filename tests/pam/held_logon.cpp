/*
 * Holds a no-PKI logon at its password read on one thread while a caller's function runs on a
 * second one, then lets the logon go on at the chosen release point. runAlongside drives both
 * threads, and waitForRelease turns the release point into polling with the two free functions.
 * The logon's thread writes the result, so read it only after runAlongside has returned.
 */
#include "held_logon.h"

#include "token_call_pause.h"
#include "token_hold.h"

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
    // Set up before the logon thread starts, so that the logon cannot pass its password read
    // unheld.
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
    const bool otherReady = waitForRelease(release, [&] { return otherEnded.load(); });
    // Must come before the joins: other may be waiting for the logon's token, and the logon cannot
    // end while held. It is reached after a timeout too.
    pause.release();
    second.join();
    logon.join();
    return held && otherReady;
}

bool HeldLogon::waitForRelease(Release release, const std::function<bool()>& otherEnded) const
{
    // Four fifths of the full wait: a glance of a second and the logon after
    // it end long before, also on a busy machine under ThreadSanitizer; the
    // full wait (begun just before other is seen waiting) only after.
    constexpr std::chrono::milliseconds kSoonAfterAWait = TokenHold::kPatience * 4 / 5;
    switch (release) {
    case Release::WhenOtherWaitsOrEnds:
        return waitForHoldWaiter(m_slot, otherEnded);
    case Release::WhenOtherEnds:
        return waitUntilTrue(otherEnded);
    case Release::WhenOtherEndsSoonAfterItWaits:
        // The shorter bound starts counting once other waits or has ended, not when other was
        // started.
        return waitForHoldWaiter(m_slot, otherEnded) && waitUntilTrue(otherEnded, kSoonAfterAWait);
    }
    return false;
}

bool waitUntilTrue(const std::function<bool()>& ready, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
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
