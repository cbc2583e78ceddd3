// The one-time-password logon module: the authentication server judges an
// OTP, SMS or PUSH confirmation for users who do not already log on with a
// token.

#include "base_qz_worker.h"
#include "entry_point.h"
#include "module_log.h"
#include "otp_client.h"
#include "otp_conversation.h"
#include "otp_gate.h"
#include "otp_logon.h"
#include "otp_settings.h"

#include <security/pam_ext.h>
#include <security/pam_modules.h>

#include <exception>
#include <string>

namespace {

int authenticate(pam_handle_t* pamh)
{
    OtpSettings settings;
    if (!readOtpConfig(settings)) {
        moduleLog(LOG_INFO, "[INFO] Не удалось открыть файл с OTP конфигом!");
        return PAM_SUCCESS;
    }
    const char* user = nullptr;
    if (pam_get_user(pamh, &user, nullptr) != PAM_SUCCESS || user == nullptr || *user == '\0') {
        moduleLog(LOG_ERR, "[Error] Не удалось получить имя пользователя!");
        return PAM_USER_UNKNOWN;
    }
    if (checkTokenLogonGate(settings, user) == 0) {
        return PAM_SUCCESS;
    }
    const OtpClient client(settings);
    OtpLogon logon(pamh, settings, client, user);
    return logon.run();
}

// An unexpected failure (a reply of the wrong shape, a system call) is an
// internal error the user is told about.
int authenticateOrServiceError(pam_handle_t* pamh)
{
    try {
        return authenticate(pamh);
    } catch (const std::exception& e) {
        moduleLog(LOG_ERR, "[Error] %s", e.what());
    }
    tellUser(pamh, "Произошла внутренняя ошибка");
    return PAM_SERVICE_ERR;
}

} // namespace

QZ_PAM_ENTRY int pam_sm_authenticate(pam_handle_t* pamh, int /*flags*/, int /*argc*/, const char** /*argv*/)
{
    BaseQZWorker::setPamh(pamh);
    return runGuarded(PAM_SERVICE_ERR, [&] { return authenticateOrServiceError(pamh); });
}

QZ_PAM_ENTRY int pam_sm_setcred(pam_handle_t* pamh, int /*flags*/, int /*argc*/, const char** /*argv*/)
{
    BaseQZWorker::setPamh(pamh);
    return PAM_SUCCESS;
}
