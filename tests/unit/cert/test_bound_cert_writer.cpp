// The bound-certificate writer against real accounts, their homes and the
// openssl command: adds accounts and writes /usr/local/etc, so it runs only
// in dv-sandbox.
#include "cert_fixtures.h"

#include "bound_cert_writer.h"
#include "dvexception.h"
#include "global_vals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the exit code, or -1 when the program did not start, crashed or ran longer than 60
// seconds. Arguments go to the program as they are, without a shell, so blanks and quotes in them
// need no escaping.
int run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return -1;
    // Reached only after the program ended, so on a timeout the caller's buffer keeps its old
    // content.
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A missing file and an empty one both give empty bytes, and links are followed. Tests that need
// to tell these apart use lstatOf or QFileInfo.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the file or truncates it, as the test's own account; the parent directory has to exist.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Takes the bare fixture name: "user" reads user.der.
QByteArray fixtureDer(const QString& name)
{
    return readAll(certFixture(name + QStringLiteral(".der")));
}

// What "openssl x509 -inform der -outform pem" makes of the bytes.
QByteArray opensslPem(const QString& name)
{
    // The exit code is not looked at, so a failed conversion gives empty bytes. A caller has to
    // rule that out before comparing, or two empty results would count as equal.
    QByteArray pem;
    run(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("der"),
                                    QStringLiteral("-in"), certFixture(name + QStringLiteral(".der")),
                                    QStringLiteral("-outform"), QStringLiteral("pem")},
        &pem);
    return pem;
}

// The ids are those of the home directory as useradd made it, and later checks compare the owner
// of bound files with them.
struct Account {
    QString name;
    QString home;
    uid_t uid = 0;
    gid_t gid = 0;
};

// A new account; each name once per run. home may hold blanks and shell
// characters.
Account addAccount(const QString& name, const QString& home = QString())
{
    // Without an explicit home the usual /home/<name> is named, so -d can be passed in both cases.
    const QString dir = home.isEmpty() ? QStringLiteral("/home/") + name : home;
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. After a
    // failure here the test goes on with whatever ids stat finds.
    EXPECT_EQ(run(QStringLiteral("useradd"), {QStringLiteral("-m"), QStringLiteral("-d"), dir, name}), 0) << name.toStdString();
    struct stat info = {};
    EXPECT_EQ(::stat(QFile::encodeName(dir).constData(), &info), 0);
    return {name, dir, info.st_uid, info.st_gid};
}

// Looks at the entry itself, so a planted link is seen as a link. When lstat fails the structure
// stays zeroed, and a mode of 0 is neither a regular file nor a directory.
struct stat lstatOf(const QString& path)
{
    struct stat info = {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Opens the cache anew at each call, so that a test sees the state after the latest bind or
// unbind. An absent entry reads as an empty string; cacheHas tells the two apart.
QString cachedValue(const QString& user)
{
    QSettings cache(authLocalCachePath(), QSettings::IniFormat);
    return cache.value(user).toString();
}

bool cacheHas(const QString& user)
{
    QSettings cache(authLocalCachePath(), QSettings::IniFormat);
    return cache.contains(user);
}

QString boundFile(const Account& account)
{
    return account.home + QStringLiteral("/.eid/authorized_certificates");
}

// Only DVException is turned into text; another exception type passes through and fails the test.
// The fixed text for "nothing thrown" lets one comparison check both that the call threw and what
// it said.
QString thrownMessage(const std::function<void()>& call)
{
    try {
        call();
    } catch (const DVException& e) {
        return e.message;
    }
    return QStringLiteral("<nothing thrown>");
}

class BoundCertWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no account is added
        // without fixtures.
        ASSERT_FALSE(certFixtureDir().isEmpty());
        detectOs();
    }
};

