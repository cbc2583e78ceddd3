// The certificate logon module: the token that holds the certificate bound
// to the user signs a fresh random challenge, and the signature must verify
// with the bound certificate's public key.

#include "base_qz_worker.h"
#include "entry_point.h"
#include "module_context.h"
#include "pin_question.h"
#include "module_exceptions.h"
#include "module_log.h"
#include "qz_auth_pki.h"
#include "token_choice.h"
#include "secret_string.h"

#include <security/pam_ext.h>
#include <security/pam_modules.h>

#include <string>

namespace {

const std::size_t kChallengeSize = 32;

void debugMessage(const ModuleContext& context, const char* format, const char* text)
{
    if (context.params.debug) {
        userError(context, format, text);
    }
}

// Random and signature bytes for a debug message, in hexadecimal since the
// raw bytes hold NULs and no readable text; only formatted when shown.
void debugBytes(const ModuleContext& context, const char* format, const std::string& bytes)
{
    if (context.params.debug) {
        debugMessage(context, format, QZAuthPKI::hexText(bytes).c_str());
    }
}

// The fingerprint of the user's bound certificate; empty when it cannot be
// had (logged).
std::string boundFingerprint(const pam_handle_t* pamh, const std::string& user)
{
    const std::string fingerprint = QZAuthPKI::certFingerprint(QZAuthPKI::readCert(pamh, user), QZAuthPKI::PEM);
    if (fingerprint.empty()) {
        if (!QZAuthPKI::isUserHasCertInHome(pamh, user)) {
            moduleLog(pamh, LOG_INFO, "У пользователя не найден сертификат в домашнем каталоге");
        } else {
            moduleLog(pamh, LOG_WARNING, "Не удалось получить fingerprint сертификата в домашнем каталоге пользователя");
        }
        return fingerprint;
    }
    moduleLog(pamh, LOG_DEBUG, "Получен fingerprint пользовательского сертификата %s", fingerprint.c_str());
    return fingerprint;
}

// Chooses the token holding the bound certificate: among those the module
// arguments name, or among all. False when the logon is not for this module.
bool selectToken(QZAuthPKI& auth, const params_st& params, const std::string& fingerprint)
{
    if (namesToken(params, NamedToken::EitherPart)) {
        if (!findNamedToken(auth, params)) {
            return false;
        }
        if (!auth.findCertificate(fingerprint)) {
            moduleLog(auth.pamh(), LOG_ERR, "[Warning] Не удалось найти сертификат пользователя");
            return false;
        }
        moduleLog(auth.pamh(), LOG_INFO, "Пользовательский сертификат найден на электронном ключе");
        return true;
    }
    moduleLog(auth.pamh(), LOG_INFO, "Выполняется поиск сертификата на всех апплетах");
    if (!auth.findTokenWithCertificate(fingerprint)) {
        moduleLog(auth.pamh(), LOG_WARNING, "Пользовательский сертификат не был найден ни на одном электронном ключе");
        return false;
    }
    moduleLog(auth.pamh(), LOG_INFO, "Пользовательский сертификат найден на электронном ключе с id %lx", auth.slotId());
    return true;
}

int logonWithToken(const ModuleContext& context, const std::string& user)
{
    QZAuthPKI auth(context.pamh);
    const std::string fingerprint = boundFingerprint(context.pamh, user);
    if (fingerprint.empty()) {
        return PAM_AUTHINFO_UNAVAIL;
    }
    if (!selectToken(auth, context.params, fingerprint)) {
        return PAM_IGNORE;
    }
    const std::string engineError = auth.initGostEngine();
    if (!engineError.empty()) {
        moduleLog(context.pamh, LOG_WARNING, "[Warning] Не удалось инициализировать gost engine: %s", engineError.c_str());
    }
    SecretString pin;
    if (!logonPin(context, auth.tokenLabel(), pin) || pin.empty()) {
        moduleLog(context.pamh, LOG_ERR, "PIN-код не задан!");
        return PAM_AUTHINFO_UNAVAIL;
    }
    // The certificate checked is the one bound to the name read before the
    // question: a success must not be answered for another name.
    if (!userUnchanged(context.pamh, user)) {
        moduleLog(context.pamh, LOG_ERR, "[Error] Имя пользователя изменилось во время запроса PIN-кода: вход отклонен");
        return PAM_AUTHINFO_UNAVAIL;
    }
    auth.login(pin);

    auth.getKeys();
    const std::string challenge = QZAuthPKI::randomizer(kChallengeSize);
    debugBytes(context, "Данные для подписи: %s", challenge);
    const std::string signature = auth.signData(challenge);
    debugBytes(context, "Подпись: %s", signature);
    if (signature.empty() || !auth.verifySignature(challenge, signature)) {
        moduleLog(context.pamh, LOG_ERR, "[Error] Подпись электронного ключа не прошла проверку сертификатом пользователя");
        return PAM_AUTHINFO_UNAVAIL;
    }
    return PAM_SUCCESS;
}

int answerHasCert(const pam_handle_t* pamh, const std::string& user)
{
    moduleLog(pamh, LOG_INFO, "Проверка наличия привязанного сертификата у пользователя");
    if (QZAuthPKI::isUserHasCertInHome(pamh, user)) {
        moduleLog(pamh, LOG_INFO, "У пользователя имеется привязанный сертификат в домашнем каталоге");
        return PAM_IGNORE;
    }
    moduleLog(pamh, LOG_INFO, "У пользователя не найден сертификат в домашнем каталоге");
    return PAM_USER_UNKNOWN;
}

// The failures the user is told about, besides the log.
int refuseWithMessage(const ModuleContext& context, const std::exception& e)
{
    moduleLog(context.pamh, LOG_ERR, "[Error] %s", e.what());
    userError(context, "%s", e.what());
    return PAM_AUTHINFO_UNAVAIL;
}

int refuse(const ModuleContext& context, const std::exception& e)
{
    moduleLog(context.pamh, LOG_ERR, "[Error] %s", e.what());
    debugMessage(context, "[Error] %s", e.what());
    return PAM_AUTHINFO_UNAVAIL;
}

int authenticate(const ModuleContext& context)
{
    logLibraryLogVariable(context.pamh, "");
    const params_st& params = context.params;
    if (params.debug) {
        moduleLog(context.pamh, LOG_DEBUG, "Serial: %s, Applet: %s, Has cert: %i", params.serial.c_str(),
                  params.model.c_str(), params.has_cert ? 1 : 0);
    }

    const char* pamUser = nullptr;
    if (pam_get_user(context.pamh, &pamUser, nullptr) != PAM_SUCCESS || pamUser == nullptr || *pamUser == '\0') {
        const char* text = "[Error] Не удалось получить имя пользователя!";
        debugMessage(context, "%s", text);
        moduleLog(context.pamh, LOG_ERR, "%s", text);
        return PAM_USER_UNKNOWN;
    }
    debugMessage(context, "Пользователь %s получен!", pamUser);
    const std::string user = pamUser;

    if (params.has_cert) {
        return answerHasCert(context.pamh, user);
    }
    try {
        return logonWithToken(context, user);
    } catch (const IncorrectPINException& e) {
        return refuseWithMessage(context, e);
    } catch (const UnimplementedTokenException& e) {
        return refuseWithMessage(context, e);
    } catch (const TokenBusyException& e) {
        return refuseWithMessage(context, e);
    } catch (const std::exception& e) {
        return refuse(context, e);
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
