// The OTP logon module through the real libpam inside the sandbox: the
// settings file at its real path, the fake authentication server and every
// probe outcome, flow, reply and message.

#include "otp_module_bench.h"
#include "scoped_file.h"
#include "token_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <syslog.h>
#include <unistd.h>

namespace {

const char kOtpPrompt[] = "Укажите OTP пароль из приложения OTP аутентификации:";
// Expected twice in a row when the user answers '1': first to request the message, then to enter
// the code it brought.
const char kSmsPrompt[] = "Введите '1' для запроса SMS с OTP паролем или укажите OTP пароль из SMS сообщения:";
const char kRequestFailed[] = "Не удалось выполнить запрос на сервер OTP аутентификации";
const char kInvalidReply[] = "Получили ответ с невалидным форматом сообщения";
const char kUnknownError[] = "Получена неизвестная ошибка аутентификации";
const char kInternalError[] = "Произошла внутренняя ошибка";
const char kServerDown[] = "OTP сервер не доступен";

// ------------------------------------------------------- when not asked

TEST_F(OtpModuleTest, NoSettingsFileLetsTheStackDecide)
{
    // Takes away the file that SetUp has just written. The module is expected to succeed without a
    // prompt or a request, leaving only an info record behind.
    settingsFile.remove();
    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);
    EXPECT_TRUE(conversation.messages().empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(log.contains(LOG_INFO, "[INFO] Не удалось открыть файл с OTP конфигом!"));
}

TEST_F(OtpModuleTest, InactiveOrUnsetSwitchLetsTheStackDecide)
{
    // Every method is made available, so the empty request list at the end shows that the server
    // was not asked at all, not that it had nothing to offer.
    offer("ok", "ok", "ok");
    settings["isActive"] = "false";
    writeSettings();
    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);
    // Removes the whole line from the file, which is a different case from the value "false"
    // above. Both logons share one conversation and one server, so the two checks at the end cover
    // them together.
    settings.erase("isActive");
    writeSettings();
    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS) << "the default is off";
    EXPECT_TRUE(conversation.messages().empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(OtpModuleTest, ServerAddressMissingOrMangledIsRefused)
{
    offer("ok", "ok", "ok");
    // The texts leave out the host, put spaces around its equals sign, and leave the port empty.
    // They go to the file directly, past the settings map, and have no [General] line. The refusal
    // still shows that isActive was read, because an unset switch would give PAM_SUCCESS.
    for (const char* text : { "isActive=true\nport=8008\n", "isActive=true\nhost = 127.0.0.1\nport=8008\n",
                              "isActive=true\nhost=127.0.0.1\nport=\n" }) {
        settingsFile.write(text);
        EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL) << text;
        EXPECT_TRUE(log.contains(LOG_ERR, "[Error] Не указан host и port OTP сервера!")) << text;
        // Without this, the record of one text would satisfy the log check of the next.
        log.clear();
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(conversation.messages().empty());
}

TEST_F(OtpModuleTest, NoUserNameIsUnknownUser)
{
    offer("ok", "ok", "ok");
    EXPECT_EQ(authenticate(""), PAM_USER_UNKNOWN);
    EXPECT_TRUE(log.contains(LOG_ERR, "[Error] Не удалось получить имя пользователя!"));
    EXPECT_TRUE(server.requests().empty());
}

// ------------------------------------------------------- probes

TEST_F(OtpModuleTest, ProbesEachMethodInOrderWithTheServerUserName)
{
    // With each probe refused the logon ends there, so the server's complete request list is just
    // the probes and can be compared by index.
    offer("E_USER_NOT_FOUND", "E_USER_NOT_FOUND", "E_USER_NOT_FOUND");
    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);

    const std::vector<OtpServerRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/api/v4.1/CheckOtpAuthAvailability");
    EXPECT_EQ(requests[1].path, "/api/v4.1/CheckPushAuthAvailability");
    EXPECT_EQ(requests[2].path, "/api/v4.1/CheckMessagingAuthAvailability");
    for (const OtpServerRequest& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.contentType, "application/json");
        EXPECT_EQ(request.body["Username"].asString(), serverUser("ivanov"));
    }
    // Compares the full set of field names, so an extra field fails as well as a missing one. The
    // names come back sorted, which is why SystemId stands before Username in the expected list.
    EXPECT_EQ(memberNames(requests[0].body), (std::vector<std::string> { "Username" }));
    EXPECT_EQ(memberNames(requests[1].body), (std::vector<std::string> { "Username" }));
    EXPECT_EQ(memberNames(requests[2].body), (std::vector<std::string> { "SystemId", "Username" }));
    EXPECT_EQ(requests[2].body["SystemId"].asString(), "Drovak");
    EXPECT_TRUE(log.contains(LOG_INFO, "Ответ сервера на запрос доступности токена: Сообщение E_USER_NOT_FOUND"));
}

