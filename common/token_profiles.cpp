// Logon profiles on the token: a vendor object per profile that tells the PAM
// modules for which user and host the token may log on, with the account
// password kept by the library's password extension. The PAM modules read
// the layout written here; it must not change.

#include "token.h"

#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "pkcs11_errors.h"
#include "token_support.h"

#include <iterator>
#include <vector>

using namespace TokenSupport;

namespace {

// Every listing, here and in the PAM modules, reads one batch of handles.
constexpr CK_ULONG MaxListedProfiles = 1000;

// Attribute values of a search or creation template; kept alive while the
// template points at them.
struct ProfileKey {
    CK_OBJECT_CLASS objectClass = CKO_DV_PROFILE;
    // Makes a created profile a stored object that outlives the session, and limits searches to
    // stored objects.
    CK_BBOOL onToken = CK_TRUE;
};

CK_ULONG passwordType(bool autoPassword)
{
    // Creating and editing both take the value from here. Readers compare with the automatic value
    // alone, so anything else counts as manual.
    return autoPassword ? QZ_PASSWORD_TYPE_AUTO : QZ_PASSWORD_TYPE_MANUAL;
}

CK_ATTRIBUTE bytesAttribute(CK_ATTRIBUTE_TYPE type, QByteArray& bytes)
{
    // The attribute borrows the array's buffer and copies nothing, so the array must stay alive
    // and unchanged until the library call returns. The length leaves out the closing NUL: "ivan"
    // gives 4.
    return {type, bytes.data(), static_cast<CK_ULONG>(bytes.size())};
}

// Only raises a flag in the shared GlobalVals object; the restart itself is not done here.
void markDaemonRestartNeeded()
{
    GlobalVals::instance()->setDaemonRestartNeeded(true);
}

} // namespace

// Works in two steps, because the password is not part of the creation template: the object is
// made first, then the password is written to its handle. Either failure throws, so a returned
// handle is never 0 and belongs to a profile with its password stored. Nothing here looks for an
// existing profile of the same user and host.
CK_OBJECT_HANDLE Token::createProfile(const QString& userName, const QString& domain, const QString& password,
                                      bool autoPassword)
{
    // A profile without a user or host would never match a logon.
    if (userName.isEmpty())
        throw DVException(tr("Имя пользователя не задано!"));
    if (domain.isEmpty())
        throw DVException(tr("Домен не задан!"));

    // The template below points at these locals, so they must live until C_CreateObject has
    // returned.
    ProfileKey key;
    QByteArray user = userName.toUtf8();
    QByteArray host = domain.toUtf8();
    CK_BBOOL flag = CK_FALSE;
    CK_ULONG type = passwordType(autoPassword);
    // One reading of the clock serves both date attributes, so a new profile starts with equal
    // dates; touchProfile() later moves only the modified one.
    QZ_PROFILE_DATE date = profileDate(QDateTime::currentDateTime());
    QByteArray profileId = newProfileId();
    CK_ATTRIBUTE profileTemplate[] = {
        {CKA_CLASS, &key.objectClass, sizeof key.objectClass},
        {CKA_TOKEN, &key.onToken, sizeof key.onToken},
        bytesAttribute(CKA_DV_USER_NAME, user),
        bytesAttribute(CKA_DV_DOMAIN, host),
        {CKA_DV_FLAG, &flag, sizeof flag},
        {CKA_DV_PASSWORD_TYPE, &type, sizeof type},
        {CKA_DV_CREATED_DATE, &date, sizeof date},
        {CKA_DV_MODIFIED_DATE, &date, sizeof date},
        bytesAttribute(CKA_DV_PROFILE_ID, profileId),
    };

    CK_OBJECT_HANDLE object = 0;
    const CK_RV rv = C_CreateObject(m_session, profileTemplate, std::size(profileTemplate), &object);
    // Handle 0 is refused even with CKR_OK, since 0 means "no profile" to findProfile() and its
    // callers.
    if (rv != CKR_OK || object == 0)
        throw DVException(pkcs11ErrorMessage(tr("Ошибка создания профиля. Код возврата: %1 (%2)"), rv));

    QByteArray secret = password.toUtf8();
    const CK_RV writeRv = QZ_DV_WritePassword(m_session, object, reinterpret_cast<const CK_BYTE*>(secret.constData()),
                                              static_cast<CK_ULONG>(secret.size()));
    // Overwritten before the result is checked, so the throwing path leaves no readable copy in
    // this buffer either. The caller's QString is not touched.
    secret.fill('\0');
    if (writeRv != CKR_OK) {
        // A profile without its password would be found at logon and fail
        // there; take it away again.
        destroyHalfMadeProfile(object);
        // Reports the code of the failed write, which is kept apart from the cleanup's own result.
        throw DVException(pkcs11ErrorMessage(tr("Ошибка записи пароля. Код возврата: %1 (%2)"), writeRv));
    }

    markDaemonRestartNeeded();
    log(LogInfo, tr("Создан новый профиль. Потребуется перезапуск демона."));
    log(LogInfo, tr("Создание профиля на токене [Успех]"));
    return object;
}

