#pragma once

#include "otp_settings.h"

#include <security/pam_modules.h>

#include <string>

// The distribution's auth stack file that carries the product's include
// lines: common-auth on the Debian family (Astra, OSnova, Ubuntu), which has
// no system-auth, and system-auth elsewhere.
std::string tokenLogonAuthFile();

// 0 when the OTP is not asked for this user: OTP checking is off, or the
// stack brings in a network token logon before any OTP logon and the token
// present holds this user's certificate or profile. 1 otherwise.
int checkTokenLogonGate(const pam_handle_t* pamh, const OtpSettings& settings, const std::string& user);
