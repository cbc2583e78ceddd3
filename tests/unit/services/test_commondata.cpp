/*
 * Checks the account, certificate, package, link and language helpers, partly on made-up input and
 * partly against the machine the tests run on, whose accounts, openssl and package tool give real
 * answers. Where a log record is expected, a SyslogCapture is created just before the call and its
 * records are joined with allRecords. Environment variables, the application's translators and the
 * GlobalVals singleton are shared by the whole process. The tests that depend on PKEXEC_UID and
 * SUDO_USER therefore set or clear both themselves and do not rely on the order in which they run.
 */
#include "commondata.h"
#include "dvexception.h"
#include "syslog_capture.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {


// The home is filled in by default because an account without one is dropped from the selection,
// which the "nohome" entry below relies on.
UserInfo account(int uid, const char* name, const char* home = "/home/x")
{
    UserInfo user;
    user.uid = uid;
    user.name = QString::fromUtf8(name);
    user.home = QString::fromUtf8(home);
    return user;
}

// Keeps order and duplicates, so comparing the result also catches a reordered or repeated
// account.
QStringList names(const QList<UserInfo>& users)
{
    QStringList result;
    for (const UserInfo& user : users)
        result.append(user.name);
    return result;
}

// A key that is missing or commented out leaves its default, 1000 or 60000. SYS_UID_MAX contains
// the text UID_MAX but must not be taken for it: in the last case 999 is passed over and the
// indented 70000 counts.
TEST(LoginDefs, OnlyUncommentedKeysCount)
{
    struct Case { const char* text; int min; int max; };
    const Case cases[] = {
        { "", 1000, 60000 },
        { "UID_MIN 500\nUID_MAX\t\t 29999\n", 500, 29999 },
        { "SYS_UID_MAX 999\nSYS_UID_MIN 100\n", 1000, 60000 },
        { "#UID_MAX 5\n# UID_MIN 7\n", 1000, 60000 },
        { "SYS_UID_MAX 999\n  UID_MAX 70000\n", 1000, 70000 },
    };
    for (const Case& c : cases) {
        const UidRange r = parseLoginDefs(QString::fromLatin1(c.text));
        EXPECT_EQ(r.min, c.min) << c.text;
        EXPECT_EQ(r.max, c.max) << c.text;
    }
}

// Both ends of the range belong to it, so u60000 stays and u60001 goes. Of the two accounts with
// uid 1000 the first is kept and dup1000 is dropped, and so is the account with an empty home. Alt
// gets the same range as the others, yet its list begins at 500: u500 and u999 are in, u499 is
// out.
TEST(LocalUsers, SelectionRulesPerOs)
{
    const QList<UserInfo> accounts {
        account(0, "root"), account(499, "u499"), account(500, "u500"), account(999, "u999"), account(1000, "u1000"),
        account(1000, "dup1000"), account(1001, "nohome", ""), account(60000, "u60000"), account(60001, "u60001"),
        account(65534, "nobody"),
    };
    const UidRange range;
    struct Case { GlobalVals::OS_Types os; QStringList expected; };
    const QStringList fromThousand { "u1000", "u60000" };
    const Case cases[] = {
        { GlobalVals::Alt, { "u500", "u999", "u1000", "u60000" } },
        { GlobalVals::Ubuntu, fromThousand },
        { GlobalVals::Astra, fromThousand },
        { GlobalVals::RedOS, fromThousand },
        { GlobalVals::Rosa, fromThousand },
        { GlobalVals::OSnova, fromThousand },
        { GlobalVals::UnknownOS, fromThousand },
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(filterLocalUsers(accounts, c.os, range)), c.expected) << c.os;

    // The bounds passed in decide for the other systems: 500 to 999 keeps u500 and u999 and drops
    // their neighbours u499 and u1000.
    UidRange narrow;
    narrow.min = 500;
    narrow.max = 999;
    EXPECT_EQ(names(filterLocalUsers(accounts, GlobalVals::UnknownOS, narrow)), (QStringList { "u500", "u999" }));
}

TEST(UserLookups, RootAndUnknownUser)
{
    EXPECT_TRUE(userGroupsByName(QStringLiteral("root")).contains(QStringLiteral("root")));
    EXPECT_EQ(listUserGroupsByName(QStringLiteral("root")), userGroupsByName(QStringLiteral("root")));
    SyslogCapture capture;
    EXPECT_TRUE(userGroupsByName(QStringLiteral("no-such-user-dv")).isEmpty());
    // An errno of 0 in the record tells a name that was not found from a lookup that failed.
    EXPECT_TRUE(allRecords(capture).contains("[WARN]: Не удалось получить uid пользователя 'no-such-user-dv', errno: 0"));
}

