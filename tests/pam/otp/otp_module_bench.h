#pragma once

// Fixture of the OTP module tests inside the sandbox: the module's harness
// with a private token store, the settings file at its real path (restored
// afterwards), the fake authentication server and the captured syslog.

#include "fake_otp_server.h"
#include "module_harness.h"
#include "pam_syslog_capture.h"
#include "scoped_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

extern const char kApiPath[];
extern const char kPin[];

std::string hostName();
// The user as the server knows it: the host's domain, a backslash, the user.
std::string serverUser(const std::string& user);
std::vector<std::string> memberNames(const Json::Value& object);

// A probe or final reply by a short name: "ok" (1), "sms" (2, context
// "ctx-42"), "zero" (0), "missing" (no Result), "noid" (-1 without ErrorId),
// "500" (status 500 with a success body), "junk" (no JSON), "badtype"
// (Result as text), another number as the Result, or an error identifier
// (-1 with it and the error text "Сообщение " and the identifier).
Json::Value reply(const std::string& kind);

class OtpModuleTest : public ::testing::Test, public ModuleHarness
{
public:
    OtpModuleTest();

protected:
    void SetUp() override;
    void writeSettings();
    // The three probes' replies, plus the replies of other endpoints.
    void offer(const std::string& otp, const std::string& push, const std::string& sms,
               const std::map<std::string, Json::Value>& others = {}) const;
    // The requests after the three probes.
    std::vector<OtpServerRequest> laterRequests() const;
    std::vector<std::string> errors() const { return conversation.textsOf(PAM_ERROR_MSG); }

    std::map<std::string, std::string> settings;
    ScopedFile settingsFile;
    FakeOtpServer server;
    PamSyslogCapture log;
};
