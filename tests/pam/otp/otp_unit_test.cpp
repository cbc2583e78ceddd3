// The OTP module's parts on their own: the settings reader, the server's
// reply, the HTTP client against the fake server (time-outs, protocols,
// environment), the machine description, certificates and the finder's
// matching and configuration readers.

#include "fake_otp_server.h"
#include "module_log.h"
#include "otp_certificate.h"
#include "otp_client.h"
#include "otp_host.h"
#include "otp_probe.h"
#include "otp_settings.h"
#include "pam_syslog_capture.h"
#include "temp_dir.h"
#include "test_certificates.h"
#include "token_object_finder.h"
#include "profile_writer.h"
#include "token_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <syslog.h>

namespace {

// ---------------------------------------------------------------- settings

struct SettingsCase
{
    // Goes into the generated test's name through the lambda of the suite below, so it must be
    // unique and use nothing but letters, digits and underscores.
    const char* name;
    // The whole settings file as one string, line ends included, since blanks and empty lines are
    // part of what is tested.
    const char* text;
    const char* key;
    const char* expected;
};

// Each case starts from a newly built OtpSettings, so one row's keys cannot leak into another.
class OtpSettingsTest : public ::testing::TestWithParam<SettingsCase>
{
};

TEST_P(OtpSettingsTest, ReadsTheValueAsWritten)
{
    const SettingsCase& c = GetParam();
    std::istringstream in(c.text);
    // The object carries defaults before anything is parsed: with empty text, isActive still reads
    // "false". Rows whose line is ignored rely on this, as they expect the default back and not an
    // empty string.
    OtpSettings settings;
    parseOtpConfig(in, settings);
    EXPECT_EQ(settings.value(c.key), c.expected);
}

// A line is cut at its first '=' and nothing is trimmed but the blanks ahead of the key. So "host
// = otp" stores " otp" under "host " with the trailing blank, and "host" stays empty. A section
// header does not scope the keys after it: "port=1", "[Other]", "port=2" leaves a single port,
// "2".
INSTANTIATE_TEST_SUITE_P(
    Lines, OtpSettingsTest,
    ::testing::Values(
        SettingsCase { "plain", "[General]\nhost=otp.example.com\nport=8008\n", "host", "otp.example.com" },
        SettingsCase { "defaults_without_file_keys", "", "isActive", "false" },
        SettingsCase { "absent_key_is_empty", "host=a\n", "passIfUserNotFound", "" },
        SettingsCase { "leading_blank_lines_and_spaces", "\n\n   \t port=8008\n", "port", "8008" },
        SettingsCase { "blank_before_equals_makes_another_key", "host = otp\n", "host", "" },
        SettingsCase { "key_keeps_its_trailing_blank", "host = otp\n", "host ", " otp" },
        SettingsCase { "quotes_and_escapes_kept", "systemId=\"Drovak, main\\\\x\"\n", "systemId",
                       "\"Drovak, main\\\\x\"" },
        SettingsCase { "value_keeps_trailing_blanks", "port=8008  \n", "port", "8008  " },
        SettingsCase { "only_first_equals_splits", "currentPathToApiEndpoint=/a=b\n", "currentPathToApiEndpoint",
                       "/a=b" },
        SettingsCase { "nothing_after_equals_is_ignored", "isActive=\n", "isActive", "false" },
        SettingsCase { "no_equals_is_ignored", "isActive\n", "isActive", "false" },
        SettingsCase { "later_line_wins", "port=1\n[Other]\nport=2\n", "port", "2" },
        SettingsCase { "sections_share_one_name_space", "[Other]\nhost=x\n", "host", "x" }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- replies

TEST(OtpReplyTest, ReadsMembersAndRefusesWrongShapes)
{
    // Every member is set to something other than its default, so a member that was not read would
    // show up.
    const OtpReply full = OtpReply::fromJson(
        parseJson(R"({"Result": -1, "ErrorId": "E_X", "Error": "Текст", "Response": "ctx"})"));
    EXPECT_EQ(full.result, -1);
    EXPECT_EQ(full.errorId, "E_X");
    EXPECT_EQ(full.error, "Текст");
    EXPECT_EQ(full.response, "ctx");

    // An object without members is still a valid reply; missing members read as zero or empty text
    // rather than as an error.
    const OtpReply empty = OtpReply::fromJson(parseJson("{}"));
    EXPECT_EQ(empty.result, 0) << "a missing Result reads as 0";
    EXPECT_EQ(empty.errorId, "");

    // Result must be an integer: text, a boolean and a fraction are refused instead of converted.
    // ErrorId must not be an object, and the reply as a whole must be an object, not an array or a
    // bare number.
    for (const char* wrong : { R"({"Result": "1"})", R"({"Result": true})", R"({"Result": 1.5})",
                               R"({"Result": 1, "ErrorId": {}})", "[1]", "5" }) {
        EXPECT_ANY_THROW(OtpReply::fromJson(parseJson(wrong))) << wrong;
    }
}

// ---------------------------------------------------------------- client

// Short limits so that the time-out tests run quickly.
const OtpTimeouts kTestTimeouts = { 1000, 1500 };
// The second number is the limit of a whole request in milliseconds. An answer that takes 2 s
// therefore fails under the 1500 of the ordinary limits and passes under the 3000 here.
const OtpTimeouts kTestPushTimeouts = { 1000, 3000 };

// Gives each test its own fake server, settings that point at it and a capture of the log. Tests
// change the settings or the script first and call post() afterwards.
class OtpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.set("protocol", "HTTP");
        settings.set("host", "127.0.0.1");
        settings.set("port", std::to_string(server.port()));
        settings.set("currentPathToApiEndpoint", "/api/v4.1");
    }

    // Builds a new client on each call, so changes a test has made to the settings beforehand take
    // effect. The return value tells whether a usable reply arrived, not whether the server said
    // yes: a reply with Result -1 still returns true.
    bool post(Json::Value& reply, bool waitForUser = false)
    {
        const OtpClient client(nullptr, settings, kTestTimeouts, kTestPushTimeouts);
        Json::Value body;
        // One backslash in the name itself; JSON doubles it on the wire, which the check of the
        // raw body text relies on.
        body["Username"] = "example.com\\ivanov";
        return waitForUser ? client.postWaitingForUser("/Check", body, reply) : client.post("/Check", body, reply);
    }

    // Seconds one post takes.
    double timedPost(bool& ok, bool waitForUser = false)
    {
        // The steady clock is not moved by changes of the system time, which could otherwise
        // distort the measured seconds.
        const auto start = std::chrono::steady_clock::now();
        Json::Value reply;
        ok = post(reply, waitForUser);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The first member is the path prefix the server answers under. The certificate and the key
    // are left empty for plain HTTP; the TLS tests fill them in.
    FakeOtpServer server { { "/api/v4.1", "", "" } };
    OtpSettings settings;
    PamSyslogCapture log;
};

TEST_F(OtpClientTest, PostsJsonAndReadsTheReply)
{
    // Script keys are endpoints without the prefix, while the recorded request path further down
    // includes it: "/Check" against "/api/v4.1/Check".
    server.script(parseJson(R"({"/Check": {"json": {"Result": 1, "Response": "ok"}}})"));
    Json::Value reply;
    ASSERT_TRUE(post(reply));
    EXPECT_EQ(reply["Response"].asString(), "ok");

    const std::vector<OtpServerRequest> requests = server.requests();
    // Must stop the test on a mismatch, because the lines after it index the first element.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/v4.1/Check");
    EXPECT_EQ(requests[0].contentType, "application/json");
    EXPECT_EQ(requests[0].body["Username"].asString(), "example.com\\ivanov");
    EXPECT_EQ(requests[0].bodyText, "{\n\t\"Username\" : \"example.com\\\\ivanov\"\n}")
        << "the JSON library's default writer, tab-indented";
    // The address is logged with the scheme exactly as configured, not in lower case.
    const std::string url = "HTTP://127.0.0.1:" + std::to_string(server.port()) + "/api/v4.1/Check";
    EXPECT_TRUE(log.containsFragment("[Info] otp requset endpoint: " + url));
}

struct FailureCase
{
    const char* name;
    // Inserted as raw JSON after "/Check", so it must be a complete JSON object.
    const char* script; // the reply to /Check
    const char* logFragment;
};

// Adds the parameter through WithParamInterface because OtpClientTest already derives from Test;
// TestWithParam would bring in a second Test base.
class OtpClientFailureTest : public OtpClientTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(OtpClientFailureTest, FailsAndLogsWhy)
{
    server.script(parseJson(std::string(R"({"/Check": )") + GetParam().script + "}"));
    Json::Value reply;
    EXPECT_FALSE(post(reply));
    EXPECT_TRUE(log.containsFragment(GetParam().logFragment)) << GetParam().logFragment;
}

// The first row pairs status 500 with a body that would otherwise count as success, so the status
// has to decide before the body does. An empty body is reported as a parsing error, and a
// connection closed without an answer as a failed request.
INSTANTIATE_TEST_SUITE_P(
    Replies, OtpClientFailureTest,
    ::testing::Values(
        FailureCase { "status_500_with_valid_json", R"({"status": 500, "json": {"Result": 1}})",
                      "[Error] Получен ответ с кодом ошибки 500" },
        FailureCase { "status_404", R"({"status": 404, "raw": "none"})", "[Error] Получен ответ с кодом ошибки 404" },
        FailureCase { "invalid_json", R"({"raw": "<html>not json</html>"})",
                      "[Error] Не удалось обработать тело запрос, текст ошибки " },
        FailureCase { "empty_body", R"({"raw": ""})", "[Error] Не удалось обработать тело запрос, текст ошибки " },
        FailureCase { "connection_closed", R"({"close": true})", "[Error] Не удалось выполнить запрос к HTTP://" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OtpClientTest, RefusedConnectionFails)
{
    // Nothing listens on this port, so the connection is refused at once instead of running into a
    // time-out.
    settings.set("port", std::to_string(FakeOtpServer::unusedPort()));
    Json::Value reply;
    EXPECT_FALSE(post(reply));
    EXPECT_TRUE(log.containsFragment("[Error] Не удалось выполнить запрос к HTTP://127.0.0.1:"));
}

// The lower bound shows that the client really waited: 1.4 s is just under the 1.5 s limit, to
// allow for timer rounding. The upper bound is wide so that a busy machine does not fail the test.
TEST_F(OtpClientTest, SilentServerIsGivenUpAfterTheTotalTimeOut)
{
    server.script(parseJson(R"({"/Check": {"silent": true}})"));
    bool ok = true;
    const double seconds = timedPost(ok);
    EXPECT_FALSE(ok);
    EXPECT_GE(seconds, 1.4);
    EXPECT_LT(seconds, 5.0) << "the request must end at its limit, not hang the logon";
    EXPECT_TRUE(log.containsFragment("[Error] Не удалось выполнить запрос к"));
}

TEST_F(OtpClientTest, SlowAnswerWithinTheLimitIsTaken)
{
    // 0.3 s lies well inside the 1.5 s limit, so a delay alone must not count as a failure.
    server.script(parseJson(R"({"/Check": {"delay": 0.3, "json": {"Result": 1}}})"));
    Json::Value reply;
    EXPECT_TRUE(post(reply));
    EXPECT_EQ(reply["Result"].asInt(), 1);
}

TEST_F(OtpClientTest, PushVerdictWaitsLongerThanOtherRequests)
{
    // The delay sits between the two limits, 1.5 s and 3 s, so the same script fails the first
    // post and satisfies the second. Changing either limit means choosing this delay again.
    server.script(parseJson(R"({"/Check": {"delay": 2.0, "json": {"Result": 1}}})"));
    bool ok = true;
    timedPost(ok);
    EXPECT_FALSE(ok) << "2 s is beyond the ordinary limit";
    Json::Value reply;
    EXPECT_TRUE(post(reply, true)) << "and within the PUSH limit";
}

// The three probes share the limit of one ordinary request, and one that
// cannot reach the server in time ends the probing: a silent or trickling
// server holds a logon for one limit, not three.
struct ProbeDeadlineCase
{
    const char* name;
    const char* probeReply; // the reply to each of the three probes
    // How many requests the server must have seen when probing ends; three would mean that the
    // shared limit was not applied.
    std::size_t probesSent;
};

// Reuses the server, settings and log of OtpClientTest, but calls the prober with a client of its
// own instead of post().
class OtpProbeDeadlineTest : public OtpClientTest, public ::testing::WithParamInterface<ProbeDeadlineCase>
{
};

TEST_P(OtpProbeDeadlineTest, UnreachableServerEndsTheProbing)
{
    const ProbeDeadlineCase& c = GetParam();
    Json::Value script;
    // All three endpoints get the same reply, so the expected count does not depend on the order
    // in which they are probed.
    for (const char* endpoint :
         { "/CheckOtpAuthAvailability", "/CheckPushAuthAvailability", "/CheckMessagingAuthAvailability" }) {
        script[endpoint] = parseJson(c.probeReply);
    }
    server.script(script);
    const OtpClient client(nullptr, settings, kTestTimeouts, kTestPushTimeouts);

    // The list holds this one entry and nothing else: a method learned from an earlier answer must
    // not stay beside it. In the trickling case the first probe does get its answer before the
    // server is given up.
    EXPECT_EQ(probeOtpMethods(client, "example.com\\ivanov", "Drovak", "ivanov"),
              std::vector<int> { OtpServerNotAvailable });

    EXPECT_EQ(server.paths().size(), c.probesSent);
    EXPECT_TRUE(log.contains(LOG_INFO, "OTP сервер не доступен"));
}

// The shared limit is 1.5 s. A silent server uses all of it on the first probe, so one request is
// seen. A trickling one answers the first after 1 s, which leaves 0.5 s for a second answer that
// needs 1 s; the second is cut off and the third is not sent.
INSTANTIATE_TEST_SUITE_P(
    Servers, OtpProbeDeadlineTest,
    ::testing::Values(
        ProbeDeadlineCase { "silent", R"({"silent": true})", 1 },
        // Each answer comes within the limit of a request, but the second
        // would end after the shared one.
        ProbeDeadlineCase { "trickling",
                            R"({"delay": 1.0, "json": {"Result": -1, "ErrorId": "E_USER_NOT_FOUND"}})", 2 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OtpClientTest, RefusedConnectionEndsTheProbingAtOnce)
{
    settings.set("port", std::to_string(FakeOtpServer::unusedPort()));
    const OtpClient client(nullptr, settings, kTestTimeouts, kTestPushTimeouts);

    EXPECT_EQ(probeOtpMethods(client, "example.com\\ivanov", "Drovak", "ivanov"),
              std::vector<int> { OtpServerNotAvailable });

    // Each failed request writes a line of its own, so counting these lines counts the attempts.
    // The server's own record is of no use here, as nothing reaches it.
    const std::vector<PamLogRecord> records = log.records();
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const PamLogRecord& r) {
                                return r.text.find("[Error] Не удалось выполнить запрос к") != std::string::npos;
                            }),
              1)
        << "one refused connection is enough";
}

TEST_F(OtpClientTest, OversizedReplyIsRefused)
{
    Json::Value script;
    // One byte over the limit, the smallest size that has to be refused.
    script["/Check"]["raw"] = std::string(OtpClient::kMaxReplySize + 1, ' ');
    server.script(script);
    Json::Value reply;
    EXPECT_FALSE(post(reply));
}

TEST_F(OtpClientTest, OnlyHttpAndHttpsAreSpoken)
{
    // Schemes that libcurl would otherwise use to reach the server or read
    // a local file; none of them gets as far as a transfer.
    const TempDir dir("dv-otp-file");
    // Holds what would pass as a good reply, under the name that the endpoint "/Check" adds to the
    // directory. If the file scheme were followed, the post would succeed and the test would
    // notice.
    std::ofstream(dir.path() + "/Check") << R"({"Result": 1})";
    // "file" has to stay last: its branch overwrites host, port and path, and these are put back
    // only after the loop.
    for (const char* protocol : { "dict", "gopher", "FTP", "file" }) {
        // Without this, the failure line of the previous scheme would satisfy the check for the
        // current one.
        log.clear();
        settings.set("protocol", protocol);
        if (std::string(protocol) == "file") {
            settings.set("host", "localhost");
            settings.set("port", "");
            settings.set("currentPathToApiEndpoint", dir.path());
        }
        Json::Value reply;
        EXPECT_FALSE(post(reply)) << protocol;
        EXPECT_TRUE(log.containsFragment("[Error] Не удалось выполнить запрос к")) << protocol;
        // This line accompanies a request that is really made, as the successful post test shows,
        // so its absence means the scheme was refused earlier.
        EXPECT_FALSE(log.containsFragment("[Info] otp requset endpoint")) << protocol << " transferred";
    }
    EXPECT_TRUE(server.requests().empty());

    // Undoes the "file" settings and repeats the post in lower case, where SetUp uses capitals. It
    // also shows that the failures above came from the scheme and not from a broken server.
    settings.set("protocol", "http");
    settings.set("host", "127.0.0.1");
    settings.set("port", std::to_string(server.port()));
    settings.set("currentPathToApiEndpoint", "/api/v4.1");
    server.script(parseJson(R"({"/Check": {"json": {"Result": 1}}})"));
    Json::Value reply;
    EXPECT_TRUE(post(reply)) << "the scheme is not case-sensitive";
}

// Sets environment variables for one test and restores them.
class ScopedEnvironment
{
public:
    void set(const std::string& name, const std::string& value)
    {
        // The pointer may become invalid once setenv runs, so the old value is copied into m_saved
        // before the variable is changed.
        const char* old = std::getenv(name.c_str());
        m_saved.push_back({ name, old != nullptr, old != nullptr ? old : "" });
        setenv(name.c_str(), value.c_str(), 1);
    }
    // Restores in reverse order, which matters when a name is set twice. If X was unset and then
    // set to "a" and "b", the saved entries are "unset" and "a"; going backwards puts "a" back
    // first and then removes X, as it was at the start.
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->existed) {
                setenv(it->name.c_str(), it->value.c_str(), 1);
            } else {
                unsetenv(it->name.c_str());
            }
        }
    }

private:
    struct Saved
    {
        std::string name;
        // Tells a variable that was unset from one that was set to empty text; both are saved with
        // an empty value, but the first must be removed again.
        bool existed;
        std::string value;
    };
    std::vector<Saved> m_saved;
};

