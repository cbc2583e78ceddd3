// The certificate logon module: the token that holds the certificate bound
// to the user signs a fresh random challenge, and the signature must verify
// with the bound certificate's public key.

#include "base_qz_worker.h"
#include "entry_point.h"
#include "module_args.h"
#include "module_exceptions.h"
#include "module_log.h"
#include "qz_auth_pki.h"
#include "secret_string.h"

#include <security/pam_ext.h>
#include <security/pam_modules.h>

#include <cstdlib>
#include <string>

namespace {

const std::size_t kChallengeSize = 32;

// The format must take exactly one string, since text is its only argument. The handle comes from
// BaseQZWorker, so the entry point has to store it before anything here runs.
void debugMessage(const params_st& params, const char* format, const char* text)
{
    if (params.debug) {
        pam_error(BaseQZWorker::pamh(), format, text);
    }
}

// Random and signature bytes for a debug message, in hexadecimal since the
// raw bytes hold NULs and no readable text; only formatted when shown.
void debugBytes(const params_st& params, const char* format, const std::string& bytes)
{
    if (params.debug) {
        debugMessage(params, format, QZAuthPKI::hexText(bytes).c_str());
    }
}

// The PIN: PAM_AUTHTOK set by an earlier module, or asked for. Empty when
// the user gave none.
SecretString takePin(pam_handle_t* pamh, const std::string& label, const params_st& params)
{
    // The item stays in PAM's own storage and must not be freed or wiped here, unlike the prompt
    // answer further down, which belongs to this function.
    const void* item = nullptr;
    const int rc = pam_get_item(pamh, PAM_AUTHTOK, &item);
    // PAM can report success with a null item when no earlier module stored a password, so both
    // conditions are needed before the pointer is used.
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
    // The answer is taken into the SecretString before wipeAndFree() destroys the buffer, so these
    // two steps must keep their order. A failed prompt and a null answer both give an empty PIN,
    // which logonWithToken() refuses.
    SecretString pin = (promptRc == PAM_SUCCESS && answer != nullptr) ? SecretString(answer) : SecretString();
    wipeAndFree(answer);
    return pin;
}

// The fingerprint of the user's bound certificate; empty when it cannot be
// had (logged).
std::string boundFingerprint(const std::string& user)
{
    const std::string fingerprint = QZAuthPKI::certFingerprint(QZAuthPKI::readCert(user), QZAuthPKI::PEM);
    // The second lookup only picks the log text: no certificate at all, or one whose fingerprint
    // could not be computed. The caller gets the same empty string in both cases.
    if (fingerprint.empty()) {
        if (!QZAuthPKI::isUserHasCertInHome(user)) {
            moduleLog(LOG_INFO, "У пользователя не найден сертификат в домашнем каталоге");
        } else {
            moduleLog(LOG_WARNING, "Не удалось получить fingerprint сертификата в домашнем каталоге пользователя");
        }
        return fingerprint;
    }
    moduleLog(LOG_DEBUG, "Получен fingerprint пользовательского сертификата %s", fingerprint.c_str());
    return fingerprint;
}

// Chooses the token holding the bound certificate: among those the module
// arguments name, or among all. False when the logon is not for this module.
bool selectToken(QZAuthPKI& auth, const params_st& params, const std::string& fingerprint)
{
    // One of the two arguments is enough to restrict the search; the other is then passed on
    // empty. A restricted search never falls back to the remaining tokens: if the named one is
    // missing or lacks the certificate, the result is false.
    if (!params.serial.empty() || !params.model.empty()) {
        moduleLog(LOG_INFO, "Выполняется поиск электронного ключа '%s:%s'", params.serial.c_str(), params.model.c_str());
        if (!auth.findApplet(params.serial, params.model)) {
            moduleLog(LOG_WARNING, "Электронный ключ с серийным номером '%s' и апплетом '%s' не найден!",
                      params.serial.c_str(), params.model.c_str());
            return false;
        }
        moduleLog(LOG_INFO, "Найден электронный ключ с серийным номером '%s' и апплетом '%s'", params.serial.c_str(),
                  params.model.c_str());
        // This call takes only the fingerprint, so it relies on findApplet() having chosen the
        // token in auth first.
        if (!auth.findCertificate(fingerprint)) {
            moduleLog(LOG_ERR, "[Warning] Не удалось найти сертификат пользователя");
            return false;
        }
        moduleLog(LOG_INFO, "Пользовательский сертификат найден на электронном ключе");
        return true;
    }
    moduleLog(LOG_INFO, "Выполняется поиск сертификата на всех апплетах");
    if (!auth.findTokenWithCertificate(fingerprint)) {
        moduleLog(LOG_WARNING, "Пользовательский сертификат не был найден ни на одном электронном ключе");
        return false;
    }
    moduleLog(LOG_INFO, "Пользовательский сертификат найден на электронном ключе с id %lx", auth.slotId());
    return true;
}

// The order spares the user needless prompts: the PIN is asked for only after a bound certificate
// and the token holding it have been found. A missing token gives PAM_IGNORE, which by default
// leaves the verdict to the other modules of the stack, while later failures count against the
// logon.
int logonWithToken(pam_handle_t* pamh, const params_st& params, const std::string& user)
{
    QZAuthPKI auth;
    const std::string fingerprint = boundFingerprint(user);
    if (fingerprint.empty()) {
        return PAM_AUTHINFO_UNAVAIL;
    }
    if (!selectToken(auth, params, fingerprint)) {
        return PAM_IGNORE;
    }
    const std::string engineError = auth.initGostEngine();
    // A failed engine start is only logged and the logon goes on; the outcome still depends on
    // verifySignature() below.
    if (!engineError.empty()) {
        moduleLog(LOG_WARNING, "[Warning] Не удалось инициализировать gost engine: %s", engineError.c_str());
    }
    const SecretString pin = takePin(pamh, auth.tokenLabel(), params);
    // Stops here so that login() is not called with an empty PIN.
    if (pin.empty()) {
        moduleLog(LOG_ERR, "PIN-код не задан!");
        return PAM_AUTHINFO_UNAVAIL;
    }
    // There is no result to check at this call, so a failed login has to arrive as an exception,
    // which authenticate() turns into a return code.
    auth.login(pin);

    auth.getKeys();
    // Drawn anew for each logon, so that a signature made for an earlier challenge does not match
    // this one.
    const std::string challenge = QZAuthPKI::randomizer(kChallengeSize);
    debugBytes(params, "Данные для подписи: %s", challenge);
    const std::string signature = auth.signData(challenge);
    debugBytes(params, "Подпись: %s", signature);
    // The empty signature is tested first, so verifySignature() runs only when there is something
    // to verify. Success is returned only past this check.
    if (signature.empty() || !auth.verifySignature(challenge, signature)) {
        moduleLog(LOG_ERR, "[Error] Подпись электронного ключа не прошла проверку сертификатом пользователя");
        return PAM_AUTHINFO_UNAVAIL;
    }
    return PAM_SUCCESS;
}

// This mode only answers a question and never returns PAM_SUCCESS: PAM_IGNORE means a certificate
// is bound, PAM_USER_UNKNOWN means none is. A PAM stack can branch on the two codes. Neither token
// nor PIN is involved.
int answerHasCert(const std::string& user)
{
    moduleLog(LOG_INFO, "Проверка наличия привязанного сертификата у пользователя");
    if (QZAuthPKI::isUserHasCertInHome(user)) {
        moduleLog(LOG_INFO, "У пользователя имеется привязанный сертификат в домашнем каталоге");
        return PAM_IGNORE;
    }
    moduleLog(LOG_INFO, "У пользователя не найден сертификат в домашнем каталоге");
    return PAM_USER_UNKNOWN;
}

// The failures the user is told about, besides the log.
int refuseWithMessage(const std::exception& e)
{
    moduleLog(LOG_ERR, "[Error] %s", e.what());
    pam_error(BaseQZWorker::pamh(), "%s", e.what());
    return PAM_AUTHINFO_UNAVAIL;
}

// The user sees the text only with the debug option on, unlike in refuseWithMessage(). The
// exception text goes in as an argument, not as the format, so a percent sign in it is printed as
// it is.
int refuse(const params_st& params, const std::exception& e)
{
    moduleLog(LOG_ERR, "[Error] %s", e.what());
    debugMessage(params, "[Error] %s", e.what());
    return PAM_AUTHINFO_UNAVAIL;
}

int authenticate(pam_handle_t* pamh, int argc, const char** argv)
{
    logLibraryLogVariable("");
    const params_st& params = *parse_args(argc, argv);
    if (params.debug) {
        moduleLog(LOG_DEBUG, "Serial: %s, Applet: %s, Has cert: %i", params.serial.c_str(), params.model.c_str(),
                  params.has_cert ? 1 : 0);
    }

    const char* pamUser = nullptr;
    if (pam_get_user(pamh, &pamUser, nullptr) != PAM_SUCCESS || pamUser == nullptr || *pamUser == '\0') {
        const char* text = "[Error] Не удалось получить имя пользователя!";
        debugMessage(params, "%s", text);
        moduleLog(LOG_ERR, "%s", text);
        return PAM_USER_UNKNOWN;
    }
    debugMessage(params, "Пользователь %s получен!", pamUser);
    // Copied because pamUser points into memory that PAM owns.
    const std::string user = pamUser;

    if (params.has_cert) {
        return answerHasCert(user);
    }
    // The two specific handlers must stay ahead of the std::exception one, which would otherwise
    // catch their types first and hide the reason from a user without debug.
    try {
        return logonWithToken(pamh, params, user);
    } catch (const IncorrectPINException& e) {
        return refuseWithMessage(e);
    } catch (const UnimplementedTokenException& e) {
        return refuseWithMessage(e);
    } catch (const std::exception& e) {
        return refuse(params, e);
    }
}

} // namespace

QZ_PAM_ENTRY int pam_sm_authenticate(pam_handle_t* pamh, int /*flags*/, int argc, const char** argv)
{
    // Must come before authenticate(), because debugMessage() and refuseWithMessage() fetch the
    // handle from BaseQZWorker instead of receiving it.
    BaseQZWorker::setPamh(pamh);
    return runGuarded(PAM_AUTHINFO_UNAVAIL, [&] { return authenticate(pamh, argc, argv); });
}

// The module sets up no credentials of its own, so this step just succeeds after storing the
// handle.
QZ_PAM_ENTRY int pam_sm_setcred(pam_handle_t* pamh, int /*flags*/, int /*argc*/, const char** /*argv*/)
{
    BaseQZWorker::setPamh(pamh);
    return PAM_SUCCESS;
}
