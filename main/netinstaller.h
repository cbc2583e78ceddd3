#pragma once

#include "netutils.h"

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

    static constexpr char kNetNoPkiServicePath[] = "/etc/pam.d/qz-tf-net-auth_nopki";
    static constexpr char kNetPkiServicePath[] = "/etc/pam.d/qz-tf-net-auth";

    explicit NetInstaller(QObject* parent = nullptr);
    ~NetInstaller() override;

    // The whole set-up, in order: certificates and KDCs (unless noPki), sssd.conf,
    // krb5.conf (Active Directory with certificates), the PAM stack, SSSD's
    // restart. Throws DVException; a failure leaves the finished steps in
    // place, and an unknown OS is refused before anything changes.
    void install(const QList<QByteArray>& certificates, const QStringList& kdcHosts, bool collectLog, bool noPki);
    // Network no-PKI logon: no certificates, no KDCs.
    void installWithDefaults();
    // Puts the PAM files, sssd.conf and krb5.conf back and installs network
    // certificate logon afresh. Throws DVException.
    static void reinstallNetworkPki(const QList<QByteArray>& certificates, const QStringList& kdcHosts);
    // reinstallNetworkPki that answers false with the error text instead of throwing.
    static bool enableNetworkPki(const QList<QByteArray>& certificates, const QStringList& kdcHosts, QString& error);
    // Points the group tests of the network no-PKI service file at the
    // domain's groups; false, logged, on failure or for a domain that is not
    // a DNS name.
    static bool setNoPkiGroups(const QString& domain);
    // The same for the network certificate service file; the set-up calls
    // it, and switching off puts the plain names back.
    static bool setPkiGroups(const QString& domain);
    // The domain's KDCs from its Kerberos SRV records; never throws.
    static QStringList findDomainControllers();
    // krb5.conf's active pkinit_kdc_hostname names, in file order.
    static QStringList configuredKdcHostNames();
    static void getKerberosTicket(const QString& userName, const QString& password);
    static void destroyKerberosTickets();
    // downloadToFile with its log lines; see there for the limits.
    static DownloadResult downloadCertificate(const QString& url, const QString& filePath, const DownloadLimits& limits = {});
    // Throws DVException with the service's output when the restart fails.
    static void restartSssd();

    // Takes network logon off again: PAM files, the product's p11-kit
    // module and proxy, its CA certificates, sssd.conf and krb5.conf, then
    // restarts SSSD. Throws DVException from restoreAndRestartSssd.
    static void uninstall();
    // Puts a configuration file back from its one-time backup. Throws
    // DVException when neither the backup nor the current file could be put
    // back.
    static void restoreBackups(const QString& path);
    static void restoreAndRestartSssd();
    // Each of these removes only what the product's records say it added,
    // and logs instead of throwing.
    static void removeP11KitProxy();
    static void removeP11KitModule();
    static void removeNssdbCaCertificates();
    static void removeSssdCaDb();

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
    // Network PKI's KDC list for Active Directory: the caller's, else what
    // DNS and krb5.conf name. Throws when there is none.
    static QStringList activeDirectoryKdcs(const QStringList& kdcHosts);
    // Whether the PAM stack editor knows this OS's files (ROSA counts as
    // the RED family).
    static bool hasPamFamily();
    // Puts the family's PAM files back from the product's backups; nothing
    // on an unknown OS.
    static void restoreNetworkPamFiles();
    // Whether a domain name may go into a PAM rule; logs a refusal.
    static bool isDomainForRule(const QString& domain);
    // Points the policy groups' tests of a network service file at the
    // names with the suffix ("@domain", or nothing for the plain names);
    // writes only when that changes the file. An open failure is logged
    // with the text and the path.
    static bool rewriteServiceGroups(const QString& path, const QString& openFailedText, const QString& suffix);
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