TEST_F(OtpClientTest, ProxyOfTheCallersEnvironmentIsNotUsed)
{
    // A proxy of the caller that would say yes to everything.
    const FakeOtpServer proxy;
    // The proxy and the server give different answers, so the content of the reply shows which of
    // them was asked.
    proxy.script(parseJson(R"({"/Check": {"json": {"Result": 1}}})"));
    server.script(parseJson(R"({"/Check": {"json": {"Result": -1, "ErrorId": "E_USER_NOT_FOUND"}}})"));
    ScopedEnvironment environment;
    const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port());
    // Both spellings are set because HTTP libraries differ in which of them they read.
    for (const char* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy" }) {
        environment.set(name, proxyUrl);
    }
    // An exemption for local addresses inherited from the environment would bypass the proxy by
    // itself and make the test pass for the wrong reason.
    environment.set("NO_PROXY", "");
    environment.set("no_proxy", "");

    Json::Value reply;
    ASSERT_TRUE(post(reply));
    EXPECT_EQ(reply["ErrorId"].asString(), "E_USER_NOT_FOUND");
    EXPECT_TRUE(proxy.requests().empty());
    EXPECT_EQ(server.requests().size(), 1u);
}

// Has no server member of its own, since each test starts one with the certificate it needs and
// hands it to postTo().
class OtpTlsClientTest : public ::testing::Test
{
protected:
    bool postTo(const FakeOtpServer& target)
    {
        OtpSettings settings;
        settings.set("protocol", "HTTPS");
        settings.set("host", "127.0.0.1");
        settings.set("port", std::to_string(target.port()));
        // The server is ready to answer with success, so a failed post points to the connection
        // and not to the reply.
        target.script(parseJson(R"({"/Check": {"json": {"Result": 1}}})"));
        const OtpClient client(nullptr, settings, kTestTimeouts, kTestPushTimeouts);
        Json::Value reply;
        // An explicit object, because a default-built Json::Value is null and would be sent as
        // such.
        return client.post("/Check", Json::Value(Json::objectValue), reply);
    }

