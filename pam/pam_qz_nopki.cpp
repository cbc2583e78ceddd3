// The no-PKI logon module: the account password kept in the user's profile
// on the token becomes the authentication token of the modules that follow;
// a password change writes the new password into that profile.

#include "base_qz_worker.h"
#include "chauthtok_prompts.h"
#include "entry_point.h"
#include "logon_target.h"
#include "module_args.h"
#include "module_exceptions.h"
#include "module_log.h"
#include "nopki_password_change.h"
#include "password_file_editor.h"
#include "pin_store.h"
#include "qz_auth_nopki.h"
#include "secret_string.h"

#include <security/pam_ext.h>
#include <security/pam_modules.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// Prefers the PIN an earlier module left in PAM_AUTHTOK and asks the user only when there is none.
// An unanswered prompt throws a runtime_error, which passes the two handlers in authenticate and
// reaches runGuarded.
SecretString get_pin(pam_handle_t* pamh, const std::string& label, const params_st& params)
{
    const void* item = nullptr;
    const int rc = pam_get_item(pamh, PAM_AUTHTOK, &item);
    if (rc == PAM_SUCCESS && item != nullptr) {
        if (params.debug) {
            moduleLog(LOG_ERR, "Из хранилища!");
        }
        // The item belongs to PAM, so it is neither freed nor changed here.
        return SecretString(static_cast<const char*>(item));
    }
    if (params.debug) {
        // Only reached without a usable item, so no PIN can show here.
        moduleLog(LOG_ERR, "Запрашиваем PIN-код! Ошибка при получении: %d. PIN: %s", rc, orNull(nullptr));
    }
    SecretString pin;
    if (!askHidden(pamh, "Укажите PIN для " + label + ": ", pin)) {
        throw std::runtime_error("Не получен ответ на запрос PIN-кода");
    }
    return pin;
}

// The order matters. The profile is sought first, so a user without one is not asked for a PIN;
// the PIN is read before the password replaces it in PAM_AUTHTOK; and the login comes before the
// password is read from the token.
int logonWithToken(pam_handle_t* pamh, const params_st& params, const std::string& user, const std::string& host)
{
    QZAuthNoPKI auth;
    if (selectProfile(auth, params, user, host, NamedToken::EitherPart) != ProfileSearch::Found) {
        // PAM_IGNORE leaves the outcome to the other modules of the stack.
        return PAM_IGNORE;
    }
    const SecretString pin = get_pin(pamh, auth.getTokenLabel(), params);
    // The stored item or the typed answer may be an empty string; refusing it here means no login
    // is attempted with it.
    if (pin.empty()) {
        moduleLog(LOG_ERR, "[Error] PIN-код не задан!");
        return PAM_AUTHINFO_UNAVAIL;
    }
    auth.login(pin);
    const SecretString password = auth.getPassword();
    if (pam_set_item(pamh, PAM_AUTHTOK, password.c_str()) != PAM_SUCCESS) {
        // The next module would check whatever the item held before.
        moduleLog(LOG_ERR, "[Error] Не удалось передать пароль следующему модулю");
        return PAM_AUTHINFO_UNAVAIL;
    }
    // PAM_AUTHTOK now holds the password, so the PIN is kept separately. A failure is only logged,
    // because the password has already been handed on.
    if (!store_pin_to_pam(pamh, pin.data(), pin.size())) {
        moduleLog(LOG_ERR, "[Error] Can't store pin");
    }
    if (params.debug) {
        moduleLog(LOG_ERR, "PAM_SUCCESS");
    }
    return PAM_SUCCESS;
}

// The failures the user is told about, besides the log.
int refuseWithMessage(const std::exception& e)
{
    moduleLog(LOG_ERR, "[Error] %s", e.what());
    // The text goes in as an argument, so a percent sign in it is not read as a format. The handle
    // is the one the entry point stored.
    pam_error(BaseQZWorker::pamh(), "%s", e.what());
    return PAM_AUTHINFO_UNAVAIL;
}

int authenticate(pam_handle_t* pamh, int argc, const char** argv)
{
    logLibraryLogVariable("[DEBUG] ");
    const params_st& params = *parse_args(argc, argv);
    if (params.debug) {
        moduleLog(LOG_DEBUG, "Serial: %s, Applet: %s", params.serial.c_str(), params.model.c_str());
    }

    std::string user;
    std::string host;
    const int targetRc = readLogonTarget(pamh, params, user, host);
    // The token is not touched until the user and host are known.
    if (targetRc != PAM_SUCCESS) {
        return targetRc;
    }

    // Only these two kinds of failure are shown to the user; others travel on to runGuarded in the
    // entry point.
    try {
        return logonWithToken(pamh, params, user, host);
    } catch (const IncorrectPINException& e) {
        return refuseWithMessage(e);
    } catch (const UnimplementedTokenException& e) {
        return refuseWithMessage(e);
    }
}

} // namespace

QZ_PAM_ENTRY int pam_sm_authenticate(pam_handle_t* pamh, int /*flags*/, int argc, const char** argv)
{
    // Must come before the guarded call, since refuseWithMessage takes the handle from
    // BaseQZWorker.
    BaseQZWorker::setPamh(pamh);
    return runGuarded(PAM_AUTHINFO_UNAVAIL, [&] { return authenticate(pamh, argc, argv); });
}

QZ_PAM_ENTRY int pam_sm_setcred(pam_handle_t* pamh, int /*flags*/, int /*argc*/, const char** /*argv*/)
{
    BaseQZWorker::setPamh(pamh);
    return PAM_SUCCESS;
}

QZ_PAM_ENTRY int pam_sm_chauthtok(pam_handle_t* pamh, int flags, int argc, const char** argv)
{
    BaseQZWorker::setPamh(pamh);
    // The guarded call returns only a PAM code, so the parsed arguments leave it through this
    // pointer. It stays null if parsing throws, and the check of rc stands before it is
    // dereferenced.
    const params_st* params = nullptr;
    const int rc = runGuarded(PAM_SERVICE_ERR, [&] {
        params = parse_args(argc, argv);
        return PAM_SUCCESS;
    });
    if (rc != PAM_SUCCESS) {
        return rc;
    }
    const PasswordFileEditor files;
    return NoPkiPasswordChange(pamh, flags, *params, files).run();
}
