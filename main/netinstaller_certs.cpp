/*
 * Puts the domain's CA certificates and the token module where NSS, p11-kit and SSSD look for
 * them, and adjusts the rights on those stores. One method runs the steps in order; the rest are
 * its steps, their helpers, and two separate file utilities. Certificates are compared by a key
 * made from their content, so one that a store is seen to hold is not added again. What is added
 * to SSSD's CA file is recorded before the append, while the proxy marker is written after the
 * registration. Errors in the proxy, module and store steps mostly throw DVException, whereas the
 * later permission, ticket and IPA steps only log.
 */
#include "netinstaller.h"

#include "commondata.h"
#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "net_undo_records.h"
#include "netutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>
#include <QUuid>

#include <cerrno>
#include <unistd.h>

namespace {

// Doubles as the answer for a cache name without a usable uid, so a file named krb5cc_65534 is
// judged by the rule for unnamed caches.
constexpr uint kNobodyUid = 65534;
// A root-owned cache this small holds no real ticket.
constexpr qint64 kStaleRootTicketMaxSize = 615;
// Mode 0555: the execute bits let other users pass through a directory to the files below it.
const QFileDevice::Permissions kReadAndSearch = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
    | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
const QFileDevice::Permissions kReadAll =
    QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;

QString nssDatabase()
{
    return QLatin1String(NetInstaller::kNssDatabasePath);
}

// The form in which the same PEM text compares equal whatever its line ends.
QByteArray normalizedPem(const QByteArray& pem)
{
    QByteArray text = pem.trimmed();
    text.replace("\r\n", "\n");
    return text;
}

// The digest when the text is a readable certificate, else its normal form,
// so that two texts of the same certificate always give the same key.
QString certificateKey(const QByteArray& pem)
{
    const QString digest = certificateDigest(pem);
    // Text that cannot be parsed is still comparable, but then a difference in line wrapping makes
    // a different key.
    return digest.isEmpty() ? QString::fromLatin1(normalizedPem(pem)) : digest;
}

QSet<QString> certificateKeys(const QList<QByteArray>& certificates)
{
    QSet<QString> keys;
    for (const QByteArray& certificate : certificates)
        keys.insert(certificateKey(certificate));
    return keys;
}

bool nssDatabaseExists()
{
    // NSS keeps certificates in cert9.db (SQLite) or in the older cert8.db; either one counts as a
    // database.
    const QDir dir(nssDatabase());
    return dir.exists(QStringLiteral("cert9.db")) || dir.exists(QStringLiteral("cert8.db"));
}

QString ownerName(const QFileInfo& info)
{
    // Qt gives an empty owner name when the uid has no account, so the number is shown instead.
    return info.owner().isEmpty() ? QString::number(info.ownerId()) : info.owner();
}

// The uid a credential cache claims to belong to, or nobody when its name
// names none.
uint claimedTicketUid(const QString& fileName)
{
    // The pattern is not anchored at the end: krb5cc_1000 and krb5cc_1000_abc both give 1000,
    // while krb5cc_abc has no digits to match.
    static const QRegularExpression uidPattern(QStringLiteral("krb5cc_(\\d+)"));
    const QRegularExpressionMatch match = uidPattern.match(fileName);
    bool ok = false;
    // A number too large for uint, such as 4294967296, clears ok and so falls back to nobody as
    // well.
    const uint uid = match.hasMatch() ? match.captured(1).toUInt(&ok) : kNobodyUid;
    return ok ? uid : kNobodyUid;
}

bool isForeignTicket(const QFileInfo& info, uint claimedUid)
{
    // A name with a uid is decided by ownership alone: krb5cc_1000 owned by uid 0 is foreign,
    // owned by uid 1000 it stays, whatever its size.
    if (claimedUid != kNobodyUid)
        return claimedUid != info.ownerId();
    // With no uid to compare, only a root-owned cache of at most 615 bytes goes; a cache of 616
    // bytes or one owned by another user is kept.
    return info.ownerId() == 0 && info.size() <= kStaleRootTicketMaxSize;
}

void removeForeignTicket(const QFileInfo& info, uint claimedUid)
{
    log(LogWarning, NetInstaller::tr("Обнаружен тикет с некорректными правами пользователя. Тикет для пользователя с uid %1, но текущий владелец %2 (uid %3)")
                        .arg(claimedUid)
                        .arg(ownerName(info))
                        .arg(info.ownerId()));
    QFile file(info.absoluteFilePath());
    if (file.remove())
        log(LogInfo, NetInstaller::tr("Файл некорректного тикета '%1' успешно удален").arg(info.fileName()));
    else
        log(LogWarning, NetInstaller::tr("Не удалось удалить файл некорректного тикета '%1'. %2").arg(info.fileName(), file.errorString()));
}

// Records, before anything is appended, what removal may take away again.
void recordSssdCaAdditions(bool fileExisted, const QList<QByteArray>& appended, bool addsLineBreak)
{
    // New additions are merged into the record of earlier runs, since saving replaces the file as
    // a whole.
    SssdCaRecord record;
    // Only the first run may say whether the CA file existed. On a second run the file is there
    // because the first one created it, and taking that value would make it look older than the
    // product.
    if (!loadSssdCaRecord(record))
        record.fileExisted = fileExisted;
    // Once set, the flag stays set: a later run finds a file that ends in a line break and would
    // otherwise clear it.
    record.addedLineBreak = record.addedLineBreak || addsLineBreak;
    for (const QByteArray& certificate : appended) {
        const QString digest = certificateDigest(certificate);
        if (!digest.isEmpty() && !record.digests.contains(digest))
            record.digests << digest;
    }
    QString error;
    if (!saveSssdCaRecord(record, error))
        throw DVException(NetInstaller::tr("Не удалось записать сведения о добавленных сертификатах %1. %2").arg(sssdCaRecordPath(), error));
}

} // namespace

