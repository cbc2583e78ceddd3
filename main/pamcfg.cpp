#include "pamcfg.h"

#include "atomic_file.h"
#include "dvexception.h"
#include "global_vals.h"
#include "live_copy.h"
#include "logger.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QVector>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kBackupSuffix[] = ".qzdrovakbak";
const char kOpenscOption[] = "pin_cache_ignore_user_consent";
const char kOpenscOptionLine[] = "pin_cache_ignore_user_consent = true;";

const char kCommonAuth[] = "/etc/pam.d/common-auth";
const char kCommonPassword[] = "/etc/pam.d/common-password";
const char kSystemAuth[] = "/etc/pam.d/system-auth";
const char kPasswordAuth[] = "/etc/pam.d/password-auth";
const char kSmartcardAuth[] = "/etc/pam.d/smartcard-auth";
const char kOpenscConf[] = "/etc/opensc/opensc.conf";

const char kLocalPkiLine[] = "auth include qz-tf-auth";
const char kLocalNoPkiLine[] = "auth include qz-tf-auth_nopki";
const char kNetPkiLine[] = "auth include qz-tf-net-auth";
const char kNetNoPkiLine[] = "auth include qz-tf-net-auth_nopki";
const char kOtpLine[] = "auth include qz-tf-net-auth_otp";
const char kNoPkiPasswordLine[] = "password include qz-tf-auth_nopki";
// Local no-PKI logon on the RED family and ALT: both lines as one unit.
const char kNoPkiBlock[] = "auth include qz-tf-auth_nopki\npassword include qz-tf-auth_nopki\n";

// Fills the C-style "%s" placeholders of a translated text in order; the
// texts keep that form because the translations are keyed on it.
QString fillPlaceholders(QString text, const QStringList& values)
{
    for (const QString& value : values) {
        const int at = text.indexOf(QLatin1String("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, value);
    }
    return text;
}

QString readErrorText(const QString& file, const QString& error)
{
    return fillPlaceholders(QObject::tr("Не удалось открыть файл для чтения %s: %s"), {file, error});
}

QString writeErrorText(const QString& file, const QString& error)
{
    return fillPlaceholders(QObject::tr("Не удалось открыть файл для записи %s: %s"), {file, error});
}

// The file that an edit must change: a symbolic link is followed to its final
// target, so that the link itself survives the rename that replaces the file.
QString resolvedPath(const QString& path)
{
    return QFileInfo(resolvedFilePath(path)).absoluteFilePath();
}

struct FileContent
{
    QByteArray bytes;
    struct stat status {};
};

// Reads the whole file; on failure returns false with the system's error
// text.
bool readFile(const QString& file, FileContent& content, QString& error)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        error = input.errorString();
        return false;
    }
    if (::fstat(input.handle(), &content.status) != 0) {
        error = qt_error_string(errno);
        return false;
    }
    content.bytes = input.readAll();
    if (input.error() != QFileDevice::NoError) {
        error = input.errorString();
        return false;
    }
    return true;
}

FileContent readFileOrThrow(const QString& file)
{
    FileContent content;
    QString error;
    if (!readFile(file, content, error))
        throw DVException(readErrorText(file, error));
    return content;
}

// The lines of a text as the PAM files' readers see them: split at every line
// feed, nothing stripped.
QByteArrayList splitLines(const QByteArray& text)
{
    return text.split('\n');
}

// Whether the lines of `block` (one include line, or the no-PKI block with its
// trailing line feed) stand in the content as whole, consecutive lines.
bool containsLines(const QByteArray& content, const QByteArray& block)
{
    QByteArrayList wanted = splitLines(block);
    while (!wanted.isEmpty() && wanted.last().isEmpty())
        wanted.removeLast();
    if (wanted.isEmpty())
        return true;
    const QByteArrayList lines = splitLines(content);
    for (int first = 0; first + wanted.size() <= lines.size(); ++first) {
        int matched = 0;
        while (matched < wanted.size() && lines.at(first + matched) == wanted.at(matched))
            ++matched;
        if (matched == wanted.size())
            return true;
    }
    return false;
}

