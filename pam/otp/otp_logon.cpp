/*
 * Takes one user through an OTP logon and ends in a PAM result. run() probes what the server
 * offers, handles a lone status through refuseByStatus(), lets the user pick among several methods
 * and calls authenticateWith(). That asks for a code where the method needs one, posts the request
 * and judges the reply; PUSH adds a second request. The SMS steps share state through the
 * settings: beginSmsMessaging() stores the messagingContext there and authenticateBody() reads it,
 * so the prompt must come before the body.
 */
#include "otp_logon.h"

#include "module_log.h"
#include "otp_conversation.h"
#include "otp_host.h"

#include <security/pam_appl.h>

namespace {

const char kRequestFailed[] = "Не удалось выполнить запрос на сервер OTP аутентификации";
const char kUnknownError[] = "Получена неизвестная ошибка аутентификации";
const char kInvalidReply[] = "Получили ответ с невалидным форматом сообщения";

// chooseMethod() both shows these words to the user and compares the typed answer with them, so a
// change here alters what has to be typed.
const char* methodName(int method)
{
    switch (method) {
    case OtpMethodOtp:
        return "OTP";
    case OtpMethodSms:
        return "SMS";
    case OtpMethodPush:
        return "PUSH";
    }
    return "";
}

struct MethodSteps
{
    const char* endpoint;
    const char* prompt; // nullptr: no code is typed
};

MethodSteps stepsOf(OtpMethod method)
{
    switch (method) {
    case OtpMethodOtp:
        return { "/Authenticate", "Укажите OTP пароль из приложения OTP аутентификации:" };
    case OtpMethodSms:
        return { "/EndAuthenticateMessaging",
                 "Введите '1' для запроса SMS с OTP паролем или укажите OTP пароль из SMS сообщения:" };
    case OtpMethodPush:
        break;
    }
    // PUSH shares the endpoint of OTP; the null prompt makes authenticateWith() skip the question
    // for a code.
    return { "/Authenticate", nullptr };
}

// The verdict of a final request: true for success, else the user is told
// why. zeroResultText is the text for a reply without a result.
bool judgeVerdict(const ModuleContext& context, bool answered, const Json::Value& reply, const char* zeroResultText)
{
    if (!answered) {
        tellUser(context, kRequestFailed);
        return false;
    }
    // This throws for a malformed reply, and nothing here catches it, so the exception passes
    // through run() to its caller.
    const OtpReply verdict = OtpReply::fromJson(reply);
    if (verdict.result == 1) {
        return true;
    }
    // The server's own text is shown only if an ErrorId came with it, and is escaped because it
    // arrives from outside.
    if (verdict.result == -1) {
        tellUser(context, verdict.errorId.empty() ? std::string(kUnknownError)
                                               : "Получена ошибка аутентификации: " + escapedForLog(verdict.error));
    } else {
        // A 0, which also stands for an absent Result, gets the caller's text; any other number
        // counts as an invalid reply. That includes 2, which is a success only in
        // beginSmsMessaging().
        tellUser(context, verdict.result == 0 ? zeroResultText : kInvalidReply);
    }
    return false;
}

} // namespace

// Members are initialised in the order the class declares them, and m_serverUser is built from
// m_pamUser, so m_pamUser has to be declared first. The parameter itself has been moved from by
// then.
OtpLogon::OtpLogon(const ModuleContext& context, OtpSettings& settings, const OtpClient& client,
                   std::string pamUser)
    : m_context(context)
    , m_pamh(context.pamh)
    , m_settings(settings)
    , m_client(client)
    , m_pamUser(std::move(pamUser))
    , m_serverUser(otpServerUserName(m_pamUser))
{
}

int OtpLogon::run()
{
    if (m_settings.value("host").empty() || m_settings.value("port").empty()) {
        moduleLog(m_pamh, LOG_ERR, "[Error] Не указан host и port OTP сервера!");
        return PAM_AUTHINFO_UNAVAIL;
    }
    const std::vector<int> probed = probeOtpMethods(m_client, m_serverUser, m_settings.value("systemId"), m_pamUser);
    // Values from OtpUserNotConfigured upwards are statuses and lower ones are methods, so the
    // method numbers must stay below it. A single method is used without asking the user.
    if (probed.size() == 1 && probed.front() >= OtpUserNotConfigured) {
        return refuseByStatus(probed.front());
    }
    OtpMethod method = static_cast<OtpMethod>(probed.front());
    if (probed.size() > 1 && !chooseMethod(probed, method)) {
        moduleLog(m_pamh, LOG_ERR, "[Error] Получен неправильный тип OTP аутентификации!");
        return PAM_AUTHINFO_UNAVAIL;
    }
    return authenticateWith(method);
}

// Only two statuses can end in PAM_SUCCESS, each through its own setting and without any code or
// message. A server that is not available refuses the logon whatever the settings say.
int OtpLogon::refuseByStatus(int status) const
{
    switch (status) {
    case OtpUserNotConfigured:
        if (m_settings.isTrue("passIfUserNotFound")) {
            return PAM_SUCCESS;
        }
        tellUser(m_context, "Для пользователя не настроена OTP аутентификация на сервере");
        break;
    case OtpTokensBlocked:
        if (m_settings.isTrue("passIfTokensNotFound")) {
            return PAM_SUCCESS;
        }
        tellUser(m_context, "Для пользователя заблокированы все токены");
        break;
    case OtpServerNotAvailable:
        tellUser(m_context, "OTP сервер не доступен");
        break;
    default:
        tellUser(m_context, "Ошибка при запросе наличия у пользователя токенов");
        break;
    }
    return PAM_AUTHINFO_UNAVAIL;
}

