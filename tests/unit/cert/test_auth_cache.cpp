// Writes accounts and the bound-certificate cache: runs only in dv-sandbox.
#include "cert_fixtures.h"

#include "cert_info.h"
#include "global_vals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The 30 second limit covers the start and the run. A name that already exists makes useradd exit
// with a non-zero code, so a second run on the same system fails here.
bool addUser(const QString& name)
{
    QProcess useradd;
    useradd.start(QStringLiteral("useradd"), {QStringLiteral("-m"), name});
    return useradd.waitForFinished(30000) && useradd.exitCode() == 0;
}

// The directory and file are made by the test process and keep its ownership, unlike the files
// asUser creates. An earlier bound file is truncated.
bool bindCertificate(const QString& user, const QByteArray& content)
{
    const QString dir = QStringLiteral("/home/%1/.eid").arg(user);
    QFile file(dir + QStringLiteral("/authorized_certificates"));
    // The order matters: the directory has to exist before open can create the file in it.
    // Comparing the written count with the size turns a short write into a failure.
    return QDir().mkpath(dir) && file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// An unreadable fixture gives empty bytes, which bindCertificate still writes with success, so it
// shows up only when fingerprints are compared.
QByteArray fixtureBytes(const QString& name)
{
    QFile file(certFixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each account stands for one state: dvalice has a certificate and an outdated entry, dvbob an
// entry but no file, dvcarol a file without a certificate, dvdave a second certificate and no
// entry.
TEST(AuthLocalCache, BoundCertificatesAreFingerprintedOthersLeftAlone)
{
    ASSERT_FALSE(certFixtureDir().isEmpty());
    detectOs();
    for (const char* user : {"dvalice", "dvbob", "dvcarol", "dvdave"})
        ASSERT_TRUE(addUser(QString::fromLatin1(user))) << user;
    ASSERT_TRUE(bindCertificate(QStringLiteral("dvalice"), fixtureBytes(QStringLiteral("user.pem"))));
    ASSERT_TRUE(bindCertificate(QStringLiteral("dvcarol"), QByteArray("no certificate here\n")));
    ASSERT_TRUE(bindCertificate(QStringLiteral("dvdave"), fixtureBytes(QStringLiteral("gost.pem"))));
    {
        // The inner scope matters: QSettings writes its pending changes at the latest when it is
        // destroyed, so both entries are on disk before the refresh begins.
        QSettings cache(authLocalCachePath(), QSettings::IniFormat);
        cache.setValue(QStringLiteral("dvbob"), QStringLiteral("OLD"));
        cache.setValue(QStringLiteral("dvalice"), QStringLiteral("STALE"));
    }

    refreshAuthLocalCache();

    // Opened only after the refresh, so the values are read from what it left behind.
    QSettings cache(authLocalCachePath(), QSettings::IniFormat);
    EXPECT_EQ(cache.value(QStringLiteral("dvalice")).toString(), expectedSha1(QStringLiteral("user")));
    EXPECT_EQ(cache.value(QStringLiteral("dvdave")).toString(), expectedSha1(QStringLiteral("gost")));
    // A file without a readable certificate gives an empty value.
    EXPECT_TRUE(cache.contains(QStringLiteral("dvcarol")));
    // An absent key also reads as an empty string, which is why contains is checked as well.
    EXPECT_TRUE(cache.value(QStringLiteral("dvcarol")).toString().isEmpty());
    // No bound file: the entry stays as it was.
    EXPECT_EQ(cache.value(QStringLiteral("dvbob")).toString(), QStringLiteral("OLD"));
    EXPECT_FALSE(cache.contains(QStringLiteral("root")));
}

// A shell line run as the user, with the user's ids only.
bool asUser(const QString& user, const QString& line)
{
    QProcess shell;
    // setpriv passes the environment on, so without this HOME the shell would expand ~ to the home
    // of the test's own account.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/") + user);
    shell.setProcessEnvironment(environment);
    // The group is given by the user's name, so this relies on useradd having made a group of that
    // name. Clearing the supplementary groups keeps the caller's groups from widening the user's
    // access.
    shell.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=") + user, QStringLiteral("--regid=") + user,
                                            QStringLiteral("--clear-groups"), QStringLiteral("sh"), QStringLiteral("-c"),
                                            line});
    // The exit code means something only after a normal exit, hence the check of the status before
    // it.
    const bool done = shell.waitForFinished(30000) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
    // The failure is recorded here because only here is the shell's error text at hand; the
    // returned false lets the caller's ASSERT_TRUE end the test.
    if (!done)
        ADD_FAILURE() << line.toStdString() << ": " << shell.readAllStandardError().toStdString();
    return done;
}

// What users may put at their bound file's name while root fills the cache:
// a FIFO nobody writes to, a link to a root-only certificate, a huge file.
TEST(AuthLocalCache, WhatAUserPlantedIsRefusedUnreadAndHoldsNothingUp)
{
    ASSERT_FALSE(certFixtureDir().isEmpty());
    detectOs();
    for (const char* user : {"dvfifo", "dvlink", "dvhuge", "dvplain"})
        ASSERT_TRUE(addUser(QString::fromLatin1(user))) << user;
    // The target holds a real certificate on purpose: if the link were followed, dvlink would get
    // that fingerprint instead of an empty value.
    const QString secret = QStringLiteral("/usr/local/etc/qzdrovak/root-only.pem");
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fixtureBytes(QStringLiteral("user.pem")));
        // Mode 0600 keeps the file from dvlink, while root, which fills the cache, could still
        // read it.
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
    // The shells below run as ordinary users and need a copy they can read wherever the fixtures
    // are kept, hence /tmp and mode 0444. QFile::copy does not overwrite an existing file.
    QFile::copy(certFixture(QStringLiteral("user.pem")), QStringLiteral("/tmp/dv-user.pem"));
    QFile(QStringLiteral("/tmp/dv-user.pem")).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString fifo = QStringLiteral("/home/dvfifo/.eid/authorized_certificates");
    ASSERT_TRUE(asUser(QStringLiteral("dvfifo"), QStringLiteral("mkdir ~/.eid && mkfifo ~/.eid/authorized_certificates")));
    ASSERT_TRUE(asUser(QStringLiteral("dvlink"), QStringLiteral("mkdir ~/.eid && ln -s %1 ~/.eid/authorized_certificates").arg(secret)));
    // A certificate first, then 64 MiB: far more than one certificate.
    ASSERT_TRUE(asUser(QStringLiteral("dvhuge"), QStringLiteral("mkdir ~/.eid && cat /tmp/dv-user.pem > ~/.eid/authorized_certificates && "
                                                                "truncate -s 64M ~/.eid/authorized_certificates")));
    ASSERT_TRUE(asUser(QStringLiteral("dvplain"), QStringLiteral("mkdir ~/.eid && cat /tmp/dv-user.pem > ~/.eid/authorized_certificates")));

    // The refresh runs on its own thread so that this one can time it. Without the explicit launch
    // policy the call could be deferred until get, and the wait would never report it ready.
    std::future<void> filling = std::async(std::launch::async, [] { refreshAuthLocalCache(); });
    // A reader held by the FIFO would wait for good: the limit only ends
    // such a run, by giving the FIFO a writer that closes at once.
    const bool ended = filling.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
    if (!ended) {
        // O_NONBLOCK keeps this open from blocking in turn: with no reader on the FIFO it fails at
        // once, and writer is negative.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    // Waits for the thread to end and rethrows what the refresh threw, so the cache below is read
    // only once nobody writes it.
    filling.get();
    EXPECT_TRUE(ended) << "the set-up waited on a user's FIFO";

    QSettings cache(authLocalCachePath(), QSettings::IniFormat);
    EXPECT_EQ(cache.value(QStringLiteral("dvplain")).toString().toStdString(), expectedSha1(QStringLiteral("user")).toStdString())
        << "the user's own regular file is read";
    // A refused file is treated like one without a certificate: the key is there and its value is
    // empty.
    for (const char* user : {"dvfifo", "dvlink", "dvhuge"}) {
        EXPECT_TRUE(cache.contains(QString::fromLatin1(user))) << user;
        EXPECT_EQ(cache.value(QString::fromLatin1(user)).toString().toStdString(), "") << user;
    }
}

} // namespace
