/*
 * Keeps the state that the program's parts share in one GlobalVals object, and offers free
 * functions built on it. Each accessor takes the object's mutex for a single read or write and
 * hands out a copy. Detection flows from detectOsIn(), which only looks at files, through
 * detectOs() into the stored type and library paths, which osType(), bashPath() and opensslPath()
 * then read. The rest translates policies to names and groups, picks free certificate ids, and
 * puts system configuration files back as they were before set-up.
 */
#include "global_vals.h"

#include "atomic_file.h"
#include "dvexception.h"
#include "logger.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// restoreBackupFile() looks for this suffix first and falls back to the old one.
const char kBackupSuffix[] = ".qzdrovakbak";
const char kOldBackupSuffix[] = ".bak";
const char kDefaultPkcs11Library[] = "/usr/lib/libqzPKCS11-2.so";

// One row of the detection table: if path exists under the root looked at, the system is of this
// type and uses these two libraries.
struct ReleaseFile {
    const char* path;
    GlobalVals::OS_Types type;
    const char* pkcs11Library;
    const char* p11KitProxy;
};

// The first release file that exists decides.
const std::array<ReleaseFile, 5> kReleaseFiles = { {
    { "/etc/astra_version", GlobalVals::Astra, "/usr/lib/libqzPKCS11-2.so", "/usr/lib/x86_64-linux-gnu/p11-kit-proxy.so" },
    { "/etc/redos-release", GlobalVals::RedOS, "/lib64/libqzPKCS11-2.so", "/lib64/p11-kit-proxy.so" },
    { "/etc/rosa-release", GlobalVals::Rosa, "/lib64/libqzPKCS11-2.so", "/lib64/p11-kit-proxy.so" },
    { "/etc/altlinux-release", GlobalVals::Alt, "/usr/lib64/libqzPKCS11-2.so", "/usr/lib64/p11-kit-proxy.so" },
    { "/etc/osnova_version", GlobalVals::OSnova, "/usr/lib/libqzPKCS11-2.so", "/usr/lib64/p11-kit-proxy.so" },
} };

