// The configuration controller's domain and package tools.

#include "configuration_controller.h"

#include "cert_info.h"
#include "commondata.h"
#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "netinstaller.h"
#include "netutils.h"
#include "qml_call_guard.h"
#include "systemconfig.h"
#include "systemconfig_section.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// Where the host's domain comes from: the resolver's answer for the host
// name, not the file that holds the name.
const char kHostDomainCommand[] = "hostname -d";

// The three places the workstation's domain is written, as found now.
struct DomainSettings {
    // Must be trimmed and lower case before it reaches compareDomainSettings, which lowers the
    // realm but uses this value as it stands.
    QString hostDomain;
    QString realm;
    QStringList sssdDomains;
};

// Lower case lets a realm written as EXAMPLE.COM match the host domain example.com. A
// configuration without [libdefaults] gives an empty string, which compareDomainSettings reports
// as missing Kerberos information.
QString krb5DefaultRealm()
{
    const SystemConfig config(QLatin1String(NetInstaller::kKrb5ConfPath), '#');
    const QString libdefaults = QStringLiteral("libdefaults");
    if (!config.hasSection(libdefaults))
        return QString();
    return config.section(libdefaults).value(QStringLiteral("default_realm")).toLower();
}

// Takes the domains from the section headings alone: [domain/Corp.Example] gives "corp.example",
// while a section such as [sssd] is passed over. The list keeps the order in which sectionNames()
// returns the sections.
QStringList sssdDomainNames()
{
    const SystemConfig config(QLatin1String(NetInstaller::kSssdConfPath), '#');
    const QString prefix = QStringLiteral("domain/");
    QStringList domains;
    const QStringList sections = config.sectionNames();
    for (const QString& section : sections) {
        // The prefix is matched without regard to case and then cut by length, so "Domain/" and
        // "domain/" leave the same name.
        if (section.startsWith(prefix, Qt::CaseInsensitive))
            domains << section.mid(prefix.size()).toLower();
    }
    return domains;
}

DomainSettings currentDomainSettings()
{
    return { getDomainName().trimmed().toLower(), krb5DefaultRealm(), sssdDomainNames() };
}

// The text of a PEM certificate that the file's text already holds counts
// as present: the chain file is then not given it twice.
void appendMissingRoots(QByteArray& chain, const QByteArray& caFile, const QByteArrayList& roots)
{
    // Each root is compared with caFile, not with the growing chain, so a root given twice in the
    // list is appended twice. An empty root is skipped, because a byte array always contains the
    // empty one.
    for (const QByteArray& root : roots) {
        if (caFile.contains(root.trimmed()))
            continue;
        chain += root;
        // Without the line break the END line of one certificate would run into the BEGIN line of
        // the next.
        if (!root.endsWith('\n'))
            chain += '\n';
    }
}

// The controller's error signal, for guardedCall.
auto errorSignal(ConfigurationController* controller)
{
    // The handler holds a plain pointer and must not be kept longer than the controller lives.
    return [controller](const QString& message) { emit controller->error(message); };
}

} // namespace

// Answers in upper case, unlike the lower-case names used for the domain comparison, so the two
// forms must not be compared directly.
QString ConfigurationController::getLocalDomainName()
{
    return guardedCall(QString(), errorSignal(this), QString(), [] { return getDomainName().toUpper(); });
}

// getKerberosTicket returns nothing to check: a failure has to arrive as an exception, which
// guardedCall turns into the error signal and false.
bool ConfigurationController::kinit(QString userName, QString password)
{
    return guardedCall(QString(), errorSignal(this), false, [&] {
        NetInstaller::getKerberosTicket(userName, password);
        log(LogInfo, tr("Тикет Kerberos получен успешно."));
        return true;
    });
}

bool ConfigurationController::kdestroy()
{
    // Only a tidy-up after the ticket did its work: nothing to tell the user.
    try {
        NetInstaller::destroyKerberosTickets();
        return true;
    } catch (...) {
        return false;
    }
}

// Builds one temporary file of roots and hands its name to the verifier. The file is deleted when
// chainFile goes out of scope, so the check has to finish inside this body.
bool ConfigurationController::verifyUserCert(QByteArray pemUserCert, QByteArrayList pemRootCerts)
{
    return guardedCall(QString(), errorSignal(this), false, [&] {
        QTemporaryFile chainFile(QDir::temp().filePath(QStringLiteral("certificates.pem")));
        if (!chainFile.open()) {
            emit error(tr("Не удалось создать файл контейнер для сертификатов ") + chainFile.errorString());
            return false;
        }
        // The roots SSSD already trusts come first; the given ones that it
        // does not hold yet follow, as the network logon will see them.
        QByteArray caFile;
        QFile sssdCa(QLatin1String(NetInstaller::kSssdCaFilePath));
        // An SSSD file that is absent or cannot be opened is not an error here: the chain then
        // consists of the given roots alone.
        if (sssdCa.open(QIODevice::ReadOnly))
            caFile = sssdCa.readAll();
        QByteArray chain = caFile;
        if (!chain.isEmpty() && !chain.endsWith('\n'))
            chain += '\n';
        appendMissingRoots(chain, caFile, pemRootCerts);
        // The write is buffered, so a full disk may show only at flush(); both results are needed
        // to know that the verifier will read a complete chain.
        if (chainFile.write(chain) != chain.size() || !chainFile.flush()) {
            emit error(tr("Не удалось создать файл контейнер для сертификатов ") + chainFile.errorString());
            return false;
        }
        // Closing keeps the file on disk and its name valid; only the destructor removes it.
        chainFile.close();
        return verifyCertificateChain(pemUserCert, chainFile.fileName());
    });
}

