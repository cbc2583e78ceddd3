/*
 * Ties a user and host to a profile on a token and then works on that profile. findProfile
 * compares the profiles of the selected token with the user and host and stores the match in
 * m_profile; the password, type and date methods use that stored handle, so a search must have
 * succeeded first. A change through replacePassword keeps the present password before writing the
 * new one, and settlePreviousPassword later compares both with the account. Finding no profile is
 * a false result, while a failed token call in these methods raises an exception, except when the
 * copy cannot be kept.
 */
#include "qz_auth_nopki.h"

#include "account_password.h"
#include "module_exceptions.h"
#include "module_log.h"
#include "object_search.h"
#include "previous_password.h"

#include <ctime>
#include <exception>
#include <regex>

namespace {

// Compares the whole host name, then drops labels from its end: "pc1.corp.lan" is tried as itself,
// as "pc1.corp" and as "pc1". The domain "pc1" therefore matches and "corp.lan" does not.
bool localHostMatches(const std::string& domain, std::string host)
{
    for (;;) {
        if (host == domain) {
            return true;
        }
        const std::size_t dot = host.rfind('.');
        if (dot == std::string::npos) {
            return false;
        }
        host.erase(dot);
    }
}

// The domain must occur in host, as matchHost has checked, because pos is used as an index. The
// place found must begin and end at a dot or at an end of the name: in "pc1.corp.lan", "corp" and
// "corp.lan" match, but "cor" does not, since a "p" follows it.
bool networkHostMatches(const std::string& domain, const std::string& host)
{
    const std::size_t pos = host.find(domain);
    const std::size_t end = pos + domain.size();
    const bool startsLabel = pos == 0 || host[pos - 1] == '.';
    const bool endsLabel = end == host.size() || host[end] == '.';
    return startsLabel && endsLabel;
}

} // namespace

QZAuthNoPKI::HostMatch QZAuthNoPKI::matchHost(const std::string& domain, const std::string& host, AuthType type)
{
    if (host.find(domain) == std::string::npos) {
        return HostMatch::None;
    }
    // A local logon has no Partial result; a domain that only occurs somewhere in the host name
    // counts as None there.
    if (type == Local) {
        return localHostMatches(domain, host) ? HostMatch::Match : HostMatch::None;
    }
    return networkHostMatches(domain, host) ? HostMatch::Match : HostMatch::Partial;
}

// Leaves profile untouched and returns false when the user name or domain is empty, so matchHost
// gets no empty domain from findProfile; an empty one would be found in any host name.
bool QZAuthNoPKI::readProfile(CK_OBJECT_HANDLE handle, Profile& profile) const
{
    const std::vector<std::string> values = readObjectAttributes(session(), handle, { CKA_DV_USER_NAME, CKA_DV_DOMAIN });
    if (values[0].empty() || values[1].empty()) {
        // One broken profile must not hide the good ones on the same token.
        moduleLog(pamh(), LOG_WARNING, "В %lx слоте пропущен профиль без имени пользователя или домена", slotId());
        return false;
    }
    profile = Profile { handle, values[0], values[1] };
    return true;
}

std::vector<QZAuthNoPKI::Profile> QZAuthNoPKI::getProfiles() const
{
    const std::vector<CK_OBJECT_HANDLE> handles = findProfileObjects(session());

    std::vector<Profile> profiles;
    for (const CK_OBJECT_HANDLE handle : handles) {
        Profile profile;
        if (!readProfile(handle, profile)) {
            continue;
        }
        moduleLog(pamh(), LOG_DEBUG, "В %lx слоте найден профиль %s@%s", slotId(), escapedForLog(profile.user).c_str(),
                  escapedForLog(profile.domain).c_str());
        profiles.push_back(std::move(profile));
    }
    return profiles;
}

