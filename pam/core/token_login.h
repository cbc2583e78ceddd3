#pragma once

#include "secret_string.h"

#include <qz_pkcs11_ext.h>

#include <security/pam_modules.h>

// One transaction's login to one token. In PKCS#11 the login belongs to the
// application and the token, not to a session: a C_Logout on any session
// logs out every session of that token in the process, and a second C_Login
// answers "already logged in" without looking at the PIN. A host that runs
// several logons at once (a display manager, a screen locker) would so end
// one transaction's login with another's logout, or take a PIN the token
// never checked. So the span from login to logout is held by one
// transaction of the module at a time per token: a second one waits for the
// first to log out, then logs in with its own PIN, which the token checks.
// The guard logs out only a login it made itself; one that the host process
// already holds (answered "already logged in") stays the host's.
class TokenLogin
{
public:
    // Waits for the token, then logs in on session. Raises
    // IncorrectPINException for a wrong PIN and TokenException for any
    // other refusal, with the token released again.
    TokenLogin(const pam_handle_t* pamh, CK_SLOT_ID slot, CK_SESSION_HANDLE session, const SecretString& pin);
    // Logs out (when the login was made here) on the session it logged in
    // on, which must still be open, and hands the token to the next waiting
    // transaction.
    ~TokenLogin();
    TokenLogin(const TokenLogin&) = delete;
    TokenLogin& operator=(const TokenLogin&) = delete;

private:
    CK_SLOT_ID m_slot;
    CK_SESSION_HANDLE m_session;
    bool m_loggedInHere = false;
};