// The file is compared byte for byte with the output of the openssl command, then owner, group and
// modes are checked, because the writer runs as root but the result has to belong to the account.
TEST_F(BoundCertWriterTest, BindWritesOpensslPemWithOwnerModesAndCacheAndReplacesIt)
{
    // A home whose path a shell would split and expand.
    const Account account = addAccount(QStringLiteral("dvbind"), QStringLiteral("/home/dv bind $(touch x);'q'"));
    BoundCertWriter writer(account.name);
    EXPECT_EQ(writer.filePath(), boundFile(account));

    const QString fingerprint = writer.bind(fixtureDer(QStringLiteral("user")), QStringLiteral("42"));
    const QByteArray expected = opensslPem(QStringLiteral("user"));
    // Guards the next comparison: a missing openssl would give empty bytes, and they would equal
    // an unreadable bound file.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(readAll(boundFile(account)), expected);
    EXPECT_EQ(fingerprint, expectedSha1(QStringLiteral("user")));
    EXPECT_EQ(cachedValue(account.name), expectedSha1(QStringLiteral("user")));

    const struct stat dir = lstatOf(account.home + QStringLiteral("/.eid"));
    EXPECT_TRUE(S_ISDIR(dir.st_mode));
    // The mask 07777 drops the file type but keeps the setuid, setgid and sticky bits, so a stray
    // special bit fails the check too.
    EXPECT_EQ(dir.st_mode & 07777, 0755u);
    EXPECT_EQ(dir.st_uid, account.uid);
    EXPECT_EQ(dir.st_gid, account.gid);
    const struct stat file = lstatOf(boundFile(account));
    EXPECT_TRUE(S_ISREG(file.st_mode));
    EXPECT_EQ(file.st_mode & 07777, 0644u);
    EXPECT_EQ(file.st_uid, account.uid);
    EXPECT_EQ(file.st_gid, account.gid);
    // The home path contains $(touch x). A shell expanding it would leave x in the current
    // directory, which is where this relative path looks.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("x"))) << "nothing ran through a shell";

    // A second binding replaces the file whole, and the cache value; a
    // directory with a wrong mode gets 0755 again.
    ASSERT_EQ(::chmod(QFile::encodeName(account.home + QStringLiteral("/.eid")).constData(), 0700), 0);
    // A different certificate is used so that leftovers of the first file or its cached
    // fingerprint could not pass for the new ones.
    writer.bind(fixtureDer(QStringLiteral("gost")), QStringLiteral("43"));
    EXPECT_EQ(readAll(boundFile(account)), opensslPem(QStringLiteral("gost")));
    EXPECT_EQ(cachedValue(account.name), expectedSha1(QStringLiteral("gost")));
    EXPECT_EQ(lstatOf(account.home + QStringLiteral("/.eid")).st_mode & 07777, 0755u);
    // Hidden entries are listed as well, since a temporary file may begin with a dot.
    EXPECT_EQ(QDir(account.home + QStringLiteral("/.eid")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("authorized_certificates")})
        << "no temporary file left behind";
}