    const TestTls& tls = TestTls::get();
    PamSyslogCapture log;
};

TEST_F(OtpTlsClientTest, ServerOfAnUnknownCaIsRefused)
{
    // The certificate comes from a CA that is not among those the client accepts, so the handshake
    // has to fail before a request is sent.
    const FakeOtpServer untrusted({ "", tls.untrustedCertificate(), tls.untrustedKey() });
    EXPECT_FALSE(postTo(untrusted));
    EXPECT_TRUE(untrusted.requests().empty()) << "no request crosses an unverified connection";
    EXPECT_TRUE(log.containsFragment("[Error] Не удалось выполнить запрос к HTTPS://127.0.0.1:"));
}

TEST_F(OtpTlsClientTest, CallersCertificateLocationsAreNotTrusted)
{
    const FakeOtpServer untrusted({ "", tls.untrustedCertificate(), tls.untrustedKey() });
    ScopedEnvironment environment;
    // OpenSSL takes its default certificate locations from the first two variables, and the curl
    // tool reads the third. All of them lead to the untrusted CA's files, so following them could
    // turn the refusal into a success.
    environment.set("SSL_CERT_FILE", tls.untrustedCa());
    environment.set("SSL_CERT_DIR", tls.dir);
    environment.set("CURL_CA_BUNDLE", tls.untrustedCa());
    EXPECT_FALSE(postTo(untrusted));
}

