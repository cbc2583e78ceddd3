#pragma once

#include "otp_client.h"

#include <json/value.h>

#include <string>
#include <vector>

// The second-factor methods of the authentication server.
enum OtpMethod {
    OtpMethodOtp = 0,  // code from an authenticator application
    OtpMethodSms = 1,  // code sent by message
    OtpMethodPush = 2, // confirmed on the phone, no code typed
};

// What the probe reports when no method is available.
enum OtpProbeStatus {
    OtpUserNotConfigured = 3,
    OtpTokensBlocked = 4,
    OtpServerNotAvailable = 5,
    OtpRequestError = 6,
};

// The server's error identifiers the probe tells apart; the first is the
// client's own, for a probe without a usable answer.
extern const std::string kOtpServerNotAvailable;
extern const std::string kOtpUserNotFound;
extern const std::string kOtpTokensNotFound;
extern const std::string kOtpMessagingTokenNotFound;
extern const std::string kOtpMessagingTokenDisabled;

// Empty when the server offers the method to the user in the body, else the
// server's error identifier (or kOtpServerNotAvailable). The request keeps
// to limits; unreachable tells whether it could not reach the server in time.
std::string checkOtpMethodAvailability(const OtpClient& client, const Json::Value& body, OtpMethod method,
                                       const OtpTimeouts& limits, bool& unreachable);

// The available methods in probe order (OTP, PUSH, SMS), or exactly one
// OtpProbeStatus when there is none. pamUser names the user in the log.
// The probes share the time limit of one ordinary request, and a probe
// that cannot reach the server in time ends the probing as
// OtpServerNotAvailable: a silent or trickling server holds a logon no
// longer than one request would.
std::vector<int> probeOtpMethods(const OtpClient& client, const std::string& serverUser,
                                 const std::string& systemId, const std::string& pamUser);
