// The one-time-password logon module: the authentication server judges an
// OTP, SMS or PUSH confirmation for users who do not already log on with a
// token.

#include "entry_point.h"
#include "module_context.h"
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

int authenticate(const ModuleContext& context)
{
    OtpSettings settings;
    if (!readOtpConfig(settings)) {
        moduleLog(context.pamh, LOG_INFO, "[INFO] Не удалось открыть файл с OTP конфигом!");
        return PAM_SUCCESS;
    }
    const char* user = nullptr;
    if (pam_get_user(context.pamh, &user, nullptr) != PAM_SUCCESS || user == nullptr || *user == '\0') {
        moduleLog(context.pamh, LOG_ERR, "[Error] Не удалось получить имя пользователя!");
        return PAM_USER_UNKNOWN;
    }
    if (checkTokenLogonGate(context.pamh, settings, user) == 0) {
        return PAM_SUCCESS;
    }
    const OtpClient client(context.pamh, settings);
    OtpLogon logon(context, settings, client, user);
    return logon.run();
}

// An unexpected failure (a reply of the wrong shape, a system call) is an
// internal error the user is told about.
int authenticateOrServiceError(const ModuleContext& context)
{
    try {
        return authenticate(context);
    } catch (const std::exception& e) {
        moduleLog(context.pamh, LOG_ERR, "[Error] %s", e.what());
    }
    tellUser(context, "Произошла внутренняя ошибка");
    return PAM_SERVICE_ERR;
}

} // namespace

QZ_PAM_ENTRY int pam_sm_authenticate(pam_handle_t* pamh, int flags, int argc, const char** argv)
{
    return runGuarded(pamh, PAM_SERVICE_ERR, [&] {
        const ModuleContext context(pamh, flags, argc, argv);
        return authenticateOrServiceError(context);
    });
}

QZ_PAM_ENTRY int pam_sm_setcred(pam_handle_t* /*pamh*/, int /*flags*/, int /*argc*/, const char** /*argv*/)
{
    return PAM_SUCCESS;
}
