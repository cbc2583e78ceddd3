/*
 * Gathers helpers that query and act on the local Linux system: accounts and groups, uid ranges,
 * translations, PEM handling and external commands. Single account and group lookups go through
 * lookupEntry, which handles the buffer retry, while localUsers walks the whole account list and
 * filters it by OS and uid range; invokingUser and isInLocalPinGroup build on that filtered list.
 * The language functions share the translator held by GlobalVals, so installTranslator has to run
 * before switchLanguage can have an effect. Lookups and conversions report failure through an
 * empty value or a flag, whereas openExternalLink throws DVException.
 */
#include "commondata.h"

#include "dvexception.h"
#include "logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cerrno>
#include <exception>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <shadow.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The system helpers' texts share one translation context; a class of the
// name lets the extraction tool see them.
class CommonData
{
    Q_DECLARE_TR_FUNCTIONS(CommonData)
};

namespace {

// The reentrant account and group lookups need a caller buffer; grow it until
// the entry fits. Returns the lookup's error code (0 with found == false when
// there is simply no such entry).
template <typename Entry, typename Lookup>
int lookupEntry(Lookup lookup, Entry& entry, std::vector<char>& buffer, bool& found)
{
    // Doubling from 4096 reaches this 1 MiB cap after eight steps; an ERANGE at that size goes
    // back to the caller with found == false.
    constexpr size_t kMaxBuffer = 1 << 20;
    buffer.resize(4096);
    for (;;) {
        Entry* result = nullptr;
        const int rc = lookup(&entry, buffer.data(), buffer.size(), &result);
        if (rc == ERANGE && buffer.size() < kMaxBuffer) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A code of 0 with a null result means there is no such entry, so both are tested. The
        // strings in entry point into buffer, which the caller must keep alive until it has copied
        // them.
        found = rc == 0 && result != nullptr;
        return rc;
    }
}

// Copies every string, so the result stays valid after the lookup buffer is freed or getpwent
// moves to its next entry.
UserInfo userFromPasswd(const passwd& entry)
{
    UserInfo user;
    user.uid = static_cast<int>(entry.pw_uid);
    user.name = QString::fromUtf8(entry.pw_name);
    user.fullName = QString::fromUtf8(entry.pw_gecos);
    user.gid = static_cast<int>(entry.pw_gid);
    user.home = QString::fromUtf8(entry.pw_dir);
    return user;
}

// Looks an account up by name; found == false when there is none.
UserInfo accountByName(const QString& name, int& error, bool& found)
{
    // Held in a named variable so that the pointer given to getpwnam_r stays valid through all
    // retries.
    const QByteArray utf8 = name.toUtf8();
    passwd entry {};
    std::vector<char> buffer;
    error = lookupEntry<passwd>([&](passwd* e, char* b, size_t n, passwd** r) { return getpwnam_r(utf8.constData(), e, b, n, r); },
                                entry, buffer, found);
    return found ? userFromPasswd(entry) : UserInfo();
}

// The lookup's error code is dropped here: a failed lookup and an unknown uid both give found ==
// false and a default UserInfo.
UserInfo accountByUid(uid_t uid, bool& found)
{
    passwd entry {};
    std::vector<char> buffer;
    lookupEntry<passwd>([&](passwd* e, char* b, size_t n, passwd** r) { return getpwuid_r(uid, e, b, n, r); }, entry, buffer, found);
    return found ? userFromPasswd(entry) : UserInfo();
}

// Gives an empty string when the gid has no group entry; listUserGroups relies on that to leave
// such ids out.
QString groupName(gid_t gid)
{
    group entry {};
    std::vector<char> buffer;
    bool found = false;
    lookupEntry<group>([&](group* e, char* b, size_t n, group** r) { return getgrgid_r(gid, e, b, n, r); }, entry, buffer, found);
    return found ? QString::fromUtf8(entry.gr_name) : QString();
}

// getpwent walks one process-wide cursor: two walks must never overlap.
QMutex& accountWalkMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<UserInfo> allAccounts()
{
    QMutexLocker lock(&accountWalkMutex());
    QList<UserInfo> accounts;
    // Rewinds the shared cursor so that the walk starts at the first account. Each getpwent call
    // may overwrite the previous entry, hence the conversion inside the loop.
    setpwent();
    while (const passwd* entry = getpwent())
        accounts.append(userFromPasswd(*entry));
    endpwent();
    return accounts;
}

const UidRange& systemUidRange()
{
    // Evaluated on the first call and kept for the life of the process, so later edits of the file
    // are not noticed. An unreadable file gives the default range.
    static const UidRange range = [] {
        QFile file(QStringLiteral("/etc/login.defs"));
        if (!file.open(QIODevice::ReadOnly))
            return UidRange();
        return parseLoginDefs(QString::fromLatin1(file.readAll()));
    }();
    return range;
}

int loginDefsValue(const QString& text, const char* key, int fallback)
{
    // Only the key of an uncommented line counts (not SYS_UID_MAX, not "#UID_MAX").
    const QRegularExpression re(QStringLiteral("^[ \\t]*%1[ \\t]+(\\d+)").arg(QLatin1String(key)), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch())
        return fallback;
    // The first matching line decides: "UID_MIN   1000" captures 1000. Digits that overflow an
    // int, such as 99999999999, make toInt fail and the fallback is returned.
    bool ok = false;
    const int value = match.captured(1).toInt(&ok);
    return ok ? value : fallback;
}

// Chooses the lower uid boundary by system. Uid 700 is an ordinary account on Alt but a system one
// in the default branch; only the UnknownOS branch consults range.min.
bool lowUidIsSystem(GlobalVals::OS_Types os, int uid, const UidRange& range)
{
    switch (os) {
    case GlobalVals::Alt: return uid < 500;
    case GlobalVals::UnknownOS: return uid < range.min;
    default: return uid <= 999;
    }
}

// These deleters let the smart pointers release the OpenSSL objects on each early return of
// convertDerToPem.
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Deleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
using BioPtr = std::unique_ptr<BIO, BioDeleter>;
using X509Ptr = std::unique_ptr<X509, X509Deleter>;

QByteArray convertDerToPem(const QByteArray& der)
{
    // The BIO reads the caller's bytes in place without copying them, so der must stay unchanged
    // while input is in use.
    BioPtr input(BIO_new_mem_buf(der.constData(), der.size()));
    if (!input) {
        logDerToPemError(CommonData::tr("Не удалось создать файл в памяти размером %1").arg(der.size()));
        return QByteArray();
    }
    X509Ptr cert(d2i_X509_bio(input.get(), nullptr));
    if (!cert) {
        logDerToPemError(CommonData::tr("Не удалось прочитать сертификат"));
        return QByteArray();
    }
    BioPtr output(BIO_new(BIO_s_mem()));
    if (!output) {
        logDerToPemError(CommonData::tr("Не удалось создать BIO"));
        return QByteArray();
    }
    if (PEM_write_bio_X509(output.get(), cert.get()) != 1) {
        logDerToPemError(CommonData::tr("Не удалось записать в BIO"));
        return QByteArray();
    }
    char* data = nullptr;
    // This only points data at memory owned by the output BIO. The QByteArray built at the end
    // makes its own copy before the BIO is freed on return.
    const long size = BIO_get_mem_data(output.get(), &data);
    if (size <= 0 || !data) {
        logDerToPemError(CommonData::tr("Не удалось прочитать из BIO"));
        return QByteArray();
    }
    return QByteArray(data, static_cast<int>(size));
}

// Qt's own texts (file dialogs, standard buttons) in Russian: their
// catalogue, owned by the program's translator so it lives as long.
QTranslator* qtTranslator(QTranslator* own)
{
    // Finds the child made by an earlier call, so repeated language switches reuse one object
    // instead of adding another each time.
    auto* qt = own->findChild<QTranslator*>(QString(), Qt::FindDirectChildrenOnly);
    return qt ? qt : new QTranslator(own);
}

void loadQtLanguage(QTranslator* own, bool english)
{
    QTranslator* qt = qtTranslator(own);
    // Comes before the early returns below, so that switching to English, or a failed load, leaves
    // no Russian Qt texts installed.
    QCoreApplication::removeTranslator(qt);
    // Qt's texts are English in their source: English needs no catalogue.
    if (english)
        return;
    const QString directory = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (!qt->load(QStringLiteral("qtbase_ru"), directory)) {
        log(LogWarning, CommonData::tr("Не удалось загрузить перевод %1").arg(directory + QStringLiteral("/qtbase_ru.qm")));
        return;
    }
    QCoreApplication::installTranslator(qt);
}

void loadLanguage(QTranslator* translator, bool english)
{
    const QString resource = english ? QStringLiteral(":/qz2FALocal_en") : QStringLiteral(":/qz2FALocal_ru");
    // switchLanguage inverts this flag to pick the next language. It is set before loading, so it
    // changes even when a catalogue cannot be loaded.
    GlobalVals::instance()->setLanguageIsEnglish(english);
    // Qt's catalogue goes in first: the one installed last is searched first,
    // and for the texts both translate (the command line's help) the
    // program's own words win.
    loadQtLanguage(translator, english);
    QCoreApplication::removeTranslator(translator);
    if (!translator->load(resource))
        log(LogWarning, CommonData::tr("Не удалось загрузить перевод %1").arg(resource));
    QCoreApplication::installTranslator(translator);
}

} // namespace