// Takes the one-time copy of the file as it is before its first change, with
// the file's mode and owner, so that restoring it gives back the same file. A
// copy that cannot be made is reported and the change goes on.
void makeBackupOnce(const QString& file, const FileContent& content)
{
    const QString backup = file + QLatin1String(kBackupSuffix);
    if (QFileInfo::exists(backup))
        return;
    AtomicWriteOptions options;
    options.newFileMode = content.status.st_mode & 07777;
    QString error;
    if (writeFileAtomically(backup, content.bytes, options, &error)
        && ::chown(QFile::encodeName(backup).constData(), content.status.st_uid, content.status.st_gid) != 0)
        error = qt_error_string(errno);
    if (!error.isEmpty())
        log(LogWarning, QObject::tr("Не удалось создать резервную копию для файла %1. %2").arg(file, error));
}

} // namespace

void insertPamLine(const QString& path, const QString& line)
{
    const QString file = resolvedPath(path);
    const FileContent content = readFileOrThrow(file);
    const QByteArray lineBytes = line.toUtf8();
    if (containsLines(content.bytes, lineBytes))
        return;
    makeBackupOnce(file, content);
    QString error;
    if (!writeFileAtomically(file, lineBytes + '\n' + content.bytes, AtomicWriteOptions(), &error))
        throw DVException(writeErrorText(file, error));
    log(LogDebug, QObject::tr("Обновление pam конфига %1 [Успех]").arg(file));
}

bool pamFileHasLine(const QString& path, const QString& line)
{
    const QString file = resolvedPath(path);
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        log(LogError, QObject::tr("Невозможно открыть ") + file);
        return false;
    }
    return splitLines(input.readAll()).contains(line.toUtf8());
}

namespace {

// The opensc.conf lines with their line ends removed; a carriage return
// before a line feed belongs to the line end.
QByteArrayList openscLines(const QByteArray& content)
{
    QByteArrayList lines = content.split('\n');
    const bool lastTerminated = content.isEmpty() || content.endsWith('\n');
    if (lastTerminated)
        lines.removeLast();
    const int terminated = lastTerminated ? lines.size() : lines.size() - 1;
    for (int i = 0; i < terminated; ++i) {
        if (lines[i].endsWith('\r'))
            lines[i].chop(1);
    }
    return lines;
}

// Every line that sets the option is made to set it to true (unindented).
bool setOpenscOption(const QByteArrayList& lines, QByteArray& output)
{
    bool changed = false;
    for (const QByteArray& line : lines) {
        if (line.trimmed().toLower().startsWith(kOpenscOption)) {
            output += kOpenscOptionLine;
            changed = true;
        } else {
            output += line;
        }
        output += '\n';
    }
    return changed;
}

// Where the file only mentions the option (commented out, for one), the
// setting goes right after each mention, followed by an empty line.
bool addOpenscOption(const QByteArrayList& lines, QByteArray& output)
{
    bool changed = false;
    for (const QByteArray& line : lines) {
        output += line;
        if (line.toLower().contains(kOpenscOption)) {
            output += '\n';
            output += kOpenscOptionLine;
            output += '\n';
            changed = true;
        }
        output += '\n';
    }
    return changed;
}

} // namespace

void setOpenscPinCacheConsent(const QString& path)
{
    const QString file = resolvedPath(path);
    // The option only matters where OpenSC is installed; never create the file.
    if (!QFileInfo::exists(file))
        return;
    FileContent content;
    QString error;
    if (!readFile(file, content, error)) {
        log(LogWarning, readErrorText(file, error));
        return;
    }
    const QByteArrayList lines = openscLines(content.bytes);
    QByteArray output;
    if (!setOpenscOption(lines, output)) {
        output.clear();
        if (!addOpenscOption(lines, output))
            return;
    }
    if (!writeFileAtomically(file, output, AtomicWriteOptions(), &error))
        log(LogWarning, writeErrorText(file, error));
}

