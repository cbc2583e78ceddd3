#include "installer.h"

#include "download_area.h"
#include "group_process.h"
#include "log_escape.h"
#include "logger.h"
#include "owned_fd.h"
#include "plain_tar_writer.h"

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
constexpr qint64 kFreeSpaceReserveFiles = 1024;

QString tr(const char* text)
{
    return QCoreApplication::translate("Updater", text);
}

// Of a failed step's output, the end that goes into its failure text: the
// reason is at the end, and the whole can be anything the archive or the
// script chose to print.
constexpr int kFailureOutputChars = 8192;

// Which of a step's streams say why it failed.
enum class Said { ErrorOutput, AllOutput };

// What a failed step said, escaped and bounded: the tails of the streams
// that are its own words (a decompressor's standard output is the archive
// itself), and why it did not run to an exit status when it did not.
QString outputOf(const GroupProcess& process, GroupProcess::Outcome outcome, Said said)
{
    // By length: a NUL the output holds must not end the text there.
    const auto decoded = [](const QByteArray& bytes) { return QString::fromLocal8Bit(bytes.constData(), bytes.size()); };
    QString text = (said == Said::AllOutput ? decoded(process.standardOutputTail()) : QString()) + decoded(process.standardErrorTail());
    if (outcome != GroupProcess::Outcome::Finished)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + process.errorString();
    // Tools start and end their messages with newlines of their own.
    return boundedForLog(text.trimmed(), kFailureOutputChars, KeptEnd::Finish);
}

qint64 inBlocks(qint64 size)
{
    return (size + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
}

} // namespace

Installer::Installer(const DownloadArea& area, UnpackLimits limits)
    : m_area(area),
      m_limits(limits),
      m_listing([this](const TarListing::Member& member) { takeMember(member); },
                [this](const char* data, qint64 size) { takeData(data, size); })
{
}

Installer::~Installer() = default;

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

// The listing is the only reader of the decompressed archive: it writes the
// members it approves into a plain stream of the client's own, which is all
// tar is then given. Two readers of a format with many dialects never agree
// on every byte; one reader and a stream without dialects need not.
QString Installer::checkListing()
{
    m_freeAtListing = freeSpace();
    if (m_freeAtListing.bytes < 0)
        return tr("Не удалось узнать свободное место в '%1'").arg(m_area.path());
    m_plain = std::make_unique<PlainTarWriter>(m_area.plainArchivePath());
    GroupProcess listing;
    listing.setOutputHandler([this](const QByteArray& output) { takeListing(output); });
    m_current = &listing;
    const GroupProcess::Outcome outcome =
        listing.run(QStringLiteral("gzip"), { QStringLiteral("-dc"), m_area.archivePath() }, QByteArray(), QString(), kUnpackMsecs);
    m_current = nullptr;
    if (!m_listing.refusal().isEmpty())
        return m_listing.refusal();
    if (outcome == GroupProcess::Outcome::TimedOut)
        return tr("Ошибка распаковки. Превышено время выполнения");
    if (outcome != GroupProcess::Outcome::Finished || listing.exitCode() != 0)
        return tr("Ошибка распаковки: %1").arg(outputOf(listing, outcome, Said::ErrorOutput));
    m_listing.finish();
    if (m_listing.refusal().isEmpty())
        refuseOnFailure(m_plain->finish());
    // Closed before tar reads it.
    m_plain.reset();
    if (!m_listing.refusal().isEmpty())
        return m_listing.refusal();
    return checkFreeSpace(listedRoom());
}

void Installer::takeListing(const QByteArray& output)
{
    if (!m_listing.refusal().isEmpty())
        return;
    m_listing.feed(output.constData(), output.size());
    // No need to decompress the rest of a bomb to refuse it.
    if (!m_listing.refusal().isEmpty() && m_current)
        m_current->stop();
}

// The bounds count what the plain stream holds, folders made for the
// members' paths too, before any of it is unpacked; a member past them is
// refused before its data is written. The disk must hold the stream and
// then its unpacking beside it.
void Installer::takeMember(const TarListing::Member& member)
{
    if (refuseOnFailure(m_plain->addMember(member)))
        return;
    m_listedDataBytes += inBlocks(member.size);
    m_listedEntries = m_plain->entries();
    const Room listed = listedRoom();
    if (listed.files > m_limits.maxEntries)
        m_listing.refuse(tr("Архив обновления содержит больше %1 файлов и каталогов").arg(m_limits.maxEntries));
    else if (listed.bytes > m_limits.maxBytes)
        m_listing.refuse(tr("Архив обновления распаковывается больше чем в допустимые %1 байт").arg(m_limits.maxBytes));
    else
        refuseOnFailure(checkRoom({ 2 * listed.bytes, listed.files + 1 }, m_freeAtListing));
}

Installer::Room Installer::listedRoom() const
{
    return { m_listedDataBytes + m_listedEntries * kEntryOverheadBytes, m_listedEntries };
}