// A file made here belongs to the test process, so its own uid and gid are the expected owner,
// whichever account runs the tests.
TEST(FileOwner, ExistingAndMissing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const UserInfo owner = fileOwner(path);
    EXPECT_EQ(owner.uid, static_cast<int>(getuid()));
    EXPECT_EQ(owner.gid, static_cast<int>(getgid()));
    EXPECT_FALSE(owner.name.isEmpty());

    SyslogCapture capture;
    // A missing file is not an exception: the caller gets a UserInfo with an empty name, and the
    // reason goes to the log.
    EXPECT_TRUE(fileOwner(dir.filePath(QStringLiteral("missing"))).name.isEmpty());
    EXPECT_TRUE(allRecords(capture).contains("' - файл не найден"));
}

// The steps build on each other. With both directories present the English one wins although the
// Russian one was there first, and with neither the answer is empty.
TEST(DesktopDir, EnglishThenRussianThenNone)
{
    QTemporaryDir home;
    EXPECT_TRUE(desktopDir(home.path()).isEmpty());
    QDir(home.path()).mkdir(QStringLiteral("Рабочий стол"));
    EXPECT_EQ(desktopDir(home.path()), home.path() + QStringLiteral("/Рабочий стол"));
    QDir(home.path()).mkdir(QStringLiteral("Desktop"));
    EXPECT_EQ(desktopDir(home.path()), home.path() + QStringLiteral("/Desktop"));
}

