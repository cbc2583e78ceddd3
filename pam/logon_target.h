#pragma once

#include "module_args.h"
#include "qz_auth_nopki.h"

#include <security/pam_modules.h>

#include <string>

// The machine's host name upper-cased; empty when it cannot be read.
std::string upperHostName();

// The user name up to its first '@'.
std::string searchUserName(const std::string& user);

// The user (cut at its first '@') and the upper-cased host of the call, with
// the messages of a failure; PAM_SUCCESS, PAM_USER_UNKNOWN or
// PAM_AUTHINFO_UNAVAIL.
int readLogonTarget(pam_handle_t* pamh, const params_st& params, std::string& user, std::string& host);

// Where the search for the user's profile ended.
enum class ProfileSearch { NoToken, NoProfile, Found };

// When "applet=" confines the search to the token it names: the logon does
// so when either its serial or its model is given, the password change only
// when both are (with one of them it searches every token).
enum class NamedToken { EitherPart, BothParts };

// Chooses the token: the one the module arguments name, or any holding the
// profile of the user on this host. Logs each step.
ProfileSearch selectProfile(QZAuthNoPKI& auth, const params_st& params, const std::string& user,
                            const std::string& host, NamedToken rule);
