#pragma once

#include "pam_transaction.h"
#include "scripted_conversation.h"
#include "token_call_pause.h"

#include <p11-kit/pkcs11.h>

#include <chrono>
#include <functional>
#include <string>

// A no-PKI logon through the real libpam that is held right after its login
// to the token (at its read of the password) while other token work of the
// same process runs on a second thread: the moment at which a logout of
// someone else's ends this logon's login, and at which a transaction that
// sits at a password-change question keeps its token. The service must run
// the no-PKI module; the logon answers its PIN question with pin and logs in
// to the token in slot.
class HeldLogon
{
public:
    HeldLogon(const PamServiceDir& dir, std::string service, std::string user, const std::string& pin,
              CK_SLOT_ID slot);

    // When the held logon goes on.
    enum class Release {
        // Once other has ended, or waits on the logon's hold of its token
        // (seen in the modules' shared state, not in a log line).
        WhenOtherWaitsOrEnds,
        // Only once other has ended: a stall longer than any wait.
        WhenOtherEnds,
        // Once other has ended, which must be soon after it began to wait
        // on the logon's hold of its token: well before a transaction's
        // full wait for a held token (TokenHold::kPatience) would run out,
        // so that other cannot have sat that wait out. The logon goes on at
        // that bound at the latest, and the run fails when other had not
        // ended by then.
        WhenOtherEndsSoonAfterItWaits,
    };

    // Runs other while the logon is held. Returns when both have ended;
    // false when the logon never reached its hold or other did not get to
    // its release point within the patience limit.
    bool runAlongside(const std::function<void()>& other, Release release = Release::WhenOtherWaitsOrEnds);

    int result() const { return m_result; }
    const ScriptedConversation& conversation() const { return m_conversation; }

private:
    // Waits for other's release point; false when it did not come in time.
    bool waitForRelease(Release release, const std::function<bool()>& otherEnded) const;

    const PamServiceDir& m_dir;
    const std::string m_service;
    const std::string m_user;
    const CK_SLOT_ID m_slot;
    ScriptedConversation m_conversation;
    int m_result = PAM_SYSTEM_ERR;
};

// Polls ready until it is true; false when it was not within patience
// (by default the patience limit).
bool waitUntilTrue(const std::function<bool()>& ready,
                   std::chrono::milliseconds patience = TokenCallPause::kPatience);

// Waits until a transaction waits on the hold of the token in slot (seen in
// the modules' shared state), or done is true; false when neither came
// within the patience limit.
bool waitForHoldWaiter(CK_SLOT_ID slot, const std::function<bool()>& done);