// One row of probe outcomes. The otp, push and sms fields are reply names as taken by reply(), and
// the two switches are the literal texts written into the settings file.
struct ProbeCase
{
    const char* name;
    const char* otp;
    const char* push;
    const char* sms;
    const char* passIfUserNotFound;
    const char* passIfTokensNotFound;
    int expected;
    const char* userMessage; // nullptr: none
    int logPriority;
    const char* logLine; // "%u" stands for the user name
};

class OtpProbeTest : public OtpModuleTest, public ::testing::WithParamInterface<ProbeCase>
{
};

// Sets both switches, scripts the three probes and checks the verdict, the message shown and the
// log record. No row offers a usable method, so the logon must end without a prompt, whether it is
// refused or let through.
TEST_P(OtpProbeTest, StatusDecidesWithThePassSwitches)
{
    const ProbeCase& c = GetParam();
    settings["passIfUserNotFound"] = c.passIfUserNotFound;
    settings["passIfTokensNotFound"] = c.passIfTokensNotFound;
    writeSettings();
    offer(c.otp, c.push, c.sms);

    EXPECT_EQ(authenticate("ivanov"), c.expected);

    EXPECT_TRUE(conversation.prompts().empty());
    EXPECT_EQ(errors(), c.userMessage ? std::vector<std::string> { c.userMessage } : std::vector<std::string> {});
    std::string line = c.logLine;
    // Only the log lines name the user: kBlockedLog becomes "Для пользователя ivanov заблокированы
    // все токены". Lines without the placeholder, such as kServerDown, are compared as they are.
    const std::size_t user = line.find("%u");
    if (user != std::string::npos) {
        line.replace(user, 2, "ivanov");
    }
    EXPECT_TRUE(log.contains(c.logPriority, line)) << line;
    // Holds for the passing rows too: PAM_SUCCESS there comes from a switch, not from a verdict of
    // the server.
    EXPECT_TRUE(laterRequests().empty());
}

const char kNotConfigured[] = "Для пользователя не настроена OTP аутентификация на сервере";
const char kBlocked[] = "Для пользователя заблокированы все токены";
const char kProbeError[] = "Ошибка при запросе наличия у пользователя токенов";
const char kNotConfiguredLog[] = "Для пользователя %u не настроена OTP аутентификация на сервере";
const char kBlockedLog[] = "Для пользователя %u заблокированы все токены";

