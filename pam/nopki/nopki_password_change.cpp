/*
 * Carries out one password-change call of the PAM module against the profile on the user's token.
 * run() wraps change(), which finds the token, turns away batch tools and hands over to
 * changeOnToken(), where the PIN opens the token and the old password is read. Without the update
 * flag the work stops there; with it, an expired password is replaced by changeExpired(), while
 * root otherwise goes through reconfigureAsRoot(), which also edits the system files. PAM_AUTHTOK
 * carries the PIN between the two phases and later the new password, so run() clears it when an
 * update, or a call that put the PIN there, fails.
 */
#include "nopki_password_change.h"

#include "chauthtok_prompts.h"
#include "entry_point.h"
#include "logon_target.h"
#include "module_exceptions.h"
#include "module_log.h"
#include "password_generator.h"
#include "pin_store.h"
#include "user_groups.h"

#include <security/pam_ext.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace {

// Spent only on candidates equal to the old password; the first different one ends the loop.
const int kGeneratedAttempts = 5;
// Each refused answer costs one of these, whatever the reason for the refusal.
const int kTypedAttempts = 3;
const int kQuestionTries = 3;
const char kNoTokenMessage[] = "Электронный ключ не найден. Для смены пароля на профиле обязательно нужен электронный ключ.";
const char kNoProfileMessage[] =
    "Электронный ключ с профилем не найден. Для смены пароля на профиле обязательно нужен электронный ключ.";

// The services of the batch password tools, which answer every question
// with the new password.
const char* const kBatchServices[] = { "chpasswd", "newusers" };

// Lets secrets be compared and searched without making another copy of their bytes; the view must
// not outlive the secret.
std::string_view viewOf(const SecretString& secret)
{
    return std::string_view(secret.data(), secret.size());
}

// Every type other than QZ_PASSWORD_TYPE_AUTO reads as switched off, an unknown one included.
const char* generationText(CK_ULONG type)
{
    return type == QZ_PASSWORD_TYPE_AUTO ? "включена" : "отключена";
}

