#pragma once

#include "pam_syslog_capture.h"
#include "pam_transaction.h"
#include "scripted_conversation.h"

#include <functional>
#include <string>

// A no-PKI logon through the real libpam that is held right after its login
// to the token (at its read of the password) while other token work of the
// same process runs on a second thread: the moment at which a logout of
// someone else's ends this logon's login. The service must run the no-PKI
// module; the logon answers its PIN question with pin.
class HeldLogon
{
public:
    HeldLogon(const PamServiceDir& dir, std::string service, std::string user, const std::string& pin);

    // Runs other while the logon is held; the logon goes on once other has
    // ended or waits for the token (the module's waiting line in the log).
    // Returns when both have ended; false when the logon never reached its
    // hold or other neither ended nor waited within the patience limit.
    bool runAlongside(const PamSyslogCapture& log, const std::function<void()>& other);

    int result() const { return m_result; }
    const ScriptedConversation& conversation() const { return m_conversation; }

    // The module's log line of a logon that waits for another one's login.
    static const char kWaitingLine[];

private:
    const PamServiceDir& m_dir;
    const std::string m_service;
    const std::string m_user;
    ScriptedConversation m_conversation;
    int m_result = PAM_SYSTEM_ERR;
};
