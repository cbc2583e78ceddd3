#pragma once

#include "otp_settings.h"

#include <json/value.h>
#include <security/pam_modules.h>

#include <string>

// Limits of one request to the authentication server, so that a silent or
// slow server can never hold a logon.
struct OtpTimeouts
{
    long connectMs;
    long totalMs;
};

// The module's values: most requests are quick; the PUSH verdict waits for
// the user to confirm on the phone.
extern const OtpTimeouts kOtpRequestTimeouts;
extern const OtpTimeouts kOtpPushTimeouts;

// How a request ended: with a usable reply, without reaching the server in
// time (no connection, no name, or the limit ran out), or with an answer
// that is no usable reply.
enum class OtpPostOutcome { Answered, Unreachable, Failed };

// The server's answer: "Result" (0 when absent), "ErrorId", "Error" and
// "Response".
struct OtpReply
{
    int result = 0;
    std::string errorId;
    std::string error;
    std::string response;

    // Throws std::exception for a reply that is no JSON object or holds a
    // member of the wrong type.
    static OtpReply fromJson(const Json::Value& reply);
};

// The JSON client of the authentication server: URLs from the settings,
// POST requests with a JSON body, JSON replies.
class OtpClient
{
public:
    // Logs through the handle of the transaction it serves.
    OtpClient(const pam_handle_t* pamh, const OtpSettings& settings, OtpTimeouts timeouts = kOtpRequestTimeouts,
              OtpTimeouts pushTimeouts = kOtpPushTimeouts);

    // protocol "://" host ":" port, the API path and the endpoint, as set.
    std::string url(const std::string& endpoint) const;

    // Posts the body to the endpoint; true with the parsed reply when the
    // server answered 200 with JSON. Every failure is logged.
    bool post(const std::string& endpoint, const Json::Value& body, Json::Value& reply) const;
    // The same with the longer limits of the PUSH verdict.
    bool postWaitingForUser(const std::string& endpoint, const Json::Value& body, Json::Value& reply) const;
    // The same within the given limits, telling why it failed.
    OtpPostOutcome postWithin(const std::string& endpoint, const Json::Value& body, Json::Value& reply,
                              const OtpTimeouts& limits) const;

    // The limits of an ordinary request.
    const OtpTimeouts& requestTimeouts() const { return m_timeouts; }
    const pam_handle_t* pamh() const { return m_pamh; }

    // The most reply bytes taken; a longer reply fails the request.
    static const std::size_t kMaxReplySize = 1024 * 1024;

private:
    const pam_handle_t* m_pamh;
    const OtpSettings& m_settings;
    OtpTimeouts m_timeouts;
    OtpTimeouts m_pushTimeouts;
};

// libcurl's global set-up, once per module load and never undone: the
// module lives inside a host process that may use libcurl itself.
bool ensureCurlInitialized();
