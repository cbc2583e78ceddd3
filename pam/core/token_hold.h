#pragma once

#include <qz_pkcs11_ext.h>

#include <security/pam_modules.h>

#include <chrono>

// One worker's turn at a token, process wide and across our modules. In
// PKCS#11 the login belongs to the application and the token, not to a
// session: a logout on any session of the token logs out all of them and
// may end their searches and the handles of private objects they found, and
// a second login answers "already logged in" without a look at the PIN. So
// the span from login to logout, and each search of a token, is one worker's
// at a time per token in the process: another worker waits for its turn. A
// worker that holds the token may take it again (its searches while it is
// logged in).
//
// The wait is bounded: the no-PKI password change holds its token's login
// across the questions a person answers, and a logon must not queue behind
// that person's typing for ever.
class TokenHold
{
public:
    // How long a transaction waits for another's hold on a token before it
    // gives up with TokenBusyException. A logon's own span at the token,
    // from its login to its logout (the PIN check and one password read or
    // one signature), takes well under a second even on a slow token, so 5 s
    // lets a few logons queued on one token in a busy process pass in turn,
    // while a person behind someone who sits at a password-change question
    // hears within seconds that the token is busy.
    static constexpr std::chrono::milliseconds kPatience { 5000 };
    // How long a search over all tokens first waits on a token held by
    // another transaction before it looks at the other tokens: a short
    // logon's hold passes within it, a person's typing does not.
    static constexpr std::chrono::milliseconds kGlance { 1000 };

    // Waits until no other owner holds the slot's token, at most patience;
    // then raises TokenBusyException.
    TokenHold(const pam_handle_t* pamh, CK_SLOT_ID slot, const void* owner,
              std::chrono::milliseconds patience = kPatience);
    ~TokenHold();
    TokenHold(const TokenHold&) = delete;
    TokenHold& operator=(const TokenHold&) = delete;

private:
    CK_SLOT_ID m_slot;
    // The shared state's generation the hold was taken in (TokenLibraryUse).
    const unsigned long m_generation;
};