// Makes a self-signed certificate in the given form, DER or PEM. Each call generates a new key, so
// two calls give different certificates. The key and the file vanish with the temporary directory,
// and only the returned bytes remain; an empty array means that openssl failed.
QByteArray makeCertificate(const char* outform)
{
    QTemporaryDir dir;
    const CommandResult r = runCommand(QStringLiteral("openssl"),
        { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=dv-test", "-days", "1", "-keyout", dir.filePath("k.pem"),
          "-out", dir.filePath("c"), "-outform", outform });
    if (!r.succeeded())
        return QByteArray();
    QFile file(dir.filePath("c"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

TEST(DerToPem, ConvertsAndReportsGarbage)
{
    const QByteArray der = makeCertificate("DER");
    ASSERT_FALSE(der.isEmpty());
    const QByteArray pem = derToPem(der);
    EXPECT_TRUE(pem.startsWith("-----BEGIN CERTIFICATE-----\n"));
    // Without -in, openssl x509 reads standard input, where pem is fed. Getting the same DER bytes
    // back shows that the PEM holds the whole certificate, not just the right first line.
    const ProcessResult back = runProgram(QStringLiteral("openssl"), { "x509", "-outform", "DER" }, pem);
    EXPECT_EQ(back.standardOutput, der);

    SyslogCapture capture;
    EXPECT_TRUE(derToPem(QByteArray("not a certificate")).isEmpty());
    EXPECT_TRUE(allRecords(capture).contains("[WARN]: Конвертация DER сертификата в PEM. Не удалось прочитать сертификат [Ошибка]"));
}

// Text before, between and after the blocks is dropped. One block that never closes voids the
// whole bundle: the intact certificate in front of it is not returned either.
TEST(SplitPemChain, BlocksAndBrokenBundle)
{
    const QByteArray one = makeCertificate("PEM");
    const QByteArray two = makeCertificate("PEM");
    ASSERT_FALSE(one.isEmpty());
    const QList<QByteArray> blocks = splitPemChain("junk\n" + one + "between\n" + two + "tail");
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks.at(0), one);  // openssl ends the PEM with one line feed too
    EXPECT_EQ(blocks.at(1), two);
    EXPECT_TRUE(derToPem(QByteArray()).isEmpty());

    SyslogCapture capture;
    QByteArray broken = two;
    // Cutting from the end marker on leaves a block that opens but does not close. It starts right
    // after the first certificate, so the position in the log must be one.size().
    broken.truncate(broken.indexOf("-----END"));
    EXPECT_TRUE(splitPemChain(one + broken).isEmpty());
    EXPECT_TRUE(allRecords(capture).contains("Начало найдено на позиции " + QByteArray::number(one.size())));
    EXPECT_TRUE(splitPemChain("no markers").isEmpty());
}

TEST(IsPackageInstalled, RefusesEmptyAndOptionNamesAndIsNotFooledByShell)
{
    EXPECT_FALSE(isPackageInstalled(QString()));
    EXPECT_FALSE(isPackageInstalled(QStringLiteral("-l")));
    // Had a shell read this name, touch would have left the file checked next, and the echoed "ii"
    // could have passed for dpkg's mark of an installed package.
    EXPECT_FALSE(isPackageInstalled(QStringLiteral("x; touch /tmp/dv-pkg-pwned; echo ii")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/dv-pkg-pwned")));
    // The positive check needs a real package database; coreutils is an essential package on dpkg
    // systems, so it can be counted on there.
    if (osIsNotRedOsOrAlt() && QFile::exists(QStringLiteral("/usr/bin/dpkg"))) {
        EXPECT_TRUE(isPackageInstalled(QStringLiteral("coreutils")));
        EXPECT_FALSE(isPackageInstalled(QStringLiteral("dv-no-such-package")));
    }
}

// PKEXEC_UID decides alone once set, even when SUDO_USER names a real user.
TEST(InvokingUser, PkexecUidWinsOverSudoUser)
{
    // The list depends on the machine and may be empty. Then root fills SUDO_USER, and the check
    // that a name is resolved is skipped below.
    const QList<UserInfo> users = localUsers();
    qputenv("SUDO_USER", users.isEmpty() ? QByteArray("root") : users.first().name.toUtf8());
    // This uid is above 2147483647, the largest signed 32-bit value, and is expected to match no
    // account. The answer must then be an empty user with uid 0, with no fallback to SUDO_USER.
    qputenv("PKEXEC_UID", "4000000000");
    EXPECT_TRUE(invokingUser().name.isEmpty());
    EXPECT_EQ(invokingUser().uid, 0);
    qunsetenv("PKEXEC_UID");
    if (!users.isEmpty()) {
        EXPECT_EQ(invokingUser().name, users.first().name);
    }
    qunsetenv("SUDO_USER");
    EXPECT_TRUE(invokingUser().name.isEmpty());
}

// With both variables gone there is no user to open the link for. The absent "[Начало]" record
// shows that the refusal comes before the work is logged as begun.
TEST(OpenExternalLink, RefusesWithoutInvokingUser)
{
    qunsetenv("PKEXEC_UID");
    qunsetenv("SUDO_USER");
    SyslogCapture capture;
    EXPECT_THROW(openExternalLink(QStringLiteral("https://example.com")), DVException);
    EXPECT_FALSE(allRecords(capture).contains("[Начало]"));
}

#ifdef DV_TRANSLATIONS_DIR
// The refusal the wizard shows, in the English catalogue's words.
TEST(OpenExternalLink, RefusalIsTranslated)
{
    qunsetenv("PKEXEC_UID");
    qunsetenv("SUDO_USER");
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral("qz2FALocal_en"), QStringLiteral(DV_TRANSLATIONS_DIR)));
    // Must be in place before the call, since the message is translated by the time it is caught.
    // It is taken out again below so that later tests see the source texts.
    QCoreApplication::installTranslator(&english);
    QString message;
    try {
        openExternalLink(QStringLiteral("https://example.com"));
    } catch (const DVException& e) {
        message = e.message;
    }
    QCoreApplication::removeTranslator(&english);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Opening the external link https://example.com."))) << message.toStdString();
}
#endif

// These answers differ between machines, so the checks compare with geteuid or ask only for a
// non-empty result. For an unknown user passwordExpiry gives -1.
TEST(SystemQueries, Basics)
{
    EXPECT_EQ(isRoot(), geteuid() == 0);
    EXPECT_FALSE(localHostName().isEmpty());
    EXPECT_FALSE(systemLocaleName().isEmpty());
    EXPECT_EQ(runOpenssl({ QStringLiteral("version") }).exitCode, 0);
    EXPECT_EQ(passwordExpiry(QStringLiteral("no-such-user-dv")), -1);
}

} // namespace

namespace {

// The translations themselves come with the configurator's resources; here
// only the bookkeeping: one translator, the flag from the locale, toggling.
TEST(Translator, InstallOnceThenToggle)
{
    installTranslator();
    QTranslator* translator = GlobalVals::instance()->translator();
    ASSERT_NE(translator, nullptr);
    const bool english = GlobalVals::instance()->languageIsEnglish();
    // Any locale but ru_RU counts as English, the plain C locale included.
    EXPECT_EQ(english, systemLocaleName() != QLatin1String("ru_RU"));
    installTranslator();
    EXPECT_EQ(GlobalVals::instance()->translator(), translator);

    switchLanguage();
    EXPECT_EQ(GlobalVals::instance()->languageIsEnglish(), !english);
    // The second switch also puts the language back as it was, so the test leaves no change behind
    // for others in the process.
    switchLanguage();
    EXPECT_EQ(GlobalVals::instance()->languageIsEnglish(), english);
    EXPECT_EQ(GlobalVals::instance()->translator(), translator);
}

} // namespace
