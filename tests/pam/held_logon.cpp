#include "held_logon.h"

#include "token_call_pause.h"

#include <atomic>
#include <thread>

const char HeldLogon::kWaitingLine[] = "Ожидание окончания работы другого входа с электронным ключом";

HeldLogon::HeldLogon(const PamServiceDir& dir, std::string service, std::string user, const std::string& pin)
    : m_dir(dir)
    , m_service(std::move(service))
    , m_user(std::move(user))
{
    m_conversation.answer(PAM_PROMPT_ECHO_OFF, pin);
}

bool HeldLogon::runAlongside(const PamSyslogCapture& log, const std::function<void()>& other)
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
        PamSyslogCapture::wake();
    });
    const bool otherReady = log.waitUntil(
        [&] { return otherEnded || log.containsFragment(kWaitingLine); }, TokenCallPause::kPatience);
    pause.release();
    second.join();
    logon.join();
    return held && otherReady;
}
