/*
 * Renders a desktop launcher from an embedded template and puts it on disk under the ownership of
 * the user it is meant for. The option values given at construction stay fixed; writing turns them
 * into the Exec line, fills the empty name keys, and passes the text through a temporary file that
 * is renamed over the target. Quoting happens per argument and escaping per value, so the order of
 * those two steps matters. On Ubuntu a finished launcher is followed by two lines appended to the
 * owner's .profile, which mark it as trusted at the next login and then delete themselves.
 */
#include "remote_access_shortcut.h"

#include "logger.h"
#include "owned_fd.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kTemplate[] = ":/shortcut_template.desktop";
const char kExecKey[] = "Exec=";
// Characters that make a desktop entry's Exec argument need quoting.
const char kReservedCharacters[] = " \t\n\"'\\><~|&;$*?#()`";
// Characters that must not stand in a path written into shell code.
const char kShellUnsafe[] = "\"'$`\\\n";
constexpr mode_t kLauncherMode = 0755;
constexpr mode_t kProfileMode = 0644;

bool hasAnyOf(const QString& text, const char* characters)
{
    for (const char* c = characters; *c != '\0'; ++c) {
        if (text.contains(QLatin1Char(*c)))
            return true;
    }
    return false;
}

// Cuts the file name at its first dot, so "Work.v2.desktop" gives "Work". A name such as
// ".desktop" has nothing before the dot and falls back to "shortcut", which keeps the name keys
// from ending up empty.
QString launcherBaseName(const QString& targetPath)
{
    const QString base = QFileInfo(targetPath).fileName().section(QLatin1Char('.'), 0, 0);
    return base.isEmpty() ? QStringLiteral("shortcut") : base;
}

