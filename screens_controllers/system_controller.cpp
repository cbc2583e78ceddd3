/*
 * Serves QML with small system queries and actions, and does two longer jobs: switching SSSD's
 * debug logging and collecting a log archive. Helpers in the unnamed namespace read release files,
 * check host names, edit sssd.conf and handle the archive through descriptors. Bodies that may
 * throw run inside guardedCall, which turns a failure into the error signal and a fallback answer.
 * The two SSSD methods share one key, value and section lookup, so one recognises what the other
 * writes. Archive collection depends on its order: open the target folder, run the script in a
 * private folder, then copy the result across.
 */
#include "system_controller.h"

#include "commondata.h"
#include "dvexception.h"
#include "logger.h"
#include "owned_fd.h"
#include "process_runner.h"
#include "qml_call_guard.h"
#include "systemconfig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QMetaEnum>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <memory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDebugLevelKey = QStringLiteral("debug_level");
// Compared as text, so a section with another level, such as 9, counts as not enabled.
const QString kDebugLevelOn = QStringLiteral("10");
const QStringList kSssdSections{QStringLiteral("sssd"), QStringLiteral("pam")};
const char* const kLogGrabberResource = ":/support/dv_log_grabber.sh";
constexpr int kSssdBackupsKept = 5;

// A release file's text up to its first zero byte.
QString readReleaseText(const QString& path, qint64 maxSize = 0)
{
    // An unreadable file gives an empty text, so callers fall back to a bare distribution name.
    // With maxSize above 0 just the first line is read, cut at that many bytes.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QByteArray data = maxSize > 0 ? file.readLine(maxSize) : file.readAll();
    const int zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);
    return QString::fromUtf8(data);
}

// Capture group 1 when the pattern matches the whole text.
QString wholeMatch(const QString& pattern, const QString& text)
{
    // The pattern must cover the whole text, and a dot also matches newlines, because a release
    // file usually ends with one. With the RedOS pattern, "MUROM (7.3)\n" gives "7.3".
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern),
                                        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = expression.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString withRelease(const QString& name, const QString& release)
{
    return release.isEmpty() ? name : name + QLatin1Char(' ') + release;
}

QString ubuntuPrettyName(const QString& osRelease)
{
    // Applied to one line at a time, so ^ and $ mean the line's ends. A value without the double
    // quotes does not match and leaves the default below.
    static const QRegularExpression pretty(QStringLiteral("^PRETTY_NAME=\"(.*)\"$"));
    for (const QString& line : osRelease.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = pretty.match(line);
        if (match.hasMatch())
            return match.captured(1);
    }
    return QStringLiteral("Ubuntu");
}

