// The no-PKI logon module: the account password kept in the user's profile
// on the token becomes the authentication token of the modules that follow;
// a password change writes the new password into that profile.

#include "base_qz_worker.h"
#include "entry_point.h"
#include "logon_target.h"
#include "module_context.h"
#include "module_exceptions.h"
#include "module_log.h"
#include "nopki_password_change.h"
#include "password_file_editor.h"
#include "pin_question.h"
#include "pin_store.h"
#include "qz_auth_nopki.h"
#include "secret_string.h"

#include <security/pam_ext.h>
#include <security/pam_modules.h>

#include <stdexcept>
#include <string>

namespace {

int logonWithToken(const ModuleContext& context, const std::string& user, const std::string& host)
{
    const params_st& params = context.params;
    QZAuthNoPKI auth(context.pamh);
    if (selectProfile(auth, params, user, host, NamedToken::EitherPart) != ProfileSearch::Found) {
        return PAM_IGNORE;
    }
    SecretString pin;
    if (!logonPin(context, auth.getTokenLabel(), pin)) {
        throw std::runtime_error("Не получен ответ на запрос PIN-кода");
    }
    if (pin.empty()) {
        moduleLog(context.pamh, LOG_ERR, "[Error] PIN-код не задан!");
        return PAM_AUTHINFO_UNAVAIL;
    }
    auth.login(pin);
    settlePreviousPassword(context.pamh, auth, user);
    const SecretString password = auth.getPassword();
    if (pam_set_item(context.pamh, PAM_AUTHTOK, password.c_str()) != PAM_SUCCESS) {
        // The next module would check whatever the item held before.
        moduleLog(context.pamh, LOG_ERR, "[Error] Не удалось передать пароль следующему модулю");
        return PAM_AUTHINFO_UNAVAIL;
    }
    if (!store_pin_to_pam(context.pamh, pin.data(), pin.size())) {
        moduleLog(context.pamh, LOG_ERR, "[Error] Can't store pin");
    }
    if (params.debug) {
        moduleLog(context.pamh, LOG_ERR, "PAM_SUCCESS");
    }
    return PAM_SUCCESS;
}

// The failures the user is told about, besides the log.
int refuseWithMessage(const ModuleContext& context, const std::exception& e)
{
    moduleLog(context.pamh, LOG_ERR, "[Error] %s", e.what());
    userError(context, "%s", e.what());
    return PAM_AUTHINFO_UNAVAIL;
}

int authenticate(const ModuleContext& context)
{
    logLibraryLogVariable(context.pamh, "[DEBUG] ");
    const params_st& params = context.params;
    if (params.debug) {
        moduleLog(context.pamh, LOG_DEBUG, "Serial: %s, Applet: %s", params.serial.c_str(), params.model.c_str());
    }

    std::string user;
    std::string host;
    const int targetRc = readLogonTarget(context, user, host);
    if (targetRc != PAM_SUCCESS) {
        return targetRc;
    }

    try {
        return logonWithToken(context, user, host);
    } catch (const IncorrectPINException& e) {
        return refuseWithMessage(context, e);
    } catch (const UnimplementedTokenException& e) {
        return refuseWithMessage(context, e);
    }
}

} // namespace

QZ_PAM_ENTRY int pam_sm_authenticate(pam_handle_t* pamh, int flags, int argc, const char** argv)
{
    return runGuarded(pamh, PAM_AUTHINFO_UNAVAIL, [&] {
        const ModuleContext context(pamh, flags, argc, argv);
        return authenticate(context);
    });
}

QZ_PAM_ENTRY int pam_sm_setcred(pam_handle_t* /*pamh*/, int /*flags*/, int /*argc*/, const char** /*argv*/)
{
    return PAM_SUCCESS;
}

QZ_PAM_ENTRY int pam_sm_chauthtok(pam_handle_t* pamh, int flags, int argc, const char** argv)
{
    return runGuarded(pamh, PAM_SERVICE_ERR, [&] {
        const ModuleContext context(pamh, flags, argc, argv);
        const PasswordFileEditor files(pamh);
        return NoPkiPasswordChange(context, files).run();
    });
}