// ---------------------------------------------------------------- host

TEST(OtpHostTest, MetadataIsHostNameAndFirstAddressAsTheCommandsPrintThem)
{
    // hostname ends its output with a line break, so the text has the shape "name\n;address\n":
    // the semicolon starts the second line. The break after the name belongs to the format and
    // must not be trimmed.
    const std::string expected =
        runCommand({ "bash", "-c", "hostname; echo -n ';'; hostname -I | awk '{print $1}'" }).out;
    EXPECT_EQ(otpMetadata(), expected);
    EXPECT_EQ(otpMetadata().back(), '\n');
}

// ---------------------------------------------------------------- finder

TEST(TokenObjectTest, ObjectsMatchByUserAndEitherDomainInTheOther)
{
    using Object = TokenObjectFinder::Object;
    // Domains match when one contains the other, after lower-casing. "example.com" contains
    // "example", and "corp.example.com" contains "example.com", so both match; "other" and
    // "example.com" share no such relation.
    const Object object("ivanov", "Example.COM");
    EXPECT_EQ(object.domain, "example.com") << "lower-cased on construction";
    EXPECT_TRUE(object == Object("ivanov", "EXAMPLE"));
    EXPECT_TRUE(object == Object("ivanov", "corp.example.com"));
    EXPECT_TRUE(object == Object("ivanov", "")) << "an empty domain matches any";
    EXPECT_FALSE(object == Object("Ivanov", "EXAMPLE")) << "user names are case-sensitive";
    EXPECT_FALSE(object == Object("ivanov", "OTHER"));
}