bool isAsciiAlnum(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// Labels of letters, digits, "-" and "_", beginning and ending with a letter
// or digit, joined by single dots. Checked label by label: a pattern with
// nested repetition would backtrack without end on a long run of digits.
bool isHostNameSyntax(const QString& host)
{
    // split keeps empty parts, so "a..b" and "host." each yield an empty label and fail. The
    // emptiness test must come first, since front() and back() need at least one character.
    const QStringList labels = host.split(QLatin1Char('.'));
    return std::all_of(labels.cbegin(), labels.cend(), [](const QString& label) {
        return !label.isEmpty() && isAsciiAlnum(label.front()) && isAsciiAlnum(label.back())
               && std::all_of(label.cbegin(), label.cend(),
                              [](QChar c) { return isAsciiAlnum(c) || c == QLatin1Char('-') || c == QLatin1Char('_'); });
    });
}

bool isIpv4Address(const QString& host)
{
    static const QRegularExpression ipv4(QStringLiteral(
        "^((25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)(\\.|$)){3}(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$"));
    return ipv4.match(host).hasMatch();
}

bool loadSssdConf(SystemConfig& config)
{
    if (!QFileInfo::exists(sssdConfPath())) {
        log(LogWarning, QCoreApplication::translate("SystemController", "Файл конфигурации sssd %1 не найден")
                            .arg(sssdConfPath()));
        return false;
    }
    if (!config.load(sssdConfPath())) {
        log(LogError, config.lastError());
        return false;
    }
    return true;
}

// The indexes, among the sections of one name, of the host's domain section.
QList<QPair<QString, int>> domainSections(const SystemConfig& config, const QString& domain)
{
    // A section is addressed by its exact spelling and its position among sections spelled the
    // same, while the search ignores case. For the names domain/A, domain/a, domain/A and the
    // domain "a" the result is (domain/A, 0), (domain/a, 0), (domain/A, 1).
    QList<QPair<QString, int>> found;
    QMap<QString, int> seen;
    const QString wanted = QStringLiteral("domain/") + domain;
    for (const QString& name : config.sectionNames()) {
        const int index = seen.value(name, 0);
        seen[name] = index + 1;
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            found.append({name, index});
    }
    return found;
}

// The section is passed by value and nothing is returned, so it must be a handle whose changes
// reach the SystemConfig it came from. Turning off removes the key instead of writing another
// level.
void setDebugLevel(SystemConfigSection section, bool enable)
{
    if (enable)
        section.setValues(kDebugLevelKey, {kDebugLevelOn});
    else
        section.removeValues(kDebugLevelKey);
}

// The chosen folder, opened once before the long collection: the archive is
// made in this folder even if its path is renamed meanwhile. A link at the
// folder's own name is refused, as the script refuses it.
OwnedFd openArchiveFolder(const QString& path)
{
    // O_NOFOLLOW covers just the last component, and a trailing slash would make the kernel follow
    // a link there; logCollection therefore passes a path cleaned by absolutePath().
    OwnedFd folder(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen())
        throw DVException(QCoreApplication::translate("SystemController", "%1 не является директорией").arg(path));
    return folder;
}

// Copies root's finished archive into the chosen folder and hands it to the
// administrator. The folder may be writable by users: the file is made new
// through the folder's descriptor (an existing name of any kind, a FIFO or a
// link included, is refused, never opened), and owner and data go through
// the new file's own descriptor, never through its name again.
void deliverArchive(const QString& source, int folderFd, const QString& name, const UserInfo& admin)
{
    QFile archive(source);
    if (!archive.open(QIODevice::ReadOnly))
        throw DVException(QCoreApplication::translate("SystemController", "Не удалось прочитать архив логов %1. %2")
                              .arg(source, archive.errorString()));
    const QByteArray fileName = QFile::encodeName(name);
    const OwnedFd file(::openat(folderFd, fileName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0600));
    if (!file.isOpen())
        throw DVException(QCoreApplication::translate("SystemController", "Не удалось создать архив логов %1. %2")
                              .arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    // With an empty admin name there is nobody to hand over to, and the owner stays as created.
    // The owner changes while the file is still empty; a failed change is logged and the copy goes
    // on.
    const bool given = admin.name.isEmpty()
                       || ::fchown(file.get(), static_cast<uid_t>(admin.uid), static_cast<gid_t>(admin.gid)) == 0;
    if (!given)
        log(LogWarning, QCoreApplication::translate("SystemController", "Не удалось передать архив %1 пользователю %2")
                            .arg(name, admin.name));
    // In pieces: the archive may hold many logs of up to 30 MiB each.
    constexpr qint64 kPiece = 1 << 20;
    // An empty piece before the end means a failed read and ends the loop. An archive of 2.5 MiB
    // takes pieces of 1, 1 and 0.5 MiB.
    bool copied = true;
    while (copied && !archive.atEnd()) {
        const QByteArray piece = archive.read(kPiece);
        copied = !piece.isEmpty() && writeAll(file.get(), piece);
    }
    if (!copied || ::fsync(file.get()) != 0) {
        // Taken before unlinkat, which may overwrite errno. The partial file is then removed, so
        // that no cut archive stays behind.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::unlinkat(folderFd, fileName.constData(), 0);
        throw DVException(QCoreApplication::translate("SystemController", "Не удалось записать архив логов %1. %2")
                              .arg(name, reason));
    }
}

} // namespace

SystemController::SystemController(QObject* parent)
    : QObject(parent)
{
    QStringList parts = QStringLiteral(DV_VERSION).split(QLatin1Char('.'));
    m_build = parts.takeLast();
    m_version = parts.join(QLatin1Char('.'));
}

void SystemController::linkActivate(QString url)
{
    guardedCall(QString(), [this](const QString& m) { emit error(m); }, [&] { openExternalLink(url); });
}

void SystemController::qz_log(int type, QString msg)
{
    log(type, msg);
}

QStringList SystemController::getBuildAndVersion()
{
    return {m_version, m_build};
}

QString SystemController::getPkexecUserHome()
{
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, QString(),
                       [] { return invokingUser().home; });
}

