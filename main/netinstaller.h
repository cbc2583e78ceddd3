#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class LogCollector;
class SystemConfig;
class SystemConfigSection;
struct CommandResult;

// Prepares a workstation that is already a member of an Active Directory or
// FreeIPA domain for network logon with the token: sssd.conf and krb5.conf,
// the domain's CA certificates in the NSS database and in SSSD's CA file,
// p11-kit's proxy and the token module. Failures that must stop a set-up
// throw DVException; the rest are logged.
class NetInstaller : public QObject
{
    Q_OBJECT

public:
    // Files and values the installer writes.
    static constexpr char kBackupSuffix[] = ".qzdrovakbak";
    static constexpr char kSssdConfPath[] = "/etc/sssd/sssd.conf";
    static constexpr char kKrb5ConfPath[] = "/etc/krb5.conf";
    static constexpr char kNssDatabasePath[] = "/etc/pki/nssdb";
    static constexpr char kP11KitModulePath[] = "/usr/share/p11-kit/modules/qzPKCS11.module";
    static constexpr char kSssdPkiDir[] = "/etc/sssd/pki";
    static constexpr char kSssdCaFilePath[] = "/etc/sssd/pki/sssd_auth_ca_db.pem";
    static constexpr char kCaBundlePath[] = "/etc/pki/tls/certs/ca-bundle.crt";
    // Every NSS nickname the product adds begins with this.
    static constexpr char kNssNicknamePrefix[] = "Smart Card CA {";
    static constexpr char kNssTrustFlags[] = "CT,C,C";
    static constexpr char kP11KitProxyName[] = "p11-kit-proxy";

    explicit NetInstaller(QObject* parent = nullptr);
    ~NetInstaller() override;

    // sssd.conf: the domain section's keys, the services, and unless noPki
    // the smart-card keys of "pam" (and the certificate mapping for Active
    // Directory). Throws DVException when the workstation is in no domain;
    // false, logged, when the file cannot be read, backed up or saved.
    bool writeSssdConfig(bool noPki);
    // krb5.conf "libdefaults": PKINIT anchors, ticket cache, encryption
    // types and one "pkinit_kdc_hostname" line per KDC. Names that are not
    // host names are refused (false). Never throws.
    bool writeKrb5Config(const QStringList& kdcHosts);

    // The certificate steps of a network PKI set-up, in order: the p11-kit
    // proxy in the NSS database, the token module file, the certificates in
    // the NSS database and in SSSD's CA file, then permissions, stale
    // Kerberos tickets and, for FreeIPA, ipa-certupdate. Throws DVException
    // when the NSS database is missing or one of the first four steps fails.
    void installCertificates(const QList<QByteArray>& certificates);

    static bool hasP11KitProxy();
    // Registers the proxy and leaves the marker that lets removal take away
    // only a proxy the product registered. Throws DVException.
    void addP11KitProxy();
    // "module: " and the token library path, no line break. Throws.
    void createP11KitModule();
    // Adds each certificate the NSS database does not hold yet. Throws
    // DVException when certutil fails.
    void addCertificatesToNssdb(const QList<QByteArray>& certificates);
    // PEM text of every certificate of the NSS database.
    static QList<QByteArray> exportNssdbCertificate();
    // Nicknames of every certificate of the NSS database; empty on failure.
    static QStringList listNssdbCertificates();
    // Appends each certificate that SSSD's CA file does not hold yet and
    // records what it appended for removal. Throws DVException.
    void addCertificatesToSssdCaDb(const QList<QByteArray>& certificates);
    // NSS database files readable by group and others, and in the group of
    // /etc/sssd/ so that SSSD can read them.
    static void fixGroupOwners();
    // Adds the flags to the file's permissions (never removes any).
    static bool addPermissions(const QString& path, QFileDevice::Permissions flags);
    static void fixSssdStorePermissions();
    // Deletes Kerberos credential caches in /tmp owned by someone other than
    // the user they are named for.
    static void removeForeignTickets();
    static void updateIpaCertificates();
    // Appends a root certificate file to the system CA bundle. Throws.
    static void appendRootToCaBundle(const QString& path);
    // Copies a file and makes the copy 0644.
    static bool copyFileWithPermissions(const QString& source, const QString& target);

private:
    // Reports a failed tool to the collector; returns the details to append
    // to the error shown to the user.
    QString toolFailureDetails(const QString& tool, const QStringList& arguments, const CommandResult& result);
    void writeSssdDomainKeys(SystemConfig& config, const QString& domainSection);
    void writeSssdSmartCardKeys(SystemConfig& config, const QString& domain);

    LogCollector* m_collector;
};

// The first section of that name (appended when missing) gets the value at
// the index-th line of the key that passes the filter.
void setIniValue(SystemConfig& config, const QString& section, const QString& key, const QString& value, int index,
                 int filter);

// Nicknames in "certutil -L" output; the trust flags after them may be
// written in either letter case.
QStringList parseCertutilNicknames(const QString& listing);
