#pragma once

#include "secret_string.h"

#include <qz_pkcs11_ext.h>

#include <string>
#include <vector>

// The password a profile held before a change, kept on the token while the
// change is under way. The token takes a new password before the modules
// after this one write it into the system's password file; a change cut off
// between the two (a crash, a kill, a refusal further down the stack) would
// leave the token with a password the account never got, and the next
// logon or change would hand the wrong one on. The copy lets the next run
// see which of the two the account has and set the token right.
//
// It is a private data object of the token (readable only after the
// login), one per profile, named by the profile's key.
class PreviousPassword
{
public:
    PreviousPassword(CK_SESSION_HANDLE session, std::string profileKey);

    // The copies kept; normally none or one, two only when a run ended
    // between making a copy and removing the one before it.
    std::vector<SecretString> read() const;
    // Keeps password as the copy, in place of any earlier one: the new
    // object is made before the old ones go, so a copy always exists.
    void keep(const SecretString& password) const;
    // Removes every copy of this profile.
    void forget() const;

private:
    std::vector<CK_OBJECT_HANDLE> find() const;

    CK_SESSION_HANDLE m_session;
    std::string m_key;
};