QString SystemController::getDesktopDir(QString home)
{
    const QString desktop = desktopDir(home);
    if (desktop.isEmpty())
        emit warning(tr("Не удалось получить директорию рабочего стола"));
    return desktop;
}

void SystemController::rebootWorkstation()
{
    if (!QProcess::startDetached(QStringLiteral("/sbin/reboot"), {}))
        emit error(tr("Не удалось перезагрузить компьютер"));
}

QString SystemController::getDomainName()
{
    // Qt's view of the local domain. The SSSD methods use the global function of the same name,
    // and need the :: because this member hides it.
    return QHostInfo::localDomainName().toLower();
}

QString SystemController::getOSName()
{
    return QString::fromLatin1(QMetaEnum::fromType<GlobalVals::OS_Types>().valueToKey(osType()));
}

bool SystemController::isFileExists(QString filePath)
{
    return QFileInfo::exists(filePath);
}

QString SystemController::urlToPath(QUrl strUrl)
{
    return strUrl.toLocalFile();
}

QString SystemController::osStrType(GlobalVals::OS_Types type, const QString& rootDir)
{
    switch (type) {
    case GlobalVals::Astra: {
        QFile file(rootDir + QStringLiteral("/etc/astra_version"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QStringLiteral("Astra");
        file.close();
        return withRelease(QStringLiteral("Astra"), readReleaseText(file.fileName(), 50).trimmed());
    }
    case GlobalVals::RedOS:
        return withRelease(QStringLiteral("Redos"), wholeMatch(QStringLiteral(".*MUROM.*\\(([0-9 \\.]*)\\).*"),
                                                               readReleaseText(rootDir + QStringLiteral("/etc/redos-release"))));
    case GlobalVals::Alt:
        // After the first number no further digit may follow: "ALT Workstation 10.1\n" gives "Alt
        // 10.1", while a text with a second, separate number gives just "Alt".
        return withRelease(QStringLiteral("Alt"), wholeMatch(QStringLiteral("ALT\\D*([0-9\\.]*)\\D*"),
                                                             readReleaseText(rootDir + QStringLiteral("/etc/altlinux-release"))));
    case GlobalVals::Ubuntu:
        return ubuntuPrettyName(readReleaseText(rootDir + QStringLiteral("/etc/os-release")));
    default:
        return QString();
    }
}

QString SystemController::getOsStrType()
{
    return osStrType(osType());
}

QVariantMap SystemController::checkHostname(QString host)
{
    QVariantMap result{{QStringLiteral("ErrMsg"), QString()},
                       {QStringLiteral("Error"), false},
                       {QStringLiteral("Warning"), false}};
    if (host.isEmpty()) {
        result[QStringLiteral("Error")] = true;
        result[QStringLiteral("ErrMsg")] = tr("Имя сервера не может быть пустым");
    } else if (!isHostNameSyntax(host)) {
        result[QStringLiteral("Error")] = true;
        result[QStringLiteral("ErrMsg")] = tr("Неверный формат имени сервера");
    } else if (std::all_of(host.cbegin(), host.cend(), [](QChar c) { return c.isDigit() || c == QLatin1Char('.'); })
               && !isIpv4Address(host)) {
        result[QStringLiteral("Warning")] = true;
        result[QStringLiteral("ErrMsg")] = tr("Имя сервера похоже на ip-адрес, но не является им. Продолжить?");
    }
    return result;
}

bool SystemController::isExtendedSssdLogsEnable()
{
    // True needs level 10 in the sssd, pam and domain sections together; a missing file or an
    // unknown domain gives false.
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, false, [] {
        SystemConfig config;
        if (!loadSssdConf(config))
            return false;
        for (const QString& name : kSssdSections) {
            if (config.section(name).value(kDebugLevelKey) != kDebugLevelOn)
                return false;
        }
        const QString domain = ::getDomainName();
        if (domain.isEmpty())
            return false;
        const auto sections = domainSections(config, domain);
        // Among duplicate domain sections the first is read, the same one that enabling writes.
        return !sections.isEmpty()
               && config.section(sections.first().first, sections.first().second).value(kDebugLevelKey) == kDebugLevelOn;
    });
}

bool SystemController::enableExtendedSssdLogs(bool enable)
{
    // Edits the loaded configuration and writes it in one save at the end. A missing file or a
    // failed save goes to the log and returns false without the error signal.
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, false, [enable] {
        // Without sssd.conf there is no SSSD to log: nothing is created.
        SystemConfig config;
        if (!loadSssdConf(config))
            return false;
        const QString domain = ::getDomainName();
        if (!domain.isEmpty()) {
            const auto sections = domainSections(config, domain);
            // Turning on sets the first matching section or adds one; turning off clears the key
            // in every duplicate, so no leftover keeps the level.
            if (enable) {
                setDebugLevel(sections.isEmpty() ? config.addSection(QStringLiteral("domain/") + domain)
                                                 : config.section(sections.first().first, sections.first().second),
                              true);
            } else {
                for (const auto& section : sections)
                    setDebugLevel(config.section(section.first, section.second), false);
            }
        }
        for (const QString& name : kSssdSections)
            setDebugLevel((config.hasSection(name) || !enable) ? config.section(name) : config.addSection(name), enable);

        // Must precede save(), while the file on disk still has its earlier content. A failed
        // backup does not stop the change.
        if (config.backup(kSssdBackupsKept).isEmpty())
            log(LogWarning, tr("Не удалось сохранить резервную копию файла конфигурации sssd %1. %2")
                                .arg(config.path(), config.lastError()));
        if (!config.save()) {
            log(LogError, tr("Не удалось сохранить файл конфигурации sssd. %1").arg(config.lastError()));
            return false;
        }
        return true;
    });
}

