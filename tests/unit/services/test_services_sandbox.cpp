// Accounts, groups, passwords and system files, for real, inside dv-sandbox.
#include "commondata.h"
#include "dvexception.h"
#include "qzdrovak_config.h"
#include "qzdrovakdaemon_config.h"
#include "sandbox_guard.h"
#include "syslog_capture.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>

#include <crypt.h>
#include <shadow.h>
#include <sys/stat.h>

namespace {

const QString kPlainUser = QStringLiteral("dvuser");
const QString kCyrillicUser = QStringLiteral("пользователь");
// A domain-style name full of shell syntax: it must reach the tools as data.
// (User names are limited to 32 bytes.)
const QString kNastyUser = QStringLiteral("dv$(touch /tmp/dvp);x@corp.ex");
const QString kPinGroup = QStringLiteral("qz_local_pin");
const QString kPassGroup = QStringLiteral("qz_local_pass");
const QString kCyrillicGroup = QStringLiteral("группа");

// A failed ASSERT returns from this helper only: the test is marked as failed, but its next lines
// still run. ASSERT also needs the function to return void.
void sh(const QString& command)
{
    const CommandResult r = runCommand(QStringLiteral("bash"), { QStringLiteral("-c"), command });
    ASSERT_TRUE(r.succeeded()) << qPrintable(command) << ": " << qPrintable(r.output);
}


// Puts a recorder in place of a system program: a private tmpfs over
// /usr/local/bin, which lies before /usr/bin in PATH (also the PATH su sets).
// The mount lives only in the sandbox's namespace.
void fakeProgram(const QString& name, const QString& body)
{
    // One mount serves the whole process: a second tmpfs over the same directory would hide the
    // programs already put there.
    static bool mounted = false;
    if (!mounted) {
        // The directory for the recordings is writable by everyone because a fake may run as an
        // ordinary user, as xdg-open does below.
        sh(QStringLiteral("mount -t tmpfs dv-bin /usr/local/bin && mkdir -m 1777 -p /tmp/dv-fake"));
        mounted = true;
    }
    const QString path = QStringLiteral("/usr/local/bin/") + name;
    ASSERT_TRUE(writeAll(path, "#!/bin/sh\n" + body.toUtf8() + "\n"));
    // Others need both rights: a script is read by its interpreter, so the execute bit alone would
    // not let another user run it.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
}

QByteArray shadowHash(const QString& user)
{
    const spwd* entry = getspnam(user.toUtf8().constData());
    // The entry lies in static storage that the next getspnam call overwrites, so the hash is
    // copied out. An unknown user gives an empty array.
    return entry ? QByteArray(entry->sp_pwdp) : QByteArray();
}

class Accounts : public ::testing::Test
{
protected:
    // Runs once for the suite, so changes made by one test stay for those after it.
    // GroupsOfEveryKindOfName needs the memberships that RemoveFromGroupsHandsNamesOverIntact
    // later takes away.
    static void SetUpTestSuite()
    {
        // groupadd refuses non-ASCII names; the group databases take them.
        sh(QStringLiteral("groupadd -f qz_local_pin && groupadd -f qz_local_pass && echo 'группа:x:2600:' >> /etc/group"
                          " && echo 'группа:!::' >> /etc/gshadow"));
        // The uids are fixed because later tests look for them: 1500 is handed over in PKEXEC_UID,
        // and 1501 is expected as the owner of a home.
        sh(QStringLiteral("useradd -m -u 1500 dvuser && useradd --badname -m -u 1501 пользователь"));
        sh(QStringLiteral("useradd --badname -m -u 1502 ") + shellQuote(kNastyUser));
        // These two lie on either side of 500, where ordinary accounts begin on ALT, so the list
        // of local users can be checked right at that limit.
        sh(QStringLiteral("useradd -M -d /home/u499 -u 499 u499 && useradd -M -d /home/u500 -u 500 u500"));
        for (const QString& user : { kPlainUser, kCyrillicUser, kNastyUser })
            sh(QStringLiteral("gpasswd -a %1 qz_local_pin && gpasswd -a %1 qz_local_pass && gpasswd -a %1 группа").arg(shellQuote(user)));
    }
};

TEST_F(Accounts, GroupsOfEveryKindOfName)
{
    for (const QString& user : { kPlainUser, kCyrillicUser, kNastyUser }) {
        const QStringList groups = userGroupsByName(user);
        EXPECT_TRUE(groups.contains(kPinGroup)) << qPrintable(user);
        EXPECT_TRUE(groups.contains(kCyrillicGroup)) << qPrintable(user) << qPrintable(groups.join(','));
        // The primary group is recorded in the user's passwd entry and not in a member list, so
        // reading the member lists alone would miss it.
        EXPECT_TRUE(groups.contains(user)) << "own primary group of " << qPrintable(user);
        EXPECT_TRUE(isInLocalPinGroup(user)) << qPrintable(user);
    }
    // The file would exist if a shell had run the $(...) in the third user's name.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/dvp")));
}

TEST_F(Accounts, RemoveFromGroupsHandsNamesOverIntact)
{
    removeUserFromGroup(kNastyUser, { kPinGroup, kCyrillicGroup });
    const QStringList groups = userGroupsByName(kNastyUser);
    EXPECT_FALSE(groups.contains(kPinGroup));
    EXPECT_FALSE(groups.contains(kCyrillicGroup));
    EXPECT_TRUE(groups.contains(kPassGroup));
    EXPECT_FALSE(isInLocalPinGroup(kNastyUser));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/dvp")));

    // A name that gpasswd would read as an option is refused outright.
    const QByteArray groupFile = readAll(QStringLiteral("/etc/group"));
    removeUserFromGroup(QStringLiteral("-r"), { kPassGroup });
    EXPECT_EQ(readAll(QStringLiteral("/etc/group")), groupFile);

    // Names one group only, to show that the user's other memberships are left alone.
    removeUserFromGroup(kCyrillicUser, { kPassGroup });
    EXPECT_FALSE(userGroupsByName(kCyrillicUser).contains(kPassGroup));
    EXPECT_TRUE(userGroupsByName(kCyrillicUser).contains(kPinGroup));
}

TEST_F(Accounts, PasswordExpiry)
{
    sh(QStringLiteral("chage -M 42 ") + shellQuote(kCyrillicUser));
    SyslogCapture capture;
    // The result is the maximum password age in days that chage -M has just set, not the number of
    // days left.
    EXPECT_EQ(passwordExpiry(kCyrillicUser), 42);
    EXPECT_EQ(capture.records().value(0).second, QByteArray("[INFO]: Получение срока действия пароля [Успех] "));
    // An unknown user gives -1 and a warning in the log, not an exception.
    EXPECT_EQ(passwordExpiry(QStringLiteral("dv-nobody-here")), -1);
    EXPECT_EQ(capture.records().value(1).second, QByteArray("[WARN]: Не удалось получить срок действия пароля "));
}

// The password travels on chpasswd's standard input only; the shadow entry
// then verifies against it.
TEST_F(Accounts, PasswordOnStandardInput)
{
    const QString password = QStringLiteral("Pa$$ w0rd;'`\"ё");
    // Kept so that the test can tell a new hash from one that was there before.
    const QByteArray before = shadowHash(kPlainUser);
    SyslogCapture capture;
    const CommandResult r = runCommand(QStringLiteral("chpasswd"), {}, (kPlainUser + QLatin1Char(':') + password + QLatin1Char('\n')).toUtf8());
    ASSERT_TRUE(r.succeeded()) << qPrintable(r.output);
    const QByteArray after = shadowHash(kPlainUser);
    EXPECT_NE(after, before);
    // crypt_r needs its work area zeroed before the first use.
    crypt_data data {};
    // The stored hash begins with its method and salt, so it serves as the setting: hashing the
    // right password with it gives the same string again.
    EXPECT_EQ(QByteArray(crypt_r(password.toUtf8().constData(), after.constData(), &data)), after);
    for (const auto& record : capture.records())
        EXPECT_FALSE(record.second.contains(password.toUtf8()));
}

TEST_F(Accounts, LocalUsersFollowTheDistribution)
{
    const QMap<QString, GlobalVals::OS_Types> expectedOs {
        { "alt", GlobalVals::Alt }, { "astra", GlobalVals::Astra }, { "astra-orel", GlobalVals::Astra }, { "redos72", GlobalVals::RedOS },
        { "redos73", GlobalVals::RedOS }, { "rosa", GlobalVals::Rosa }, { "osnova", GlobalVals::OSnova }, { "ubuntu", GlobalVals::Ubuntu },
        { "unknown", GlobalVals::UnknownOS },
    };
    // QMap::value returns a default-constructed type for a name not in the map, so an unlisted
    // distribution has to stop here instead of being compared with that.
    ASSERT_TRUE(expectedOs.contains(sandboxDistro())) << qPrintable(sandboxDistro());
    EXPECT_EQ(osType(), expectedOs.value(sandboxDistro()));

    QStringList names;
    for (const UserInfo& user : localUsers())
        names.append(user.name);
    EXPECT_TRUE(names.contains(kPlainUser));
    EXPECT_TRUE(names.contains(kCyrillicUser));
    EXPECT_FALSE(names.contains(QStringLiteral("root")));
    EXPECT_FALSE(names.contains(QStringLiteral("nobody")));
    EXPECT_FALSE(names.contains(QStringLiteral("u499")));
    // Uid 500 is an ordinary account on ALT and a system one elsewhere, so the same user must be
    // listed there and left out on the other distributions.
    EXPECT_EQ(names.contains(QStringLiteral("u500")), osType() == GlobalVals::Alt) << qPrintable(names.join(','));
}

TEST_F(Accounts, InvokingUserFromSudoOrPkexec)
{
    qputenv("SUDO_USER", kCyrillicUser.toUtf8());
    EXPECT_EQ(invokingUser().name, kCyrillicUser);
    // SUDO_USER is still set to the Cyrillic user, so the result also shows that PKEXEC_UID takes
    // precedence: 1500 leads to dvuser.
    qputenv("PKEXEC_UID", "1500");
    EXPECT_EQ(invokingUser().name, kPlainUser);
    EXPECT_EQ(invokingUser().home, QStringLiteral("/home/dvuser"));
    // The environment belongs to the whole process, so both variables are removed before other
    // tests ask for the invoking user.
    qunsetenv("PKEXEC_UID");
    qunsetenv("SUDO_USER");
}

TEST_F(Accounts, FileOwnerOfAHome)
{
    const UserInfo owner = fileOwner(QStringLiteral("/home/") + kCyrillicUser);
    EXPECT_EQ(owner.name, kCyrillicUser);
    EXPECT_EQ(owner.uid, 1501);
}

TEST_F(Accounts, OpenExternalLinkAsInvokingUser)
{
    // The fake notes the user it runs as and its first argument. id ends its line with a newline
    // and printf %s adds none, hence the newline in only one of the expected values.
    fakeProgram(QStringLiteral("xdg-open"), QStringLiteral("id -un > /tmp/dv-fake/user\nprintf %s \"$1\" > /tmp/dv-fake/url\nexit 0"));
    const QString url = QStringLiteral("https://example.com/a?b=1&c=$(touch /tmp/dv-url-pwned)';x `id` \"q\"");
    qputenv("SUDO_USER", kPlainUser.toUtf8());
    openExternalLink(url);
    // Read as soon as the call returns, so openExternalLink has to wait until the opener has
    // ended.
    EXPECT_EQ(readAll(QStringLiteral("/tmp/dv-fake/url")), url.toUtf8());
    EXPECT_EQ(readAll(QStringLiteral("/tmp/dv-fake/user")), QByteArray("dvuser\n"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/dv-url-pwned")));

    // Replaces the fake at the same path; its non-zero exit code must reach the caller as an
    // exception.
    fakeProgram(QStringLiteral("xdg-open"), QStringLiteral("exit 3"));
    EXPECT_THROW(openExternalLink(QStringLiteral("https://example.com")), DVException);
    qunsetenv("SUDO_USER");
}

// rpm on the RED family and ALT, dpkg everywhere else; the name reaches
// the tool as one intact argument.
TEST(SystemTools, PackageQueryFollowsTheDistribution)
{
    const bool rpmFamily = osType() == GlobalVals::RedOS || osType() == GlobalVals::Alt;
    // Writes each argument followed by a bar, so a name split at its blank would show as an extra
    // bar. The expected record is the flag, a bar, the whole name and a bar.
    const QString record = QStringLiteral("for a; do printf '%s|' \"$a\"; done > /tmp/dv-fake/%1\n");
    // Both tools are faked, whatever the distribution, so that a call to the wrong one leaves a
    // file that the check below finds.
    fakeProgram(QStringLiteral("rpm"), record.arg(QStringLiteral("rpm")) + QStringLiteral("echo pkg-1.0"));
    fakeProgram(QStringLiteral("dpkg"), record.arg(QStringLiteral("dpkg")) + QStringLiteral("echo 'ii  pkg 1.0'"));
    const QString name = QStringLiteral("pkg $(touch /tmp/dvp2);'x'");
    EXPECT_TRUE(isPackageInstalled(name));
    const QString tool = rpmFamily ? QStringLiteral("rpm") : QStringLiteral("dpkg");
    const QString flag = rpmFamily ? QStringLiteral("-qa") : QStringLiteral("-l");
    EXPECT_EQ(QString::fromUtf8(readAll(QStringLiteral("/tmp/dv-fake/") + tool)), flag + QLatin1Char('|') + name + QLatin1Char('|'));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/dv-fake/") + (rpmFamily ? QStringLiteral("dpkg") : QStringLiteral("rpm"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/dvp2")));
}

