#pragma once

#include "secret_string.h"
#include "token_hold.h"

#include <qz_pkcs11_ext.h>

#include <security/pam_modules.h>

// One worker's login to one token, holding the token (TokenHold) from the
// login to the logout, so that no other transaction of the process logs it
// out in between or logs in on it without its own PIN being checked: a
// second one waits, then logs in with its PIN, which the token checks. Only
// a login made here counts and is logged out: a token that the host process
// already holds logged in answers without checking the PIN, so that logon is
// refused and the host's login left alone.
class TokenLogin
{
public:
    // Waits for the token, then logs in on session. Raises
    // IncorrectPINException for a wrong PIN and TokenException for any
    // other refusal (an existing login of the process included, logged as
    // such), with the token released again.
    TokenLogin(const pam_handle_t* pamh, CK_SLOT_ID slot, CK_SESSION_HANDLE session, const SecretString& pin,
               const void* owner);
    // Logs out (when the login was made here) on the session it logged in
    // on, which must still be open, and hands the token on.
    ~TokenLogin();
    TokenLogin(const TokenLogin&) = delete;
    TokenLogin& operator=(const TokenLogin&) = delete;

private:
    TokenHold m_hold;
    CK_SESSION_HANDLE m_session;
    bool m_loggedInHere = false;
};