QString SystemController::logCollection(QString logDir)
{
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, QString(), [&] {
        const QFileInfo folder(logDir);
        if (!folder.isDir())
            throw DVException(tr("%1 не является директорией").arg(logDir));
        const QString folderPath = QDir(folder.absoluteFilePath()).absolutePath();
        const OwnedFd folderFd = openArchiveFolder(folderPath);
        // Bash needs a file on disk, not a Qt resource. The unique_ptr keeps it until the lambda
        // ends, after the script has run.
        std::unique_ptr<QTemporaryFile> script(QTemporaryFile::createNativeFile(QString::fromLatin1(kLogGrabberResource)));
        if (!script)
            throw DVException(tr("Не удалось подготовить сценарий сбора логов"));
        // Root's own folder (0700 in the sticky /tmp, whatever TMPDIR says):
        // the script packs the archive there, out of every user's reach.
        const QTemporaryDir work(QStringLiteral("/tmp/qzdrovak-logs.XXXXXX"));
        // The folder and its contents vanish when work goes out of scope, so the archive must be
        // delivered before the lambda returns.
        if (!work.isValid())
            throw DVException(tr("Не удалось подготовить сценарий сбора логов"));
        // The name changes once a second; two runs into one folder within the same second collide,
        // and the exclusive create refuses the later one.
        const QString name = QStringLiteral("DV_LOGS_%1")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH_mm_ss")));
        const QString base = folderPath + QLatin1Char('/') + name;
        const QString workBase = work.filePath(name);
        log(LogDebug, tr("Запуск сбора логов в %1. Команда: %2").arg(base, script->fileName() + QLatin1Char(' ') + workBase));
        // The script gets the path without an extension and must produce it with .tgz added, since
        // that is the file delivered below.
        const ProcessResult result = runProgram(bashPath(), {script->fileName(), workBase});
        if (!result.succeeded()) {
            log(LogError, QString::fromUtf8(result.standardError) + result.errorText);
            return QString();
        }
        // The archive holds secrets of the system: root made it private, and
        // only the administrator who asked for it receives it.
        deliverArchive(workBase + QStringLiteral(".tgz"), folderFd.get(), name + QStringLiteral(".tgz"), invokingUser());
        return base + QStringLiteral(".tgz");
    });
}