QStringList parseCertutilNicknames(const QString& listing)
{
    // Matches the indented second heading line of the listing, which holds only letters, commas
    // and slashes, such as "SSL,S/MIME,JAR/XPI".
    static const QRegularExpression header(QStringLiteral("^\\s+[\\,\\/A-Z]+\\s*$"), QRegularExpression::CaseInsensitiveOption);
    // Only the last word of a line can match, because the pattern is tied to the line's end and
    // its class holds no spaces: "My Root   CT,C,C" becomes "My Root".
    static const QRegularExpression trustFlags(QStringLiteral("\\s+[A-Z\\,]+\\s*$"), QRegularExpression::CaseInsensitiveOption);
    QStringList nicknames;
    const QStringList lines = listing.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1String("Certificate Nickname")) || header.match(line).hasMatch())
            continue;
        QString nickname = line;
        nickname.remove(trustFlags);
        nickname = nickname.trimmed();
        if (!nickname.isEmpty())
            nicknames << nickname;
    }
    return nicknames;
}

void NetInstaller::installCertificates(const QList<QByteArray>& certificates)
{
    // Often absent on the Debian family; the tools' own failure would not
    // say what is missing.
    if (!nssDatabaseExists())
        throw DVException(tr("Не найдена база данных NSS %1").arg(nssDatabase()));
    // Skipping a proxy that is already registered also means no marker is left for it, so removal
    // will not take it for the product's own.
    if (!hasP11KitProxy())
        addP11KitProxy();
    createP11KitModule();
    addCertificatesToNssdb(certificates);
    addCertificatesToSssdCaDb(certificates);
    // The permission steps come after both stores are written, because they work on the files
    // those steps may have just created, SSSD's CA file among them.
    fixGroupOwners();
    fixSssdStorePermissions();
    removeForeignTickets();
    if (!GlobalVals::instance()->isAD())
        updateIpaCertificates();
}

// A failing modutil also answers false; the set-up then tries to register the proxy, and a failure
// there is the one that throws.
bool NetInstaller::hasP11KitProxy()
{
    const CommandResult result = runModutil({ QStringLiteral("-list") });
    if (!result.succeeded())
        return false;
    const QStringList lines = result.output.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.contains(QLatin1String(kP11KitProxyName)))
            return true;
    }
    return false;
}

void NetInstaller::addP11KitProxy()
{
    // The -force option keeps modutil from stopping at its interactive prompt.
    const QStringList arguments { QStringLiteral("-add"), QLatin1String(kP11KitProxyName), QStringLiteral("-libfile"),
                                  GlobalVals::instance()->p11KitProxyPath(), QStringLiteral("-force") };
    const CommandResult result = runModutil(arguments);
    if (!result.succeeded()) {
        const QString details = toolFailureDetails(QStringLiteral("modutil"), arguments, result);
        throw DVException(tr("Ошибка добавления прокси в модули безопасности nssdb. ") + details);
    }
    *m_collector << tr("Добавлении прокси в модули безопасности nssdb: [Успех]");
    QString error;
    // The marker follows a successful registration, so it does not claim a proxy that modutil
    // refused. If writing it fails, the proxy stays registered and set-up goes on with a warning.
    if (!writeP11KitProxyMarker(error))
        log(LogWarning, tr("Не удалось записать отметку о добавлении прокси %1. %2").arg(p11KitProxyMarkerPath(), error));
}