namespace {

enum class PamFamily { Unknown, Debian, Red, Alt };

PamFamily pamFamily()
{
    switch (osType()) {
    case GlobalVals::Astra:
    case GlobalVals::OSnova:
    case GlobalVals::Ubuntu:
        return PamFamily::Debian;
    case GlobalVals::RedOS:
    case GlobalVals::Rosa:
        return PamFamily::Red;
    case GlobalVals::Alt:
        return PamFamily::Alt;
    default:
        return PamFamily::Unknown;
    }
}

struct PamEdit
{
    const char* file;
    const char* line;
};
using PamEdits = QVector<PamEdit>;

enum class Change { LocalPki, LocalNoPki, NetPki, NetNoPki, Otp, NoPkiPassword };

// Which files each change edits, in order, with which line.
PamEdits pamEdits(Change change, PamFamily family)
{
    const auto auth = [family](const char* line) -> PamEdits {
        switch (family) {
        case PamFamily::Debian:
            return {{kCommonAuth, line}};
        case PamFamily::Red:
            return {{kSystemAuth, line}, {kPasswordAuth, line}, {kSmartcardAuth, line}};
        case PamFamily::Alt:
            return {{kSystemAuth, line}};
        case PamFamily::Unknown:
            break;
        }
        return {};
    };
    const auto local = [family](const char* debianFile, const char* line) -> PamEdits {
        switch (family) {
        case PamFamily::Debian:
            return {{debianFile, line}};
        case PamFamily::Red:
            return {{kSystemAuth, line}, {kPasswordAuth, line}};
        case PamFamily::Alt:
            return {{kSystemAuth, line}};
        case PamFamily::Unknown:
            break;
        }
        return {};
    };
    switch (change) {
    case Change::LocalPki:
        return local(kCommonAuth, kLocalPkiLine);
    case Change::LocalNoPki:
        if (family == PamFamily::Debian)
            return {{kCommonAuth, kLocalNoPkiLine}, {kCommonPassword, kNoPkiPasswordLine}};
        return local(kCommonAuth, kNoPkiBlock);
    case Change::NetPki:
        return auth(kNetPkiLine);
    case Change::NetNoPki:
        return auth(kNetNoPkiLine);
    case Change::Otp:
        return auth(kOtpLine);
    case Change::NoPkiPassword:
        return local(kCommonPassword, kNoPkiPasswordLine);
    }
    return {};
}

// Before the first file of a change is touched, every file that the change
// must rewrite has to be readable and replaceable, so that a missing or
// read-only file fails the change while all files are still as they were.
void checkEditable(const PamEdits& edits)
{
    for (const PamEdit& edit : edits) {
        const QString file = resolvedPath(QString::fromLatin1(edit.file));
        const FileContent content = readFileOrThrow(file);
        if (containsLines(content.bytes, edit.line))
            continue;
        const QByteArray dir = QFile::encodeName(QFileInfo(file).absolutePath());
        if (::access(QFile::encodeName(file).constData(), W_OK) != 0 || ::access(dir.constData(), W_OK) != 0)
            throw DVException(writeErrorText(file, qt_error_string(errno)));
    }
}

// Applies a change for the current family; false (nothing done) for an
// unknown OS.
bool applyChange(Change change)
{
    const PamFamily family = pamFamily();
    if (family == PamFamily::Unknown)
        return false;
    const PamEdits edits = pamEdits(change, family);
    checkEditable(edits);
    for (const PamEdit& edit : edits)
        insertPamLine(QString::fromLatin1(edit.file), QString::fromLatin1(edit.line));
    if (change == Change::LocalPki && family == PamFamily::Debian)
        setOpenscPinCacheConsent(QString::fromLatin1(kOpenscConf));
    return true;
}

struct ModeTexts
{
    const char* success;
    const char* unknownOs;
    const char* failedWithMessage;
    const char* failed;
};

const ModeTexts kPkiTexts = {
    QT_TRANSLATE_NOOP("QObject", "Включение двухфакторной аутентификации [Успех]"),
    QT_TRANSLATE_NOOP("QObject", "Включение двухфакторной аутентификации: неизвестный тип ОС"),
    QT_TRANSLATE_NOOP("QObject", "Ошибка включения двухфакторной аутентификации %1"),
    QT_TRANSLATE_NOOP("QObject", "Ошибка включения двухфакторной аутентификации"),
};
const ModeTexts kNoPkiTexts = {
    QT_TRANSLATE_NOOP("QObject", "Включение двухфакторной аутентификации noPKI [Успех]"),
    QT_TRANSLATE_NOOP("QObject", "Включение двухфакторной аутентификации noPKI: неизвестный тип ОС"),
    QT_TRANSLATE_NOOP("QObject", "Ошибка включения двухфакторной аутентификации noPKI %1"),
    QT_TRANSLATE_NOOP("QObject", "Ошибка включения двухфакторной аутентификации noPKI"),
};
const ModeTexts kOtpTexts = {
    QT_TRANSLATE_NOOP("QObject", "Включение OTP аутентификации [Успех]"),
    QT_TRANSLATE_NOOP("QObject", "Включение OTP аутентификации: неизвестный тип ОС"),
    nullptr,
    nullptr,
};

QString translated(const char* text)
{
    return QObject::tr(text);
}

// Applies a mode and logs its outcome; failures reach the caller.
void enableMode(Change change, const ModeTexts& texts)
{
    if (applyChange(change))
        log(LogInfo, translated(texts.success));
    else
        log(LogError, translated(texts.unknownOs));
}

// The local modes report failure by their result: their callers (the wizard
// and the console) show it, and must not be torn down by an exception.
bool enableLocalMode(Change change, const ModeTexts& texts)
{
    try {
        disableTwoFactorAuthOrThrow();
        if (!applyChange(change)) {
            log(LogError, translated(texts.unknownOs));
            return false;
        }
        log(LogInfo, translated(texts.success));
        return true;
    } catch (const DVException& e) {
        log(LogInfo, translated(texts.failedWithMessage).arg(e.message));
    } catch (...) {
        log(LogInfo, translated(texts.failed));
    }
    return false;
}

const char* const kProductLines[] = {kLocalPkiLine, kLocalNoPkiLine, kNetPkiLine, kNetNoPkiLine, kOtpLine, kNoPkiPasswordLine};

bool hasProductLine(const QByteArray& content)
{
    for (const char* line : kProductLines) {
        if (containsLines(content, line))
            return true;
    }
    return false;
}

bool fileHasProductLine(const QString& file)
{
    FileContent content;
    QString error;
    return readFile(file, content, error) && hasProductLine(content.bytes);
}

// The content without the product's include lines (they are known exactly);
// every other line stays as it was.
QByteArray withoutProductLines(const QByteArray& content)
{
    QByteArrayList kept;
    for (const QByteArray& line : splitLines(content)) {
        bool ours = false;
        for (const char* productLine : kProductLines)
            ours = ours || line == productLine;
        if (!ours)
            kept << line;
    }
    return kept.join('\n');
}

// The backup that may replace the live file, or empty. A ".bak" beside a PAM
// file may be anybody's old copy: it counts only where it undoes this
// module's change (the live file holds one of the product's lines and the
// ".bak" none).
QString usableBackup(const QString& file, const QByteArray& live)
{
    const QString own = file + QLatin1String(kBackupSuffix);
    if (QFileInfo::exists(own))
        return own;
    const QString fallback = file + QLatin1String(".bak");
    if (!QFileInfo::exists(fallback))
        return QString();
    if (hasProductLine(live) && !fileHasProductLine(fallback))
        return fallback;
    log(LogWarning, QObject::tr("Файл %1 оставлен без изменений: копия %2 не отменяет настройку двухфакторной аутентификации")
                        .arg(file, fallback));
    return QString();
}

// Whether the live file holds more than the backup plus the product's lines.
// Empty lines do not count: the no-PKI block leaves one behind.
bool changedSinceSetUp(const QByteArray& live, const QByteArray& backup)
{
    const auto meaningful = [](const QByteArray& content) {
        QByteArrayList lines = splitLines(withoutProductLines(content));
        lines.removeAll(QByteArray());
        return lines;
    };
    return meaningful(live) != meaningful(backup);
}

// Puts the backup back when there is one; a live file changed since the
// product's edit is kept as a time-stamped copy first. Without a usable
// backup (or that copy) the product's own lines are taken out of the live
// file instead. True when none of them stands in the file afterwards.
bool restorePamFile(const QString& path)
{
    const QString file = resolvedPath(path);
    FileContent live;
    QString error;
    if (!readFile(file, live, error)) {
        log(LogError, readErrorText(file, error));
        return false;
    }
    const QByteArray stripped = withoutProductLines(live.bytes);
    const QString backup = usableBackup(file, live.bytes);
    if (!backup.isEmpty()) {
        FileContent saved;
        const bool changed = !readFile(backup, saved, error) || changedSinceSetUp(live.bytes, saved.bytes);
        if ((!changed || keepLiveCopy(file)) && !restoreBackupFile(path).isEmpty())
            return !fileHasProductLine(file);
    }
    if (stripped != live.bytes && !writeFileAtomically(file, stripped, AtomicWriteOptions(), &error)) {
        log(LogError, writeErrorText(file, error));
        return false;
    }
    if (stripped != live.bytes)
        log(LogInfo, QObject::tr("Строки подключения двухфакторной аутентификации удалены из %1 [Успех]").arg(file));
    return !fileHasProductLine(file);
}

QStringList familyFiles(PamFamily family)
{
    switch (family) {
    case PamFamily::Debian:
        return {kCommonAuth, kCommonPassword};
    case PamFamily::Red:
        return {kSystemAuth, kPasswordAuth, kSmartcardAuth};
    case PamFamily::Alt:
        return {kSystemAuth};
    case PamFamily::Unknown:
        break;
    }
    return {};
}

// The files that may hold the password line; on ALT also password-auth,
// which no change of this module writes there.
QStringList passwordFiles(PamFamily family)
{
    if (family == PamFamily::Debian)
        return {kCommonPassword};
    if (family == PamFamily::Unknown)
        return {};
    return {kSystemAuth, kPasswordAuth};
}

// The auth file that tells which mode is in force.
QString authFile(PamFamily family)
{
    switch (family) {
    case PamFamily::Debian:
        return kCommonAuth;
    case PamFamily::Red:
    case PamFamily::Alt:
        return kSystemAuth;
    case PamFamily::Unknown:
        break;
    }
    return QString();
}

bool authFileHasLine(const char* line)
{
    const QString file = authFile(pamFamily());
    return !file.isEmpty() && pamFileHasLine(file, QString::fromLatin1(line));
}

} // namespace

