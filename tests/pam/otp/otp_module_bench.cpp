/*
 * Prepares one logon test and reads back what the server saw. The constructor starts the server
 * first, because SetUp needs its port for the settings file. A test may then change the settings
 * map and call writeSettings again, and scripts the answers with offer before it authenticates.
 * Short reply names become scripted server answers in reply, and laterRequests filters the
 * recorded traffic afterwards.
 */
#include "otp_module_bench.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

const char kApiPath[] = "/api/v4.1";
const char kPin[] = "12345678";

std::string hostName()
{
    // Zero-filled and one byte longer than the length passed on, so the text stays terminated even
    // when the name fills the buffer.
    char buffer[HOST_NAME_MAX + 1] = {};
    gethostname(buffer, HOST_NAME_MAX);
    return buffer;
}

std::string serverUser(const std::string& user)
{
    const std::string host = hostName();
    // Everything after the first dot is the domain: ws.example.test with ivanov gives
    // example.test\ivanov, and a name without a dot gives \ivanov.
    const std::size_t dot = host.find('.');
    return (dot == std::string::npos ? std::string() : host.substr(dot + 1)) + "\\" + user;
}

std::vector<std::string> memberNames(const Json::Value& object)
{
    std::vector<std::string> names = object.getMemberNames();
    std::sort(names.begin(), names.end());
    return names;
}

Json::Value reply(const std::string& kind)
{
    if (kind == "ok") {
        return FakeOtpServer::result(1);
    }
    if (kind == "sms") {
        Json::Value body;
        body["Result"] = 2;
        body["Response"] = "ctx-42";
        return FakeOtpServer::json(body);
    }
    if (kind == "zero") {
        return FakeOtpServer::result(0);
    }
    if (kind == "missing") {
        return FakeOtpServer::json(Json::Value(Json::objectValue));
    }
    if (kind == "noid") {
        return FakeOtpServer::result(-1);
    }
    if (kind == "500") {
        return FakeOtpServer::json(FakeOtpServer::result(1)["json"], 500);
    }
    if (kind == "junk") {
        return FakeOtpServer::raw("<html>Bad gateway</html>");
    }
    if (kind == "badtype") {
        Json::Value body;
        body["Result"] = "1";
        return FakeOtpServer::json(body);
    }
    // Runs after the named kinds, so "500" never becomes a Result. "7" gives Result 7, while
    // E_LATE has letters and falls through to the error reply.
    if (kind.find_first_not_of("-0123456789") == std::string::npos) {
        return FakeOtpServer::result(std::stoi(kind));
    }
    return FakeOtpServer::result(-1, kind, "Сообщение " + kind);
}

OtpModuleTest::OtpModuleTest()
    : ModuleHarness(DV_PAM_OTP_MODULE)
    , settingsFile("/usr/local/etc/qzdrovak/otp-auth.conf")
    , server({ kApiPath, "", "" })
{
}

void OtpModuleTest::SetUp()
{
    settings = { { "isActive", "true" },
                 { "host", "127.0.0.1" },
                 { "port", std::to_string(server.port()) },
                 { "protocol", "HTTP" },
                 { "systemId", "Drovak" },
                 { "passIfUserNotFound", "false" },
                 { "passIfTokensNotFound", "false" },
                 { "pathsToApiEndpoint", "/KelvorEngine/Default/AuthenticationService/rest, /api/v4.1" },
                 { "currentPathToApiEndpoint", kApiPath } };
    writeSettings();
}

void OtpModuleTest::writeSettings()
{
    std::string text = "[General]\n";
    for (const auto& entry : settings) {
        text += entry.first + "=" + entry.second + "\n";
    }
    settingsFile.write(text);
}

void OtpModuleTest::offer(const std::string& otp, const std::string& push, const std::string& sms,
                          const std::map<std::string, Json::Value>& others) const
{
    Json::Value script;
    script["/CheckOtpAuthAvailability"] = reply(otp);
    script["/CheckPushAuthAvailability"] = reply(push);
    script["/CheckMessagingAuthAvailability"] = reply(sms);
    // Written last, so an entry for a probe endpoint replaces the reply set from the first three
    // arguments.
    for (const auto& other : others) {
        script[other.first] = other.second;
    }
    server.script(script);
}

std::vector<OtpServerRequest> OtpModuleTest::laterRequests() const
{
    std::vector<OtpServerRequest> later;
    for (const OtpServerRequest& request : server.requests()) {
        // Matches the last part of the probe paths, whatever API prefix stands before it.
        if (request.path.find("/Check") == std::string::npos) {
            later.push_back(request);
        }
    }
    return later;
}