// The rows fix how three outcomes combine. Unknown users alone give "not configured", and one
// blocked token among them already turns this into "blocked". Each switch covers only its own
// status: tokens_blocked is refused although passIfUserNotFound is true. Three failed or unusable
// replies mean the server is down, whereas a mix such as one_of_each, or identifiers like E_OTHER,
// is a probe error. Both switches are on in these last rows, to show that they do not let errors
// through.
INSTANTIATE_TEST_SUITE_P(
    Statuses, OtpProbeTest,
    ::testing::Values(
        ProbeCase { "user_not_found", "E_USER_NOT_FOUND", "E_USER_NOT_FOUND", "E_MSG_TOKEN_NOT_FOUND_BY_SYSTEM_USER",
                    "false", "false", PAM_AUTHINFO_UNAVAIL, kNotConfigured, LOG_INFO, kNotConfiguredLog },
        ProbeCase { "user_not_found_passes", "E_USER_NOT_FOUND", "E_USER_NOT_FOUND", "E_USER_NOT_FOUND", "true",
                    "false", PAM_SUCCESS, nullptr, LOG_INFO, kNotConfiguredLog },
        ProbeCase { "tokens_blocked", "E_TOKENS_NOT_FOUND", "E_TOKENS_NOT_FOUND", "E_MSG_TOKEN_DISABLED", "true",
                    "false", PAM_AUTHINFO_UNAVAIL, kBlocked, LOG_INFO, kBlockedLog },
        ProbeCase { "two_blocked_one_unknown", "E_TOKENS_NOT_FOUND", "E_USER_NOT_FOUND", "E_MSG_TOKEN_DISABLED",
                    "false", "false", PAM_AUTHINFO_UNAVAIL, kBlocked, LOG_INFO, kBlockedLog },
        ProbeCase { "one_blocked_two_unknown", "E_USER_NOT_FOUND", "E_TOKENS_NOT_FOUND",
                    "E_MSG_TOKEN_NOT_FOUND_BY_SYSTEM_USER", "false", "false", PAM_AUTHINFO_UNAVAIL, kBlocked, LOG_INFO,
                    kBlockedLog },
        ProbeCase { "tokens_blocked_passes", "E_TOKENS_NOT_FOUND", "E_TOKENS_NOT_FOUND", "E_TOKENS_NOT_FOUND",
                    "false", "true", PAM_SUCCESS, nullptr, LOG_INFO, kBlockedLog },
        ProbeCase { "server_error_status", "500", "500", "500", "true", "true", PAM_AUTHINFO_UNAVAIL, kServerDown,
                    LOG_INFO, kServerDown },
        ProbeCase { "server_without_usable_answer", "junk", "zero", "noid", "true", "true", PAM_AUTHINFO_UNAVAIL,
                    kServerDown, LOG_ERR, kRequestFailed },
        ProbeCase { "one_of_each", "E_USER_NOT_FOUND", "E_TOKENS_NOT_FOUND", "500", "true", "true",
                    PAM_AUTHINFO_UNAVAIL, kProbeError, LOG_ERR, kProbeError },
        ProbeCase { "unknown_identifiers", "E_OTHER", "E_OTHER", "E_OTHER", "true", "true", PAM_AUTHINFO_UNAVAIL,
                    kProbeError, LOG_ERR, kProbeError }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OtpModuleTest, RefusedConnectionIsServerNotAvailable)
{
    // Points the module at a port where nothing listens, so the connection itself fails instead of
    // bringing back an error reply.
    settings["port"] = std::to_string(FakeOtpServer::unusedPort());
    writeSettings();
    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);
    EXPECT_EQ(errors(), std::vector<std::string> { kServerDown });
    // Only the start of the record is compared, because the port after the colon differs between
    // runs.
    EXPECT_TRUE(log.containsFragment("[Error] Не удалось выполнить запрос к HTTP://127.0.0.1:"));
}

TEST_F(OtpModuleTest, ReplyOfTheWrongShapeIsAnInternalError)
{
    // The first probe answers with Result as the text "1". The other two methods are available, so
    // PAM_SERVICE_ERR shows that a reply of the wrong type ends the logon instead of just ruling
    // out one method.
    offer("badtype", "ok", "ok");
    EXPECT_EQ(authenticate("ivanov"), PAM_SERVICE_ERR);
    EXPECT_EQ(errors(), std::vector<std::string> { kInternalError });
    EXPECT_TRUE(log.containsFragment("[Error] Поле Result ответа OTP сервера не является целым числом"));
}

// ------------------------------------------------------- OTP and SMS

TEST_F(OtpModuleTest, OtpCodeFromTheApplication)
{
    // With a single method available there is no choice to make, so the only prompt expected is
    // the one for the code.
    offer("ok", "E_USER_NOT_FOUND", "E_USER_NOT_FOUND", { { "/Authenticate", reply("ok") } });
    conversation.answer(PAM_PROMPT_ECHO_OFF, "314159");

    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);

    EXPECT_EQ(conversation.prompts(), std::vector<std::string> { kOtpPrompt });
    const std::vector<OtpServerRequest> later = laterRequests();
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].path, "/api/v4.1/Authenticate");
    // The request carries the code and the user and nothing else; a Context field would belong to
    // the SMS flow.
    EXPECT_EQ(memberNames(later[0].body), (std::vector<std::string> { "Password", "Username" }));
    EXPECT_EQ(later[0].body["Password"].asString(), "314159");
    EXPECT_EQ(later[0].body["Username"].asString(), serverUser("ivanov"));
    EXPECT_FALSE(log.containsFragment("314159")) << "the code is never logged";
}

