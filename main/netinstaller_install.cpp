/*
 * Sets up network logon through SSSD and PAM on a host already joined to a domain, with or without
 * certificates. install() carries the main path: it settles the KDC names, installs certificates,
 * writes the SSSD and Kerberos settings, then changes PAM and restarts SSSD last. A failing step
 * ends the run with a DVException, which enableNetworkPki() turns into a flag and a text for its
 * caller. reinstallNetworkPki() takes the earlier set-up back before it installs again. Set-up and
 * removal share one rewriting routine for the group names in the PAM service files.
 */
#include "netinstaller.h"

#include "atomic_file.h"
#include "commondata.h"
#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "netutils.h"
#include "pamcfg.h"
#include "process_runner.h"
#include "systemconfig.h"
#include "systemconfig_section.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Marked for translation here and looked up by tr() where it is thrown, since a constant is built
// before a translator can be loaded.
const char kUnknownOs[] = QT_TRANSLATE_NOOP("NetInstaller", "Неизвестная операционная система");

QString domainKind()
{
    return GlobalVals::instance()->isAD() ? QStringLiteral("AD") : QStringLiteral("FreeIPA");
}

// Every match replaced by the same literal text: QString::replace would
// read "\1" in the text as a back-reference.
QString replaceLiterally(const QString& text, const QRegularExpression& pattern, const QString& replacement)
{
    QString result;
    // End of the previous match. Each round copies the text between two matches and then the
    // replacement; with no match the tail copy below returns the whole text.
    int last = 0;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += text.midRef(last, match.capturedStart() - last);
        result += replacement;
        last = match.capturedEnd();
    }
    result += text.midRef(last);
    return result;
}

// Target host names (without the final dot) of the SRV answer lines.
QStringList srvTargets(const QString& output)
{
    // The greedy capture runs up to the last dot of a word, which drops the closing dot of a full
    // name. In "_kerberos._tcp.CORP.EXAMPLE service = 0 100 88 dc1.corp.example." the words before
    // the host contain no dot, so the match yields "dc1.corp.example".
    static const QRegularExpression target(QStringLiteral("\\s+([^ ]+)\\.\\s*"));
    QStringList hosts;
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("_kerberos")))
            continue;
        const QRegularExpressionMatch match = target.match(line);
        if (match.hasMatch())
            hosts << match.captured(1);
    }
    return hosts;
}

// One SRV query; false when the domain's DNS could not be reached at all,
// so that no further query is worth trying.
bool querySrvRecords(const QString& domain, const QString& service, QStringList& hosts)
{
    const QStringList arguments { QStringLiteral("-type=srv"), service + domain };
    const QString command = QStringLiteral("nslookup ") + arguments.join(QLatin1Char(' '));
    const ProcessResult result = runProgram(QStringLiteral("nslookup"), arguments);
    const QString output = QString::fromUtf8(result.standardOutput);
    // A timeout arrives as a special exit code, so it is tested before the ordinary ones. It
    // returns true with no hosts added, and the caller still tries its next service.
    if (result.exitCode == CommandResult::TimedOut) {
        log(LogWarning, NetInstaller::tr("Не удалось получить полное имя контроллера домена. Превышено время выполнения команды %1.").arg(command));
        return true;
    }
    if (result.exitCode == 0) {
        log(LogDebug, NetInstaller::tr("Получение имени машины контроллера домена:\n%1\n%2").arg(command, output));
        hosts << srvTargets(output);
        return true;
    }
    // Output and error text go into one arg() call: both are filled in together, so a "%4" inside
    // the output is not taken for a placeholder.
    log(LogWarning, NetInstaller::tr("Не удалось получить полное имя контроллера домена %1. Exit code %2.\n%3\n%4")
                        .arg(domain)
                        .arg(result.exitCode)
                        .arg(output, QString::fromUtf8(result.standardError)));
    // nslookup also exits with 1 when the name has no record, so the exit code alone cannot tell
    // an unreachable server from an empty answer; the text decides.
    if (result.exitCode == 1 && output.contains(QLatin1String("connection timed out"))) {
        log(LogWarning, NetInstaller::tr("Не удалось соединиться с KDC"));
        return false;
    }
    return true;
}

} // namespace

