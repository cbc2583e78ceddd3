#pragma once

#include <QString>

// Switches the distribution's PAM stacks (/etc/pam.d) between the kinds of
// two-factor logon by putting the include line of one of the product's PAM
// services at the head of the family's stack files. Keeps no state: the OS
// kind comes from GlobalVals on every call and the mode in force is whatever
// the files say.
//
// Every rewrite replaces the file atomically (a temporary file beside the
// link-resolved target, then a rename), so a failure never leaves a PAM file
// empty, short or missing.

// Puts the line at the head of the file unless a whole line (for a block of
// several lines: those lines, consecutive) already equals it. Takes a
// one-time ".qzdrovakbak" copy of the link-resolved target first. Throws
// DVException when the file cannot be read or replaced.
void insertPamLine(const QString& path, const QString& line);

// Whether a whole line of the file equals the text; logs and answers false
// when the file cannot be read.
bool pamFileHasLine(const QString& path, const QString& line);

// Local certificate logon (mode 1); catches its own failures: false.
bool enableLocalTwoFactorAuth();
// Local logon with the password kept on the token (mode 2); catches its own
// failures: false.
bool enableLocalNoPkiAuth();
// Network certificate logon (mode 3); throws DVException.
void enableNetTwoFactorAuth();
// Network logon with the password kept on the token (mode 4); throws.
void enableNetNoPkiAuth();
// Network one-time-password logon (mode 5); does not restore first; throws.
void enableOtpAuth();
// The no-PKI password line on top of the mode in force; throws.
void enableNoPkiPassword();
// Removes the no-PKI password line again; never throws, only logs.
void disableNoPkiPassword();
// Puts the family's PAM files back from their backups (a live file changed
// since the set-up is kept as a ".qzbackup_" copy first); where a backup is
// missing, takes the product's include lines out of the live file. Never
// throws; false (logged) when an include line of the product stays in force.
bool disableTwoFactorAuth();
// The same, throwing DVException when a line of the product stays.
void disableTwoFactorAuthOrThrow();

bool isTwoFactorAuthEnabled(bool network = false);
bool isNetTwoFactorAuthEnabled();
bool isNoPkiAuthEnabled(bool network = false);
bool isNetNoPkiAuthEnabled();
bool isOtpAuthEnabled();
// There is only one password line (the local service's); the flag is
// accepted for callers that pass it and has no effect.
bool isNoPkiPasswordEnabled(bool network = false);
// 1 local PKI, 2 local no-PKI, 3 network PKI, 4 network no-PKI, 5 OTP, tested
// in that order; 0 when none of the lines stands.
int currentAuthType();

// Sets "pin_cache_ignore_user_consent = true;" in an existing opensc.conf
// where the file already mentions the option. Never creates the file and
// never throws; a failed rewrite is logged and leaves the file as it was.
void setOpenscPinCacheConsent(const QString& path);