// Tests the effective uid, so a process started through sudo counts as root.
bool isRoot()
{
    return geteuid() == 0;
}

QString localHostName()
{
    return QHostInfo::localHostName();
}

QString systemLocaleName()
{
    return QLocale::system().name();
}

void installTranslator()
{
    GlobalVals* globals = GlobalVals::instance();
    // Makes a repeated call harmless: the existing translator and the language in use are kept.
    if (globals->translator())
        return;
    // Owned by the application object, so it lives exactly as long.
    auto* translator = new QTranslator(QCoreApplication::instance());
    globals->setTranslator(translator);
    // Any locale name other than exactly ru_RU starts the program in English, ru_UA included.
    loadLanguage(translator, systemLocaleName() != QLatin1String("ru_RU"));
}

void switchLanguage()
{
    QTranslator* translator = GlobalVals::instance()->translator();
    if (!translator) {
        log(LogError, CommonData::tr("Переключение языка невозможно: переводчик не установлен"));
        return;
    }
    // Reloads the existing translator object with the opposite of the recorded language.
    loadLanguage(translator, !GlobalVals::instance()->languageIsEnglish());
}

// Returns the shadow entry's sp_max, the maximum password age in days, not a date. It is -1 when
// the entry cannot be read, which also happens to a caller without access to the shadow file.
long passwordExpiry(const QString& userName)
{
    const QByteArray utf8 = userName.toUtf8();
    spwd entry {};
    std::vector<char> buffer;
    bool found = false;
    lookupEntry<spwd>([&](spwd* e, char* b, size_t n, spwd** r) { return getspnam_r(utf8.constData(), e, b, n, r); }, entry, buffer, found);
    if (!found) {
        log(LogWarning, CommonData::tr("Не удалось получить срок действия пароля "));
        return -1;
    }
    log(LogInfo, CommonData::tr("Получение срока действия пароля [Успех] "));
    return entry.sp_max;
}