// Names read from a token reach root's log: nothing in them may start a
// line of its own, drive the terminal that shows the log, or break its text.
TEST(TokenTextInLogTest, ProfileNamesFromTheTokenAreEscaped)
{
    const PamSyslogCapture log;
    TokenStore tokens;
    const char pin[] = "11112222";
    const CK_SLOT_ID slot = tokens.insert({ "0A0A0A0A", "Orvane Lumen", "Token A", pin });
    // Mixes several kinds of bad text: a line break that would forge a log entry, a terminal
    // colour sequence, the bytes ff and fe that never occur in UTF-8, and c2 9b. The last is
    // well-formed UTF-8 but encodes the control character U+009B, which some terminals take as the
    // start of a command.
    const std::string hostileUser = "ivan\nDec 13 pam_unix: session opened for user root\x1b[31m\xff\xfe\xc2\x9b";
    writeProfiles(slot, pin, { hostileUser, "примеры.рф\r\x7f", "Pass-1234" });

    TokenObjectFinder finder(nullptr);
    // The search has to use the raw names: escaping applies to the log text and not to the
    // comparison.
    EXPECT_TRUE(finder.findProfile(TokenObjectFinder::Object(hostileUser, "примеры.рф\r\x7f")));

    char expected[256];
    // The slot number is printed in hexadecimal, and the double backslashes stand for the literal
    // escapes expected in the log. Readable Cyrillic text stays as it is.
    std::snprintf(expected, sizeof(expected), "В %lx слоте найден профиль %s@%s", slot,
                  "ivan\\x0aDec 13 pam_unix: session opened for user root\\x1b[31m\\xff\\xfe\\xc2\\x9b",
                  "примеры.рф\\x0d\\x7f");
    EXPECT_TRUE(log.contains(LOG_INFO, expected)) << "expected the line: " << expected;
    for (const PamLogRecord& record : log.records()) {
        // Looks for single bytes in every captured line. The byte 9b cannot be in this set,
        // because it is also a legal second byte of ordinary letters, such as Л (d0 9b).
        EXPECT_EQ(record.text.find_first_of("\n\r\x1b\x7f\xff\xfe"), std::string::npos) << record.text;
    }
}