bool QZAuthNoPKI::findProfile(const std::string& user, const std::string& host, AuthType type,
                              std::chrono::milliseconds patience)
{
    // Cleared first, so after a failed search, or one ended by an exception, m_profile does not
    // still point at a profile from an earlier token.
    m_profile = Profile();
    if (session() == 0) {
        openSession();
    }
    // Kept in a local variable so that it lasts until the return, over the reading of the profiles
    // as well as the comparison.
    const TokenHold turn = holdToken(patience);
    for (const Profile& candidate : getProfiles()) {
        if (candidate.user != user) {
            continue;
        }
        const HostMatch match = matchHost(candidate.domain, host, type);
        // A partial match is only logged, and the search goes on to the next profile; the first
        // full match wins.
        if (match == HostMatch::Partial) {
            moduleLog(pamh(), LOG_WARNING, "Обнаружено частичное совпадение профиля %s@%s c пользователем %s@%s на токене в слоте %lx",
                      escapedForLog(candidate.user).c_str(), escapedForLog(candidate.domain).c_str(),
                      escapedForLog(user).c_str(), escapedForLog(host).c_str(), slotId());
        }
        if (match != HostMatch::Match) {
            continue;
        }
        m_profile = candidate;
        moduleLog(pamh(), LOG_INFO, "Профиль %s@%s пользователя %s@%s был найден на токене в слоте %lx",
                  escapedForLog(candidate.user).c_str(), escapedForLog(candidate.domain).c_str(),
                  escapedForLog(user).c_str(), escapedForLog(host).c_str(), slotId());
        return true;
    }
    return false;
}

bool QZAuthNoPKI::findTokenWithProfile(const std::string& user, const std::string& host, AuthType type)
{
    return searchAllTokens("профиля", [&](std::chrono::milliseconds patience) {
        return findProfile(user, host, type, patience);
    });
}

SecretString QZAuthNoPKI::getPassword() const
{
    // The first call, with no buffer, asks for the length. The second gets that length as the
    // buffer's size and may lower it, hence the truncation; an empty password needs no second
    // call.
    CK_ULONG length = 0;
    CK_RV rv = QZ_DV_ReadPassword(session(), m_profile.handle, nullptr, &length);
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("QZ_DV_ReadPassword() size getting", rv);
    }
    SecretString password = SecretString::ofSize(length);
    if (length == 0) {
        return password;
    }
    rv = QZ_DV_ReadPassword(session(), m_profile.handle, reinterpret_cast<CK_BYTE_PTR>(password.writableData()),
                            &length);
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("QZ_DV_ReadPassword() getting password", rv);
    }
    password.truncate(length);
    return password;
}

CK_ULONG QZAuthNoPKI::getPasswordType() const
{
    CK_ULONG type = 0;
    CK_ATTRIBUTE attribute = { CKA_DV_PASSWORD_TYPE, &type, sizeof(type) };
    const CK_RV rv = C_GetAttributeValue(session(), m_profile.handle, &attribute, 1);
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN(": C_GetAttributeValue() can't get CKA_DV_PASSWORD_TYPE data size", rv);
    }
    return type;
}

// Length is counted in bytes, and the searches run over a pointer range, so a zero byte inside the
// password does not end them. "Abcdefg1" passes with exactly 8 bytes; "abcdefg1" fails for want of
// an upper-case letter.
bool QZAuthNoPKI::checkComplexity(const SecretString& password)
{
    static const std::regex lower("[a-z]+", std::regex::ECMAScript);
    static const std::regex upper("[A-Z]+", std::regex::ECMAScript);
    static const std::regex digit("[0-9]+", std::regex::ECMAScript);
    const char* const begin = password.data();
    const char* const end = begin + password.size();
    return password.size() >= 8 && std::regex_search(begin, end, lower) && std::regex_search(begin, end, upper)
        && std::regex_search(begin, end, digit);
}

void QZAuthNoPKI::setPassword(const SecretString& password) const
{
    if (!checkComplexity(password)) {
        throw WrongPassword();
    }
    writePassword(password);
}

void QZAuthNoPKI::replacePassword(const SecretString& password) const
{
    if (!checkComplexity(password)) {
        throw WrongPassword();
    }
    // Must come after the complexity check and before the write: a refused password then leaves
    // the token unchanged, and once the write is done the present password can no longer be read
    // from the profile.
    keepPreviousPassword();
    writePassword(password);
}