bool NetInstaller::hasPamFamily()
{
    return osType() != GlobalVals::UnknownOS;
}

void NetInstaller::restoreNetworkPamFiles()
{
    // Through the PAM stack editor rather than file by file: a ".bak" beside
    // a PAM file may be anybody's old copy, and only the editor knows when
    // putting it back really undoes the product's change.
    if (hasPamFamily())
        disableTwoFactorAuthOrThrow();
    // The certificate service file as its package installs it again.
    if (QFile::exists(QLatin1String(kNetPkiServicePath))
        && !rewriteServiceGroups(QLatin1String(kNetPkiServicePath), tr("Не удалось открыть qz-tf-net-auth: "), QString()))
        throw DVException(tr("Не удалось отредактировать файл конфигурации"));
}

// A list given by the caller is used as it stands, without a DNS query. Otherwise DNS answers come
// first and the names already in krb5.conf after them, so a host whose DNS is down can still be
// set up from its own file.
QStringList NetInstaller::activeDirectoryKdcs(const QStringList& kdcHosts)
{
    if (!kdcHosts.isEmpty())
        return kdcHosts;
    log(LogDebug, tr("Список KDC пуст. Пытаемся получить его автоматически"));
    QStringList hosts = findDomainControllers();
    hosts << configuredKdcHostNames();
    hosts.removeDuplicates();
    if (hosts.isEmpty())
        throw DVException(tr("Контроллер домена не в сети"));
    return hosts;
}

// With noPki set, the certificates and KDC names are ignored and krb5.conf is not touched. There
// is no rollback here: an exception leaves the steps already done in place.
void NetInstaller::install(const QList<QByteArray>& certificates, const QStringList& kdcHosts, bool collectLog, bool noPki)
{
    // Without a known family no PAM file would change, and a rewritten
    // sssd.conf would be reported as a finished set-up.
    if (!hasPamFamily())
        throw DVException(tr(kUnknownOs));
    m_collector->setCollect(collectLog);
    const bool activeDirectory = GlobalVals::instance()->isAD();
    QStringList kdcs = kdcHosts;
    if (!noPki) {
        // Done before the certificates are installed, so that a domain without a reachable
        // controller fails while nothing has been changed yet.
        if (activeDirectory)
            kdcs = activeDirectoryKdcs(kdcs);
        installCertificates(certificates);
    }

    // False means the file could not be read, backed up or saved. A host outside a domain does not
    // come back as false: writeSssdConfig() throws its own exception for that.
    if (!writeSssdConfig(noPki))
        throw DVException(tr("Обновление файла конфигурации sssd: [Неудача]"));
    *m_collector << tr("Обновление файла конфигурации sssd: [Успех]");

    if (activeDirectory && !noPki) {
        if (!writeKrb5Config(kdcs))
            throw DVException(tr("Обновление файла конфигурации krb5: [Неудача]"));
        *m_collector << tr("Обновление файла конфигурации krb5: [Успех]");
    }

    if (noPki) {
        enableNetNoPkiAuth();
    } else {
        // Groups of the same names are installed on this host too: a domain
        // user is a member of the domain's, which only the qualified name
        // reaches.
        if (!setPkiGroups(getDomainName()))
            throw DVException(tr("Не удалось отредактировать файл конфигурации"));
        enableNetTwoFactorAuth();
    }
    restartSssd();
    *m_collector << tr("Установка сетевой двухфакторной аутентификации завершена\n");
}

// The plain variant: no certificates, no KDC names, no log collecting, and the branch without PKI.
void NetInstaller::installWithDefaults()
{
    install({}, {}, false, true);
}