void Installer::takeData(const char* data, qint64 size)
{
    refuseOnFailure(m_plain->addData(data, size));
}

bool Installer::refuseOnFailure(const QString& failure)
{
    if (!failure.isEmpty())
        m_listing.refuse(failure);
    return !failure.isEmpty();
}

Installer::Room Installer::freeSpace() const
{
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(m_area.path()).constData(), &disk) != 0)
        return { -1, -1 };
    // A file system without a fixed number of inodes reports none.
    return { qint64(disk.f_bavail) * qint64(disk.f_frsize), disk.f_files == 0 ? -1 : qint64(disk.f_favail) };
}

QString Installer::checkFreeSpace(const Room& needed) const
{
    const Room available = freeSpace();
    if (available.bytes < 0)
        return tr("Не удалось узнать свободное место в '%1'").arg(m_area.path());
    return checkRoom(needed, available);
}

QString Installer::checkRoom(const Room& needed, const Room& available) const
{
    if (needed.bytes + kFreeSpaceReserveBytes > available.bytes)
        return tr("Недостаточно места для распаковки в '%1': нужно %2 байт, свободно %3")
            .arg(m_area.path())
            .arg(needed.bytes + kFreeSpaceReserveBytes)
            .arg(available.bytes);
    if (available.files >= 0 && needed.files + kFreeSpaceReserveFiles > available.files)
        return tr("Недостаточно места для распаковки в '%1': нужно %2 файлов, свободно %3")
            .arg(m_area.path())
            .arg(needed.files + kFreeSpaceReserveFiles)
            .arg(available.files);
    return QString();
}

QString Installer::unpack()
{
    GroupProcess tar;
    // The plain stream bounds what tar writes; this bounds tar as well, as a
    // second guard: no file grows past the whole allowance.
    tar.setFileSizeLimit(m_limits.maxBytes);
    m_current = &tar;
    const GroupProcess::Outcome outcome =
        tar.run(QStringLiteral("tar"), { QStringLiteral("-xvf"), m_area.plainArchivePath(), QStringLiteral("-C"), m_area.unpackDir() },
                QByteArray(), QString(), kUnpackMsecs);
    m_current = nullptr;
    // Its room is the script's now.
    QFile::remove(m_area.plainArchivePath());
    if (outcome == GroupProcess::Outcome::TimedOut)
        return tr("Ошибка распаковки. Превышено время выполнения");
    if (outcome != GroupProcess::Outcome::Finished || tar.exitCode() != 0)
        return tr("Ошибка распаковки: %1").arg(outputOf(tar, outcome, Said::AllOutput));
    log(LogDebug, tr("Распаковка завершилась успешно"));
    return QString();
}

// Root runs the script: it must be a regular file of the archive's own, not
// a link that leads anywhere else on the system. Nothing here may wait: a
// FIFO in its place is refused, not opened for a writer that never comes.
Installer::ScriptLaunch Installer::checkScript() const
{
    const QString path = m_area.installScript();
    const QByteArray encoded = QFile::encodeName(path);
    struct stat folder {};
    struct stat named {};
    struct stat opened {};
    ScriptLaunch launch;
    launch.unfit = tr("Ошибка установки: '%1' не является обычным файлом в каталоге распаковки").arg(path);
    if (::lstat(QFile::encodeName(m_area.unpackDir()).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode)
        || ::lstat(encoded.constData(), &named) != 0 || !S_ISREG(named.st_mode))
        return launch;
    const OwnedFd fd(::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen() || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != named.st_ino
        || opened.st_dev != named.st_dev)
        return launch;
    launch.unfit.clear();
    // What the kernel runs by itself it runs; a script without a first line
    // naming its interpreter is run by the shell, as a shell would run it.
    char start[4] = {};
    const ssize_t got = ::read(fd.get(), start, sizeof start);
    const QByteArray head(start, int(qMax<ssize_t>(got, 0)));
    if (head.startsWith("#!") || head.startsWith("\x7f" "ELF")) {
        launch.program = path;
    } else {
        launch.program = QStringLiteral("/bin/sh");
        launch.arguments = QStringList{ path };
    }
    return launch;
}

QString Installer::runScript()
{
    const ScriptLaunch launch = checkScript();
    if (!launch.unfit.isEmpty())
        return launch.unfit;
    GroupProcess script;
    m_current = &script;
    // Not a shell command line: the answer goes to the script's standard
    // input, which is then closed.
    const GroupProcess::Outcome outcome =
        script.run(launch.program, launch.arguments, QByteArrayLiteral("y\n"), m_area.unpackDir(), kInstallMsecs);
    m_current = nullptr;
    if (outcome == GroupProcess::Outcome::TimedOut)
        return tr("Ошибка установки. Превышено время выполнения");
    if (outcome != GroupProcess::Outcome::Finished || script.exitCode() != 0)
        return tr("Ошибка установки: %1").arg(outputOf(script, outcome, Said::AllOutput));
    return QString();
}