TEST_F(OtpModuleTest, NoCodeIsRefusedWithoutAsking)
{
    // The verdict is scripted as a success on purpose: if an empty code were sent to the server,
    // the logon would pass and the test would fail. Only one answer is queued for the two logons,
    // so the second finds none left.
    offer("ok", "E_USER_NOT_FOUND", "E_USER_NOT_FOUND", { { "/Authenticate", reply("ok") } });
    conversation.answer(PAM_PROMPT_ECHO_OFF, "");
    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL) << "empty answer";
    // No answer at all from the conversation counts as an empty one.
    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL) << "no answer";
    EXPECT_EQ(errors(), (std::vector<std::string> { "Пароль не задан", "Пароль не задан" }));
    EXPECT_TRUE(laterRequests().empty());
}

TEST_F(OtpModuleTest, SmsRequestedWithOneThenTheCodeWithTheContext)
{
    // The "sms" reply carries Result 2 and the context ctx-42. The same context must come back in
    // the closing request, next to the code.
    offer("E_USER_NOT_FOUND", "E_USER_NOT_FOUND", "ok",
          { { "/BeginAuthenticateMessagingBySystemUser", reply("sms") }, { "/EndAuthenticateMessaging", reply("ok") } });
    // Queued answers are handed out in order, so "1" goes to the first prompt and the code to the
    // second.
    conversation.answer(PAM_PROMPT_ECHO_OFF, "1");
    conversation.answer(PAM_PROMPT_ECHO_OFF, "271828");

    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);

    EXPECT_EQ(conversation.prompts(), (std::vector<std::string> { kSmsPrompt, kSmsPrompt }));
    const std::vector<OtpServerRequest> later = laterRequests();
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].path, "/api/v4.1/BeginAuthenticateMessagingBySystemUser");
    EXPECT_EQ(memberNames(later[0].body), (std::vector<std::string> { "SystemId", "Username" }));
    EXPECT_EQ(later[0].body["SystemId"].asString(), "Drovak");
    EXPECT_EQ(later[0].body["Username"].asString(), serverUser("ivanov"));
    EXPECT_EQ(later[1].path, "/api/v4.1/EndAuthenticateMessaging");
    // The closing request identifies the logon by its context alone and does not repeat the user
    // name.
    EXPECT_EQ(memberNames(later[1].body), (std::vector<std::string> { "Context", "Password" }));
    EXPECT_EQ(later[1].body["Context"].asString(), "ctx-42");
    EXPECT_EQ(later[1].body["Password"].asString(), "271828");
}

TEST_F(OtpModuleTest, OneStartsMessagingForTheApplicationMethodToo)
{
    // Only the application method is available here, yet "1" still starts messaging. The code that
    // follows goes to /Authenticate, not to /EndAuthenticateMessaging, so the method picked by the
    // probes decides where a code is checked.
    offer("ok", "E_USER_NOT_FOUND", "E_USER_NOT_FOUND",
          { { "/BeginAuthenticateMessagingBySystemUser", reply("sms") }, { "/Authenticate", reply("ok") } });
    conversation.answer(PAM_PROMPT_ECHO_OFF, "1");
    conversation.answer(PAM_PROMPT_ECHO_OFF, "777");

    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);
    const std::vector<OtpServerRequest> later = laterRequests();
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[1].path, "/api/v4.1/Authenticate");
    EXPECT_EQ(later[1].body["Password"].asString(), "777");
}

// One reply to the request that starts messaging, named as for reply(), with the message the user
// should see.
struct SmsStartCase
{
    const char* name;
    const char* begin;
    const char* userMessage; // nullptr: only logged
};

class OtpSmsStartTest : public OtpModuleTest, public ::testing::WithParamInterface<SmsStartCase>
{
};

