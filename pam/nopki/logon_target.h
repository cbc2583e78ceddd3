#pragma once

#include "module_context.h"
#include "qz_auth_nopki.h"
#include "token_choice.h"

#include <security/pam_modules.h>

#include <string>

// The machine's host name upper-cased; empty when it cannot be read.
std::string upperHostName();

// The user name up to its first '@'.
std::string searchUserName(const std::string& user);

// The user (cut at its first '@') and the upper-cased host of the call, with
// the messages of a failure; PAM_SUCCESS, PAM_USER_UNKNOWN or
// PAM_AUTHINFO_UNAVAIL.
int readLogonTarget(const ModuleContext& context, std::string& user, std::string& host);

// Where the search for the user's profile ended.
enum class ProfileSearch { NoToken, NoProfile, Found };

// Chooses the token: the one the module arguments name, or any holding the
// profile of the user on this host. Logs each step.
ProfileSearch selectProfile(QZAuthNoPKI& auth, const params_st& params, const std::string& user,
                            const std::string& host, NamedToken rule);

// QZAuthNoPKI::settlePreviousPassword for the logged-in profile of user; a
// token that cannot do it is logged and the logon or change goes on with
// the token's password, as it would without the kept copy. True when copies
// are left that the account could not be asked about.
bool settlePreviousPassword(const pam_handle_t* pamh, const QZAuthNoPKI& auth, const std::string& user);