bool ConfigurationController::isUbuntu()
{
    return guardedCall(QString(), errorSignal(this), false, [] { return osType() == GlobalVals::Ubuntu; });
}

// An empty string is also the fallback after an exception, so a caller tells a failure by the
// error signal, not by the result.
QString ConfigurationController::checkingPackagesFromNetAuth()
{
    return guardedCall(QString(), errorSignal(this), QString(), [] { return missingNetworkPackages(); });
}

QString ConfigurationController::checkingPackagesFromRemoteConnect()
{
    return guardedCall(QString(), errorSignal(this), QString(), [] { return missingFreeRdpPackages(); });
}

// Reports the first problem only, in the order host, Kerberos, SSSD. With host "corp.example",
// realm "CORP.EXAMPLE" and SSSD domains "corp.example" and "lab.example" the answer is empty.
QString ConfigurationController::compareDomainSettings(const QString& hostDomain, const QString& realm,
                                                       const QStringList& sssdDomains)
{
    const QString hostname = QStringLiteral("hostname");
    const QString hostnameFile = QLatin1String(kHostDomainCommand);
    const QString kerberos = QStringLiteral("Kerberos");
    const QString krb5File = QLatin1String(NetInstaller::kKrb5ConfPath);
    const QString sssd = QStringLiteral("SSSD");
    const QString sssdFile = QLatin1String(NetInstaller::kSssdConfPath);
    const auto missing = [](const QString& source, const QString& file) {
        return tr("Отсутствует информация о домене в %1 (%2)\nВозможно, компьютер не введен в домен или это сделано неправильно!")
            .arg(source, file);
    };
    const auto mismatch = [&](const QString& other, const QString& otherFile, const QString& otherDomain) {
        return tr("Не получилось корректно определить текущий домен!\nВ %1 (%2) - установлен домен %3,\nа в %4 (%5) - установлен "
                  "домен %6\nПопробуйте заново присоединиться к нужному домену.")
            .arg(hostname, hostnameFile, hostDomain, other, otherFile, otherDomain);
    };

    // A domain written into /etc/hostname alone changes nothing here: say
    // what was asked and the two ways to an answer.
    if (hostDomain.isEmpty())
        return tr("Отсутствует информация о домене: команда «%1» не вернула домен компьютера.\nВведите компьютер в домен "
                  "или сделайте полное имя компьютера разрешимым (например, строкой «IP-адрес полное-имя краткое-имя» в "
                  "/etc/hosts).")
            .arg(hostnameFile);
    // Absent values are handled before the comparisons; otherwise they would be reported as a
    // mismatch with a blank domain name.
    if (realm.isEmpty())
        return missing(kerberos, krb5File);
    if (sssdDomains.isEmpty())
        return missing(sssd, sssdFile);
    if (hostDomain != realm.toLower())
        return mismatch(kerberos, krb5File, realm.toLower());
    // One matching SSSD domain is enough, however many others are configured. When none matches,
    // the message lists them all.
    if (!sssdDomains.contains(hostDomain))
        return mismatch(sssd, sssdFile, sssdDomains.join(QStringLiteral(", ")));
    return QString();
}

QString ConfigurationController::checkingPreliminarySettingsDomain()
{
    return guardedCall(QString(), errorSignal(this), QString(), [] {
        const DomainSettings found = currentDomainSettings();
        return compareDomainSettings(found.hostDomain, found.realm, found.sssdDomains);
    });
}

// Stores the domain kind only for the two recognised types; any other value leaves the stored
// setting alone. The answer is false only for NoDomain or after an exception.
bool ConfigurationController::determineAndSetDomainType()
{
    return guardedCall(QString(), errorSignal(this), false, [this] {
        const int type = detectDomainType();
        if (type == ActiveDirectoryDomain)
            setNetworkDomainType(true);
        else if (type == FreeIpaDomain)
            setNetworkDomainType(false);
        return type != NoDomain;
    });
}

int ConfigurationController::installPackages(QString packages)
{
    // The leading :: selects the free function; without it the name would resolve to this method
    // and the call would recurse without end. The cast makes the fallback an int, as the method
    // returns.
    return guardedCall(QString(), errorSignal(this), static_cast<int>(PackageInstallerFailed), [&] { return ::installPackages(packages); });
}