void NetInstaller::createP11KitModule()
{
    // QSaveFile writes to a temporary file and renames it on commit, so p11-kit does not see a
    // half-written module, and a failed write leaves any earlier module file as it was.
    QSaveFile file { QLatin1String(kP11KitModulePath) };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *m_collector << tr("Добавлении модуля Карвинской Библиотеки в p11-kit [Неудача]");
        throw DVException(tr("Не удалось добавить модуль Карвинской Библиотеки в p11-kit"));
    }
    const QByteArray content = QByteArrayLiteral("module: ") + GlobalVals::instance()->pkcs11LibraryPath().toLocal8Bit();
    if (file.write(content) != content.size() || !file.commit()) {
        *m_collector << tr("Создание модуля Карвинской Библиотеки для p11-kit [Неудача]");
        throw DVException(tr("Не удалось создать модуль Карвинской Библиотеки для p11-kit"));
    }
    // p11-kit reads module files in every user's programs, whatever umask
    // the configurator was started with.
    if (!QFile::setPermissions(QLatin1String(kP11KitModulePath), kReadAll | QFileDevice::WriteOwner | QFileDevice::WriteUser))
        log(LogWarning, tr("Не удалось сменить права доступа для %1").arg(QLatin1String(kP11KitModulePath)));
    *m_collector << tr("Добавлении модуля Карвинской Библиотеки в p11-kit [Успех]");
}

QStringList NetInstaller::listNssdbCertificates()
{
    // Without a nickname, -L lists the whole database instead of printing one certificate.
    const CommandResult result = runCertutil({ QStringLiteral("-d"), nssDatabase(), QStringLiteral("-L") });
    if (!result.succeeded()) {
        log(LogWarning, tr("Ошибка получения списка сертификатов из /etc/pki/nssdb. %1").arg(result.output));
        return {};
    }
    return parseCertutilNicknames(result.output);
}

// Lists the nicknames first and then runs certutil once for each, with -a for PEM output. A
// certificate that cannot be exported is logged and left out, and an empty result may also mean
// that the listing failed.
QList<QByteArray> NetInstaller::exportNssdbCertificate()
{
    QList<QByteArray> certificates;
    const QStringList nicknames = listNssdbCertificates();
    for (const QString& nickname : nicknames) {
        const CommandResult result =
            runCertutil({ QStringLiteral("-d"), nssDatabase(), QStringLiteral("-L"), QStringLiteral("-a"), QStringLiteral("-n"), nickname });
        if (!result.succeeded()) {
            log(LogWarning, tr("Ошибка получения из /etc/pki/nssdb сертификата '%1'. %2").arg(nickname, result.output));
            continue;
        }
        certificates << normalizedPem(result.output.toLatin1());
    }
    return certificates;
}

void NetInstaller::addCertificatesToNssdb(const QList<QByteArray>& certificates)
{
    // Compared by certificate, not by text: certutil wraps and ends lines
    // its own way. A certificate given twice is added once.
    QSet<QString> present = certificateKeys(exportNssdbCertificate());
    for (const QByteArray& certificate : certificates) {
        const QString key = certificateKey(certificate);
        if (present.contains(key)) {
            log(LogInfo, tr("Сертификат уже есть в nssdb"));
            continue;
        }
        // The temporary file is deleted when this variable goes out of scope at the end of the
        // iteration, by which time certutil has finished reading it.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/rootCert"));
        if (!file.open()) {
            log(LogWarning, tr("Не удалось создать временный файл %1 для сертификата. %2").arg(file.fileTemplate(), file.errorString()));
            continue;
        }
        // The flush makes a full disk show up here, before certutil is handed a truncated file. A
        // certificate that cannot be written out is skipped, unlike a certutil failure, which ends
        // the whole step.
        if (file.write(certificate) != certificate.size() || !file.flush()) {
            log(LogWarning, tr("Ошибка записи сертификата во временный файл. %1").arg(file.errorString()));
            continue;
        }
        // Closing does not delete a QTemporaryFile, so the name stays valid for certutil.
        file.close();
        // The braces that QUuid::toString puts around the value complete the "Smart Card CA {"
        // prefix by which the product's nicknames are known; a nickname without them would not
        // match it. The fresh UUID keeps nicknames distinct.
        const QStringList arguments { QStringLiteral("-d"), nssDatabase(), QStringLiteral("-A"), QStringLiteral("-i"), file.fileName(),
                                      QStringLiteral("-n"), QStringLiteral("Smart Card CA ") + QUuid::createUuid().toString(),
                                      QStringLiteral("-t"), QLatin1String(kNssTrustFlags) };
        const CommandResult result = runCertutil(arguments);
        if (!result.succeeded()) {
            const QString details = toolFailureDetails(QStringLiteral("certutil"), arguments, result);
            throw DVException(tr("Ошибка при добавлении промежуточного сертификата в nssdb") + QLatin1Char(' ') + details);
        }
        log(LogInfo, tr("Добавление промежуточного сертификата в nssdb [Успех]"));
        // Entered only after certutil succeeded, so a second copy later in the list is tried again
        // if the first was skipped.
        present.insert(key);
    }
    log(LogInfo, tr("Все промежуточные сертификаты добавлены в nssdb [Успех]"));
}

