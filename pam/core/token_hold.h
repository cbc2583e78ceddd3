#pragma once

#include <qz_pkcs11_ext.h>

#include <security/pam_modules.h>

// One worker's turn at a token, process wide. In PKCS#11 the login belongs
// to the application and the token, not to a session: a logout on any
// session of the token logs out all of them and may end their searches and
// the handles of private objects they found, and a second login answers
// "already logged in" without a look at the PIN. So the span from login to
// logout, and each search of a token, is one worker's at a time per token
// in the process: another worker waits for its turn. A worker that holds
// the token may take it again (its searches while it is logged in).
class TokenHold
{
public:
    // Waits until no other owner holds the slot's token.
    TokenHold(const pam_handle_t* pamh, CK_SLOT_ID slot, const void* owner);
    ~TokenHold();
    TokenHold(const TokenHold&) = delete;
    TokenHold& operator=(const TokenHold&) = delete;

private:
    CK_SLOT_ID m_slot;
    const void* m_owner;
};