void NetInstaller::reinstallNetworkPki(const QList<QByteArray>& certificates, const QStringList& kdcHosts)
{
    // Network certificate logon is not offered on ROSA.
    if (osType() == GlobalVals::Rosa || !hasPamFamily())
        throw DVException(tr(kUnknownOs));
    // Restoring comes first because restoreBackups() moves the backup onto the live file. The
    // install below then starts from the restored files and makes a new one-time backup of them;
    // without this step it would merge its values into those of the previous set-up.
    restoreNetworkPamFiles();
    restoreAndRestartSssd();
    NetInstaller installer;
    installer.install(certificates, kdcHosts, true, false);
}

// Boundary between exceptions and callers that expect a result: false comes with a text in error,
// and failures of the set-up are logged as well.
bool NetInstaller::enableNetworkPki(const QList<QByteArray>& certificates, const QStringList& kdcHosts, QString& error)
{
    // Refused before reinstallNetworkPki() runs, so an empty list does not cost the host its
    // present set-up.
    if (certificates.isEmpty()) {
        error = tr("Список сертификатов пуст");
        return false;
    }
    try {
        reinstallNetworkPki(certificates, kdcHosts);
        log(LogInfo, tr("Включение сетевой аутентификации с использованием PKI для %1. Корневых сертификатов %2.")
                         .arg(domainKind())
                         .arg(certificates.size()));
        return true;
    } catch (const DVException& e) {
        error = tr("Ошибка в процессе настройки сетевой аутентификации с использованием PKI для %1. %2").arg(domainKind(), e.message);
    } catch (...) {
        error = tr("Ошибка в процессе настройки сетевой аутентификации с использованием PKI для %1").arg(domainKind());
    }
    log(LogError, error);
    return false;
}

bool NetInstaller::setNoPkiGroups(const QString& domain)
{
    return isDomainForRule(domain)
           && rewriteServiceGroups(QLatin1String(kNetNoPkiServicePath), tr("Не удалось открыть qz-tf-net-auth_nopki: "),
                                   QLatin1Char('@') + domain);
}

// The domain check stands first in the condition, so a refused name leaves the service file
// unopened. For "corp.example" the suffix becomes "@corp.example".
bool NetInstaller::setPkiGroups(const QString& domain)
{
    return isDomainForRule(domain)
           && rewriteServiceGroups(QLatin1String(kNetPkiServicePath), tr("Не удалось открыть qz-tf-net-auth: "),
                                   QLatin1Char('@') + domain);
}

bool NetInstaller::isDomainForRule(const QString& domain)
{
    // The name lands inside a PAM rule: a blank or a line break would add
    // arguments or rules of its own.
    if (isHostName(domain))
        return true;
    log(LogError, tr("Недопустимое имя домена: '%1'").arg(domain));
    return false;
}

// Gives each policy group in the "ingroup" rules of one PAM service file the wanted suffix. False
// means that the file could not be read or written, and the reason has been logged.
bool NetInstaller::rewriteServiceGroups(const QString& path, const QString& openFailedText, const QString& suffix)
{
    const QString openFailed = openFailedText + path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log(LogError, openFailed);
        return false;
    }
    const QString original = QString::fromUtf8(file.readAll());
    file.close();
    QString text = original;
    const QStringList groups = networkPolicyGroups().values();
    for (const QString& group : groups) {
        const QRegularExpression pattern(QStringLiteral("ingroup ") + QRegularExpression::escape(group) + QStringLiteral("[^\\s\\n]*"));
        text = replaceLiterally(text, pattern, QStringLiteral("ingroup ") + group + suffix);
    }
    // A file that already has the wanted names, or has no matching rule, is a success and is not
    // written again.
    if (text == original)
        return true;
    QString error;
    if (!writeFileAtomically(path, text.toUtf8(), AtomicWriteOptions(), &error)) {
        log(LogError, openFailed + QStringLiteral(". ") + error);
        return false;
    }
    return true;
}