// The user's .profile for appending: a new one is given to the user, an
// existing one must be the user's own regular file.
OwnedFd openProfile(int homeFd, const UserInfo& owner, QString& failure)
{
    // O_EXCL makes this succeed only for a file that did not exist, so the ownership change below
    // can never hit a file somebody else put there. When creation fails for whatever reason, the
    // second open decides and supplies the error text.
    OwnedFd created(::openat(homeFd, ".profile", O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             kProfileMode));
    if (created.isOpen()) {
        if (::fchown(created.get(), static_cast<uid_t>(owner.uid), static_cast<gid_t>(owner.gid)) == 0)
            return created;
        failure = QString::fromLocal8Bit(strerror(errno));
        return OwnedFd();
    }
    // O_NONBLOCK: a FIFO the user put there must not hold the wizard until
    // someone reads it; it is refused below like anything but a regular file.
    OwnedFd existing(::openat(homeFd, ".profile", O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!existing.isOpen()) {
        failure = QString::fromLocal8Bit(strerror(errno));
        return OwnedFd();
    }
    // The checks run on the open descriptor, not on the path, so the file examined is the same one
    // that is later written to.
    if (::fstat(existing.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != static_cast<uid_t>(owner.uid)) {
        failure = QCoreApplication::translate("RemoteAccessShortcut", "Файл .profile не принадлежит пользователю");
        return OwnedFd();
    }
    return existing;
}

} // namespace

RemoteAccessShortcut::RemoteAccessShortcut(const OptionValues& optionValues, const QString& smartcardOption,
                                           bool smartcard)
    : m_optionValues(optionValues), m_smartcardOption(smartcardOption), m_smartcard(smartcard)
{
}

RemoteAccessShortcut RemoteAccessShortcut::forSession(const QString& user, const QString& host, const QString& server,
                                                      const QString& port, const QString& slotId, bool smartcard)
{
    // The first of each pair is the option's name in the template without its leading dashes. A
    // port of 3389 turns the token "--rdp-port" into "--rdp-port=3389"; an empty value still
    // leaves the equals sign.
    return RemoteAccessShortcut({ { QStringLiteral("profile-user"), user },
                                  { QStringLiteral("profile-host"), host },
                                  { QStringLiteral("slot-id"), slotId },
                                  { QStringLiteral("rdp-server"), server },
                                  { QStringLiteral("rdp-port"), port } },
                                QStringLiteral("smartcard-rdp"), smartcard);
}

// Builds one Exec argument in three layers: quoting, percent doubling, then value escaping. For
// a$b the quoting gives "a\$b" with its quotes, and the last layer doubles the backslash to
// "a\\$b". A reader undoes the layers in reverse, so swapping them would change the argument.
QString RemoteAccessShortcut::execArgument(const QString& argument)
{
    QString result = argument;
    if (hasAnyOf(argument, kReservedCharacters)) {
        QString quoted;
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        result = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // A single percent sign starts a field code in an Exec line; doubled, it stands for itself, so
    // 50% is written as 50%%.
    result.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The value's own escapes come on top of the quoting rule.
    return escapeValue(result);
}

// Works character by character in a single pass, so a backslash added for one character is not
// escaped again.
QString RemoteAccessShortcut::escapeValue(const QString& value)
{
    QString escaped;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

// Every option token is filled from the values in one pass, so a value that
// looks like an option name is never rewritten.
QString RemoteAccessShortcut::execLine(const QString& templateLine) const
{
    QStringList arguments;
    // The template's Exec line is split at plain spaces, with runs of them collapsing, so its own
    // arguments must not contain quoted spaces. The size of the key includes its terminating zero,
    // hence the minus one.
    const QStringList tokens = templateLine.mid(int(sizeof kExecKey) - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        const QString name = token.startsWith(QLatin1String("--")) ? token.mid(2) : QString();
        // The smartcard option is a bare switch: it is kept without a value or left out
        // altogether.
        if (!name.isEmpty() && name == m_smartcardOption) {
            if (m_smartcard)
                arguments << token;
            continue;
        }
        QString argument = token;
        for (const auto& option : m_optionValues) {
            if (option.first == name)
                argument = token + QLatin1Char('=') + option.second;
        }
        // Quoting covers the whole token, name included: a user "A B" gives "--profile-user=A B"
        // inside one pair of quotes.
        arguments << execArgument(argument);
    }
    return QLatin1String(kExecKey) + arguments.join(QLatin1Char(' '));
}

// Returns an empty string when the template cannot be opened, which the writer takes as failure. A
// name key is filled only where the line is exactly the key with nothing after it; a line that
// already has a value stays as it is.
QString RemoteAccessShortcut::render(const QString& targetPath, GlobalVals::OS_Types os) const
{
    QFile file{ QLatin1String(kTemplate) };
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString base = escapeValue(launcherBaseName(targetPath));
    static const QStringList nameKeys = { QStringLiteral("Name="),          QStringLiteral("GenericName="),
                                          QStringLiteral("X-GNOME-FullName="), QStringLiteral("Name[ru]="),
                                          QStringLiteral("GenericName[ru]="), QStringLiteral("X-GNOME-FullName[ru]=") };
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.startsWith(QLatin1String(kExecKey)))
            line = execLine(line);
        else if (nameKeys.contains(line))
            line += base;
        else if (os == GlobalVals::RedOS && line.startsWith(QLatin1String("Icon=")))
            line.replace(QStringLiteral("qzdrovak.png"), QStringLiteral("qzdrovak.ico"));
    }
    return lines.join(QLatin1Char('\n'));
}

// The owner of the target directory decides who gets the launcher; the invoking user steps in only
// when that owner has no name. If both come back nameless, writing is refused.
UserInfo RemoteAccessShortcut::launcherOwner(const QString& directory)
{
    const UserInfo owner = fileOwner(directory);
    return owner.name.isEmpty() ? invokingUser() : owner;
}

bool RemoteAccessShortcut::write(const QString& targetPath) const
{
    const GlobalVals::OS_Types os = osType();
    const QFileInfo target(targetPath);
    // The path has to be absolute because the login commands run later, from a different working
    // directory.
    const QString path = target.absoluteFilePath();
    // On Ubuntu the path goes into the user's .profile as shell code.
    if (os == GlobalVals::Ubuntu && hasAnyOf(path, kShellUnsafe)) {
        log(LogWarning, tr("Недопустимые символы в пути ярлыка %1").arg(path));
        return false;
    }
    const QString text = render(path, os);
    if (text.isEmpty())
        return false;
    const UserInfo owner = launcherOwner(target.absolutePath());
    const QByteArray name = QFile::encodeName(target.fileName());
    // All further steps name files relative to this descriptor, so they stay in the same directory
    // even if its path is changed meanwhile.
    const OwnedFd directory(::open(QFile::encodeName(target.absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat existing {};
    // A target that does not exist makes the status call fail and counts as no link. An existing
    // regular file is accepted and replaced by the rename.
    const bool isLink = directory.isOpen() && ::fstatat(directory.get(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0
                        && S_ISLNK(existing.st_mode);
    if (owner.name.isEmpty() || !directory.isOpen() || isLink) {
        log(LogWarning, tr("не удалось открыть файл %1").arg(path));
        return false;
    }
    // Being in the target's own directory keeps the rename within one file system, where it
    // replaces the old launcher in a single step.
    const QByteArray temporary = "." + name + "." + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    const OwnedFd file(::openat(directory.get(), temporary.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.isOpen() || !writeAll(file.get(), text.toUtf8())) {
        // Removed only if this call created it: when the open failed because the name was taken,
        // the file belongs to somebody else.
        if (file.isOpen())
            ::unlinkat(directory.get(), temporary.constData(), 0);
        log(LogWarning, tr("не удалось открыть файл %1").arg(path));
        return false;
    }
    const int chownResult = ::fchown(file.get(), static_cast<uid_t>(owner.uid), static_cast<gid_t>(owner.gid));
    if (chownResult != 0) {
        // Saved first because the unlink may overwrite errno before it is logged.
        const int error = errno;
        ::unlinkat(directory.get(), temporary.constData(), 0);
        log(LogWarning, tr("Не удалось изменить владельца ярлыка. Код возврата: %1, errno: %2").arg(chownResult).arg(error));
        return false;
    }
    // The file stays private at 0600 until content and owner are in place. Setting the mode
    // explicitly bypasses the umask, and syncing before the rename keeps a crash from leaving the
    // final name on incomplete data.
    if (::fchmod(file.get(), kLauncherMode) != 0 || ::fsync(file.get()) != 0
        || ::renameat(directory.get(), temporary.constData(), directory.get(), name.constData()) != 0) {
        ::unlinkat(directory.get(), temporary.constData(), 0);
        log(LogWarning, tr("не удалось открыть файл %1").arg(path));
        return false;
    }
    ::fsync(directory.get());
    // The result is ignored: the launcher is already in place, and a failure to mark it has been
    // logged.
    if (os == GlobalVals::Ubuntu)
        markTrustedAtLogin(path, owner);
    return true;
}

// The marker, the hex SHA-1 of the launcher path, appears in both lines: as the trailing comment
// of the first and within the sed pattern of the second. One sed run therefore deletes both, along
// with repeats left by earlier writes of the same launcher. Hex digits need no escaping in the
// pattern, unlike the path itself.
QString RemoteAccessShortcut::profileLines(const QString& launcherPath, const QString& profilePath)
{
    const QString marker = QString::fromLatin1(
        QCryptographicHash::hash(launcherPath.toUtf8(), QCryptographicHash::Sha1).toHex());
    return QStringLiteral("gio set \"%1\" metadata::trusted true > /dev/null 1>&1 2>&1 #%2\n").arg(launcherPath, marker)
           + QStringLiteral("sed -i '/%1/d' \"%2\"\n").arg(marker, profilePath);
}

// The user's .profile is the user's: it is never followed through a link,
// only appended to when it is the user's own regular file, and one the
// product creates is given to the user.
bool RemoteAccessShortcut::markTrustedAtLogin(const QString& launcherPath, const UserInfo& owner) const
{
    const QString profilePath = owner.home + QStringLiteral("/.profile");
    auto refuse = [&](const QString& reason) {
        log(LogWarning, tr("Не удалось изменить .profile файл пользователя %1 для изменения метаданных ярлыка. %2")
                            .arg(owner.name, reason));
        return false;
    };
    // Only the profile path is checked here; the launcher path must already have passed the same
    // check in the caller, since both end up between double quotes in shell code.
    if (hasAnyOf(profilePath, kShellUnsafe))
        return refuse(tr("Недопустимые символы в пути %1").arg(profilePath));
    const OwnedFd home(::open(QFile::encodeName(owner.home).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!home.isOpen())
        return refuse(QString::fromLocal8Bit(strerror(errno)));
    QString failure;
    const OwnedFd profile = openProfile(home.get(), owner, failure);
    if (!profile.isOpen())
        return refuse(failure);
    if (!writeAll(profile.get(), profileLines(launcherPath, profilePath).toUtf8()) || ::fsync(profile.get()) != 0)
        return refuse(QString::fromLocal8Bit(strerror(errno)));
    return true;
}
