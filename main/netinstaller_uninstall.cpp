/*
 * Takes the network logon set-up off the host again and puts the saved configuration files back.
 * uninstall() undoes PAM first, then the p11-kit entries and the CA certificates, and restarts
 * SSSD last, when its files have their final content. Shared stores are changed by what was
 * recorded or named at installation, so entries of others stay. The clean-up of modules and
 * certificates logs its failures and goes on, while a failed restore or restart throws.
 */
#include "netinstaller.h"

#include "atomic_file.h"
#include "commondata.h"
#include "dvexception.h"
#include "live_copy.h"
#include "logger.h"
#include "net_undo_records.h"
#include "netutils.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

const char kBeginCertificate[] = "-----BEGIN CERTIFICATE-----";
const char kEndCertificate[] = "-----END CERTIFICATE-----";

// Where one PEM certificate block lies in a file, with its line end.
struct PemBlock {
    int begin = 0;
    int end = 0;
};

// Offsets of the complete certificate blocks, in file order. A block without its end mark stops
// the search and is not listed, so that text stays in the file.
QList<PemBlock> pemBlocks(const QByteArray& text)
{
    QList<PemBlock> blocks;
    int from = 0;
    while (true) {
        const int begin = text.indexOf(kBeginCertificate, from);
        if (begin < 0)
            break;
        const int endMark = text.indexOf(kEndCertificate, begin);
        if (endMark < 0)
            break;
        // The array size includes the closing zero, hence the minus one: an end mark of 25
        // characters found at 1000 gives 1025, and 1027 after a CRLF. At the end of the text mid()
        // returns a shorter string and nothing is added.
        int end = endMark + int(sizeof(kEndCertificate)) - 1;
        if (text.mid(end, 2) == "\r\n")
            end += 2;
        else if (text.mid(end, 1) == "\n")
            end += 1;
        blocks << PemBlock { begin, end };
        from = end;
    }
    return blocks;
}

// The text without the last block of each recorded digest: the product
// appended each certificate once, after whatever was there.
QByteArray withoutRecordedCertificates(const QByteArray& text, const QStringList& digests)
{
    // A digest leaves the set with its first hit, so one recorded certificate removes one block.
    // With blocks A, B, A and A recorded, the last A goes and A, B stay.
    QSet<QString> remaining(digests.cbegin(), digests.cend());
    QByteArray result = text;
    const QList<PemBlock> blocks = pemBlocks(text);
    // Walking backwards keeps the offsets usable: they were measured in the unchanged text, and a
    // cut near the end does not shift the blocks before it.
    for (auto it = blocks.crbegin(); it != blocks.crend(); ++it) {
        const QString digest = certificateDigest(text.mid(it->begin, it->end - it->begin));
        if (remaining.remove(digest))
            result.remove(it->begin, it->end - it->begin);
    }
    return result;
}

bool removeFile(const QString& path, QString& error)
{
    QFile file(path);
    if (file.remove())
        return true;
    error = file.errorString();
    return false;
}

// Moves the file aside so that the backup can take its place; never onto
// an existing file.
QString asidePath(const QString& path)
{
    return path + QLatin1String(NetInstaller::kBackupSuffix) + QStringLiteral(".2");
}

void removeAside(const QString& aside)
{
    QString error;
    if (QFileInfo::exists(aside) && !removeFile(aside, error))
        log(LogWarning, NetInstaller::tr("Не удалось удалить файл файл резервной копии %1. %2").arg(aside, error));
}

// A file that cannot be opened counts as different, so restoreBackups() then asks for a live copy
// instead of skipping it.
bool sameContent(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
}

} // namespace

void NetInstaller::uninstall()
{
    // A PAM file that keeps a line of ours fails the removal, yet the rest
    // of the set-up is still taken away.
    QString pamFailure;
    try {
        restoreNetworkPamFiles();
    } catch (const DVException& e) {
        // Held back until the other steps have run, then thrown again at the end.
        pamFailure = e.message;
    }
    removeP11KitProxy();
    removeP11KitModule();
    removeNssdbCaCertificates();
    removeSssdCaDb();
    restoreAndRestartSssd();
    if (!pamFailure.isEmpty())
        throw DVException(pamFailure);
}

// Moves the backup onto the live file, which uses the backup up; the next set-up makes a new one.
// Without a backup the live file stays as it is, and that is no error.
void NetInstaller::restoreBackups(const QString& path)
{
    const QString backup = path + QLatin1String(kBackupSuffix);
    if (!QFileInfo::exists(backup)) {
        log(LogWarning, tr("Файл резервной копии не найден %1").arg(path));
        return;
    }
    // The live file holds the product's edits and maybe an administrator's
    // later ones: it is kept as a time-stamped copy before the backup takes
    // its place, or the backup is not put back at all.
    if (!sameContent(path, backup) && !keepLiveCopy(path))
        throw DVException(tr("Ошибка восстановления резервной копии %1. Восстановите резервную копию вручную.").arg(path));
    const QString aside = asidePath(path);
    // QFile::rename() does not overwrite, so a file left from an earlier attempt must go first.
    removeAside(aside);

    QFile current(path);
    // Only a warning, because the live file may simply be missing. If it is still there, the
    // rename of the backup below fails and ends in the exception.
    if (!current.rename(aside))
        log(LogWarning, tr("Не удалось создать резервную копию текущих настроек %1. %2").arg(aside, current.errorString()));

    QFile saved(backup);
    if (saved.rename(path)) {
        removeAside(aside);
        log(LogInfo, tr("Восстановление конфигурации %1 [Успех]").arg(path));
        return;
    }
    log(LogError, tr("Не удалось восстановить файл конфигурации %1 из резервной копии %2. %3").arg(path, backup, saved.errorString()));
    // The backup did not get into place, so the previous live file is moved back to leave the
    // service a configuration. The exception follows even when this works.
    QFile moved(aside);
    if (!moved.rename(path))
        log(LogWarning, tr("Не удалось восстановить резервную копию текущих настроек %1 из файла %2. %3").arg(path, aside, moved.errorString()));
    throw DVException(tr("Ошибка восстановления резервной копии %1. Восстановите резервную копию вручную.").arg(path));
}