bool enableLocalTwoFactorAuth()
{
    return enableLocalMode(Change::LocalPki, kPkiTexts);
}

bool enableLocalNoPkiAuth()
{
    return enableLocalMode(Change::LocalNoPki, kNoPkiTexts);
}

void enableNetTwoFactorAuth()
{
    disableTwoFactorAuthOrThrow();
    enableMode(Change::NetPki, kPkiTexts);
}

void enableNetNoPkiAuth()
{
    disableTwoFactorAuthOrThrow();
    enableMode(Change::NetNoPki, kNoPkiTexts);
}

void enableOtpAuth()
{
    enableMode(Change::Otp, kOtpTexts);
}

void enableNoPkiPassword()
{
    applyChange(Change::NoPkiPassword);
}

void disableNoPkiPassword()
{
    for (const QString& file : passwordFiles(pamFamily()))
        restorePamConfig(QStringLiteral("password"), file);
}

bool disableTwoFactorAuth()
{
    const PamFamily family = pamFamily();
    if (family == PamFamily::Unknown) {
        log(LogError, QObject::tr("Отключение двухфакторной аутентификации: неизвестный тип ОС."));
        return true;
    }
    bool allRestored = true;
    for (const QString& file : familyFiles(family))
        allRestored = restorePamFile(file) && allRestored;
    if (!allRestored) {
        log(LogError, QObject::tr("Отключение двухфакторной аутентификации [Ошибка]"));
        return false;
    }
    log(LogInfo, QObject::tr("Отключение двухфакторной аутентификации "));
    return true;
}

