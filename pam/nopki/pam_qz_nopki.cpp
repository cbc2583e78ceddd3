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

#include <openssl/evp.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// PAM data of a logon that left kept copies of a previous password it could
// not check against the account (a network account, or a caller that may
// not read the shadow file): the account's own module after this one
// decides. Only the account stack removes them: the host runs it after an
// authentication the whole stack accepted, whereas libpam runs setcred
// whatever the stack decided, and a directory that refused the new password
// (a cut change) needs the copy to recover. The data is the digest of the
// password handed on (libpam clears PAM_AUTHTOK when the authentication
// ends), so that the account step knows the token still holds the password
// the account took. It marks only a logon of this module that succeeded,
// and only the latest authentication on the handle: a host may try again on
// the same handle after a refusal.
const char kUnsettledDataName[] = "qz-auth_nopki_unsettled";
using PasswordDigest = std::array<unsigned char, 32>;

bool digestOf(const SecretString& password, PasswordDigest& digest)
{
    unsigned int length = 0;
    return EVP_Digest(password.data(), password.size(), digest.data(), &length, EVP_sha256(), nullptr) == 1
        && length == digest.size();
}

void freeDigest(pam_handle_t* /*pamh*/, void* data, int /*status*/)
{
    std::free(data);
}

// Once this module's authentication on the handle is no longer the one
// that succeeded. Only a mark that is there is replaced, which cannot fail
// (libpam allocates only for a name it does not hold yet).
void dropUnsettledMark(pam_handle_t* pamh)
{
    const void* mark = nullptr;
    if (pam_get_data(pamh, kUnsettledDataName, &mark) == PAM_SUCCESS && mark != nullptr) {
        pam_set_data(pamh, kUnsettledDataName, nullptr, nullptr);
    }
}

void markUnsettled(pam_handle_t* pamh, const SecretString& password)
{
    PasswordDigest digest {};
    if (!digestOf(password, digest)) {
        return;
    }
    void* copy = std::malloc(digest.size());
    if (copy == nullptr) {
        return;
    }
    std::memcpy(copy, digest.data(), digest.size());
    if (pam_set_data(pamh, kUnsettledDataName, copy, freeDigest) != PAM_SUCCESS) {
        std::free(copy);
    }
}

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
    const bool unsettled = settlePreviousPassword(context.pamh, auth, user);
    const SecretString password = auth.getPassword();
    if (pam_set_item(context.pamh, PAM_AUTHTOK, password.c_str()) != PAM_SUCCESS) {
        // The next module would check whatever the item held before.
        moduleLog(context.pamh, LOG_ERR, "[Error] Не удалось передать пароль следующему модулю");
        return PAM_AUTHINFO_UNAVAIL;
    }
    if (!store_pin_to_pam(context.pamh, pin.data(), pin.size(), { user, auth.slotId(), auth.getTokenSerial() })) {
        moduleLog(context.pamh, LOG_ERR, "[Error] Can't store pin");
    }
    if (unsettled) {
        // Last: nothing after it can fail the logon.
        markUnsettled(context.pamh, password);
    }
    if (params.debug) {
        moduleLog(context.pamh, LOG_ERR, "PAM_SUCCESS");
    }
    return PAM_SUCCESS;
}

// After an accepted logon that left kept copies unsettled: the account took
// the password handed on, so when that is still the token's password the
// account is on it and the copies have served their purpose. The token is
// opened with the PIN that logon kept, and only when the name and the token
// are still the ones it was checked for.
void forgetSettledCopies(const ModuleContext& context)
{
    const void* mark = nullptr;
    if (pam_get_data(context.pamh, kUnsettledDataName, &mark) != PAM_SUCCESS || mark == nullptr) {
        return;
    }
    PasswordDigest handedOn {};
    std::memcpy(handedOn.data(), mark, handedOn.size());
    // Once only, whatever comes of it.
    dropUnsettledMark(context.pamh);
    std::string user;
    std::string host;
    if (readLogonTarget(context, user, host) != PAM_SUCCESS) {
        return;
    }
    QZAuthNoPKI auth(context.pamh);
    if (selectProfile(auth, context.params, user, host, NamedToken::EitherPart) != ProfileSearch::Found) {
        return;
    }
    SecretString pin;
    if (!keptPinFor(context.pamh, { user, auth.slotId(), auth.getTokenSerial() }, pin)) {
        return;
    }
    auth.login(pin);
    PasswordDigest present {};
    if (!digestOf(auth.getPassword(), present) || present != handedOn) {
        moduleLog(context.pamh, LOG_WARNING,
                  "Пароль на электронном ключе пользователя %s изменился во время входа: сохраненная копия прежнего "
                  "пароля оставлена",
                  escapedForLog(user).c_str());
        return;
    }
    auth.forgetPreviousPasswords();
    moduleLog(context.pamh, LOG_INFO,
              "Учетная запись %s приняла пароль с электронного ключа: сохраненная копия прежнего пароля удалена",
              escapedForLog(user).c_str());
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
    } catch (const TokenBusyException& e) {
        return refuseWithMessage(context, e);
    }
}

} // namespace

QZ_PAM_ENTRY int pam_sm_authenticate(pam_handle_t* pamh, int flags, int argc, const char** argv)
{
    return runGuarded(pamh, PAM_AUTHINFO_UNAVAIL, [&] {
        // Whatever an earlier authentication on this handle marked or kept,
        // this one decides now, however it ends.
        dropUnsettledMark(pamh);
        dropKeptPin(pamh);
        const ModuleContext context(pamh, flags, argc, argv);
        return authenticate(context);
    });
}

// Gives no credentials. It cannot tell an accepted logon from a refused one.
QZ_PAM_ENTRY int pam_sm_setcred(pam_handle_t* /*pamh*/, int /*flags*/, int /*argc*/, const char** /*argv*/)
{
    return PAM_SUCCESS;
}

// Placed after the account's own module, with the arguments of the logon
// line: has nothing to say about the account, it only tidies the token
// after a logon the stack accepted, and never turns that logon into a
// failure. A stack without this line keeps the copies until the next change
// replaces them.
QZ_PAM_ENTRY int pam_sm_acct_mgmt(pam_handle_t* pamh, int flags, int argc, const char** argv)
{
    runGuarded(pamh, PAM_IGNORE, [&] {
        const ModuleContext context(pamh, flags, argc, argv);
        forgetSettledCopies(context);
        return PAM_IGNORE;
    });
    return PAM_IGNORE;
}

QZ_PAM_ENTRY int pam_sm_chauthtok(pam_handle_t* pamh, int flags, int argc, const char** argv)
{
    return runGuarded(pamh, PAM_SERVICE_ERR, [&] {
        const ModuleContext context(pamh, flags, argc, argv);
        const PasswordFileEditor files(pamh);
        return NoPkiPasswordChange(context, files).run();
    });
}
