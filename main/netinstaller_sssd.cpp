#include "netinstaller.h"

#include "commondata.h"
#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "netutils.h"
#include "systemconfig.h"
#include "systemconfig_file.h"

#include <QFileInfo>
#include <QSysInfo>

namespace {

const char kAllowedServices[] = "+cinnamon-screensaver, +mate-screensaver, +lightdm";
const char kP11Uri[] = "PKCS11:model=Orvane%20Lumen";
const char kCertMapRule[] = "(|(userPrincipalName={subject_nt_principal})(samAccountName={subject_nt_principal.short_name}))";
const char* const kEncryptionTypes[] = { "aes256-cts-hmac-sha1-96", "aes128-cts-hmac-sha1-96", "RC4-HMAC",
                                         "DES-CBC-CRC", "DES3-CBC-SHA1", "DES-CBC-MD5" };
const char* const kEncryptionTypeKeys[] = { "default_tgs_enctypes", "default_tkt_enctypes", "preferred_enctypes" };
constexpr int kTimestampedBackups = 5;

// The texts that tell how saving one of the two files went.
struct SaveTexts {
    const char* oneTimeBackupFailed;  // %1 backup path, %2 error
    const char* timestampedBackupFailed;
    bool timestampedNamesFile;        // %1 file path, %2 error; else %1 error
    const char* saved;                // %1 file path
    const char* saveFailed;           // %1 file path, %2 error
};

const SaveTexts kSssdTexts = {
    QT_TRANSLATE_NOOP("NetInstaller", "Не удалось создать файл резервной копии конфигурации sssd %1. %2"),
    QT_TRANSLATE_NOOP("NetInstaller", "Не удалось создать файл резервной копии конфигурации sssd %1. %2"),
    true,
    QT_TRANSLATE_NOOP("NetInstaller", "Обновление файла конфигурации sssd %1 [Успех]"),
    QT_TRANSLATE_NOOP("NetInstaller", "Не удалось записать файл конфигурации sssd %1. %2"),
};

const SaveTexts kKrb5Texts = {
    QT_TRANSLATE_NOOP("NetInstaller", "Не удалось создать файл резервной копии конфигурации krb %1. %2"),
    QT_TRANSLATE_NOOP("NetInstaller", "Не удалось создать файл резервной копии конфигурации krb %1"),
    false,
    QT_TRANSLATE_NOOP("NetInstaller", "Обновление файла конфигурации krb %1 [Успех]"),
    QT_TRANSLATE_NOOP("NetInstaller", "Не удалось записать файл конфигурации krb %1. %2"),
};

bool isRedOs72()
{
    return osType() == GlobalVals::RedOS && QSysInfo::productVersion() == QLatin1String("7.2");
}

// The name as written in the file of the first "domain/<domain>" section,
// compared without regard to letter case.
QString findDomainSection(const SystemConfig& config, const QString& domain)
{
    const QString wanted = QStringLiteral("domain/") + domain;
    const QStringList names = config.sectionNames();
    for (const QString& name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return QString();
}

// The file as it was before the product first changed it; never replaced,
// and with the original's owner and mode (sssd.conf must stay 0600).
bool makeOneTimeBackup(const QString& path, QString& error)
{
    const QString backup = path + QLatin1String(NetInstaller::kBackupSuffix);
    if (QFileInfo::exists(backup))
        return true;
    QByteArray data;
    return sysfile::readAll(path, data, error) && sysfile::createFile(backup, data, path, error);
}

bool saveWithBackups(SystemConfig& config, const SaveTexts& texts)
{
    const QString path = config.path();
    QString error;
    if (!makeOneTimeBackup(path, error)) {
        log(LogError, NetInstaller::tr(texts.oneTimeBackupFailed).arg(path + QLatin1String(NetInstaller::kBackupSuffix), error));
        return false;
    }
    if (config.backup(kTimestampedBackups).isEmpty()) {
        const QString text = texts.timestampedNamesFile ? NetInstaller::tr(texts.timestampedBackupFailed).arg(path, config.lastError())
                                                        : NetInstaller::tr(texts.timestampedBackupFailed).arg(config.lastError());
        log(LogWarning, text);
    }
    if (!config.save()) {
        log(LogError, NetInstaller::tr(texts.saveFailed).arg(path, config.lastError()));
        return false;
    }
    log(LogInfo, NetInstaller::tr(texts.saved).arg(path));
    return true;
}

// The old value's words (split at single blanks, empty words kept) followed
// by the product's types, each once.
QString mergedEncryptionTypes(const QString& oldValue)
{
    QStringList types = oldValue.split(QLatin1Char(' '));
    for (const char* type : kEncryptionTypes)
        types << QLatin1String(type);
    types.removeDuplicates();
    return types.join(QLatin1Char(' '));
}

// The services already listed (sudo, ssh, ...) stay, in their order; the
// ones the logon needs are added after them. Removal puts the file's
// original value back with the file's backup.
QString mergedServices(const QString& oldValue)
{
    QStringList services;
    for (const QString& service : oldValue.split(QLatin1Char(','))) {
        if (!service.trimmed().isEmpty())
            services << service.trimmed();
    }
    QStringList needed { QStringLiteral("nss"), QStringLiteral("pam") };
    if (!isRedOs72())
        needed << QStringLiteral("ifp");
    for (const QString& service : needed) {
        if (!services.contains(service))
            services << service;
    }
    return services.join(QStringLiteral(", "));
}

QString firstInvalidHost(const QStringList& hosts)
{
    for (const QString& host : hosts) {
        if (!isHostName(host))
            return host;
    }
    return QString();
}

} // namespace

void setIniValue(SystemConfig& config, const QString& section, const QString& key, const QString& value, int index,
                 int filter)
{
    SystemConfigSection target = config.hasSection(section) ? config.section(section) : config.addSection(section);
    target.setValue(key, value, index, filter);
}

void NetInstaller::writeSssdDomainKeys(SystemConfig& config, const QString& domainSection)
{
    const bool activeDirectory = GlobalVals::instance()->isAD();
    setIniValue(config, domainSection, QStringLiteral("enumerate"), activeDirectory ? QStringLiteral("False") : QStringLiteral("True"),
                0, ActiveValues);
    setIniValue(config, domainSection, QStringLiteral("use_fully_qualified_names"), QStringLiteral("False"), 0, ActiveValues);
    setIniValue(config, domainSection, QStringLiteral("krb5_auth_timeout"), QStringLiteral("120"), 0, ActiveValues);
    setIniValue(config, domainSection, QStringLiteral("ignore_group_members"), QStringLiteral("True"), 0, ActiveValues);
}

void NetInstaller::writeSssdSmartCardKeys(SystemConfig& config, const QString& domain)
{
    const QString pam = QStringLiteral("pam");
    setIniValue(config, pam, QStringLiteral("pam_cert_auth"), QStringLiteral("True"), 0, ActiveValues);
    setIniValue(config, pam, QStringLiteral("p11_child_timeout"), QStringLiteral("120"), 0, ActiveValues);

    // The token's URI stays in the file only as a commented-out hint.
    if (!isRedOs72()) {
        const QString uri = QStringLiteral("p11_uri");
        config.section(pam).removeValues(uri, -1, AllValues);
        setIniValue(config, pam, uri, QLatin1String(kP11Uri), 0, ActiveValues);
        config.section(pam).commentOut(uri, 0);
    }

    const QString servicesKey = QStringLiteral("pam_p11_allowed_services");
    const QString oldServices = config.section(pam).value(servicesKey);
    const QString services = oldServices.isEmpty() ? QLatin1String(kAllowedServices)
                                                   : oldServices + QStringLiteral(", ") + QLatin1String(kAllowedServices);
    setIniValue(config, pam, servicesKey, services, 0, ActiveValues);

    if (GlobalVals::instance()->isAD()) {
        setIniValue(config, QStringLiteral("certmap/%1/nt_principal").arg(domain), QStringLiteral("maprule"),
                    QLatin1String(kCertMapRule), 0, ActiveValues);
    }
}

bool NetInstaller::writeSssdConfig(bool noPki)
{
    const QString domain = getDomainName();
    if (domain.isEmpty()) {
        log(LogWarning, tr("Рабочая станция не введена в домен"));
        throw DVException(tr("Рабочая станция не введена в домен"));
    }
    const QString path = QLatin1String(kSssdConfPath);
    SystemConfig config(path, '#');
    if (config.sectionNames().isEmpty()) {
        log(LogError, tr("Не удалось открыть файл конфигурации sssd. ") + path);
        return false;
    }
    const QString domainSection = findDomainSection(config, domain);
    if (domainSection.isEmpty()) {
        log(LogWarning, tr("Рабочая станция не введена в домен ") + domain);
        throw DVException(tr("Рабочая станция не введена в домен %1").arg(domain));
    }

    writeSssdDomainKeys(config, domainSection);
    const QString sssd = QStringLiteral("sssd");
    const QString services = QStringLiteral("services");
    const QString oldServices = config.hasSection(sssd) ? config.section(sssd).value(services) : QString();
    setIniValue(config, sssd, services, mergedServices(oldServices), 0, ActiveValues);
    // SSSD takes an Active Directory user's groups from the PAC of his last
    // logon while that PAC is fresh (five minutes by default), before asking
    // the domain: a policy group change and the cache refresh after it would
    // then hold only after that time. Never trusting a stored PAC makes the
    // next logon read the groups the domain has now.
    if (GlobalVals::instance()->isAD())
        setIniValue(config, QStringLiteral("pac"), QStringLiteral("pac_lifetime"), QStringLiteral("0"), 0, ActiveValues);
    if (!noPki)
        writeSssdSmartCardKeys(config, domain);
    return saveWithBackups(config, kSssdTexts);
}

bool NetInstaller::writeKrb5Config(const QStringList& kdcHosts)
{
    const QString path = QLatin1String(kKrb5ConfPath);
    // A KDC name lands in the file as a line of its own: anything but a
    // host name could smuggle in further settings.
    const QString invalidHost = firstInvalidHost(kdcHosts);
    if (!invalidHost.isEmpty() || kdcHosts.contains(QString())) {
        log(LogError, tr("Недопустимое имя контроллера домена: '%1'").arg(invalidHost));
        return false;
    }
    SystemConfig config(path, '#');
    if (config.sectionNames().isEmpty()) {
        log(LogError, tr("Не удалось открыть файл конфигурации krb %1. %2").arg(path, config.lastError()));
        return false;
    }
    const QString libdefaultsName = QStringLiteral("libdefaults");
    SystemConfigSection libdefaults = config.hasSection(libdefaultsName) ? config.section(libdefaultsName)
                                                                          : config.addSection(libdefaultsName);
    libdefaults.setValue(QStringLiteral("pkinit_anchors"), QStringLiteral("FILE:") + QLatin1String(kSssdCaFilePath), 0, ActiveValues);
    libdefaults.setValue(QStringLiteral("default_ccache_name"), QStringLiteral("FILE:/tmp/krb5cc_%{uid}"), 0, ActiveValues);
    libdefaults.setValue(QStringLiteral("pkinit_eku_checking"), QStringLiteral("none"), 0, ActiveValues);
    libdefaults.setValues(QStringLiteral("pkinit_kdc_hostname"), kdcHosts, ActiveValues);
    for (const char* key : kEncryptionTypeKeys) {
        const QString name = QLatin1String(key);
        libdefaults.setValue(name, mergedEncryptionTypes(libdefaults.value(name)), 0, ActiveValues);
    }
    return saveWithBackups(config, kKrb5Texts);
}