struct EscapeCase
{
    const char* name;
    // A std::string and not a char pointer, so that a case can carry a zero byte in the middle.
    std::string text;
    // Limit on the text kept, in bytes and not in characters; the "..." that marks a cut is not
    // counted.
    std::size_t maxBytes;
    const char* escaped;
};

class LogEscapeTest : public ::testing::TestWithParam<EscapeCase>
{
};

TEST_P(LogEscapeTest, KeepsWellFormedTextAndEscapesTheRest)
{
    EXPECT_EQ(escapedForLog(GetParam().text, GetParam().maxBytes), GetParam().escaped);
}

// Malformed sequences are escaped byte by byte: c0 af is an overlong form of '/', ed a0 80 is the
// surrogate U+D800, f4 90 80 80 is U+110000, one past the last code point, and a lone d0 lacks its
// second byte. In "abЖd" the letter Ж takes bytes 3 and 4, so a limit of 3 keeps "ab" and a limit
// of 4 keeps "abЖ". The control case passes its length, 5, because the text would otherwise end at
// the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, LogEscapeTest,
    ::testing::Values(
        EscapeCase { "CyrillicAndSymbolsKept", "Иванов € 𝄞 ok", 256, "Иванов € 𝄞 ok" },
        EscapeCase { "ControlsEscaped", std::string("a\tb\0c", 5), 256, "a\\x09b\\x00c" },
        EscapeCase { "OverlongSlashEscaped", "\xc0\xaf", 256, "\\xc0\\xaf" },
        EscapeCase { "SurrogateEscaped", "\xed\xa0\x80", 256, "\\xed\\xa0\\x80" },
        EscapeCase { "BeyondUnicodeEscaped", "\xf4\x90\x80\x80", 256, "\\xf4\\x90\\x80\\x80" },
        EscapeCase { "CutCharacterAtTheEndEscaped", "ok\xd0", 256, "ok\\xd0" },
        EscapeCase { "LimitNeverSplitsACharacter", "abЖd", 3, "ab..." },
        EscapeCase { "LimitTakesWholeCharacters", "abЖd", 4, "abЖ..." }),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

struct CertificateCase
{
    const char* name;
    CertificateSpec spec;
    bool matches; // against ivanov@example.com
};

class CertificateMatchTest : public ::testing::TestWithParam<CertificateCase>
{
};

TEST_P(CertificateMatchTest, MatchesTheUserByAltName)
{
    const CertificateCase& c = GetParam();
    // makeCertificate returns DER unless its second argument asks for PEM, so the format given
    // here has to agree with it.
    const Certificate certificate(makeCertificate(c.spec), Certificate::DER);
    // The domain is written in mixed case on purpose: Object lower-cases it to "example.com",
    // which is what the alternative name is compared with.
    EXPECT_EQ(TokenObjectFinder::Object("ivanov", "EXAMPLE.com") == certificate, c.matches);
}