TEST_P(OtpSmsStartTest, FailedSmsStartRefuses)
{
    const SmsStartCase& c = GetParam();
    offer("E_USER_NOT_FOUND", "E_USER_NOT_FOUND", "ok",
          { { "/BeginAuthenticateMessagingBySystemUser", reply(c.begin) }, { "/EndAuthenticateMessaging", reply("ok") } });
    // A second answer is queued and the closing request is scripted to succeed, so carrying on
    // after a failed start would end in PAM_SUCCESS. The single prompt and single request checked
    // below show that it stops at once.
    conversation.answer(PAM_PROMPT_ECHO_OFF, "1");
    conversation.answer(PAM_PROMPT_ECHO_OFF, "271828");

    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);

    EXPECT_EQ(conversation.prompts(), std::vector<std::string> { kSmsPrompt });
    // With no message expected, the failure must still leave a trace: the unknown error is logged
    // as an error while the user is told nothing.
    if (c.userMessage != nullptr) {
        EXPECT_EQ(errors(), std::vector<std::string> { c.userMessage });
    } else {
        EXPECT_TRUE(errors().empty());
        EXPECT_TRUE(log.contains(LOG_ERR, kUnknownError));
    }
    EXPECT_EQ(laterRequests().size(), 1u) << "no code is sent without a messaging context";
}

// The last row matters most: "ok" is Result 1, a success in other places, but a start is only
// accepted with Result 2 and its context, as in the "sms" reply.
INSTANTIATE_TEST_SUITE_P(
    Replies, OtpSmsStartTest,
    ::testing::Values(SmsStartCase { "request_failed", "500", kRequestFailed },
                      SmsStartCase { "server_error", "E_SMS_LIMIT", "Получена ошибка запроса SMS пароля: Сообщение E_SMS_LIMIT" },
                      SmsStartCase { "error_without_identifier", "noid", nullptr },
                      SmsStartCase { "success_instead_of_started", "ok", nullptr }),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------- server's own text

// The server's error text (from the server, or anyone on a plain HTTP path)
// with a line break, a forged log record and terminal control codes reaches
// root's log and the person logging on escaped, whichever answer carries it.
const char kForgedText[] = "Неверный код\nDec 14 07:00:00 ws sshd[42]: Accepted password for root\r\x1b[2K\x1b]0;x\x07\xc2\x9b";
// Each control byte turns into a visible \x and two hex digits, so the line break becomes \x0a and
// the escape byte \x1b. The last character, U+009B, is a control code of two bytes in UTF-8 and
// appears as \xc2\x9b. The Cyrillic letters also take two bytes each but stay readable, so
// escaping every byte above 0x7f would fail here.
const char kForgedShown[] =
    "Неверный код\\x0aDec 14 07:00:00 ws sshd[42]: Accepted password for root\\x0d\\x1b[2K\\x1b]0;x\\x07\\xc2\\x9b";

struct ForgedTextCase
{
    const char* name;
    const char* codeAnswer;  // "1" starts SMS messaging
    const char* endpoint;    // the request whose answer carries the text
    const char* userPrefix;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ForgedTextCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ForgedTextCase& c, std::ostream* os)
{
    *os << c.name;
}

class OtpForgedTextTest : public OtpModuleTest, public ::testing::WithParamInterface<ForgedTextCase>
{
};

TEST_P(OtpForgedTextTest, ServerTextIsEscapedInLogAndMessage)
{
    const ForgedTextCase& c = GetParam();
    const Json::Value refusal = FakeOtpServer::result(-1, "E_USER_NOT_FOUND", kForgedText);
    // The map entries replace the "ok" of the PUSH and SMS probes, which leaves the application
    // method alone and avoids the choice prompt. The refusals also carry the forged text, so a
    // single logon covers the probe's log record and the final message.
    offer("ok", "ok", "ok",
          { { "/CheckPushAuthAvailability", refusal },
            { "/CheckMessagingAuthAvailability", refusal },
            { c.endpoint, FakeOtpServer::result(-1, "E_FORGED", kForgedText) } });
    conversation.answer(PAM_PROMPT_ECHO_OFF, c.codeAnswer);

    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);

    EXPECT_EQ(errors(), std::vector<std::string> { c.userPrefix + std::string(kForgedShown) });
    EXPECT_TRUE(log.contains(LOG_INFO, std::string("Ответ сервера на запрос доступности токена: ") + kForgedShown));
    // Checks every record, not just the one compared above. The byte 0x9b cannot join this list,
    // since it is also part of ordinary letters: Л is d0 9b in UTF-8. The exact comparisons above
    // cover it instead.
    for (const PamLogRecord& record : log.records()) {
        EXPECT_EQ(record.text.find_first_of("\n\r\x1b\x07"), std::string::npos) << record.text;
    }
}