void QZAuthNoPKI::keepPreviousPassword() const
{
    // Read outside the try block, so a failure here stops the change before the new password is
    // written; only a failure to store the copy is tolerated.
    const SecretString present = getPassword();
    try {
        PreviousPassword(session(), profileKey()).keep(present);
    } catch (const TokenException& e) {
        // Refusing the change here would lock out a user whose password has
        // expired, for want of a copy that only helps if the change is cut
        // off: the change goes on without it.
        moduleLog(pamh(), LOG_WARNING,
                  "Электронный ключ не принял копию прежнего пароля (%s): смена пароля выполняется без возможности "
                  "восстановления, если она будет прервана",
                  e.what());
    }
}

// Example: the token holds N and the copy holds P. If the account has N, the change was completed
// and the copy goes; if it has P, P is written back to the token first; if it has neither, the
// token keeps N and the copy goes.
bool QZAuthNoPKI::settlePreviousPassword(const std::string& account) const
{
    const PreviousPassword copies(session(), profileKey());
    const std::vector<SecretString> previous = copies.read();
    if (previous.empty()) {
        return false;
    }
    // The token's own password is checked first, as a match makes the copies needless whatever
    // they hold. For Unknown they stay, because nothing shows yet which password is the right one.
    switch (checkAccountPassword(account, getPassword())) {
    case AccountPassword::Unknown:
        return true;
    case AccountPassword::Matches:
        copies.forget();
        return false;
    case AccountPassword::Differs:
        break;
    }
    for (const SecretString& password : previous) {
        if (checkAccountPassword(account, password) == AccountPassword::Matches) {
            // Written before the copies go, so a second cut leaves a state
            // this settles again.
            writePassword(password);
            moduleLog(pamh(), LOG_WARNING,
                      "Прошлая смена пароля пользователя %s не была завершена: на электронный ключ возвращен "
                      "пароль учетной записи",
                      escapedForLog(account).c_str());
            break;
        }
    }
    // Either set right now, or the account got a password elsewhere and the
    // copies no longer tell anything.
    copies.forget();
    return false;
}

void QZAuthNoPKI::forgetPreviousPasswords() const
{
    PreviousPassword(session(), profileKey()).forget();
}

// Must give the same text in the run that keeps a copy and in the run that looks for it, or the
// copy is not found. Without an id, user "ivan" and domain "pc1" give "ivan@pc1".
std::string QZAuthNoPKI::profileKey() const
{
    const std::string id = readObjectAttributes(session(), m_profile.handle, { CKA_DV_PROFILE_ID }).front();
    return id.empty() ? m_profile.user + "@" + m_profile.domain : id;
}

// Does no complexity check: setPassword and replacePassword do that first, while
// settlePreviousPassword must be able to put back a password the account already has, even one
// that the check would refuse.
void QZAuthNoPKI::writePassword(const SecretString& password) const
{
    const CK_RV rv = QZ_DV_WritePassword(session(), m_profile.handle, reinterpret_cast<const CK_BYTE*>(password.data()),
                                         password.size());
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("QZ_DV_WritePassword()", rv);
    }
}

void QZAuthNoPKI::setPasswordType(CK_ULONG type) const
{
    CK_ATTRIBUTE attribute = { CKA_DV_PASSWORD_TYPE, &type, sizeof(type) };
    const CK_RV rv = C_SetAttributeValue(session(), m_profile.handle, &attribute, 1);
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN(": C_SetAttributeValue() can't get CKA_DV_PASSWORD_TYPE data size", rv);
    }
}

void QZAuthNoPKI::setLastModified() const
{
    QZ_PROFILE_DATE date = make_local_time();
    CK_ATTRIBUTE attribute = { CKA_DV_MODIFIED_DATE, &date, sizeof(date) };
    const CK_RV rv = C_SetAttributeValue(session(), m_profile.handle, &attribute, 1);
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN(": C_SetAttributeValue() can't get CKA_DV_MODIFIED_DATE", rv);
    }
}

QZ_PROFILE_DATE make_local_time()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    QZ_PROFILE_DATE date {};
    // The tm structure counts years from 1900 and months from 0, so tm_year 124 with tm_mon 1
    // becomes 2024 and 2.
    date.year = static_cast<long long>(local.tm_year) + 1900;
    date.month = static_cast<long long>(local.tm_mon) + 1;
    date.day = local.tm_mday;
    date.hour = local.tm_hour;
    date.minute = local.tm_min;
    date.second = local.tm_sec;
    return date;
}
