/*
 * Works out whose profile a call is about and looks for it on the tokens. readLogonTarget fills in
 * the user and host, and selectProfile searches with that pair, on the named token or on all of
 * them. Failures come back as PAM codes or ProfileSearch values and are logged on the way, while
 * the debug argument also shows readLogonTarget's messages to the user.
 */
#include "logon_target.h"

#include "module_log.h"

#include <security/pam_ext.h>

#include <cctype>
#include <exception>
#include <climits>
#include <unistd.h>

namespace {

// Room for the longest host name the kernel allows and its terminating NUL.
const std::size_t kHostNameBufferSize = HOST_NAME_MAX + 1;

void debugMessage(const ModuleContext& context, const char* text)
{
    if (context.params.debug) {
        userError(context, "%s", text);
    }
}

} // namespace

std::string upperHostName()
{
    char buffer[kHostNameBufferSize] = {};
    // The whole buffer: glibc refuses a name that leaves no room for its NUL.
    if (gethostname(buffer, sizeof(buffer)) != 0) {
        // The empty string is the failure mark that readLogonTarget turns into
        // PAM_AUTHINFO_UNAVAIL.
        return std::string();
    }
    // POSIX does not promise a terminating NUL on a truncated name.
    buffer[sizeof(buffer) - 1] = '\0';
    std::string host(buffer);
    for (char& c : host) {
        // A negative char passed to toupper is undefined behaviour, hence the cast to unsigned
        // char first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return host;
}

std::string searchUserName(const std::string& user)
{
    // "ivan@corp" gives "ivan". Without an '@' find returns npos and the whole name is kept;
    // "@corp" gives an empty name.
    return user.substr(0, user.find('@'));
}

int readLogonTarget(const ModuleContext& context, std::string& user, std::string& host)
{
    const char* pamUser = nullptr;
    if (pam_get_user(context.pamh, &pamUser, nullptr) != PAM_SUCCESS || pamUser == nullptr || *pamUser == '\0') {
        const char* text = "[Error] Не удалось получить имя пользователя!";
        debugMessage(context, text);
        moduleLog(context.pamh, LOG_ERR, "%s", text);
        return PAM_USER_UNKNOWN;
    }
    if (context.params.debug) {
        userError(context, "Пользователь %s получен!", pamUser);
    }
    user = searchUserName(pamUser);

    host = upperHostName();
    if (host.empty()) {
        const char* text = "[Error] Не удалось получить имя машины!";
        debugMessage(context, text);
        moduleLog(context.pamh, LOG_ERR, "%s", text);
        return PAM_AUTHINFO_UNAVAIL;
    }
    return PAM_SUCCESS;
}

ProfileSearch selectProfile(QZAuthNoPKI& auth, const params_st& params, const std::string& user,
                            const std::string& host, NamedToken rule)
{
    const QZAuthNoPKI::AuthType type = params.net_auth ? QZAuthNoPKI::Network : QZAuthNoPKI::Local;
    // A named token is final: when it is absent or lacks the profile, the search does not fall
    // back to other tokens.
    if (namesToken(params, rule)) {
        if (!findNamedToken(auth, params)) {
            return ProfileSearch::NoToken;
        }
        if (!auth.findProfile(user, host, type)) {
            moduleLog(auth.pamh(), LOG_ERR, "[Warning] Не удалось найти профиль %s@%s", escapedForLog(user).c_str(),
                      escapedForLog(host).c_str());
            return ProfileSearch::NoProfile;
        }
        moduleLog(auth.pamh(), LOG_INFO, "Профиль найден на электронном ключе");
        return ProfileSearch::Found;
    }
    moduleLog(auth.pamh(), LOG_INFO, "Выполняется поиск профиля на всех апплетах");
    if (!auth.findTokenWithProfile(user, host, type)) {
        moduleLog(auth.pamh(), LOG_WARNING, "Профиль %s@%s не был найден ни на одном электронном ключе",
                  escapedForLog(user).c_str(), escapedForLog(host).c_str());
        return ProfileSearch::NoProfile;
    }
    moduleLog(auth.pamh(), LOG_INFO, "Профиль найден на электронном ключе с id %lx", auth.slotId());
    return ProfileSearch::Found;
}

bool settlePreviousPassword(const pam_handle_t* pamh, const QZAuthNoPKI& auth, const std::string& user)
{
    // A standard exception ends here as a warning and false, so the caller cannot tell it from an
    // ordinary false.
    try {
        return auth.settlePreviousPassword(user);
    } catch (const std::exception& e) {
        moduleLog(pamh, LOG_WARNING, "Не удалось проверить сохраненный прежний пароль профиля: %s", e.what());
    }
    return false;
}