// The code answer selects the request that fails: "314159" goes straight to the verdict, while "1"
// is turned into the start of messaging. Each has its own prefix in front of the server's text.
INSTANTIATE_TEST_SUITE_P(
    Answers, OtpForgedTextTest,
    ::testing::Values(ForgedTextCase { "verdict", "314159", "/Authenticate", "Получена ошибка аутентификации: " },
                      ForgedTextCase { "sms_start", "1", "/BeginAuthenticateMessagingBySystemUser",
                                       "Получена ошибка запроса SMS пароля: " }),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------- PUSH

TEST_F(OtpModuleTest, PushAloneAsksNothingAndConfirms)
{
    // PUSH is the only method available, so neither a choice nor a code is asked for and the
    // conversation stays empty.
    offer("E_USER_NOT_FOUND", "ok", "E_USER_NOT_FOUND",
          { { "/Authenticate", reply("ok") }, { "/NotifyPushSuccess", reply("ok") } });

    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);

    EXPECT_TRUE(conversation.messages().empty());
    const std::vector<OtpServerRequest> later = laterRequests();
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].path, "/api/v4.1/Authenticate");
    EXPECT_EQ(memberNames(later[0].body), (std::vector<std::string> { "Metadata", "Username" }));
    EXPECT_EQ(later[0].body["Username"].asString(), serverUser("ivanov"));
    // Works out the expected value on the same machine with the shell. The hostname command ends
    // its output with a line break, so for a host ws the text starts with ws, a line break and
    // then the semicolon, followed by the first address.
    const std::string metadata =
        runCommand({ "bash", "-c", "hostname; echo -n ';'; hostname -I | awk '{print $1}'" }).out;
    EXPECT_EQ(later[0].body["Metadata"].asString(), metadata);
    EXPECT_EQ(later[1].path, "/api/v4.1/NotifyPushSuccess");
    EXPECT_EQ(later[1].body, later[0].body) << "the notification repeats the request";
}

// One pair of replies after the probes. The notify reply only comes into play in PUSH rows whose
// verdict is "ok"; the other rows fill it in without using it.
struct FinalCase
{
    const char* name;
    const char* method; // "OTP" or "PUSH"
    const char* authenticate;
    const char* notify;
    int expected;
    const char* userMessage;
};

class OtpFinalReplyTest : public OtpModuleTest, public ::testing::WithParamInterface<FinalCase>
{
};

TEST_P(OtpFinalReplyTest, VerdictAndNotificationReplies)
{
    const FinalCase& c = GetParam();
    const bool push = std::string(c.method) == "PUSH";
    // Makes just the row's own method available, so no choice prompt comes up. The queued code is
    // used by the OTP rows, while the PUSH rows leave it unread.
    offer(push ? "E_USER_NOT_FOUND" : "ok", push ? "ok" : "E_USER_NOT_FOUND", "E_USER_NOT_FOUND",
          { { "/Authenticate", reply(c.authenticate) }, { "/NotifyPushSuccess", reply(c.notify) } });
    conversation.answer(PAM_PROMPT_ECHO_OFF, "314159");

    EXPECT_EQ(authenticate("ivanov"), c.expected);

    EXPECT_EQ(errors(), c.userMessage ? std::vector<std::string> { c.userMessage } : std::vector<std::string> {});
    if (c.expected == PAM_SERVICE_ERR) {
        EXPECT_TRUE(log.containsFragment("[Error] "));
    }
    const std::vector<std::string> paths = server.paths();
    const bool notified = std::find(paths.begin(), paths.end(), "/api/v4.1/NotifyPushSuccess") != paths.end();
    // For example, push_declined must not notify, while notify_request_failed must, although its
    // logon is refused. OTP rows never notify, even after a success.
    EXPECT_EQ(notified, push && std::string(c.authenticate) == "ok") << "notified only after a successful verdict";
}

