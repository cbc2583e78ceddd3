#pragma once

#include "secret_string.h"

#include <string>

// What the system's shadow file says of a password for a local account.
enum class AccountPassword {
    Matches,
    Differs,
    // No answer: the file cannot be read (the process is not root), the
    // account has no line or no password hash in it.
    Unknown,
};

// Checks password against the account's hash in the shadow file; a lock
// mark ('!') before the hash is looked past, since the question is which
// password the account has, not whether it may log on.
AccountPassword checkAccountPassword(const std::string& account, const SecretString& password);