// Read from the live krb5.conf at the time of the call; after a reinstall has restored the backup,
// these are the names from the restored file. A file without the section gives an empty list.
QStringList NetInstaller::configuredKdcHostNames()
{
    const SystemConfig config(QLatin1String(kKrb5ConfPath), '#');
    const QString libdefaults = QStringLiteral("libdefaults");
    if (!config.hasSection(libdefaults))
        return {};
    return config.section(libdefaults).values(QStringLiteral("pkinit_kdc_hostname"), ActiveValues);
}

// Asks DNS for the Kerberos services of the host's domain. Failure is an empty list, not an
// exception, because activeDirectoryKdcs() has another source to try.
QStringList NetInstaller::findDomainControllers()
{
    const QString domain = getDomainName().trimmed().toUpper();
    // "(none)" is what Linux reports for a domain name that was not set, so it is treated like an
    // empty one.
    if (domain.isEmpty() || domain.compare(QLatin1String("(none)"), Qt::CaseInsensitive) == 0) {
        log(LogWarning, tr("Невозможно получить полное имя контроллера домена. Машина не в домене. %1").arg(domain));
        return {};
    }
    QStringList hosts;
    // For CORP.EXAMPLE the first query is "_kerberos._tcp.CORP.EXAMPLE". Hosts found before a
    // break are kept.
    for (const char* service : { "_kerberos._tcp.", "_kerberos._udp." }) {
        if (!querySrvRecords(domain, QLatin1String(service), hosts))
            break;
    }
    // One controller commonly answers for both TCP and UDP and would otherwise be listed twice.
    hosts.removeDuplicates();
    return hosts;
}

void NetInstaller::getKerberosTicket(const QString& userName, const QString& password)
{
    const CommandResult result = runKinit(userName, password);
    // Tested before the general failure so that the user is told to change the password instead of
    // to check the controller. The word in the output is enough, whatever the exit code.
    if (result.exitCode == NetToolCode::PasswordExpired || result.output.contains(QLatin1String("expired")))
        throw DVException(tr("Требуется смена пароля пользователя"));
    if (!result.succeeded())
        throw DVException(tr("Не удалось получить билет kerberos, проверьте доступность контроллера домена."));
}

void NetInstaller::destroyKerberosTickets()
{
    if (!runKdestroy().succeeded())
        throw DVException(tr("Не удалось выполнить kdestroy."));
}

// Failure is reported in the returned result, not thrown. The error message takes URL and reason
// in one arg() call, since a "%2F" in the URL would otherwise be read as the placeholder %2.
DownloadResult NetInstaller::downloadCertificate(const QString& url, const QString& filePath, const DownloadLimits& limits)
{
    const DownloadResult result = downloadToFile(QUrl(url, QUrl::TolerantMode), filePath, limits);
    if (result.code == 0)
        log(LogInfo, tr("Загрузка сертификата c сервера: %1 [Успех]").arg(url));
    else
        log(LogError, tr("Загрузка сертификата c сервера: %1, %2 [Ошибка]").arg(url, result.message));
    return result;
}

void NetInstaller::restartSssd()
{
    const QStringList arguments { QStringLiteral("restart"), QStringLiteral("sssd") };
    const CommandResult result = runSystemctl(arguments);
    if (result.succeeded()) {
        log(LogInfo, tr("Перезапуск службы sssd: [Успех]"));
        return;
    }
    // The files stay written; the set-up is not in force until SSSD runs
    // with them, so this is no finished set-up.
    log(LogError, QStringLiteral("command: systemctl %1").arg(arguments.join(QLatin1Char(' '))));
    throw DVException(tr("Перезапуск службы sssd: [Неудача]. Файлы настройки записаны; перезапустите службу sssd. %1")
                          .arg(result.output.trimmed()));
}