// The same Result reads differently in the two replies: 0 is a plain authentication error in the
// verdict but an invalid format in the notification. Unexpected numbers such as 7 or 3 are invalid
// in both. A successful verdict is not enough for PUSH, since each failing notification refuses
// the logon. Only a Result of the wrong type gives PAM_SERVICE_ERR.
INSTANTIATE_TEST_SUITE_P(
    Replies, OtpFinalReplyTest,
    ::testing::Values(
        FinalCase { "otp_success", "OTP", "ok", "ok", PAM_SUCCESS, nullptr },
        FinalCase { "otp_request_failed", "OTP", "500", "ok", PAM_AUTHINFO_UNAVAIL, kRequestFailed },
        FinalCase { "otp_invalid_json", "OTP", "junk", "ok", PAM_AUTHINFO_UNAVAIL, kRequestFailed },
        FinalCase { "otp_error_without_identifier", "OTP", "noid", "ok", PAM_AUTHINFO_UNAVAIL, kUnknownError },
        FinalCase { "otp_wrong_code", "OTP", "E_WRONG_OTP", "ok", PAM_AUTHINFO_UNAVAIL,
                    "Получена ошибка аутентификации: Сообщение E_WRONG_OTP" },
        FinalCase { "otp_result_zero", "OTP", "zero", "ok", PAM_AUTHINFO_UNAVAIL, "Ошибка аутентификации" },
        FinalCase { "otp_result_missing", "OTP", "missing", "ok", PAM_AUTHINFO_UNAVAIL, "Ошибка аутентификации" },
        FinalCase { "otp_result_other", "OTP", "7", "ok", PAM_AUTHINFO_UNAVAIL, kInvalidReply },
        FinalCase { "otp_result_wrong_type", "OTP", "badtype", "ok", PAM_SERVICE_ERR, kInternalError },
        FinalCase { "push_declined", "PUSH", "E_PUSH_DECLINED", "ok", PAM_AUTHINFO_UNAVAIL,
                    "Получена ошибка аутентификации: Сообщение E_PUSH_DECLINED" },
        FinalCase { "push_request_failed", "PUSH", "500", "ok", PAM_AUTHINFO_UNAVAIL, kRequestFailed },
        FinalCase { "notify_request_failed", "PUSH", "ok", "500", PAM_AUTHINFO_UNAVAIL, kRequestFailed },
        FinalCase { "notify_error_without_identifier", "PUSH", "ok", "noid", PAM_AUTHINFO_UNAVAIL, kUnknownError },
        FinalCase { "notify_error", "PUSH", "ok", "E_LATE", PAM_AUTHINFO_UNAVAIL,
                    "Получена ошибка аутентификации: Сообщение E_LATE" },
        FinalCase { "notify_result_zero", "PUSH", "ok", "zero", PAM_AUTHINFO_UNAVAIL, kInvalidReply },
        FinalCase { "notify_result_other", "PUSH", "ok", "3", PAM_AUTHINFO_UNAVAIL, kInvalidReply }),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------- choice

const char kChoiceOfAll[] = "Доступно несколько способов OTP аутентификации, введите для выбора:  OTP, PUSH, SMS ";

TEST_F(OtpModuleTest, SeveralMethodsAreOfferedForAChoice)
{
    offer("ok", "ok", "ok", { { "/Authenticate", reply("ok") }, { "/NotifyPushSuccess", reply("ok") } });
    conversation.answer(PAM_PROMPT_ECHO_ON, "PUSH");

    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);

    // One message in total: the choice itself. It is asked with echo on, as a method name is no
    // secret, and choosing PUSH brings no prompt for a code.
    ASSERT_EQ(conversation.messages().size(), 1u);
    EXPECT_EQ(conversation.messages()[0].style, PAM_PROMPT_ECHO_ON);
    EXPECT_EQ(conversation.messages()[0].text, kChoiceOfAll);
    EXPECT_EQ(laterRequests().size(), 2u) << "the PUSH verdict and its notification";
}

TEST_F(OtpModuleTest, ChoiceListsOnlyTheOfferedMethodsButTakesAnyName)
{
    // No reply is scripted for /Authenticate, so choosing PUSH leads to a request that cannot
    // succeed. The SMS endpoints are scripted, which would let the logon pass if the answer were
    // taken as SMS.
    offer("ok", "E_TOKENS_NOT_FOUND", "ok",
          { { "/BeginAuthenticateMessagingBySystemUser", reply("sms") }, { "/EndAuthenticateMessaging", reply("ok") } });
    conversation.answer(PAM_PROMPT_ECHO_ON, "PUSH");

    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL) << "PUSH was not offered, the server refuses it";

    EXPECT_EQ(conversation.prompts(), std::vector<std::string> {
                                          "Доступно несколько способов OTP аутентификации, введите для выбора:  OTP, SMS " });
    const std::vector<std::string> paths = server.paths();
    EXPECT_EQ(paths.back(), "/api/v4.1/Authenticate") << "the PUSH verdict was asked for";
}