// An exception from the first restore skips the second file and the restart.
void NetInstaller::restoreAndRestartSssd()
{
    restoreBackups(QLatin1String(kSssdConfPath));
    restoreBackups(QLatin1String(kKrb5ConfPath));
    if (!runSystemctl({ QStringLiteral("restart"), QStringLiteral("sssd") }).succeeded())
        throw DVException(tr("Ошибка перезапуска службы sssd"));
}

void NetInstaller::removeP11KitProxy()
{
    // A proxy someone else registered stays registered.
    if (!hasP11KitProxyMarker()) {
        log(LogWarning, tr("Прокси p11-kit в nssdb оставлен: нет отметки о его добавлении %1").arg(p11KitProxyMarkerPath()));
        return;
    }
    // Without -force modutil would stop to ask for confirmation.
    const CommandResult result = runModutil({ QStringLiteral("-delete"), QLatin1String(kP11KitProxyName), QStringLiteral("-force") });
    if (!result.succeeded()) {
        log(LogWarning, tr("Ошибка удаления прокси из модулей безопасности nssdb. ") + result.output);
        return;
    }
    // Dropped after the deletion succeeded: a failed attempt keeps the marker, and a later removal
    // can try again.
    removeP11KitProxyMarker();
    log(LogInfo, tr("Удаление прокси из модулей безопасности nssdb: [Успех]"));
}

// A module file that is already gone also ends in the warning branch; removal goes on.
void NetInstaller::removeP11KitModule()
{
    if (QFile::remove(QLatin1String(kP11KitModulePath)))
        log(LogInfo, tr("Удаление модуля Карвинской библиотеки из p11-kit [Успех]"));
    else
        log(LogWarning, tr("Удаление модуля Карвинской библиотеки из p11-kit [Неудача]"));
}

// The nickname prefix decides which certificates leave the shared database. One failed deletion
// does not stop the others.
void NetInstaller::removeNssdbCaCertificates()
{
    const QStringList nicknames = listNssdbCertificates();
    for (const QString& nickname : nicknames) {
        if (!nickname.startsWith(QLatin1String(kNssNicknamePrefix)))
            continue;
        const CommandResult result =
            runCertutil({ QStringLiteral("-d"), QLatin1String(kNssDatabasePath), QStringLiteral("-D"), QStringLiteral("-n"), nickname });
        if (!result.succeeded())
            log(LogWarning, tr("Не удалось удалить сертификат '%1' из nssdb. %2").arg(nickname, result.output));
    }
    log(LogInfo, tr("Удаление промежуточных сертификата из nssdb [Успех]"));
}

void NetInstaller::removeSssdCaDb()
{
    // The file is shared: only the certificates the product recorded when
    // it appended them leave it.
    const QString path = QLatin1String(kSssdCaFilePath);
    SssdCaRecord record;
    if (!loadSssdCaRecord(record)) {
        log(LogWarning, tr("Хранилище сертификатов sssd %1 оставлено: нет сведений о добавленных сертификатах").arg(path));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that exists but cannot be read keeps its record for another try. If the file is
        // gone there is nothing left to take out, and the record goes too.
        if (QFileInfo::exists(path)) {
            log(LogWarning, tr("Удаление корневого сертификата из sssd [Неудача]"));
            return;
        }
        removeSssdCaRecord();
        log(LogInfo, tr("Удаление корневого сертификата из sssd [Успех]"));
        return;
    }
    QByteArray kept = withoutRecordedCertificates(file.readAll(), record.digests);
    file.close();
    // Takes back the line break put in before the first appended certificate: a file that ended in
    // "X" became "X\n" plus certificates, and ends in "X" again.
    if (record.addedLineBreak && kept.endsWith('\n'))
        kept.chop(1);

    QString error;
    // The file is deleted if the set-up created it and nothing but blanks is left. A file that was
    // there before is written back even when empty.
    const bool done = (!record.fileExisted && kept.trimmed().isEmpty()) ? removeFile(path, error)
                                                                        : writeFileAtomically(path, kept, AtomicWriteOptions(), &error);
    if (!done) {
        log(LogWarning, tr("Удаление корневого сертификата из sssd [Неудача]") + QLatin1Char(' ') + error);
        return;
    }
    // Last, so that a failed write leaves the digests available for the next removal.
    removeSssdCaRecord();
    log(LogInfo, tr("Удаление корневого сертификата из sssd [Успех]"));
}