TEST(SystemTools, DomainNameLowerCased)
{
    // The sandbox's host name resolves only once /etc/hosts (a copy) names it.
    sh(QStringLiteral("echo '127.0.1.1 WS-TEST.EXAMPLE.COM WS-TEST' >> /etc/hosts && hostname WS-TEST.EXAMPLE.COM"));
    // The domain is what follows the first dot of the full host name, in lower case:
    // WS-TEST.EXAMPLE.COM gives example.com.
    EXPECT_EQ(getDomainName(), QStringLiteral("example.com"));
    sh(QStringLiteral("hostname solo"));
    // A host name without a dot has no domain part, and the result is empty.
    EXPECT_EQ(getDomainName(), QString());
}

TEST(SystemTools, RestartDaemonUsesSystemctl)
{
    QzdrovakDaemonConfig config(QStringLiteral("/usr/local/etc/qzdrovak/qzdrovakd.conf"));
    const CommandResult result = config.restartDaemon();
    EXPECT_TRUE(result.succeeded());
    // The newline ends the match at the unit's name, so a call for a unit with a longer name would
    // not pass.
    EXPECT_TRUE(readAll(qEnvironmentVariable("DV_SANDBOX_LOG")).contains("systemctl restart qzdrovakd\n"));
}

TEST(SettingsFiles, RealPathsCreatedWithSafeModes)
{
    // The folder goes first so that the code under test creates both it and the files; otherwise
    // the modes checked below could be those of files made earlier.
    QDir(QStringLiteral("/usr/local/etc/qzdrovak")).removeRecursively();
    {
        // The inner block ends this object before the file is read again, so the server checked
        // below comes from the disk through a new object.
        QzdrovakConfig config(QStringLiteral("/usr/local/etc/qzdrovak/qzdrovak.conf"));
        config.setServer(QStringLiteral("updates.example.com:13131"));
        ASSERT_TRUE(config.save());
    }
    struct stat info {};
    ASSERT_EQ(::stat("/usr/local/etc/qzdrovak/qzdrovak.conf", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(QzdrovakConfig(QStringLiteral("/usr/local/etc/qzdrovak/qzdrovak.conf")).server(), QStringLiteral("updates.example.com:13131"));

    // Nothing is saved here: constructing the object and reading a value is enough to create the
    // file that stat finds below. The value is the default, 300000 ms or five minutes.
    QzdrovakDaemonConfig daemon(QStringLiteral("/usr/local/etc/qzdrovak/qzdrovakd.conf"));
    EXPECT_EQ(daemon.maxProcWaitForFinishedMsecs(), 300000);
    ASSERT_EQ(::stat("/usr/local/etc/qzdrovak/qzdrovakd.conf", &info), 0);
    // Unlike the 0600 file above, this one is readable by every user, though only its owner can
    // write it.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

} // namespace