// A failure here is only logged: createProfile() is about to throw the write error, and an
// exception from here would take its place.
void Token::destroyHalfMadeProfile(CK_OBJECT_HANDLE object)
{
    const CK_RV rv = C_DestroyObject(m_session, object);
    if (rv != CKR_OK)
        log(LogError, pkcs11ErrorMessage(tr("Не удалось удалить профиль без пароля. Код возврата: %1 (%2)"), rv));
}

// Returns 0 both when nothing matches and when the search fails; only the log tells the two apart.
// With several matches the caller gets the first handle found, so "*" on a host with profiles for
// ivan and oleg may yield either.
CK_OBJECT_HANDLE Token::findProfile(const QString& userName, const QString& domain)
{
    ProfileKey key;
    QByteArray host = domain.toUtf8();
    QByteArray user = userName.toUtf8();
    // A vector, because the user name condition is added only for a definite user. An object must
    // match every attribute in the template.
    std::vector<CK_ATTRIBUTE> searchTemplate = {
        {CKA_CLASS, &key.objectClass, sizeof key.objectClass},
        {CKA_TOKEN, &key.onToken, sizeof key.onToken},
        bytesAttribute(CKA_DV_DOMAIN, host),
    };
    // "*" stands for any user of the domain.
    if (userName != QLatin1String("*"))
        searchTemplate.push_back(bytesAttribute(CKA_DV_USER_NAME, user));

    const SearchResult result = findObjects(m_session, searchTemplate, 1);
    if (result.rv != CKR_OK) {
        log(LogError, pkcs11ErrorMessage(tr("Ошибка поиска профиля. Код возврата: %1 (%2)"), result.rv));
        return 0;
    }
    return result.handles.isEmpty() ? 0 : result.handles.first();
}

// Reports failure by returning false, where setPasswordType() throws; the caller has to check the
// result.
bool Token::setProfilePassword(CK_OBJECT_HANDLE object, const QString& password)
{
    QByteArray secret = password.toUtf8();
    const CK_RV rv = QZ_DV_WritePassword(m_session, object, reinterpret_cast<const CK_BYTE*>(secret.constData()),
                                         static_cast<CK_ULONG>(secret.size()));
    secret.fill('\0');
    if (rv != CKR_OK) {
        log(LogError, tr("Ошибка записи пароля профиля на токен "));
        return false;
    }
    log(LogInfo, tr("Установка пароля на профиль [Успех]"));
    return true;
}