bool contains(const std::vector<std::string>& list, const char* name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

// Context, parameters and file editor are held by reference and must outlive this object. m_root
// looks at the real user id, so a set-uid password tool started by an ordinary user does not count
// as root.
NoPkiPasswordChange::NoPkiPasswordChange(const ModuleContext& context, const PasswordFileEditor& files)
    : m_context(context)
    , m_pamh(context.pamh)
    , m_params(context.params)
    , m_files(files)
    , m_preliminary((context.flags & PAM_PRELIM_CHECK) != 0)
    , m_update((context.flags & PAM_UPDATE_AUTHTOK) != 0)
    , m_expired((context.flags & PAM_CHANGE_EXPIRED_AUTHTOK) != 0)
    , m_root(getuid() == 0)
{
}

int NoPkiPasswordChange::run()
{
    // A busy token is caught inside the guarded call so that it keeps its own result code instead
    // of the general PAM_SERVICE_ERR.
    const int rc = runGuarded(m_pamh, PAM_SERVICE_ERR, [this] {
        try {
            return change();
        } catch (const TokenBusyException& e) {
            // Another transaction of this process kept the token past the
            // wait: the user may try again once it is done.
            userError(m_context, "%s", e.what());
            moduleLog(m_pamh, LOG_ERR, "[Error] %s", e.what());
            return PAM_AUTHTOK_LOCK_BUSY;
        }
    });
    // The modules after this one take PAM_AUTHTOK as the new account
    // password: after a failure it must hold neither the PIN nor a password
    // the token did not take.
    if (rc != PAM_SUCCESS && (m_update || m_pinInAuthtok)) {
        pam_set_item(m_pamh, PAM_AUTHTOK, nullptr);
    }
    return rc;
}

// Exceptions leave here on purpose: only WrongPassword is turned into a result, a busy token is
// left to run() and the rest to runGuarded().
int NoPkiPasswordChange::change()
{
    if (m_params.debug) {
        moduleLog(m_pamh, LOG_DEBUG, "Serial: %s, Applet: %s, Has cert: %i", m_params.serial.c_str(), m_params.model.c_str(),
                  m_params.has_cert ? 1 : 0);
        const std::pair<bool, const char*> phases[] = { { m_preliminary, "PRELIM" },
                                                        { m_update, "UPDATE" },
                                                        { m_expired, "EXPIRED" } };
        for (const auto& phase : phases) {
            if (phase.first) {
                moduleLog(m_pamh, LOG_DEBUG, "%s", phase.second);
            }
        }
    }
    std::string user;
    std::string host;
    const int targetRc = readLogonTarget(m_context, user, host);
    if (targetRc != PAM_SUCCESS) {
        return targetRc;
    }

    QZAuthNoPKI auth(m_pamh);
    switch (selectProfile(auth, m_params, user, host, NamedToken::BothParts)) {
    case ProfileSearch::NoToken:
        userError(m_context, "%s", kNoTokenMessage);
        return PAM_TRY_AGAIN;
    case ProfileSearch::NoProfile:
        userError(m_context, "%s", kNoProfileMessage);
        return PAM_TRY_AGAIN;
    case ProfileSearch::Found:
        break;
    }
    // Asked only once a profile is found, so a batch run for an account without one has already
    // left with PAM_TRY_AGAIN.
    if (isBatchService()) {
        // Nobody can answer a PIN question here: the tool would give the new
        // password as the PIN and cost a PIN attempt per run. The account is
        // refused rather than changed without its token.
        userError(m_context,
                  "Пароль пользователя %s хранится в профиле на электронном ключе. "
                  "Смените его там, где можно ввести PIN-код.",
                  escapedForLog(user).c_str());
        moduleLog(m_pamh, LOG_ERR, "Пароль пользователя %s хранится на электронном ключе: смена без PIN-кода отклонена",
                  escapedForLog(user).c_str());
        return PAM_PERM_DENIED;
    }
    try {
        return changeOnToken(auth, user, host);
    } catch (const WrongPassword& e) {
        moduleLog(m_pamh, LOG_ERR, "[Error] %s", e.what());
        userError(m_context, "%s", "Complexity of the password is not enough!");
        return PAM_SERVICE_ERR;
    }
}

// The order is fixed: the PIN comes first, login() needs it, and the password is read from the
// opened token. Both phases take this path, so the update phase logs in again.
int NoPkiPasswordChange::changeOnToken(QZAuthNoPKI& auth, const std::string& user, const std::string& host)
{
    const CK_ULONG type = auth.getPasswordType();
    moduleLog(m_pamh, LOG_DEBUG, "Найден профиль %s@%s автоматическая генерация пароля %s", escapedForLog(user).c_str(),
              escapedForLog(host).c_str(), generationText(type));
    const SecretString pin = get_pin(auth, user);
    auth.login(pin);
    // Done before getPassword(), as in the logon, so that the old password is read after any kept
    // copy was dealt with. The result is dropped because no account step is prepared here.
    settlePreviousPassword(m_pamh, auth, user);

    SecretString oldPassword;
    // Root changing a password that has not expired needs no old one. With the expired flag even
    // root does, since changeExpired() compares the new password with it.
    if (!m_root || m_expired) {
        oldPassword = auth.getPassword();
        if (!setItem(PAM_OLDAUTHTOK, oldPassword)) {
            throw std::runtime_error("Не удалось передать старый пароль следующему модулю");
        }
    }
    // The preliminary phase ends here with the PIN already tried by login(), so a bad PIN shows up
    // before the update phase begins.
    if (!m_update) {
        return PAM_SUCCESS;
    }

    SecretString newPassword;
    int rc = PAM_SUCCESS;
    // The expired flag wins over root: a forced change keeps the profile's password type and asks
    // no policy questions.
    if (m_expired) {
        rc = changeExpired(auth, type, oldPassword, newPassword);
    } else if (m_root) {
        rc = reconfigureAsRoot(auth, user, newPassword);
    }
    if (rc != PAM_SUCCESS) {
        return rc;
    }
    auth.setLastModified();
    // By now the token may already hold the new password; failing here stops the following module
    // from working with a stale item.
    if (!setItem(PAM_AUTHTOK, newPassword)) {
        throw std::runtime_error("Не удалось передать новый пароль следующему модулю");
    }
    if (m_params.debug) {
        moduleLog(m_pamh, LOG_ERR, "PAM_SUCCESS");
    }
    return PAM_SUCCESS;
}

SecretString NoPkiPasswordChange::get_pin(const QZAuthNoPKI& auth, const std::string& user)
{
    SecretString pin;
    // The match covers user, slot and serial, so a PIN kept for another token is not tried on this
    // one, where it could cost an attempt.
    if (keptPinFor(m_pamh, { user, auth.slotId(), auth.getTokenSerial() }, pin)) {
        return pin;
    }
    if (m_preliminary) {
        if (!askPin(m_pamh, auth.getTokenLabel(), pin)) {
            moduleLog(m_pamh, LOG_ERR, "[Error] Can't find PIN");
            throw std::invalid_argument("Can't find PIN !");
        }
        // Kept for the update phase, which runs in a later call.
        m_pinInAuthtok = true;
        // The flag is raised before the item is set, so any failure from here on makes run() clear
        // the PIN.
        if (!setItem(PAM_AUTHTOK, pin)) {
            throw std::runtime_error("Не удалось сохранить PIN-код для второй фазы смены пароля");
        }
        return pin;
    }
    const char* token = nullptr;
    // Raised before the call because pam_get_authtok() may prompt and store the answer itself when
    // the item is empty.
    m_pinInAuthtok = true;
    if (pam_get_authtok(m_pamh, PAM_AUTHTOK, &token, nullptr) != PAM_SUCCESS || token == nullptr) {
        moduleLog(m_pamh, LOG_ERR, "[Error] Can't find PIN");
        throw std::invalid_argument("Can't find PIN !");
    }
    return SecretString(token);
}

int NoPkiPasswordChange::changeExpired(const QZAuthNoPKI& auth, CK_ULONG type, const SecretString& oldPassword,
                                       SecretString& newPassword)
{
    if (type == QZ_PASSWORD_TYPE_AUTO) {
        // A non-empty newPassword is the sign of success that ends the loop; five candidates equal
        // to the old password leave it empty and lead to the error below.
        for (int attempt = 0; attempt < kGeneratedAttempts && newPassword.empty(); ++attempt) {
            SecretString candidate = generate_password(static_cast<long>(kMaxGeneratedPasswordLength));
            if (viewOf(candidate) == viewOf(oldPassword)) {
                continue;
            }
            // The candidate is moved out only after the token took it; an exception here leaves
            // newPassword empty.
            auth.replacePassword(candidate);
            userInfo(m_context, "%s", "Пароль был автоматически изменен");
            newPassword = std::move(candidate);
        }
    } else if (type == QZ_PASSWORD_TYPE_MANUAL) {
        for (int attempt = 0; attempt < kTypedAttempts && newPassword.empty(); ++attempt) {
            SecretString candidate;
            // A missing answer ends the change at once instead of using up an attempt.
            if (!askNewPassword(m_pamh, candidate)) {
                throw std::runtime_error("Не получен ответ на запрос нового пароля");
            }
            // The order of the tests picks the message: an equal or empty password would also be
            // found inside the old one. With "Winter24" as the old password, "Winter" is refused
            // as a part of it, while "Winter245" goes on to the token.
            if (viewOf(candidate) == viewOf(oldPassword)) {
                userError(m_context, "%s", "Новый пароль не должен совпадать с предыдущим");
                moduleLog(m_pamh, LOG_WARNING, "Новый пароль совпадает с предыдущим");
            } else if (candidate.empty()) {
                userError(m_context, "%s", "Пароль не должен быть пустым");
                moduleLog(m_pamh, LOG_WARNING, "Новый пароль пуст");
            } else if (viewOf(oldPassword).find(viewOf(candidate)) != std::string_view::npos) {
                userError(m_context, "%s", "Новый пароль не должен быть частью предыдущего");
                moduleLog(m_pamh, LOG_WARNING, "Новый пароль является частью предыдущего");
            } else {
                auth.replacePassword(candidate);
                newPassword = std::move(candidate);
            }
        }
    } else {
        return PAM_SUCCESS;
    }
    if (newPassword.empty()) {
        moduleLog(m_pamh, LOG_ERR, "Ошибка ввода пароля");
        return PAM_SERVICE_ERR;
    }
    return PAM_SUCCESS;
}

int NoPkiPasswordChange::reconfigureAsRoot(const QZAuthNoPKI& auth, const std::string& user,
                                           SecretString& newPassword)
{
    // This asks the person at the prompt, unlike auth.getPasswordType(), which reads the profile;
    // 0 means no usable answer.
    const int type = getPasswordType(m_context, kQuestionTries);
    if (type == 0) {
        moduleLog(m_pamh, LOG_ERR, "Ошибка определения типа пароля");
        return PAM_SERVICE_ERR;
    }
    const bool generated = type == static_cast<int>(QZ_PASSWORD_TYPE_AUTO);
    if (generated) {
        newPassword = generate_password(static_cast<long>(kMaxGeneratedPasswordLength));
    } else if (!askNewPassword(m_pamh, newPassword)) {
        throw std::runtime_error("Не получен ответ на запрос нового пароля");
    }
    // Everything that can refuse the change is asked before the files and
    // the token are touched.
    if (newPassword.empty()) {
        return refuse("Пароль не должен быть пустым", "Новый пароль пуст");
    }
    // Checked ahead of the token's own write, because by then the group and shadow files would
    // already be changed. change() turns the exception into the message for the user.
    if (!QZAuthNoPKI::checkComplexity(newPassword)) {
        throw WrongPassword();
    }
    const std::string days = getDaysToChangePassword(m_context, kQuestionTries);
    if (days.empty()) {
        moduleLog(m_pamh, LOG_ERR, "Ошибка определения количества дней до смены пароля");
        return PAM_SERVICE_ERR;
    }
    // Rehearses the shadow edit in memory, so an account without a usable line there is refused
    // before its groups are changed.
    if (!m_files.hasShadowEntry(user)) {
        return refuse("Не удалось изменить срок действия пароля", "Не удалось изменить срок действия пароля");
    }

    // Only a generated password, which the user is not shown, moves the account to PIN logon; a
    // typed one leaves the groups as they are.
    if (generated && !setLogonPolicyOnlyPin(user)) {
        return refuse("Не удалось изменить политику входа",
                      "Включена автоматическая генерация пароля. Не удалось изменить политику входа");
    }
    if (!m_files.setDaysToChangePassword(user, days)) {
        return refuse("Не удалось изменить срок действия пароля", "Не удалось изменить срок действия пароля");
    }
    // The token is written after the files, so a file that cannot be saved leaves the profile with
    // its old password.
    auth.replacePassword(newPassword);
    // The stored type decides whether the next expired change generates a password or asks for
    // one.
    auth.setPasswordType(generated ? QZ_PASSWORD_TYPE_AUTO : QZ_PASSWORD_TYPE_MANUAL);
    moduleLog(m_pamh, LOG_INFO, "Изменен пароль у пользователя %s. Автоматическая генерация пароля %s, дней до смены %s",
              escapedForLog(user).c_str(), generationText(static_cast<CK_ULONG>(type)), escapedForLog(days).c_str());
    return PAM_SUCCESS;
}

// Turns the current membership into the two edits needed. A user only in the password group gives
// (true, true); one only in the PIN group gives (false, false), and no file is opened.
bool NoPkiPasswordChange::setLogonPolicyOnlyPin(const std::string& user) const
{
    std::vector<std::string> groups;
    // Without the list nothing is guessed: adding to the PIN group does not look for an existing
    // entry, so a wrong guess could name the user twice.
    if (!userGroups(m_pamh, user, groups)) {
        return false;
    }
    return m_files.moveToPinGroup(user, contains(groups, kLocalPassGroup), !contains(groups, kLocalPinGroup));
}

bool NoPkiPasswordChange::isBatchService() const
{
    const void* item = nullptr;
    // An unreadable service name counts as interactive, and the PIN may be asked for.
    if (pam_get_item(m_pamh, PAM_SERVICE, &item) != PAM_SUCCESS || item == nullptr) {
        return false;
    }
    const std::string service = static_cast<const char*>(item);
    return std::any_of(std::begin(kBatchServices), std::end(kBatchServices),
                       [&](const char* name) { return service == name; });
}

// Gives the user and the log separate texts; the messages go through "%s", so a percent sign in
// them is harmless.
int NoPkiPasswordChange::refuse(const char* userMessage, const char* logLine) const
{
    userError(m_context, "%s", userMessage);
    moduleLog(m_pamh, LOG_ERR, "%s", logLine);
    return PAM_SERVICE_ERR;
}

// libpam keeps its own copy of these items, so the secret may be destroyed after the call.
bool NoPkiPasswordChange::setItem(int type, const SecretString& value) const
{
    return pam_set_item(m_pamh, type, value.c_str()) == PAM_SUCCESS;
}
