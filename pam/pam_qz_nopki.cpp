// The no-PKI logon module: the account password kept in the user's profile
// on the token becomes the authentication token of the modules that follow.

#include "base_qz_worker.h"
#include "entry_point.h"
#include "module_args.h"
#include "module_exceptions.h"
#include "module_log.h"
#include "pin_store.h"
#include "qz_auth_nopki.h"
#include "secret_string.h"

#include <security/pam_ext.h>
#include <security/pam_modules.h>

#include <climits>
#include <cctype>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// Room for the longest host name the kernel allows and its terminating NUL.
const std::size_t kHostNameBufferSize = HOST_NAME_MAX + 1;

void debugMessage(const params_st& params, const char* text)
{
    if (params.debug) {
        pam_error(BaseQZWorker::pamh(), "%s", text);
    }
}

// The machine's host name upper-cased; empty when it cannot be read.
std::string upperHostName()
{
    char buffer[kHostNameBufferSize] = {};
    // The whole buffer: glibc refuses a name that leaves no room for its NUL.
    if (gethostname(buffer, sizeof(buffer)) != 0) {
        return std::string();
    }
    buffer[sizeof(buffer) - 1] = '\0';
    std::string host(buffer);
    for (char& c : host) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return host;
}

// The user name up to its first '@'.
std::string searchUserName(const std::string& user)
{
    return user.substr(0, user.find('@'));
}

SecretString get_pin(pam_handle_t* pamh, const std::string& label, const params_st& params)
{
    const void* item = nullptr;
    const int rc = pam_get_item(pamh, PAM_AUTHTOK, &item);
    if (rc == PAM_SUCCESS && item != nullptr) {
        if (params.debug) {
            moduleLog(LOG_ERR, "Из хранилища!");
        }
        return SecretString(static_cast<const char*>(item));
    }
    if (params.debug) {
        // Only reached without a usable item, so no PIN can show here.
        moduleLog(LOG_ERR, "Запрашиваем PIN-код! Ошибка при получении: %d. PIN: %s", rc, orNull(nullptr));
    }
    char* answer = nullptr;
    const int promptRc = pam_prompt(pamh, PAM_PROMPT_ECHO_OFF, &answer, "Укажите PIN для %s: ", label.c_str());
    if (promptRc != PAM_SUCCESS || answer == nullptr) {
        wipeAndFree(answer);
        throw std::runtime_error("Не получен ответ на запрос PIN-кода");
    }
    SecretString pin(answer);
    wipeAndFree(answer);
    return pin;
}

// Chooses the token: the one the module arguments name, or any holding the
// profile. False when the logon is not for this module.
bool selectProfile(QZAuthNoPKI& auth, const params_st& params, const std::string& user, const std::string& host)
{
    const QZAuthNoPKI::AuthType type = params.net_auth ? QZAuthNoPKI::Network : QZAuthNoPKI::Local;
    if (!params.serial.empty() || !params.model.empty()) {
        moduleLog(LOG_INFO, "Выполняется поиск электронного ключа '%s:%s'", params.serial.c_str(), params.model.c_str());
        if (!auth.findApplet(params.serial, params.model)) {
            moduleLog(LOG_WARNING, "Электронный ключ с серийным номером '%s' и апплетом '%s' не найден!",
                      params.serial.c_str(), params.model.c_str());
            return false;
        }
        moduleLog(LOG_INFO, "Найден электронный ключ с серийным номером '%s' и апплетом '%s'", params.serial.c_str(),
                  params.model.c_str());
        if (!auth.findProfile(user, host, type)) {
            moduleLog(LOG_ERR, "[Warning] Не удалось найти профиль %s@%s", user.c_str(), host.c_str());
            return false;
        }
        moduleLog(LOG_INFO, "Профиль найден на электронном ключе");
        return true;
    }
    moduleLog(LOG_INFO, "Выполняется поиск профиля на всех апплетах");
    if (!auth.findTokenWithProfile(user, host, type)) {
        moduleLog(LOG_WARNING, "Профиль %s@%s не был найден ни на одном электронном ключе", user.c_str(), host.c_str());
        return false;
    }
    moduleLog(LOG_INFO, "Профиль найден на электронном ключе с id %lx", auth.slotId());
    return true;
}

int logonWithToken(pam_handle_t* pamh, const params_st& params, const std::string& user, const std::string& host)
{
    QZAuthNoPKI auth;
    if (!selectProfile(auth, params, user, host)) {
        return PAM_IGNORE;
    }
    const SecretString pin = get_pin(pamh, auth.getTokenLabel(), params);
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
    pam_error(BaseQZWorker::pamh(), "%s", e.what());
    return PAM_AUTHINFO_UNAVAIL;
}

int authenticate(pam_handle_t* pamh, int argc, const char** argv)
{
    const params_st& params = *parse_args(argc, argv);
    if (params.debug) {
        moduleLog(LOG_DEBUG, "Serial: %s, Applet: %s", params.serial.c_str(), params.model.c_str());
    }

    const char* pamUser = nullptr;
    if (pam_get_user(pamh, &pamUser, nullptr) != PAM_SUCCESS || pamUser == nullptr || *pamUser == '\0') {
        const char* text = "[Error] Не удалось получить имя пользователя!";
        debugMessage(params, text);
        moduleLog(LOG_ERR, "%s", text);
        return PAM_USER_UNKNOWN;
    }
    if (params.debug) {
        pam_error(pamh, "Пользователь %s получен!", pamUser);
    }
    const std::string user = searchUserName(pamUser);

    const std::string host = upperHostName();
    if (host.empty()) {
        const char* text = "[Error] Не удалось получить имя машины!";
        debugMessage(params, text);
        moduleLog(LOG_ERR, "%s", text);
        return PAM_AUTHINFO_UNAVAIL;
    }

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
    BaseQZWorker::setPamh(pamh);
    return runGuarded(PAM_AUTHINFO_UNAVAIL, [&] { return authenticate(pamh, argc, argv); });
}

QZ_PAM_ENTRY int pam_sm_setcred(pam_handle_t* pamh, int /*flags*/, int /*argc*/, const char** /*argv*/)
{
    BaseQZWorker::setPamh(pamh);
    return PAM_SUCCESS;
}