// Changes the type attribute alone; the stored password stays as it is.
void Token::setPasswordType(CK_OBJECT_HANDLE object, bool autoPassword)
{
    CK_ULONG type = passwordType(autoPassword);
    CK_ATTRIBUTE attribute = {CKA_DV_PASSWORD_TYPE, &type, sizeof type};
    const CK_RV rv = C_SetAttributeValue(m_session, object, &attribute, 1);
    if (rv != CKR_OK)
        throw DVException(tr("Ошибка в процессе редактирования профиля. Код возврата:%1").arg(errorDescription(rv)));
    log(LogInfo, tr("Установка типа пароля [Успех]"));
}

void Token::setProfilePasswordType(const QString& userName, const QString& domain, bool autoPassword)
{
    const CK_OBJECT_HANDLE object = findProfile(userName, domain);
    // Also reached when the search itself failed, as findProfile() returns 0 for that too.
    if (object == 0)
        throw DVException(tr("Профиль не найден на электронном ключе Orvane."));
    setPasswordType(object, autoPassword);
}

void Token::touchProfile(CK_OBJECT_HANDLE object)
{
    const QZ_PROFILE_DATE date = profileDate(QDateTime::currentDateTime());
    setAttribute(object, CKA_DV_MODIFIED_DATE, &date, sizeof date);
}

// Finds the profile by user and host, then writes password, type and date in that order. The
// result is true or an exception, never false. The user and host themselves are not changed, and
// the third argument has no effect.
bool Token::editProfile(const QString& userName, const QString& domain, const QString& /*ignored*/,
                        const QString& password, bool autoPassword)
{
    const CK_OBJECT_HANDLE object = findProfile(userName, domain);
    log(LogInfo, tr("Редактирование профиля "));
    if (object == 0) {
        log(LogWarning, tr("Профиль не найден "));
        throw DVException(tr("Не удалось найти нужный профиль на смарт-карте!"));
    }
    // An empty password keeps the stored one.
    if (!password.isEmpty() && !setProfilePassword(object, password))
        throw DVException(tr("Не удалось записать профиль на смарт-карту!"));
    setPasswordType(object, autoPassword);
    // Comes last, so the modified date moves only after the password and type were accepted.
    touchProfile(object);
    log(LogInfo, tr("Редактирование профиля [Успех]"));
    return true;
}

// Asks twice: a null buffer yields the length, then a buffer of that size receives the bytes.
// Throws if either call fails.
QString Token::readPassword(CK_OBJECT_HANDLE object)
{
    CK_ULONG length = 0;
    CK_RV rv = QZ_DV_ReadPassword(m_session, object, nullptr, &length);
    QByteArray buffer;
    if (rv == CKR_OK) {
        buffer = QByteArray(static_cast<int>(length), '\0');
        rv = QZ_DV_ReadPassword(m_session, object, reinterpret_cast<CK_BYTE_PTR>(buffer.data()), &length);
    }
    if (rv != CKR_OK) {
        // A failed second call may have filled part of the buffer; after a failed first call it is
        // empty and this does nothing.
        buffer.fill('\0');
        throw DVException(pkcs11ErrorMessage(tr("Ошибка чтения пароля. Код возврата: %1 (%2)"), rv));
    }
    log(LogInfo, tr("Чтение пароля [Успех]"));
    // The second call may report fewer bytes than the first announced: with 16 announced and 8
    // written, only 8 are kept.
    if (length < static_cast<CK_ULONG>(buffer.size()))
        buffer.truncate(static_cast<int>(length));
    // The text ends at the first NUL, if there is one, so padding does not become part of the
    // password.
    const int nul = buffer.indexOf('\0');
    const QString password = QString::fromUtf8(buffer.constData(), nul >= 0 ? nul : buffer.size());
    // fromUtf8() has made its own copy, so wiping the buffer leaves the returned password intact.
    buffer.fill('\0');
    return password;
}

