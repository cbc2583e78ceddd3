#pragma once

#include <QString>

// A user's logon policy lives only as membership in the policy groups: the
// local ones through gpasswd, the domain's through adcli (Active Directory)
// or kinit and ipa (FreeIPA). GlobalVals' network and AD flags choose the
// kind. Every function blocks until its tools end and throws DVException on
// failure; administrator passwords reach the tools only on standard input.
//
// User and administrator names come from tokens and from the wizard, so each
// is checked (not empty, no leading "-", no control characters) before it
// reaches a tool, and quoted wherever a shell sees it.

// Whether a user, group or administrator name may be handed to a tool.
bool isAcceptableAccountName(const QString& name);
// Throws DVException "Некорректное имя пользователя" for a name that is not.
void requireAcceptableAccountName(const QString& name);

void addUserToLocalPolicyGroup(const QString& user, int policy);
void removeUserFromLocalPolicyGroups(const QString& user);
// The same effect as removeUserFromLocalPolicyGroups, for the callers that
// clear an account's binding.
void removeUserFromPolicyGroups(const QString& user);

void addUserToPolicyGroupAD(const QString& user, int policy, const QString& adminUser, const QString& adminPassword);
void removeUserFromPolicyGroupAD(const QString& user, const QString& adminUser, const QString& adminPassword);
void addUserToPolicyGroupIPA(const QString& user, int policy, const QString& adminUser, const QString& adminPassword);
void removeUserFromPolicyGroupIPA(const QString& user, const QString& adminUser, const QString& adminPassword);

// Removes the user from the groups of the configured kind.
void clearUserAuthPolicy(const QString& user, const QString& adminUser, const QString& adminPassword);
// Clears, then adds by kind; for a domain also makes SSSD forget the user's
// cached groups.
void setUserAuthPolicy(const QString& user, int policy, const QString& adminUser, const QString& adminPassword);

// "bash -c" with the command line, and the secret (when not empty) followed
// by a line feed on standard input. Throw only when the command does not end
// in time; the exit code is not examined.
void runCommandWithTimeout(const QString& commandLine);
void runCommandWithStdin(const QString& commandLine, const QString& secret);