UserInfo fileOwner(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        log(LogWarning, CommonData::tr("Не удалось получить владельца файла '%1' - файл не найден").arg(path));
        return UserInfo();
    }
    struct stat info {};
    // stat follows symbolic links, so for a link the owner of its target is reported.
    if (::stat(path.toUtf8().constData(), &info) != 0) {
        log(LogWarning, CommonData::tr("Не удалось получить владельца файла '%1', errno: %2").arg(path, QString::number(errno)));
        return UserInfo();
    }
    bool found = false;
    UserInfo owner = accountByUid(info.st_uid, found);
    if (!found) {
        log(LogWarning, CommonData::tr("Не удалось получить владельца файла '%1'").arg(path));
        return UserInfo();
    }
    // Replaces the account's primary group with the group of the file, so name and uid describe
    // the owner while gid describes the file.
    owner.gid = static_cast<int>(info.st_gid);
    return owner;
}

// Tries the English name first, so it wins when both directories exist; with neither present the
// result is empty.
QString desktopDir(const QString& home)
{
    for (const QString& name : { QStringLiteral("/Desktop"), QStringLiteral("/Рабочий стол") }) {
        if (QFileInfo::exists(home + name))
            return home + name;
    }
    return QString();
}

// Turns a standard exception, such as a failed allocation, into the same outcome as an OpenSSL
// failure: a logged warning and an empty array.
QByteArray derToPem(const QByteArray& der)
{
    try {
        return convertDerToPem(der);
    } catch (const std::exception&) {
        logDerToPemError(CommonData::tr("Ошибка конвертации"));
        return QByteArray();
    }
}

