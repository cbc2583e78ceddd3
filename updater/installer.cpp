#include "installer.h"

#include "download_area.h"
#include "group_process.h"
#include "logger.h"
#include "owned_fd.h"

#include <QCoreApplication>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr int kUnpackMsecs = 30000;
constexpr int kInstallMsecs = 300000;
// What a file costs on disk beyond its bytes, and the block its bytes are
// rounded up to: an archive of a million empty files is not small.
constexpr qint64 kEntryOverheadBytes = 4096;
constexpr qint64 kBlockBytes = 4096;
// Room left free on the disk after unpacking, for the script's own work.
constexpr qint64 kFreeSpaceReserveBytes = 64 * 1024 * 1024;
// No listing line is this long; a stream that says otherwise is not one.
constexpr int kMaxListingLineBytes = 64 * 1024;

QString tr(const char* text)
{
    return QCoreApplication::translate("Updater", text);
}

// What a failed step said: the tails of its output, and why it did not run
// to an exit status when it did not.
QString outputOf(const GroupProcess& process, GroupProcess::Outcome outcome)
{
    QString text = QString::fromLocal8Bit(process.standardOutputTail() + process.standardErrorTail());
    if (outcome != GroupProcess::Outcome::Finished)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + process.errorString();
    return text;
}

qint64 diskCost(qint64 size)
{
    return (size + kBlockBytes - 1) / kBlockBytes * kBlockBytes + kEntryOverheadBytes;
}

} // namespace

Installer::Installer(const DownloadArea& area, UnpackLimits limits) : m_area(area), m_limits(limits) {}

void Installer::stop()
{
    m_stopped = true;
    if (m_current)
        m_current->stop();
}

QString Installer::run()
{
    log(LogDebug, tr("Начало установки DV"));
    if (!m_area.makeUnpackDir())
        return tr("Не удалось создать каталог '%1'").arg(m_area.unpackDir());
    for (auto step : { &Installer::checkListing, &Installer::unpack, &Installer::runScript }) {
        const QString failure = (this->*step)();
        if (m_stopped)
            return tr("Установка прервана");
        if (!failure.isEmpty())
            return failure;
    }
    log(LogInfo, tr("Установка завершилась успешно"));
    return QString();
}

QString Installer::checkListing()
{
    GroupProcess listing;
    listing.setOutputHandler([this](const QByteArray& output) { takeListing(output); });
    m_current = &listing;
    const GroupProcess::Outcome outcome =
        listing.run(QStringLiteral("tar"), { QStringLiteral("-tzvf"), m_area.archivePath(), QStringLiteral("--numeric-owner") },
                    QByteArray(), QString(), kUnpackMsecs);
    m_current = nullptr;
    if (!m_listingRefusal.isEmpty())
        return m_listingRefusal;
    if (outcome == GroupProcess::Outcome::TimedOut)
        return tr("Ошибка распаковки. Превышено время выполнения");
    if (outcome != GroupProcess::Outcome::Finished || listing.exitCode() != 0)
        return tr("Ошибка распаковки: %1").arg(outputOf(listing, outcome));
    if (!m_partialLine.isEmpty())
        takeListingLine(m_partialLine);
    if (!m_listingRefusal.isEmpty())
        return m_listingRefusal;
    return checkFreeSpace(m_listedBytes);
}

void Installer::takeListing(const QByteArray& output)
{
    int start = 0;
    for (int end = output.indexOf('\n'); end >= 0 && m_listingRefusal.isEmpty(); end = output.indexOf('\n', start)) {
        m_partialLine.append(output.constData() + start, end - start);
        takeListingLine(m_partialLine);
        m_partialLine.clear();
        start = end + 1;
    }
    if (!m_listingRefusal.isEmpty())
        return;
    m_partialLine.append(output.constData() + start, output.size() - start);
    if (m_partialLine.size() > kMaxListingLineBytes)
        refuseListing(tr("Ошибка распаковки: список файлов архива не читается"));
}