// Works in three stages: choose the certificates the file lacks, record them, then append them.
// The existing content is read for comparison and is not rewritten.
void NetInstaller::addCertificatesToSssdCaDb(const QList<QByteArray>& certificates)
{
    if (!QDir().mkpath(QLatin1String(kSssdPkiDir)))
        throw DVException(tr("Ошибка при создании каталога для хранения хранилища сертификатов"));
    const QString path = QLatin1String(kSssdCaFilePath);
    // Must be asked before the open below, since opening for reading and writing creates a missing
    // file.
    const bool existed = QFileInfo::exists(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Text))
        throw DVException(tr("Ошибка при открытии хранилища промежуточных сертификатов sssd: %1").arg(path));

    const QByteArray content = file.readAll();
    QSet<QString> present = certificateKeys(splitPemChain(content));
    QList<QByteArray> toAppend;
    for (const QByteArray& certificate : certificates) {
        const QString key = certificateKey(certificate);
        if (present.contains(key)) {
            log(LogInfo, tr("Такой промежуточный сертификат уже есть в sssd"));
            continue;
        }
        // Added to the set at once, so a certificate given twice is appended once.
        present.insert(key);
        toAppend << certificate;
    }
    // A certificate must start on a line of its own.
    const bool addsLineBreak = !toAppend.isEmpty() && !content.isEmpty() && !content.endsWith('\n');
    // The record goes first so that an interrupted append cannot leave certificates that removal
    // does not know of; the opposite leftover, a digest whose certificate never reached the file,
    // is possible. It is saved even when nothing is to be appended, because the open may have just
    // created the file.
    try {
        recordSssdCaAdditions(existed, toAppend, addsLineBreak);
    } catch (const DVException&) {
        // The file was created by the open above and is still empty, so deleting it restores the
        // earlier state. A file that existed has not been changed yet.
        if (!existed)
            file.remove();
        throw;
    }

    file.seek(file.size());
    if (addsLineBreak && file.write("\n") != 1) {
        file.close();
        throw DVException(tr("Ошибка при записи промежуточного сертификата sssd: %1").arg(path));
    }
    for (const QByteArray& certificate : toAppend) {
        // The closing line break puts the next BEGIN line on a line of its own, both within this
        // loop and for a later run.
        const QByteArray text = certificate.endsWith('\n') ? certificate : certificate + '\n';
        if (file.write(text) != text.size()) {
            file.close();
            throw DVException(tr("Ошибка при записи промежуточного сертификата sssd: %1").arg(path));
        }
        log(LogInfo, tr("Добавление промежуточного сертификата в sssd [Успех]"));
    }
    // Writes are buffered and close() returns no result, so a late write error has to be caught
    // here, before success is logged.
    if (!file.flush()) {
        file.close();
        throw DVException(tr("Ошибка при записи промежуточного сертификата sssd: %1").arg(path));
    }
    file.close();
    log(LogInfo, tr("Все промежуточные сертификата добавлены в sssd [Успех]"));
}