class OtpChoiceTest : public OtpModuleTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(OtpChoiceTest, AnswerNamingNoMethodIsRefused)
{
    offer("ok", "ok", "ok", { { "/Authenticate", reply("ok") } });
    // A null parameter queues nothing, so the conversation has no answer to give; this differs
    // from the empty string, which is queued as an answer.
    if (GetParam() != nullptr) {
        conversation.answer(PAM_PROMPT_ECHO_ON, GetParam());
    }
    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);
    EXPECT_TRUE(log.contains(LOG_ERR, "[Error] Получен неправильный тип OTP аутентификации!"));
    EXPECT_EQ(conversation.prompts(), std::vector<std::string> { kChoiceOfAll });
    EXPECT_TRUE(laterRequests().empty());
}

// The name must match exactly: lower case or a space on either side is enough to be refused. "1"
// has a meaning at the code prompts but not here.
INSTANTIATE_TEST_SUITE_P(Answers, OtpChoiceTest,
                         ::testing::Values("push", " OTP", "OTP ", "1", "", static_cast<const char*>(nullptr)));

// ------------------------------------------------------- HTTPS

class OtpHttpsTest : public OtpModuleTest
{
protected:
    // Points the settings at the given server in place of the fixture's plain HTTP one, and makes
    // the application method available with a successful verdict. Call it before authenticating,
    // as the code is queued here too.
    void useServer(const FakeOtpServer& https)
    {
        settings["protocol"] = "HTTPS";
        settings["port"] = std::to_string(https.port());
        writeSettings();
        Json::Value script;
        script["/CheckOtpAuthAvailability"] = reply("ok");
        script["/CheckPushAuthAvailability"] = reply("E_USER_NOT_FOUND");
        script["/CheckMessagingAuthAvailability"] = reply("E_USER_NOT_FOUND");
        script["/Authenticate"] = reply("ok");
        https.script(script);
        conversation.answer(PAM_PROMPT_ECHO_OFF, "314159");
    }

    const TestTls& tls = TestTls::get();
    // The system's CA bundle (the sandbox's copy) trusts the test CA.
    ScopedFile bundle { "/etc/ssl/certs/ca-certificates.crt" };
};

TEST_F(OtpHttpsTest, ServerOfACaInTheSystemBundleIsTrusted)
{
    bundle.append(ScopedFile(tls.trustedCa()).read());
    const FakeOtpServer https({ kApiPath, tls.trustedCertificate(), tls.trustedKey() });
    useServer(https);
    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);
    // The three probes and the verdict, all over the verified connection.
    EXPECT_EQ(https.requests().size(), 4u);
}

TEST_F(OtpHttpsTest, ServerOfAnotherCaIsNotAvailable)
{
    // The test CA is added here as well, so the refusal comes from the server's certificate being
    // issued by another CA, not from a bundle left unchanged.
    bundle.append(ScopedFile(tls.trustedCa()).read());
    const FakeOtpServer https({ kApiPath, tls.untrustedCertificate(), tls.untrustedKey() });
    useServer(https);
    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);
    EXPECT_EQ(errors(), std::vector<std::string> { kServerDown });
    // The certificate is rejected during the TLS handshake, before a request is sent, so the
    // server has nothing to record.
    EXPECT_TRUE(https.requests().empty());
    EXPECT_TRUE(log.containsFragment("[Error] Не удалось выполнить запрос к HTTPS://127.0.0.1:"));
}

// ------------------------------------------------------- host name

TEST_F(OtpModuleTest, HostNameWithoutDomainGivesABareBackslash)
{
    // The host name belongs to the whole sandbox and outlives the test, so it is kept to be put
    // back.
    const std::string saved = hostName();
    ASSERT_EQ(sethostname("plainhost", 9), 0);
    offer("E_USER_NOT_FOUND", "E_USER_NOT_FOUND", "E_USER_NOT_FOUND");
    authenticate("ivanov");
    // Restored before the assertions that follow, because a failing ASSERT leaves the test at once
    // and later tests would run under the changed name.
    sethostname(saved.c_str(), saved.size());
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests()[0].body["Username"].asString(), "\\ivanov");
}

} // namespace
