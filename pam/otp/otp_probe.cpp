/*
 * Asks the authentication server, one request per method, which second factors a user may use, and
 * condenses the refusals into one status when none is usable. probeOtpMethods reuses one JSON body
 * for the requests and passes it to checkOtpMethodAvailability, which turns a reply into an error
 * identifier, empty meaning available. Refusals are tallied in ProbeCounts, and statusOf reads the
 * tally only after the three methods have been refused. A ProbeDeadline started before the first
 * request hands each later one just the time that is left.
 */
#include "otp_probe.h"

#include "module_log.h"

#include <algorithm>
#include <chrono>

const std::string kOtpServerNotAvailable = "SERVER_NOT_AVAILABLE";
const std::string kOtpUserNotFound = "E_USER_NOT_FOUND";
const std::string kOtpTokensNotFound = "E_TOKENS_NOT_FOUND";
const std::string kOtpMessagingTokenNotFound = "E_MSG_TOKEN_NOT_FOUND_BY_SYSTEM_USER";
const std::string kOtpMessagingTokenDisabled = "E_MSG_TOKEN_DISABLED";

namespace {

const char* checkEndpoint(OtpMethod method)
{
    switch (method) {
    case OtpMethodOtp:
        return "/CheckOtpAuthAvailability";
    case OtpMethodSms:
        return "/CheckMessagingAuthAvailability";
    case OtpMethodPush:
        return "/CheckPushAuthAvailability";
    }
    return "";
}

// Refusals by cause over one round of probes. An identifier that fits none of the causes is not
// counted, so the sums may stay below 3 after three refusals; statusOf then ends at
// OtpRequestError.
struct ProbeCounts
{
    int user = 0;
    int token = 0;
    int server = 0;

    void count(const std::string& errorId)
    {
        if (errorId == kOtpUserNotFound || errorId == kOtpMessagingTokenNotFound) {
            ++user;
        } else if (errorId == kOtpTokensNotFound || errorId == kOtpMessagingTokenDisabled) {
            ++token;
        } else if (errorId == kOtpServerNotAvailable) {
            // The server was not found unreachable here, yet gave no usable verdict:
            // probeOtpMethods returns before counting when it is unreachable.
            ++server;
        }
    }

    bool allTokensBlocked() const
    {
        // True when the three refusals are about tokens or an unknown user, with at least one
        // about tokens. Token 2 and user 1 qualifies; token 2 and server 1 does not, since one
        // method's state is unknown.
        return token == 3 || (token == 2 && user == 1) || (token == 1 && user == 2);
    }
};

// The one time limit all probes share: what is left of it for the next.
class ProbeDeadline
{
public:
    // The end point is fixed once, on the steady clock, so a change of the system time neither
    // stretches nor cuts the limit.
    explicit ProbeDeadline(const OtpTimeouts& limits)
        : m_limits(limits)
        , m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.totalMs))
    {
    }

    // False when no time is left.
    bool remaining(OtpTimeouts& limits) const
    {
        // The cast drops fractions, so less than a whole millisecond counts as no time left.
        const long left = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(m_end - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            return false;
        }
        // With a connect limit of 3000 and 2000 ms left, both limits become 2000; with 8000 left,
        // connecting keeps its 3000. When nothing is left, limits is not touched.
        limits.totalMs = left;
        limits.connectMs = std::min(m_limits.connectMs, left);
        return true;
    }

private:
    OtpTimeouts m_limits;
    std::chrono::steady_clock::time_point m_end;
};

// Expects a round without an available method. At most three refusals are counted, so the tests
// exclude each other; a mix such as user 2 and server 1 matches none and becomes OtpRequestError.
int statusOf(const pam_handle_t* pamh, const ProbeCounts& counts, const std::string& pamUser)
{
    if (counts.user == 3) {
        moduleLog(pamh, LOG_INFO, "Для пользователя %s не настроена OTP аутентификация на сервере",
                  escapedForLog(pamUser).c_str());
        return OtpUserNotConfigured;
    }
    if (counts.allTokensBlocked()) {
        moduleLog(pamh, LOG_INFO, "Для пользователя %s заблокированы все токены", escapedForLog(pamUser).c_str());
        return OtpTokensBlocked;
    }
    if (counts.server == 3) {
        moduleLog(pamh, LOG_INFO, "OTP сервер не доступен");
        return OtpServerNotAvailable;
    }
    moduleLog(pamh, LOG_ERR, "Ошибка при запросе наличия у пользователя токенов");
    return OtpRequestError;
}

} // namespace

std::string checkOtpMethodAvailability(const OtpClient& client, const Json::Value& body, OtpMethod method,
                                       const OtpTimeouts& limits, bool& unreachable)
{
    Json::Value reply;
    const OtpPostOutcome outcome = client.postWithin(checkEndpoint(method), body, reply, limits);
    // Set before the reply is examined, so the caller gets a value on each path. A useless answer
    // leaves it false, and probing goes on with the next method.
    unreachable = outcome == OtpPostOutcome::Unreachable;
    if (outcome == OtpPostOutcome::Answered) {
        const OtpReply answer = OtpReply::fromJson(reply);
        if (answer.result == 1) {
            moduleLog(client.pamh(), LOG_INFO, "Ответ сервера на запрос доступности токена: токен доступен");
            return std::string();
        }
        // A refusal needs an identifier: returning an empty one would read as "available". A -1
        // without it, or another result, falls through to the error below.
        if (answer.result == -1 && !answer.errorId.empty()) {
            // The server's own words: escaped, so that it (or anyone on a
            // plain HTTP path) cannot forge log records.
            moduleLog(client.pamh(), LOG_INFO, "Ответ сервера на запрос доступности токена: %s",
                      escapedForLog(answer.error).c_str());
            return answer.errorId;
        }
    }
    moduleLog(client.pamh(), LOG_ERR, "Не удалось выполнить запрос на сервер OTP аутентификации");
    return kOtpServerNotAvailable;
}

std::vector<int> probeOtpMethods(const OtpClient& client, const std::string& serverUser,
                                 const std::string& systemId, const std::string& pamUser)
{
    Json::Value body(Json::objectValue);
    body["Username"] = serverUser;
    std::vector<int> available;
    ProbeCounts counts;
    const ProbeDeadline deadline(client.requestTimeouts());
    for (const OtpMethod method : { OtpMethodOtp, OtpMethodPush, OtpMethodSms }) {
        if (method == OtpMethodSms) {
            // The body is shared, so the field is added only when SMS comes up; as the last
            // method, it leaves the OTP and PUSH requests without it.
            body["SystemId"] = systemId;
        }
        OtpTimeouts limits {};
        // With no time left the request is skipped and limits stays zeroed; otherwise the call
        // below overwrites unreachable.
        bool unreachable = !deadline.remaining(limits);
        const std::string errorId =
            unreachable ? kOtpServerNotAvailable : checkOtpMethodAvailability(client, body, method, limits, unreachable);
        if (unreachable) {
            moduleLog(client.pamh(), LOG_INFO, "OTP сервер не доступен");
            // Methods found earlier are dropped too: OTP available and PUSH unreachable still
            // gives this status alone.
            return { OtpServerNotAvailable };
        }
        if (errorId.empty()) {
            available.push_back(method);
        } else {
            counts.count(errorId);
        }
    }
    if (!available.empty()) {
        return available;
    }
    // Methods are 0 to 2 and statuses 3 to 6, so a caller can tell them apart in the same vector.
    return { statusOf(client.pamh(), counts, pamUser) };
}