void logDerToPemError(const QString& detail)
{
    log(LogWarning, CommonData::tr("Конвертация DER сертификата в PEM. %1 [Ошибка]").arg(detail));
}

namespace {

// The label of the begin marker at begin ("CERTIFICATE", "PRIVATE KEY", ...);
// empty when the text there is no complete marker on one line.
QByteArray pemLabelAt(const QByteArray& pem, int begin)
{
    static const QByteArray kBeginPrefix("-----BEGIN ");
    static const QByteArray kDashes("-----");
    const int from = begin + kBeginPrefix.size();
    const int close = pem.indexOf(kDashes, from);
    const int lineEnd = pem.indexOf('\n', from);
    // For "-----BEGIN CERTIFICATE-----" at position 0, from is 11 and close is 22, which leaves
    // the 11 characters of the label. Missing closing dashes (-1) and an empty label both fail the
    // first test; the second rejects dashes found on a later line.
    if (close <= from || (lineEnd >= 0 && lineEnd < close))
        return QByteArray();
    return pem.mid(from, close - from);
}

} // namespace

QList<QByteArray> splitPemChain(const QByteArray& pem)
{
    // Every block is returned, whatever it holds: a key or a request beside
    // the certificates must reach the caller's check and refuse the file,
    // not be skipped so that the rest passes for a clean chain.
    static const QByteArray kBeginPrefix("-----BEGIN ");
    QList<QByteArray> blocks;
    int begin = pem.indexOf(kBeginPrefix);
    while (begin >= 0) {
        const QByteArray label = pemLabelAt(pem, begin);
        if (label.isEmpty()) {
            // Resumes just past the prefix of the incomplete marker, so the search moves forward
            // and the loop ends.
            begin = pem.indexOf(kBeginPrefix, begin + kBeginPrefix.size());
            continue;
        }
        // The end marker must carry the same label, so a block cannot be closed by the end of a
        // different kind of block.
        const QByteArray endMarker = "-----END " + label + "-----";
        const int end = pem.indexOf(endMarker, begin + kBeginPrefix.size() + label.size());
        if (end < 0) {
            log(LogWarning, CommonData::tr("Ошибка разбиения сертификата на части. Начало найдено на позиции %1, но конец не обнаружен.").arg(begin));
            // One unterminated block discards the blocks already collected. The caller gets the
            // same empty list as for input without markers; only the log tells them apart.
            return {};
        }
        const int stop = end + endMarker.size();
        // Text outside the markers is dropped, and each block ends in exactly one added newline
        // whatever followed it in the input.
        blocks.append(pem.mid(begin, stop - begin) + '\n');
        begin = pem.indexOf(kBeginPrefix, stop);
    }
    return blocks;
}

// Also true for UnknownOS. isPackageInstalled uses the answer to choose between dpkg and rpm.
bool osIsNotRedOsOrAlt()
{
    const GlobalVals::OS_Types os = osType();
    return os != GlobalVals::RedOS && os != GlobalVals::Alt;
}