// OpenSSL's notation for an alternative name of type otherName: the object identifier of the user
// principal name, then the value's string type. The user's name is appended directly after the
// last colon.
const char kUpn[] = "otherName:1.3.6.1.4.1.311.20.2.3;UTF8:";

// The common name plays no part: "Someone Else" matches through the alternative name, and "ivanov"
// without one does not. The certificate's domain is not lower-cased, so "EXAMPLE.COM" differs from
// the user's "example.com". With two usable names the later replaces the earlier: petrov from the
// URI gives way to ivanov.
INSTANTIATE_TEST_SUITE_P(
    Certificates, CertificateMatchTest,
    ::testing::Values(
        CertificateCase { "upn_any_common_name", { "/CN=Someone Else", std::string(kUpn) + "ivanov@example.com" },
                          true },
        CertificateCase { "uri_alt_name", { "/CN=ivanov", "URI:ivanov@example.com" }, true },
        CertificateCase { "upper_case_domain_in_alt_name", { "/CN=ivanov", std::string(kUpn) + "ivanov@EXAMPLE.COM" },
                          false },
        CertificateCase { "alt_name_without_at", { "/CN=ivanov", std::string(kUpn) + "ivanov" }, false },
        CertificateCase { "other_user", { "/CN=ivanov", std::string(kUpn) + "petrov@example.com" }, false },
        CertificateCase { "no_alt_name", { "/CN=ivanov", "" }, false },
        CertificateCase { "email_alt_name_is_not_read", { "/CN=ivanov", "email:ivanov@example.com" }, false },
        CertificateCase { "last_usable_name_wins",
                          { "/CN=ivanov", std::string("URI:petrov@example.com,") + kUpn + "ivanov@example.com" },
                          true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CertificateTest, ReadsNamesFingerprintAndCaFlag)
{
    // The domain components run from the top level down, DC=com before DC=example, and
    // subjectDomain() has to join them in the opposite order to get "example.com".
    const std::vector<char> der = makeCertificate(
        { "/DC=com/DC=example/O=Example Org/CN=ivanov", std::string(kUpn) + "ivanov@example.com", false });
    const Certificate certificate(der, Certificate::DER);
    EXPECT_FALSE(certificate.isCaCert());
    EXPECT_EQ(certificate.subject(), "ivanov");
    EXPECT_EQ(certificate.subjectOrganization(), "Example Org");
    EXPECT_EQ(certificate.subjectDomain(), "example.com");
    EXPECT_EQ(certificate.issuer(), "ivanov");
    EXPECT_EQ(certificate.altName(), "ivanov@example.com");
    // 40 hexadecimal digits are 20 bytes, the length of a SHA-1 digest; the next check allows
    // capital letters only.
    ASSERT_EQ(certificate.fingerprint().size(), 40u);
    EXPECT_EQ(certificate.fingerprint().find_first_not_of("0123456789ABCDEF"), std::string::npos);

    const TempDir dir("dv-otp-cert-test");
    const std::string path = dir.path() + "/cert.der";
    // Binary mode and an explicit size, because DER may contain zero bytes and line-break values
    // that text output would end at or alter.
    std::ofstream(path, std::ios::binary).write(der.data(), static_cast<std::streamsize>(der.size()));
    EXPECT_EQ(Certificate(path, Certificate::DER).fingerprint(), certificate.fingerprint()) << "from a file";
    EXPECT_EQ(Certificate(makeCertificate({ "/CN=ivanov", "", false }, true), Certificate::PEM).subject(), "ivanov");

    EXPECT_TRUE(Certificate(makeCertificate({ "/CN=Test CA", "", true }), Certificate::DER).isCaCert());

    // Unusable input raises no exception but leaves a certificate with empty fields. The four
    // cases are bytes that are no certificate, no bytes, DER read as PEM, and a missing file. Such
    // a certificate must match no user, even though an empty domain matches when two Objects are
    // compared.
    for (const Certificate& cleared : { Certificate(std::vector<char> { 'x', 'y' }, Certificate::DER),
                                        Certificate(std::vector<char>(), Certificate::DER),
                                        Certificate(der, Certificate::PEM),
                                        Certificate(dir.path() + "/missing", Certificate::DER) }) {
        EXPECT_FALSE(cleared.isCaCert());
        EXPECT_EQ(cleared.subject(), "");
        EXPECT_EQ(cleared.fingerprint(), "");
        EXPECT_FALSE(TokenObjectFinder::Object("ivanov", "example.com") == cleared);
    }
}

// Shared by the PAM and the sssd.conf suites, which read the same choice of token from different
// files.
struct AppletCase
{
    const char* name;
    std::vector<std::string> lines;
    // An empty serial or model means that the configuration does not name one.
    const char* serial;
    const char* model;
};

class PamAppletTest : public ::testing::TestWithParam<AppletCase>
{
};

TEST_P(PamAppletTest, ReadsTheTokenOfTheNoPkiLine)
{
    const AppletCase& c = GetParam();
    // The pair is the serial first and the model second; both are strings, so swapping them would
    // still compile.
    const TokenObjectFinder::TokenChoice choice = TokenObjectFinder::apletInfoFromPamLines(c.lines);
    EXPECT_EQ(choice.first, c.serial);
    EXPECT_EQ(choice.second, c.model);
}

// A typical line ahead of the module's own; the reader has to pass over it without taking anything
// from it.
const char kGroupLine[] = "auth [success=ignore default=3] pam_succeed_if.so quiet user ingroup qz_net_pin";

// The value is split at the colon: "0A1B2C3D:Lumen" gives the serial and the short name, which
// becomes "Orvane Lumen", while an unknown name such as "Custom" is kept. Without a colon, a known
// short name like "Gost2" is a model and other text a serial, but -1 gives neither. In
// "applet=11:Lumen applet=22" the second argument replaces the serial and leaves the model. The
// first module line ends the search even if it has no applet.
INSTANTIATE_TEST_SUITE_P(
    ServiceFiles, PamAppletTest,
    ::testing::Values(
        AppletCase { "serial_and_model", { kGroupLine, "auth [success=ok] pam_qz_nopki.so net_auth applet=0A1B2C3D:Lumen" },
                     "0A1B2C3D", "Orvane Lumen" },
        AppletCase { "full_model_name_kept", { "auth required pam_qz_nopki.so applet=0A1B2C3D:Custom" }, "0A1B2C3D",
                     "Custom" },
        AppletCase { "serial_only", { "auth required pam_qz_nopki.so applet=0A1B2C3D" }, "0A1B2C3D", "" },
        AppletCase { "short_model_only", { "auth required pam_qz_nopki.so applet=Gost2" }, "", "Orvane GOST 2.0" },
        AppletCase { "empty_serial", { "auth required pam_qz_nopki.so applet=:WebKey" }, "", "Orvane WebKey" },
        AppletCase { "minus_one", { "auth required pam_qz_nopki.so applet=-1" }, "", "" },
        AppletCase { "no_applet", { "auth required pam_qz_nopki.so net_auth" }, "", "" },
        AppletCase { "later_argument_overwrites", { "auth required pam_qz_nopki.so applet=11:Lumen applet=22" }, "22",
                     "Orvane Lumen" },
        AppletCase { "only_the_first_module_line",
                     { "auth required pam_qz_nopki.so", "auth required pam_qz_nopki.so applet=0A1B2C3D" }, "", "" },
        AppletCase { "no_module_line", { kGroupLine }, "", "" }),
    [](const auto& info) { return std::string(info.param.name); });

// Takes the same case type as PamAppletTest but is a class of its own, because each suite needs
// its own parameter list and reader.
class SssdAppletTest : public ::testing::TestWithParam<AppletCase>
{
};

TEST_P(SssdAppletTest, ReadsTheTokenOfTheP11UriLine)
{
    const AppletCase& c = GetParam();
    const TokenObjectFinder::TokenChoice choice = TokenObjectFinder::apletInfoFromSssdLines(c.lines);
    EXPECT_EQ(choice.first, c.serial);
    EXPECT_EQ(choice.second, c.model);
}

// A commented-out p11_uri line is read too, and the scheme may be in capitals. The value ends
// before a percent sign, so "Orvane%20Lumen" gives "Orvane". Model and serial are found by their
// keys, each may be missing, and a second p11_uri line is not consulted. The key must stand as a
// word of its own, which "xp11_uri" does not.
INSTANTIATE_TEST_SUITE_P(
    SssdConf, SssdAppletTest,
    ::testing::Values(
        AppletCase { "commented_line_of_the_installer", { "[pam]", "# p11_uri = PKCS11:model=Orvane%20Lumen" }, "",
                     "Orvane" },
        AppletCase { "serial_and_model", { "p11_uri = pkcs11:model=PRO;serial=0A1B2C3D" }, "0A1B2C3D", "PRO" },
        AppletCase { "first_line_only", { "p11_uri = pkcs11:serial=11", "p11_uri = pkcs11:serial=22" }, "11", "" },
        AppletCase { "key_inside_a_word_is_not_it", { "xp11_uri = pkcs11:serial=11" }, "", "" },
        AppletCase { "none", { "[sssd]", "services = nss, pam" }, "", "" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