bool OtpLogon::chooseMethod(const std::vector<int>& available, OtpMethod& method) const
{
    std::string list;
    for (const int offered : available) {
        list += std::string(" ") + methodName(offered) + ",";
    }
    // Drops the comma after the last name, turning " OTP, SMS," into " OTP, SMS". The list cannot
    // be empty, as run() calls this only for more than one method.
    list.pop_back();
    const SecretString answer = askUser(
        m_pamh, PAM_PROMPT_ECHO_ON, "Доступно несколько способов OTP аутентификации, введите для выбора: " + list + " ");
    for (const OtpMethod candidate : { OtpMethodOtp, OtpMethodSms, OtpMethodPush }) {
        if (answer == methodName(candidate)) {
            method = candidate;
            return true;
        }
    }
    return false;
}

int OtpLogon::authenticateWith(OtpMethod method)
{
    const MethodSteps steps = stepsOf(method);
    SecretString code;
    if (steps.prompt != nullptr) {
        code = promptOtpPassword(steps.prompt);
        // No message is needed here: promptOtpPassword() has already told the user or written to
        // the log.
        if (code.empty()) {
            return PAM_AUTHINFO_UNAVAIL;
        }
    }
    // Built after the prompt, since an SMS requested there replaces the messagingContext that goes
    // into this body.
    const Json::Value body = authenticateBody(method, code);
    if (!sendOtpAuthenticate(body, steps.endpoint, method == OtpMethodPush)) {
        return PAM_AUTHINFO_UNAVAIL;
    }
    // A confirmed PUSH is not enough: the server must also accept this second request, which
    // repeats the same user and metadata, or the logon is refused.
    if (method == OtpMethodPush && !notifyPushSuccess(body)) {
        return PAM_AUTHINFO_UNAVAIL;
    }
    return PAM_SUCCESS;
}

Json::Value OtpLogon::authenticateBody(OtpMethod method, const SecretString& code) const
{
    Json::Value body(Json::objectValue);
    switch (method) {
    case OtpMethodOtp:
        body["Password"] = code.c_str();
        body["Username"] = m_serverUser;
        break;
    case OtpMethodSms:
        body["Password"] = code.c_str();
        body["Context"] = m_settings.value("messagingContext");
        break;
    case OtpMethodPush:
        body["Username"] = m_serverUser;
        body["Metadata"] = otpMetadata();
        break;
    }
    return body;
}

// Asks until something other than "1" is entered. The answers "1", "1", "482915" request two SMS
// messages and return 482915; an empty result means that the logon should stop.
SecretString OtpLogon::promptOtpPassword(const std::string& prompt)
{
    for (;;) {
        SecretString answer = askUser(m_pamh, PAM_PROMPT_ECHO_OFF, prompt);
        if (answer.empty()) {
            tellUser(m_context, "Пароль не задан");
            return answer;
        }
        if (!(answer == "1")) {
            return answer;
        }
        if (!beginSmsMessaging()) {
            return SecretString();
        }
    }
}

bool OtpLogon::beginSmsMessaging()
{
    Json::Value body(Json::objectValue);
    body["SystemId"] = m_settings.value("systemId");
    body["Username"] = m_serverUser;
    Json::Value reply;
    if (!m_client.post("/BeginAuthenticateMessagingBySystemUser", body, reply)) {
        tellUser(m_context, kRequestFailed);
        return false;
    }
    const OtpReply answer = OtpReply::fromJson(reply);
    // Here 2 is the success value. Response replaces any earlier messagingContext and goes back to
    // the server as Context together with the code.
    if (answer.result == 2) {
        m_settings.set("messagingContext", answer.response);
        return true;
    }
    // An error without an ErrorId, or any other result, goes to the log only.
    if (answer.result == -1 && !answer.errorId.empty()) {
        tellUser(m_context, "Получена ошибка запроса SMS пароля: " + escapedForLog(answer.error));
    } else {
        moduleLog(m_pamh, LOG_ERR, "%s", kUnknownError);
    }
    return false;
}

bool OtpLogon::sendOtpAuthenticate(const Json::Value& body, const std::string& endpoint, bool waitForUser) const
{
    Json::Value reply;
    const bool answered = waitForUser ? m_client.postWaitingForUser(endpoint, body, reply)
                                      : m_client.post(endpoint, body, reply);
    // After a failed post the reply is not looked at, because judgeVerdict() checks answered
    // first.
    return judgeVerdict(m_context, answered, reply, "Ошибка аутентификации");
}

bool OtpLogon::notifyPushSuccess(const Json::Value& body) const
{
    Json::Value reply;
    const bool answered = m_client.post("/NotifyPushSuccess", body, reply);
    // A reply without a result is reported as invalid here, while sendOtpAuthenticate() reports it
    // as an authentication error.
    return judgeVerdict(m_context, answered, reply, kInvalidReply);
}