QStringList listUserGroups(const UserInfo& user)
{
    constexpr int kMaxGroups = 65536;
    std::vector<gid_t> ids(kMaxGroups);
    int count = kMaxGroups;
    // When the buffer is too small, getgrouplist returns a negative value and sets count to the
    // number needed. With 70000 groups the loop would then read past the 65536 ids, so count is
    // put back to the buffer size and the list is cut there.
    if (getgrouplist(user.name.toUtf8().constData(), static_cast<gid_t>(user.gid), ids.data(), &count) < 0)
        count = kMaxGroups;
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = groupName(ids[static_cast<size_t>(i)]);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QStringList userGroupsByName(const QString& userName)
{
    int error = 0;
    bool found = false;
    const UserInfo user = accountByName(userName, error, found);
    // The logged error code can be 0 here, as it is when the account simply does not exist.
    if (!found) {
        log(LogWarning, CommonData::tr("Не удалось получить uid пользователя '%1', errno: %2").arg(userName, QString::number(error)));
        return {};
    }
    return listUserGroups(user);
}

QStringList listUserGroupsByName(const QString& userName)
{
    return userGroupsByName(userName);
}

// Returns the names of the user's groups, the same list as userGroupsByName, and not a numeric
// uid.
QStringList userUid(const QString& userName)
{
    return userGroupsByName(userName);
}

QString getDomainName()
{
    const ProcessResult result = runProgram(QStringLiteral("hostname"), { QStringLiteral("-d") });
    if (!result.succeeded())
        return QString();
    QString domain = QString::fromLocal8Bit(result.standardOutput).toLower();
    // The newline that ends the command's output has to go before the comparison with "(none)",
    // which is treated as having no domain.
    domain.remove(QLatin1Char('\n'));
    return domain == QLatin1String("(none)") ? QString() : domain;
}

QString localHostNameWithoutDomain()
{
    QString host = localHostName();
    const QString domain = getDomainName();
    // With host "pc1.corp.local" and domain "corp.local" the size becomes 14 - 10 - 1 = 3, giving
    // "PC1". Including the dot in the test keeps the domain from matching the tail of a longer
    // label, as in "pc1.mycorp.local".
    if (!domain.isEmpty() && host.endsWith(QLatin1Char('.') + domain, Qt::CaseInsensitive))
        host.truncate(host.size() - domain.size() - 1);
    return host.toUpper();
}

// Programs read an argument with a leading dash as an option, so callers refuse such names before
// building a command line.
bool looksLikeOption(const QString& name)
{
    return name.startsWith(QLatin1Char('-'));
}

void removeUserFromGroup(const QString& userName, const QStringList& groups)
{
    for (const QString& groupName : groups) {
        if (looksLikeOption(userName) || looksLikeOption(groupName)) {
            log(LogWarning, CommonData::tr("Недопустимое имя пользователя или группы: '%1', '%2'").arg(userName, groupName));
            // Skips only this group. A refused user name fails for every group, so nothing is run
            // and one warning is logged per group.
            continue;
        }
        // Not being a member is the usual reason for a non-zero code here.
        const CommandResult result = runCommand(QStringLiteral("gpasswd"), { QStringLiteral("-d"), userName, groupName });
        if (!result.succeeded())
            log(LogDebug, QStringLiteral("gpasswd -d %1 %2: %3").arg(userName, groupName, result.output.trimmed()));
    }
}

CommandResult runSystemctl(const QStringList& arguments)
{
    return runCommand(QStringLiteral("systemctl"), arguments);
}

CommandResult runOpenssl(const QStringList& arguments)
{
    return runCommand(QStringLiteral("openssl"), arguments);
}

bool isPackageInstalled(const QString& packageName)
{
    if (packageName.isEmpty() || looksLikeOption(packageName))
        return false;
    // The command text goes through a shell because the dpkg form needs a pipe, which is why the
    // name is quoted. dpkg -l can also list packages that were removed, so grep keeps only the
    // rows marked ii, meaning installed.
    const QString command = osIsNotRedOsOrAlt() ? QStringLiteral("dpkg -l %1 | grep -E '^ii'").arg(shellQuote(packageName))
                                                : QStringLiteral("rpm -qa %1").arg(shellQuote(packageName));
    const ProcessResult result = runProgram(bashPath(), { QStringLiteral("-c"), command });
    // rpm -qa exits with 0 even when nothing matches, so the output has to be checked as well as
    // the exit code.
    return result.succeeded() && !result.standardOutput.isEmpty();
}

// Each bound falls back separately: a text that sets only UID_MAX keeps the default minimum.
UidRange parseLoginDefs(const QString& text)
{
    const UidRange defaults;
    UidRange range;
    range.min = loginDefsValue(text, "UID_MIN", defaults.min);
    range.max = loginDefsValue(text, "UID_MAX", defaults.max);
    return range;
}

QList<UserInfo> filterLocalUsers(const QList<UserInfo>& accounts, GlobalVals::OS_Types os, const UidRange& range)
{
    // Tested separately because a UID_MAX of 65534 or more would let this account through the
    // range check.
    constexpr int kNobodyUid = 65534;
    QList<UserInfo> users;
    QSet<int> seen;
    for (const UserInfo& account : accounts) {
        const bool skip = account.uid > range.max || lowUidIsSystem(os, account.uid, range) || account.uid == 0
            || account.uid == kNobodyUid || seen.contains(account.uid) || account.home.isEmpty();
        // Recorded after the test above, or each account would count as its own duplicate. Skipped
        // accounts are recorded too, so the first entry with a given uid decides and later ones
        // are dropped.
        seen.insert(account.uid);
        if (!skip)
            users.append(account);
    }
    return users;
}

// Walks the accounts anew on each call, so new users appear at once, while the uid range stays as
// first read.
QList<UserInfo> localUsers()
{
    return filterLocalUsers(allAccounts(), osType(), systemUidRange());
}

// Only accounts that pass the localUsers filter can match, so root gives false whatever its groups
// are.
bool isInLocalPinGroup(const QString& userName)
{
    const QList<UserInfo> users = localUsers();
    for (const UserInfo& user : users) {
        if (user.name == userName)
            return listUserGroups(user).contains(localPolicyGroups().value(GlobalVals::PinOnlyPolicy));
    }
    return false;
}

UserInfo invokingUser()
{
    const QList<UserInfo> users = localUsers();
    const QByteArray pkexecUid = qgetenv("PKEXEC_UID");
    // When PKEXEC_UID is set it alone decides: a value that is no number, or a uid outside the
    // local users, gives an empty UserInfo without trying SUDO_USER.
    if (!pkexecUid.isEmpty()) {
        bool ok = false;
        const uint uid = pkexecUid.toUInt(&ok);
        for (const UserInfo& user : users) {
            if (ok && static_cast<uint>(user.uid) == uid)
                return user;
        }
        return UserInfo();
    }
    const QString sudoUser = QString::fromUtf8(qgetenv("SUDO_USER"));
    for (const UserInfo& user : users) {
        if (!sudoUser.isEmpty() && user.name == sudoUser)
            return user;
    }
    return UserInfo();
}

void openExternalLink(const QString& url)
{
    // An empty name means that neither variable led to a local user, for example in a direct root
    // login; the function then throws before starting anything.
    const UserInfo user = invokingUser();
    if (user.name.isEmpty() || looksLikeOption(user.name))
        throw DVException(CommonData::tr("Открытие внешней ссылки %1. Не удалось определить пользователя, запустившего программу: браузер не открывается от имени root [Ошибка]").arg(url));
    // The "--" below ends only runuser's own options; xdg-open would still read a leading dash as
    // an option, so such a URL is refused.
    if (looksLikeOption(url))
        throw DVException(CommonData::tr("Открытие внешней ссылки %1. Недопустимая ссылка [Ошибка]").arg(url));

    // runuser runs the opener itself with the URL as one argument: no shell
    // ever reads the URL, so nothing in it can become a command.
    const QStringList arguments { QStringLiteral("-u"), user.name, QStringLiteral("--"), QStringLiteral("xdg-open"), url };
    log(LogInfo, CommonData::tr("Открытие внешней ссылки %1 [Начало]").arg(url));
    const ProcessResult result = runProgram(QStringLiteral("runuser"), arguments);
    if (!result.succeeded()) {
        const QString details = QString::fromUtf8(result.standardError) + QLatin1Char('\n') + QString::fromUtf8(result.standardOutput) + result.errorText;
        throw DVException(CommonData::tr("Открытие внешней ссылки %1. Текст ошибки: %2 [Ошибка]").arg(url, details));
    }
    log(LogInfo, CommonData::tr("Открытие внешней ссылки %1 [Успех]").arg(url));
}
