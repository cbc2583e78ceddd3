/*
 * Asks the authentication server in turn whether OTP, PUSH and SMS are open to a user, and returns
 * the open methods or a single status explaining why there are none. The three requests are made
 * whatever the earlier answers were. checkOtpMethodAvailability reduces each reply to an error
 * identifier, ProbeCounts sorts the identifiers by cause, and statusOf picks the status from those
 * counts.
 */
#include "otp_probe.h"

#include "module_log.h"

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

// Sorts refusals by cause. An identifier outside the known ones raises no count, which makes the
// sum fall short of 3 and leads statusOf to OtpRequestError.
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
            ++server;
        }
    }

    bool allTokensBlocked() const
    {
        // Needs three refusals that concern tokens or an unknown user, at least one of them
        // tokens. Token 1 and user 2 is a match; three times user is not, and statusOf handles
        // that case first.
        return token == 3 || (token == 2 && user == 1) || (token == 1 && user == 2);
    }
};

int statusOf(const ProbeCounts& counts, const std::string& pamUser)
{
    if (counts.user == 3) {
        moduleLog(LOG_INFO, "Для пользователя %s не настроена OTP аутентификация на сервере", pamUser.c_str());
        return OtpUserNotConfigured;
    }
    if (counts.allTokensBlocked()) {
        moduleLog(LOG_INFO, "Для пользователя %s заблокированы все токены", pamUser.c_str());
        return OtpTokensBlocked;
    }
    // Reached only when none of the three requests brought a usable answer. A single failure
    // beside two unknown-user replies gives OtpRequestError instead.
    if (counts.server == 3) {
        moduleLog(LOG_INFO, "OTP сервер не доступен");
        return OtpServerNotAvailable;
    }
    moduleLog(LOG_ERR, "Ошибка при запросе наличия у пользователя токенов");
    return OtpRequestError;
}

} // namespace

std::string checkOtpMethodAvailability(const OtpClient& client, const Json::Value& body, OtpMethod method)
{
    Json::Value reply;
    if (client.post(checkEndpoint(method), body, reply)) {
        const OtpReply answer = OtpReply::fromJson(reply);
        if (answer.result == 1) {
            moduleLog(LOG_INFO, "Ответ сервера на запрос доступности токена: токен доступен");
            return std::string();
        }
        // An empty identifier would tell the caller that the method is available, so a -1 without
        // one is treated like a failed request.
        if (answer.result == -1 && !answer.errorId.empty()) {
            moduleLog(LOG_INFO, "Ответ сервера на запрос доступности токена: %s", answer.error.c_str());
            return answer.errorId;
        }
    }
    moduleLog(LOG_ERR, "Не удалось выполнить запрос на сервер OTP аутентификации");
    return kOtpServerNotAvailable;
}

std::vector<int> probeOtpMethods(const OtpClient& client, const std::string& serverUser,
                                 const std::string& systemId, const std::string& pamUser)
{
    Json::Value body(Json::objectValue);
    body["Username"] = serverUser;
    std::vector<int> available;
    ProbeCounts counts;
    for (const OtpMethod method : { OtpMethodOtp, OtpMethodPush, OtpMethodSms }) {
        if (method == OtpMethodSms) {
            // Added to the shared body just before the last request, so the OTP and PUSH requests
            // do not carry it.
            body["SystemId"] = systemId;
        }
        const std::string errorId = checkOtpMethodAvailability(client, body, method);
        if (errorId.empty()) {
            available.push_back(method);
        } else {
            counts.count(errorId);
        }
    }
    if (!available.empty()) {
        return available;
    }
    // The status takes the place of the methods in the list; its values start at 3, above the
    // highest method, 2.
    return { statusOf(counts, pamUser) };
}