// "-rw-r--r-- 0/0 1234 2024-01-01 12:00 ./name": the size is the third
// field; a device shows "major,minor" there and takes no room.
void Installer::takeListingLine(const QByteArray& line)
{
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 3) {
        refuseListing(tr("Ошибка распаковки: список файлов архива не читается"));
        return;
    }
    bool numeric = false;
    const qint64 size = fields.at(2).contains(',') ? 0 : fields.at(2).toLongLong(&numeric);
    if (!fields.at(2).contains(',') && (!numeric || size < 0)) {
        refuseListing(tr("Ошибка распаковки: список файлов архива не читается"));
        return;
    }
    ++m_listedEntries;
    m_listedBytes += diskCost(size);
    if (m_listedEntries > m_limits.maxEntries)
        refuseListing(tr("Архив обновления содержит больше %1 файлов").arg(m_limits.maxEntries));
    else if (m_listedBytes > m_limits.maxBytes)
        refuseListing(tr("Архив обновления распаковывается больше чем в допустимые %1 байт").arg(m_limits.maxBytes));
}

void Installer::refuseListing(const QString& reason)
{
    if (!m_listingRefusal.isEmpty())
        return;
    m_listingRefusal = reason;
    // No need to decompress the rest of a bomb to refuse it.
    if (m_current)
        m_current->stop();
}

QString Installer::checkFreeSpace(qint64 needed) const
{
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(m_area.path()).constData(), &disk) != 0)
        return tr("Не удалось узнать свободное место в '%1'").arg(m_area.path());
    const qint64 available = qint64(disk.f_bavail) * qint64(disk.f_frsize);
    if (needed + kFreeSpaceReserveBytes > available)
        return tr("Недостаточно места для распаковки в '%1': нужно %2 байт, свободно %3")
            .arg(m_area.path())
            .arg(needed + kFreeSpaceReserveBytes)
            .arg(available);
    return QString();
}

QString Installer::unpack()
{
    GroupProcess tar;
    m_current = &tar;
    const GroupProcess::Outcome outcome =
        tar.run(QStringLiteral("tar"), { QStringLiteral("-xzvf"), m_area.archivePath(), QStringLiteral("-C"), m_area.unpackDir() },
                QByteArray(), QString(), kUnpackMsecs);
    m_current = nullptr;
    if (outcome == GroupProcess::Outcome::TimedOut)
        return tr("Ошибка распаковки. Превышено время выполнения");
    if (outcome != GroupProcess::Outcome::Finished || tar.exitCode() != 0)
        return tr("Ошибка распаковки: %1").arg(outputOf(tar, outcome));
    log(LogDebug, tr("Распаковка завершилась успешно"));
    return QString();
}

// Root runs the script: it must be a regular file of the archive's own, not
// a link that leads anywhere else on the system.
QString Installer::checkScript() const
{
    struct stat folder {};
    struct stat script {};
    const QByteArray folderPath = QFile::encodeName(m_area.unpackDir());
    const OwnedFd fd(::open(QFile::encodeName(m_area.installScript()).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const bool fit = ::lstat(folderPath.constData(), &folder) == 0 && S_ISDIR(folder.st_mode) && fd.isOpen()
        && ::fstat(fd.get(), &script) == 0 && S_ISREG(script.st_mode);
    if (fit)
        return QString();
    return tr("Ошибка установки: '%1' не является обычным файлом в каталоге распаковки").arg(m_area.installScript());
}

QString Installer::runScript()
{
    const QString unfit = checkScript();
    if (!unfit.isEmpty())
        return unfit;
    GroupProcess script;
    m_current = &script;
    // The script itself, not a shell command line: its answer goes to its
    // standard input, which is then closed.
    const GroupProcess::Outcome outcome =
        script.run(m_area.installScript(), {}, QByteArrayLiteral("y\n"), m_area.unpackDir(), kInstallMsecs);
    m_current = nullptr;
    if (outcome == GroupProcess::Outcome::TimedOut)
        return tr("Ошибка установки. Превышено время выполнения");
    if (outcome != GroupProcess::Outcome::Finished || script.exitCode() != 0)
        return tr("Ошибка установки: %1").arg(outputOf(script, outcome));
    return QString();
}