// Three things stand where the account's .eid directory should be: a link to a directory of root,
// a plain file, and a directory owned by another account. Both bind and unbind have to refuse each
// of them.
TEST_F(BoundCertWriterTest, RefusesWhatIsNotTheAccountsOwnAndTouchesNothingThere)
{
    QTemporaryDir victim;
    const QString victimFile = victim.filePath(QStringLiteral("authorized_certificates"));
    ASSERT_TRUE(writeFile(victimFile, "root's own file\n"));
    const Account other = addAccount(QStringLiteral("dvother"));

    const struct Case {
        const char* name;
        // The lambdas capture victim and other by reference, so both are declared before the table
        // and outlive it.
        std::function<void(const Account&)> plant;
    } cases[] = {
        {"dvlinkeid", [&](const Account& a) { QFile::link(victim.path(), a.home + QStringLiteral("/.eid")); }},
        {"dvfileeid",
         [&](const Account& a) {
             QFile file(a.home + QStringLiteral("/.eid"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
        {"dvforeign",
         [&](const Account& a) {
             const QByteArray dir = QFile::encodeName(a.home + QStringLiteral("/.eid"));
             ASSERT_EQ(::mkdir(dir.constData(), 0755), 0);
             // Mode and type are right here; the owner alone is wrong, so this case fails only on
             // the ownership check.
             ASSERT_EQ(::chown(dir.constData(), other.uid, other.gid), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh account for each case keeps one case's plant and cache state out of the next.
        const Account account = addAccount(QString::fromLatin1(c.name));
        c.plant(account);
        // For the link case this records the link itself; its target is checked after the loop.
        const struct stat before = lstatOf(account.home + QStringLiteral("/.eid"));
        BoundCertWriter writer(account.name);
        // The message names the .eid directory and not the file in it, so the refusal concerns the
        // directory.
        EXPECT_EQ(thrownMessage([&] { writer.bind(fixtureDer(QStringLiteral("user")), QStringLiteral("42")); }),
                  QStringLiteral("Нет доступа к ресурсу: ") + account.home + QStringLiteral("/.eid"));
        const struct stat after = lstatOf(account.home + QStringLiteral("/.eid"));
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_FALSE(cacheHas(account.name));
        // Failed and not NotBound: an untrustworthy directory must not be reported as if no
        // certificate were bound.
        EXPECT_EQ(writer.unbind(), BoundCertWriter::Removal::Failed);
    }
    EXPECT_EQ(readAll(victimFile), QByteArray("root's own file\n"));
    // The target directory was made by root. Another owner here would mean that a chown went
    // through the link.
    EXPECT_EQ(lstatOf(victim.path()).st_uid, 0u);
}

// Here the directory is the account's own and just the file name is a link, which bind may
// replace, in contrast to a linked directory, which it refuses.
TEST_F(BoundCertWriterTest, ALinkedBoundFileIsReplacedNotFollowed)
{
    QTemporaryDir victim;
    const QString victimFile = victim.filePath(QStringLiteral("shadow"));
    ASSERT_TRUE(writeFile(victimFile, "secret\n"));
    const Account account = addAccount(QStringLiteral("dvlinkfile"));
    ASSERT_TRUE(QDir().mkpath(account.home + QStringLiteral("/.eid")));
    // mkpath ran as root, so the directory is handed to the account; the link is then the one
    // unusual thing the writer meets.
    ASSERT_EQ(::chown(QFile::encodeName(account.home + QStringLiteral("/.eid")).constData(), account.uid, account.gid), 0);
    ASSERT_TRUE(QFile::link(victimFile, boundFile(account)));
    const struct stat victimBefore = lstatOf(victimFile);

    BoundCertWriter(account.name).bind(fixtureDer(QStringLiteral("user")), QStringLiteral("42"));
    // lstat does not follow links, so a regular file here proves that the name no longer is one.
    EXPECT_TRUE(S_ISREG(lstatOf(boundFile(account)).st_mode));
    EXPECT_EQ(readAll(boundFile(account)), opensslPem(QStringLiteral("user")));
    EXPECT_EQ(readAll(victimFile), QByteArray("secret\n"));
    // Owner and mode are compared too, because a chown or chmod through the link would leave the
    // content unchanged.
    EXPECT_EQ(lstatOf(victimFile).st_uid, victimBefore.st_uid);
    EXPECT_EQ(lstatOf(victimFile).st_mode, victimBefore.st_mode);

    // Unbinding a link removes the link, never its target.
    ASSERT_TRUE(QFile::remove(boundFile(account)));
    // The binding above turned the name into a regular file, so the link has to be planted again
    // for unbind.
    ASSERT_TRUE(QFile::link(victimFile, boundFile(account)));
    EXPECT_EQ(BoundCertWriter(account.name).unbind(), BoundCertWriter::Removal::Removed);
    // isSymLink looks at the entry itself, so a link left in place would be noticed.
    EXPECT_FALSE(QFileInfo(boundFile(account)).isSymLink());
    EXPECT_EQ(readAll(victimFile), QByteArray("secret\n"));
}

// The constructor itself refuses unknown names, before there is a writer to call. For a known
// account the failure comes from bind instead.
TEST_F(BoundCertWriterTest, UnknownUserAndUnreadableCertificateCreateNothing)
{
    EXPECT_EQ(thrownMessage([] { BoundCertWriter writer(QStringLiteral("dv-no-such-user")); }),
              QStringLiteral("Пользователь не существует: dv-no-such-user"));
    EXPECT_EQ(thrownMessage([] { BoundCertWriter writer(QStringLiteral("root")); }),
              QStringLiteral("Пользователь не существует: root"))
        << "root is not among the local users";

    // An id missing from the token's list gives no bytes: openssl refuses
    // them and the account's home stays as it was.
    const Account account = addAccount(QStringLiteral("dvnocert"));
    BoundCertWriter writer(account.name);
    const QString message = thrownMessage([&] { writer.bind(QByteArray(), QStringLiteral("77")); });
    // The wording comes from the openssl command and varies with its version, so the test asks
    // only for some text.
    EXPECT_NE(message, QStringLiteral("<nothing thrown>"));
    EXPECT_FALSE(message.trimmed().isEmpty());
    // A failed conversion leaves no .eid directory behind, so bind must not leave one for input
    // that openssl refuses.
    EXPECT_FALSE(QFileInfo::exists(account.home + QStringLiteral("/.eid")));
    EXPECT_FALSE(cacheHas(account.name));
    // With no directory at all unbind reports that nothing was bound, which is not a failure.
    EXPECT_EQ(writer.unbind(), BoundCertWriter::Removal::NotBound);
}

TEST_F(BoundCertWriterTest, AConversionThatDoesNotEndIsKilledAndReportedAsTimedOut)
{
    const Account account = addAccount(QStringLiteral("dvslow"));
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString pidFile = bin.filePath(QStringLiteral("pid"));
    {
        QFile fake(bin.filePath(QStringLiteral("openssl")));
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        // The shell writes its own process id and then exec turns that same process into sleep.
        // The id in the file is therefore that of the process that has to be stopped.
        fake.write(QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec sleep 30\n").arg(pidFile).toUtf8());
        // Closing flushes the script and ends the write access; Linux refuses to execute a file
        // that is still open for writing.
        fake.close();
        ASSERT_TRUE(fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    // The old PATH stays behind the new directory, because the script itself still needs to find
    // sleep.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    GlobalVals::instance()->setProcessTimeoutMsecs(300);

    BoundCertWriter writer(account.name);
    // The message is only stored here. PATH and the timeout apply to the whole process and are
    // restored before any check that could leave the test early.
    const QString message = thrownMessage([&] { writer.bind(fixtureDer(QStringLiteral("user")), QStringLiteral("42")); });

    qputenv("PATH", path);
    GlobalVals::instance()->setProcessTimeoutMsecs(GlobalVals::kDefaultProcessTimeoutMsecs);
    // The command line goes on with an input path the test does not know, so only the beginning
    // and the end of the message are compared.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Превышено время выполнения команды openssl x509 -inform der -in ")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral(" [Ошибка]")));
    EXPECT_FALSE(QFileInfo::exists(boundFile(account)));
    EXPECT_FALSE(cacheHas(account.name));
    const QByteArray pid = readAll(pidFile).trimmed();
    ASSERT_FALSE(pid.isEmpty());
    // A killed process keeps its /proc entry until its parent has waited for it, so this asks for
    // both the kill and the wait.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid))) << "the conversion was stopped";
}

// A second unbind in a row is no error: it finds the directory without a file and reports
// NotBound.
TEST_F(BoundCertWriterTest, UnbindRemovesFileAndCacheEntryAndKeepsTheDirectory)
{
    const Account account = addAccount(QStringLiteral("dvunbind"));
    BoundCertWriter writer(account.name);
    writer.bind(fixtureDer(QStringLiteral("user")), QStringLiteral("42"));
    ASSERT_TRUE(cacheHas(account.name));

    EXPECT_EQ(writer.unbind(), BoundCertWriter::Removal::Removed);
    EXPECT_FALSE(QFileInfo::exists(boundFile(account)));
    EXPECT_TRUE(QFileInfo(account.home + QStringLiteral("/.eid")).isDir());
    EXPECT_FALSE(cacheHas(account.name));
    EXPECT_EQ(writer.unbind(), BoundCertWriter::Removal::NotBound);
}

} // namespace