void NetInstaller::fixGroupOwners()
{
    const QString sssdDir = QStringLiteral("/etc/sssd/");
    // The group is copied from this directory rather than looked up by name; without the directory
    // there is no group to give, and the database files are left as they are.
    const QFileInfo sssdInfo(sssdDir);
    if (!sssdInfo.exists()) {
        log(LogWarning, tr("Получение информации о файле(%1) [Неудача]").arg(sssdDir));
        return;
    }
    const QDir dir(nssDatabase() + QLatin1Char('/'));
    // Hidden and System widen the listing to names that Qt would otherwise leave out;
    // subdirectories are not entered.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : names) {
        const QString path = dir.path() + QLatin1Char('/') + name;
        if (!addPermissions(path, QFileDevice::ReadGroup | QFileDevice::ReadOther))
            log(LogWarning, tr("Открытие файла (%1) для чтения группы [Неудача]").arg(path));
        // A uid of -1 tells chown to keep the owner, so only the group changes. A failure is
        // logged and the next file is still tried.
        if (::chown(QFile::encodeName(path).constData(), static_cast<uid_t>(-1), static_cast<gid_t>(sssdInfo.groupId())) != 0)
            log(LogInfo, tr("Смена владельца группы (%1), код ошибки (%2) [Неудача]").arg(path).arg(errno));
    }
}

bool NetInstaller::addPermissions(const QString& path, QFileDevice::Permissions flags)
{
    QFile file(path);
    // The new flags are joined to the present ones: a 0600 file given group and other read becomes
    // 0644.
    if (file.setPermissions(file.permissions() | flags))
        return true;
    log(LogWarning, tr("Не удалось сменить права доступа для %1. %2").arg(path, file.errorString()));
    return false;
}

void NetInstaller::fixSssdStorePermissions()
{
    // Goes from the outermost directory inwards, since each level must be searchable before the CA
    // file can be reached. The chain stops at the first failure, so the deeper paths are then not
    // touched.
    const bool fixed = addPermissions(QStringLiteral("/etc"), kReadAndSearch) && addPermissions(QStringLiteral("/etc/sssd"), kReadAndSearch)
        && addPermissions(QLatin1String(kSssdPkiDir), kReadAndSearch) && addPermissions(QLatin1String(kSssdCaFilePath), kReadAll);
    if (fixed)
        log(LogInfo, tr("Изменение прав доступа для хранилища sssd [Успех]"));
    else
        log(LogWarning, tr("Изменение прав доступа для хранилища sssd [Ошибка]"));
}

void NetInstaller::removeForeignTickets()
{
    // Links are left alone: anyone can plant one in /tmp.
    const QDir tmp(QStringLiteral("/tmp"));
    // Only regular files directly in /tmp whose names begin with krb5cc_ are considered.
    const QFileInfoList entries =
        tmp.entryInfoList({ QStringLiteral("krb5cc_*") }, QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& info : entries) {
        const uint claimedUid = claimedTicketUid(info.fileName());
        if (isForeignTicket(info, claimedUid))
            removeForeignTicket(info, claimedUid);
    }
    log(LogDebug, tr("Проверка и удаление невалидных тикетов завершено"));
}

// A failed ipa-certupdate does not stop the set-up, as the certificates are already in both stores
// by then. The tool's output goes to the debug log in either case.
void NetInstaller::updateIpaCertificates()
{
    const CommandResult result = runIpaCertupdate();
    if (result.succeeded())
        log(LogInfo, tr("ipa-certudate: [%1]").arg(tr("Успех")));
    else
        log(LogWarning, tr("ipa-certudate: [%1]").arg(tr("Ошибка")));
    log(LogDebug, result.output);
}

void NetInstaller::appendRootToCaBundle(const QString& path)
{
    const QString bundle = QLatin1String(kCaBundlePath);
    // The append is done by the shell's own redirection, hence bash -c instead of running cat
    // directly. Quoting keeps a path with spaces or shell characters as one argument.
    const QString command = QStringLiteral("cat %1 >> %2").arg(shellQuote(path), bundle);
    const CommandResult result = runCommand(bashPath(), { QStringLiteral("-c"), command });
    // The exit status covers both halves: an unreadable source and a bundle that cannot be opened
    // for writing each make the command fail.
    if (!result.succeeded())
        throw DVException(tr("Добавление корневого сертификата пользователя %1 в цепочку сертификатов %2").arg(path, bundle));
}

bool NetInstaller::copyFileWithPermissions(const QString& source, const QString& target)
{
    // QFile::copy does not overwrite, so an existing target gives false and is left unchanged.
    if (!QFile::copy(source, target))
        return false;
    // The copy first takes over the source's permissions, so 0644 is set explicitly. If that fails
    // the answer is false, but the copied file remains.
    return QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                             | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}