void disableTwoFactorAuthOrThrow()
{
    if (!disableTwoFactorAuth())
        throw DVException(QObject::tr("Не удалось отключить двухфакторную аутентификацию: строки подключения модулей "
                                      "остались в файлах PAM (подробности в журнале)"));
}

bool isTwoFactorAuthEnabled(bool network)
{
    return authFileHasLine(network ? kNetPkiLine : kLocalPkiLine);
}

bool isNetTwoFactorAuthEnabled()
{
    return isTwoFactorAuthEnabled(true);
}

bool isNoPkiAuthEnabled(bool network)
{
    return authFileHasLine(network ? kNetNoPkiLine : kLocalNoPkiLine);
}

bool isNetNoPkiAuthEnabled()
{
    return isNoPkiAuthEnabled(true);
}

bool isOtpAuthEnabled()
{
    return authFileHasLine(kOtpLine);
}

bool isNoPkiPasswordEnabled(bool /*network*/)
{
    for (const QString& file : passwordFiles(pamFamily())) {
        if (pamFileHasLine(file, QString::fromLatin1(kNoPkiPasswordLine)))
            return true;
    }
    return false;
}

int currentAuthType()
{
    if (isTwoFactorAuthEnabled(false))
        return 1;
    if (isNoPkiAuthEnabled(false))
        return 2;
    if (isNetTwoFactorAuthEnabled())
        return 3;
    if (isNetNoPkiAuthEnabled())
        return 4;
    if (isOtpAuthEnabled())
        return 5;
    return 0;
}