// A file that cannot be opened counts as no match, so detection goes on with its defaults.
bool osReleaseNamesUbuntu2004(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Only the bytes before the first NUL are decoded; without a NUL, the size of the buffer is
    // the limit.
    const QString text = QString::fromUtf8(bytes.constData(), static_cast<int>(qstrnlen(bytes.constData(), static_cast<uint>(bytes.size()))));
    const QRegularExpression ubuntu(QStringLiteral("Ubuntu 20.04"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // The pattern may stand anywhere in the line: PRETTY_NAME="Ubuntu 20.04.6 LTS" matches.
        if (ubuntu.match(line).hasMatch())
            return true;
    }
    return false;
}

// Gives the untranslated source text, marked so that the translation tools collect it.
// policyName() translates it at each call, so a language change takes effect without anything to
// refresh here. Null means that the number is no known policy.
const char* policyText(int policy)
{
    switch (policy) {
    case GlobalVals::PasswordAndPinPolicy: return QT_TRANSLATE_NOOP("GlobalVals", "По паролю или PIN-коду");
    case GlobalVals::PinOnlyPolicy: return QT_TRANSLATE_NOOP("GlobalVals", "Только по PIN-коду");
    case GlobalVals::PasswordOnlyPolicy: return QT_TRANSLATE_NOOP("GlobalVals", "Только по паролю");
    case GlobalVals::NoPolicy: return QT_TRANSLATE_NOOP("GlobalVals", "Не настроена");
    default: return nullptr;
    }
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

GlobalVals::GlobalVals() = default;

// The object belongs to the function and lives until the process exits: callers must not delete
// the pointer.
GlobalVals* GlobalVals::instance()
{
    // Function-local statics are constructed once, thread-safely.
    static GlobalVals globals;
    return &globals;
}

// Defines a getter that copies the member while the lock is held, so the caller works on a
// snapshot that later setters do not change. For a pointer, only the pointer is guarded, not the
// object behind it. Since member is pasted in as text, it may also be an expression, as for
// waitDialogObject.
#define DV_LOCKED_GET(Type, getter, member) \
    Type GlobalVals::getter() const         \
    {                                       \
        QMutexLocker lock(&m_mutex);        \
        return member;                      \
    }
// Defines the matching setter. Reading a map, changing the copy and setting it back takes the lock
// twice, so a change made by another thread in between would be overwritten.
#define DV_LOCKED_SET(Type, setter, member)   \
    void GlobalVals::setter(Type value)       \
    {                                         \
        QMutexLocker lock(&m_mutex);          \
        member = value;                       \
    }

// The system type and the two library paths get getters only: they belong together, and
// setOsDetection() writes them in one go.
DV_LOCKED_GET(QTranslator*, translator, m_translator)
DV_LOCKED_SET(QTranslator*, setTranslator, m_translator)
DV_LOCKED_GET(bool, isAD, m_isAD)
DV_LOCKED_SET(bool, setIsAD, m_isAD)
DV_LOCKED_GET(bool, isNetwork, m_isNetwork)
DV_LOCKED_SET(bool, setIsNetwork, m_isNetwork)
DV_LOCKED_GET(TokenMap, tokens, m_tokens)
DV_LOCKED_SET(const TokenMap&, setTokens, m_tokens)
DV_LOCKED_GET(CertificateMap, certificates, m_certificates)
DV_LOCKED_SET(const CertificateMap&, setCertificates, m_certificates)
DV_LOCKED_GET(ProfileMap, profiles, m_profiles)
DV_LOCKED_SET(const ProfileMap&, setProfiles, m_profiles)
DV_LOCKED_GET(CertificateMap, boundCertificates, m_boundCertificates)
DV_LOCKED_SET(const CertificateMap&, setBoundCertificates, m_boundCertificates)
DV_LOCKED_GET(int, processTimeoutMsecs, m_processTimeoutMsecs)
DV_LOCKED_SET(int, setProcessTimeoutMsecs, m_processTimeoutMsecs)
DV_LOCKED_GET(bool, daemonRestartNeeded, m_daemonRestartNeeded)
DV_LOCKED_SET(bool, setDaemonRestartNeeded, m_daemonRestartNeeded)
DV_LOCKED_GET(int, currentTokenIndex, m_currentTokenIndex)
DV_LOCKED_SET(int, setCurrentTokenIndex, m_currentTokenIndex)
DV_LOCKED_GET(QObject*, waitDialogObject, m_waitDialog.data())
DV_LOCKED_SET(QObject*, setWaitDialogObject, m_waitDialog)
DV_LOCKED_GET(int, osTypeValue, m_osType)
DV_LOCKED_GET(QString, pkcs11LibraryPath, m_pkcs11LibraryPath)
DV_LOCKED_GET(QString, p11KitProxyPath, m_p11KitProxyPath)
DV_LOCKED_GET(bool, languageIsEnglish, m_languageIsEnglish)
DV_LOCKED_SET(bool, setLanguageIsEnglish, m_languageIsEnglish)
DV_LOCKED_GET(int, currentProfileIndex, m_currentProfileIndex)
DV_LOCKED_SET(int, setCurrentProfileIndex, m_currentProfileIndex)
DV_LOCKED_GET(QString, currentCertificate, m_currentCertificate)
DV_LOCKED_SET(const QString&, setCurrentCertificate, m_currentCertificate)

#undef DV_LOCKED_GET
#undef DV_LOCKED_SET

TokenInfo GlobalVals::token(int index) const
{
    QMutexLocker lock(&m_mutex);
    // An unknown index gives a default-constructed TokenInfo and adds nothing to the map.
    return m_tokens.value(index);
}

bool GlobalVals::hasCertificate(const QString& id) const
{
    QMutexLocker lock(&m_mutex);
    return m_certificates.contains(id);
}

CertificateInfo GlobalVals::certificate(const QString& id) const
{
    QMutexLocker lock(&m_mutex);
    // An unknown id gives a default-constructed CertificateInfo. Asking hasCertificate() first
    // takes the lock separately, so the entry may be gone by the time of this call.
    return m_certificates.value(id);
}

// Replaces all three values under one lock, so that no getter can run while the type is already
// new and the paths are still old.
void GlobalVals::setOsDetection(const OsDetection& detection)
{
    QMutexLocker lock(&m_mutex);
    m_osType = detection.type;
    m_pkcs11LibraryPath = detection.pkcs11LibraryPath;
    m_p11KitProxyPath = detection.p11KitProxyPath;
}

// Works out the result without touching the shared state. rootDir is put before absolute paths, so
// it needs no trailing slash: "/mnt/root" makes the first look go to
// "/mnt/root/etc/astra_version". An empty one means the running system.
OsDetection detectOsIn(const QString& rootDir)
{
    // These defaults stand when no rule below matches.
    OsDetection result;
    result.type = GlobalVals::UnknownOS;
    result.pkcs11LibraryPath = QLatin1String(kDefaultPkcs11Library);
    result.p11KitProxyPath = QStringLiteral("/usr/lib64/p11-kit-proxy.so");

    // The order of the table matters: with two of the files present, the earlier row wins and the
    // later one is not looked at.
    for (const ReleaseFile& release : kReleaseFiles) {
        if (QFileInfo::exists(rootDir + QLatin1String(release.path))) {
            result.type = release.type;
            result.pkcs11LibraryPath = QLatin1String(release.pkcs11Library);
            result.p11KitProxyPath = QLatin1String(release.p11KitProxy);
            return result;
        }
    }
    // Tried last, since it must read and search a file's text, where the rows above only need a
    // file to exist.
    if (osReleaseNamesUbuntu2004(rootDir + QStringLiteral("/etc/os-release"))) {
        result.type = GlobalVals::Ubuntu;
        result.pkcs11LibraryPath = QLatin1String(kDefaultPkcs11Library);
        result.p11KitProxyPath = QStringLiteral("/lib/x86_64-linux-gnu/p11-kit-proxy.so");
    }
    return result;
}

void detectOs()
{
    // The files are looked at before the lock is taken; only storing the result holds up other
    // threads.
    GlobalVals::instance()->setOsDetection(detectOsIn(QString()));
}

GlobalVals::OS_Types osType()
{
    auto type = static_cast<GlobalVals::OS_Types>(GlobalVals::instance()->osTypeValue());
    // UnknownOS is what triggers detection, so on a system that no rule recognises each call looks
    // at the files again. Once a type is known, the stored one is returned.
    if (type == GlobalVals::UnknownOS) {
        detectOs();
        type = static_cast<GlobalVals::OS_Types>(GlobalVals::instance()->osTypeValue());
    }
    return type;
}

// Takes the stored type as it is and does not start detection, unlike osType(); detectOs() should
// have run before. Other systems get the bare name, which leaves finding the program to whoever
// starts it.
QString bashPath()
{
    switch (GlobalVals::instance()->osTypeValue()) {
    case GlobalVals::Astra: return QStringLiteral("/bin/bash");
    case GlobalVals::RedOS: return QStringLiteral("/usr/bin/bash");
    default: return QStringLiteral("bash");
    }
}

// Relies on earlier detection in the same way as bashPath().
QString opensslPath()
{
    switch (GlobalVals::instance()->osTypeValue()) {
    case GlobalVals::Astra:
    case GlobalVals::RedOS: return QStringLiteral("/usr/bin/openssl");
    default: return QStringLiteral("openssl");
    }
}

// Lists the free ids from 10 to 99 and draws one at random. With "10" and "11" taken, 88 remain
// and the draw is an index from 0 to 87. The id is not reserved: until the caller stores a
// certificate under it, another call may return the same one.
QString newTwoDigitId()
{
    const CertificateMap taken = GlobalVals::instance()->certificates();
    QStringList free;
    for (int id = 10; id <= 99; ++id) {
        const QString text = QString::number(id);
        if (!taken.contains(text))
            free.append(text);
    }
    // With all 90 ids taken there is nothing to draw from, and at() below needs a valid index.
    if (free.isEmpty())
        throw DVException(QCoreApplication::translate("GlobalVals", "Не удалось создать идентификатор сертификата: все идентификаторы заняты"));
    return free.at(static_cast<int>(QRandomGenerator::global()->bounded(free.size())));
}

QString policyName(int policy)
{
    const char* text = policyText(policy);
    // A number that is no known policy gives a null string, not an error.
    return text ? QCoreApplication::translate("GlobalVals", text) : QString();
}

// Compares with the names in the current language, so a name obtained before a language change may
// no longer be found. Text that matches none of the three, the name of NoPolicy included, gives
// PasswordOnlyPolicy.
int policyFromName(const QString& name)
{
    for (int policy : { GlobalVals::PasswordAndPinPolicy, GlobalVals::PinOnlyPolicy, GlobalVals::PasswordOnlyPolicy }) {
        if (policyName(policy) == name)
            return policy;
    }
    return GlobalVals::PasswordOnlyPolicy;
}

// Only the two restricting policies have a group. PasswordAndPinPolicy and NoPolicy have no entry,
// so callers must be ready for a missing key.
QMap<int, QString> localPolicyGroups()
{
    return { { GlobalVals::PinOnlyPolicy, QStringLiteral("qz_local_pin") },
             { GlobalVals::PasswordOnlyPolicy, QStringLiteral("qz_local_pass") } };
}

// Has the same keys as localPolicyGroups(), so one policy number can be looked up in either map.
QMap<int, QString> networkPolicyGroups()
{
    return { { GlobalVals::PinOnlyPolicy, QStringLiteral("qz_net_pin") },
             { GlobalVals::PasswordOnlyPolicy, QStringLiteral("qz_net_pass") } };
}

int currentProfileIndex()
{
    return GlobalVals::instance()->currentProfileIndex();
}

void setCurrentProfileIndex(int index)
{
    GlobalVals::instance()->setCurrentProfileIndex(index);
}

QString currentCertificate()
{
    return GlobalVals::instance()->currentCertificate();
}

void setCurrentCertificate(const QString& id)
{
    GlobalVals::instance()->setCurrentCertificate(id);
}

QString krb5ConfPath()
{
    return QStringLiteral("/etc/krb5.conf");
}

QString sssdConfPath()
{
    return QStringLiteral("/etc/sssd/sssd.conf");
}

QString authLocalCachePath()
{
    return QStringLiteral("/usr/local/etc/qzdrovak/authlocal.cache.ini");
}

// Each call makes a new QSettings that the caller owns; changes still pending are written when it
// is destroyed.
std::unique_ptr<QSettings> openAuthLocalCache()
{
    return std::make_unique<QSettings>(authLocalCachePath(), QSettings::IniFormat);
}

// Moves the backup over the file, which uses the backup up: a second call no longer finds it. An
// empty result means that the rename failed; otherwise the resolved path comes back.
QString restoreBackupFile(const QString& path)
{
    const QString target = resolvedFilePath(path);
    // For the target /etc/krb5.conf the candidates are /etc/krb5.conf.qzdrovakbak and then
    // /etc/krb5.conf.bak. Both lie beside the target, as rename() cannot move a file to another
    // file system.
    QString backup = target + QLatin1String(kBackupSuffix);
    if (!QFileInfo::exists(backup))
        backup = target + QLatin1String(kOldBackupSuffix);

    if (!QFileInfo::exists(backup)) {
        log(LogWarning, QCoreApplication::translate("GlobalVals", "Backup-файла ") + backup + QCoreApplication::translate("GlobalVals", " не существует "));
    } else if (std::rename(QFile::encodeName(backup).constData(), QFile::encodeName(target).constData()) != 0) {
        // rename() replaces the target in one step: the file is never missing.
        log(LogError, QCoreApplication::translate("GlobalVals", "Не удалось восстановить файл %1 из резервной копии %2: %3").arg(target, backup, errnoText()));
        return QString();
    }
    log(LogInfo, QCoreApplication::translate("GlobalVals", "Восстановление файла резервной копии ") + target + QLatin1String(kBackupSuffix)
            + QCoreApplication::translate("GlobalVals", " [Успех]"));
    return target;
}

// Takes one include line out of a PAM file and keeps the others in their order. The path comes
// back on failure too, so only the log tells the outcomes apart.
QString restorePamConfig(const QString& prefix, const QString& path)
{
    const QString target = resolvedFilePath(path);
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        log(LogError, QCoreApplication::translate("GlobalVals", "файл ") + target + QCoreApplication::translate("GlobalVals", "не был открыт!"));
        return target;
    }
    // The whole line must be equal: the prefix "auth" removes "auth include qz-tf-auth_nopki", but
    // not a line with other spacing or a trailing comment.
    const QString removed = prefix + QStringLiteral(" include qz-tf-auth_nopki");
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    // split() leaves an empty piece after a final newline: "a\nb\n" gives "a", "b" and "". Without
    // dropping it, the loop below would add a blank line at the end on each run.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();

    QByteArray kept;
    for (const QString& line : qAsConst(lines)) {
        if (line != removed)
            kept += line.toUtf8() + '\n';
    }
    QString error;
    // The new text is complete before the target is written, and the read handle was closed above.
    if (!writeFileAtomically(target, kept, AtomicWriteOptions(), &error)) {
        log(LogError, QCoreApplication::translate("GlobalVals", "файл ") + target + QCoreApplication::translate("GlobalVals", " не был записан: ") + error);
        return target;
    }
    log(LogInfo, QCoreApplication::translate("GlobalVals", "Восстановление pam-конфига ") + target + QCoreApplication::translate("GlobalVals", " [Успех]"));
    return target;
}