// Returns false on failure instead of throwing. The restart flag is raised before the object is
// destroyed, so it is set whatever the outcome.
bool Token::deleteProfile(CK_OBJECT_HANDLE object)
{
    markDaemonRestartNeeded();
    const CK_RV rv = C_DestroyObject(m_session, object);
    if (rv != CKR_OK) {
        log(LogInfo, tr("Не удалось удалить профиль. Код ошибки: %1").arg(rv));
        return false;
    }
    log(LogInfo, tr("Удален профиль. Потребуется перезапуск демона."));
    return true;
}

QString Token::profileUserName(CK_OBJECT_HANDLE object) const
{
    return getAttribute(object, CKA_DV_USER_NAME);
}

// Once this succeeds, findProfile() finds the profile under the new name, no longer under the old
// one.
void Token::setProfileUserName(CK_OBJECT_HANDLE object, const QString& userName)
{
    const CK_RV rv = setStringAttribute(object, CKA_DV_USER_NAME, userName);
    if (rv != CKR_OK)
        throw DVException(tr("Ошибка в процессе редактирования профиля. Код возврата:%1").arg(errorDescription(rv)));
    log(LogInfo, tr("Установка имени пользователя [Успех]"));
}

bool Token::isAutoPasswordProfile(CK_OBJECT_HANDLE object) const
{
    return getULongAttribute(object, CKA_DV_PASSWORD_TYPE) == QZ_PASSWORD_TYPE_AUTO;
}

QList<ProfileInfo> Token::listProfiles()
{
    return listProfilesMatching(false);
}

QList<ProfileInfo> Token::listAutoPasswordProfiles()
{
    return listProfilesMatching(true);
}

// One search collects the handles, at most MaxListedProfiles of them, and the fields of each are
// then read one by one.
QList<ProfileInfo> Token::listProfilesMatching(bool autoPasswordOnly)
{
    ProfileKey key;
    // Declared outside the condition because the template keeps a pointer to it until the search
    // is done.
    CK_ULONG autoType = QZ_PASSWORD_TYPE_AUTO;
    std::vector<CK_ATTRIBUTE> searchTemplate = {
        {CKA_CLASS, &key.objectClass, sizeof key.objectClass},
        {CKA_TOKEN, &key.onToken, sizeof key.onToken},
    };
    // The type condition goes into the search itself, so manual profiles are not returned and
    // their attributes need not be read.
    if (autoPasswordOnly)
        searchTemplate.push_back({CKA_DV_PASSWORD_TYPE, &autoType, sizeof autoType});

    const SearchResult result = findObjects(m_session, searchTemplate, MaxListedProfiles);
    // A failed search is an error, not a token without profiles.
    if (result.rv != CKR_OK)
        throw DVException(pkcs11ErrorMessage(tr("Ошибка поиска профиля. Код возврата: %1 (%2)"), result.rv));

    QList<ProfileInfo> profiles;
    for (const CK_OBJECT_HANDLE handle : result.handles) {
        ProfileInfo profile;
        // This is the object handle, not the CKA_DV_PROFILE_ID value written at creation.
        profile.id = static_cast<int>(handle);
        profile.userName = getAttribute(handle, CKA_DV_USER_NAME);
        profile.host = getAttribute(handle, CKA_DV_DOMAIN);
        profile.autoPass = getULongAttribute(handle, CKA_DV_PASSWORD_TYPE) == QZ_PASSWORD_TYPE_AUTO;
        // The same constant for every profile; it is not read from the token.
        profile.policy = GlobalVals::PasswordOnlyPolicy;
        // Applies the rule createProfile() enforces to objects already on the token: without a
        // user or host a profile is left out of the list.
        if (profile.userName.isEmpty() || profile.host.isEmpty())
            continue;
        profiles.append(profile);
    }
    const QString suffix = autoPasswordOnly ? tr(" профилей с автоматическим паролем на токене [Успех]")
                                            : tr(" профилей с токена [Успех]");
    log(LogInfo, tr("Получение %1").arg(result.handles.size()) + suffix);
    return profiles;
}
