#pragma once

#include "module_context.h"
#include "otp_client.h"
#include "otp_probe.h"
#include "otp_settings.h"
#include "secret_string.h"

#include <json/value.h>
#include <security/pam_modules.h>

#include <string>
#include <vector>

// The OTP logon with the authentication server once the module has decided
// to ask: which methods the user has, the choice among them, the code and
// the server's verdict. Every step that refuses tells the user or logs why.
class OtpLogon
{
public:
    OtpLogon(const ModuleContext& context, OtpSettings& settings, const OtpClient& client, std::string pamUser);

    // The PAM result of the whole logon.
    int run();

    // The method the user picks among several; false for an answer that
    // names none.
    bool chooseMethod(const std::vector<int>& available, OtpMethod& method) const;
    // The code typed, after as many SMS requests ("1") as the user asks
    // for; empty when there is none.
    SecretString promptOtpPassword(const std::string& prompt);
    // Has the server send a code by SMS and keeps its messaging context.
    bool beginSmsMessaging();
    // The server's verdict on the body; true only for success.
    bool sendOtpAuthenticate(const Json::Value& body, const std::string& endpoint, bool waitForUser) const;
    // Confirms a PUSH logon to the server; true only for success.
    bool notifyPushSuccess(const Json::Value& body) const;

private:
    int refuseByStatus(int status) const;
    Json::Value authenticateBody(OtpMethod method, const SecretString& code) const;
    int authenticateWith(OtpMethod method);

    const ModuleContext& m_context;
    pam_handle_t* m_pamh;
    OtpSettings& m_settings;
    const OtpClient& m_client;
    std::string m_pamUser;
    std::string m_serverUser;
};
