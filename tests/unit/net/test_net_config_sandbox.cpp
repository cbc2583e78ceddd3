// sssd.conf and krb5.conf after the installer's set-up, compared byte for
// byte with golden files, with their backups and modes, on the distribution
// the sandbox was made from.

#include "global_vals.h"
#include "net_fakes.h"
#include "netinstaller.h"
#include "sandbox_guard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Runs the installer's two configuration writers against the real paths under /etc and reads the
// results back. Each test first puts a fixture in place through putSssdConf or putKrb5Conf, which
// also clear earlier backups, then calls the writer and compares content, modes and backup files.
// The domain kind travels through the GlobalVals singleton and the host name decides whether
// writeSssdConfig accepts the station, so both outlive a single test.
const QString kSssdConf = QStringLiteral("/etc/sssd/sssd.conf");
const QString kKrb5Conf = QStringLiteral("/etc/krb5.conf");
const QString kBackup = QStringLiteral(".qzdrovakbak");

QString fixture(const QString& name)
{
    return QStringLiteral(DV_FIXTURES_DIR) + "/net/" + name;
}

// Golden files differ only on RED OS 7.2, which gets no p11_uri line and
// the shorter service list.
QByteArray golden(const QString& name)
{
    // The variant is used only where it exists, so a golden file that is the same everywhere needs
    // no second copy: "sssd.conf.ad.pki" becomes "sssd.conf.ad.pki.redos72" on that system, or
    // falls back to the common file.
    const QString variant = fixture("golden/" + name + ".redos72");
    if (sandboxDistro() == QLatin1String("redos72") && QFileInfo::exists(variant))
        return readFileBytes(variant);
    return readFileBytes(fixture("golden/" + name));
}

// The mask drops the file type and keeps the permission and special bits. A failed stat gives -1,
// which no expected mode equals, so a missing file fails the comparison.
int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

void removeBackups(const QString& path)
{
    const QFileInfo info(path);
    QDir dir(info.absolutePath());
    // The pattern takes in both the one-time backup and the time-stamped copies. A leftover
    // one-time backup would be kept by the writer, and a leftover stamped copy would spoil the
    // count of one.
    const QStringList names = dir.entryList({ info.fileName() + ".qz*" }, QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        dir.remove(name);
}

QStringList timestampedBackups(const QString& path)
{
    const QFileInfo info(path);
    // Returns bare names without the directory, so a caller has to prepend it before opening a
    // file.
    return QDir(info.absolutePath()).entryList({ info.fileName() + ".qzbackup_*" }, QDir::Files);
}

void putSssdConf(const QString& fixtureName)
{
    QDir().mkpath("/etc/sssd");
    removeBackups(kSssdConf);
    writeFileBytes(kSssdConf, readFileBytes(fixture(fixtureName)));
    // This is the mode the writer has to carry over to the new file and its copies. A failed
    // ASSERT here marks the test as failed but returns only from this helper.
    ASSERT_EQ(::chmod(QFile::encodeName(kSssdConf).constData(), 0600), 0);
}

struct SssdCase {
    const char* name;
    const char* fixture;
    bool activeDirectory;
    bool noPki;
    const char* golden;
};

class SssdConfigTest : public ::testing::TestWithParam<SssdCase> {};

TEST_P(SssdConfigTest, MatchesGoldenKeepsModeAndBackups)
{
    const SssdCase& c = GetParam();
    putSssdConf(c.fixture);
    // The domain kind is not an argument of writeSssdConfig, so it has to be set before the call.
    GlobalVals::instance()->setIsAD(c.activeDirectory);
    NetInstaller installer;
    ASSERT_TRUE(installer.writeSssdConfig(c.noPki));

    EXPECT_EQ(readFileBytes(kSssdConf), golden(c.golden)) << readFileBytes(kSssdConf).toStdString();
    // The one-time backup is the distribution's file; every copy stays 0600.
    EXPECT_EQ(readFileBytes(kSssdConf + kBackup), readFileBytes(fixture(c.fixture)));
    EXPECT_EQ(modeOf(kSssdConf), 0600);
    EXPECT_EQ(modeOf(kSssdConf + kBackup), 0600);
    const QStringList stamped = timestampedBackups(kSssdConf);
    // ASSERT rather than EXPECT, because first() must not be called on an empty list.
    ASSERT_EQ(stamped.size(), 1);
    EXPECT_EQ(modeOf("/etc/sssd/" + stamped.first()), 0600);
}

INSTANTIATE_TEST_SUITE_P(
    SetUps, SssdConfigTest,
    ::testing::Values(SssdCase { "ActiveDirectoryPki", "sssd.conf.ad", true, false, "sssd.conf.ad.pki" },
                      SssdCase { "ActiveDirectoryNoPki", "sssd.conf.ad", true, true, "sssd.conf.ad.nopki" },
                      SssdCase { "FreeIpaPki", "sssd.conf.ipa", false, false, "sssd.conf.ipa.pki" },
                      SssdCase { "FreeIpaNoPki", "sssd.conf.ipa", false, true, "sssd.conf.ipa.nopki" }),
    [](const ::testing::TestParamInfo<SssdCase>& info) { return std::string(info.param.name); });

TEST(SssdConfig, SecondRunKeepsTheFirstBackupAndAppendsTheServicesAgain)
{
    putSssdConf("sssd.conf.ad");
    GlobalVals::instance()->setIsAD(true);
    NetInstaller installer;
    ASSERT_TRUE(installer.writeSssdConfig(false));
    // A marker replaces the backup's content, so a second run that rewrote the backup would show.
    writeFileBytes(kSssdConf + kBackup, "the first backup\n");
    ASSERT_TRUE(installer.writeSssdConfig(false));
    EXPECT_EQ(readFileBytes(kSssdConf + kBackup), QByteArray("the first backup\n"));
    EXPECT_TRUE(readFileBytes(kSssdConf).contains(
        "pam_p11_allowed_services = +cinnamon-screensaver, +mate-screensaver, +lightdm, +cinnamon-screensaver, +mate-screensaver, +lightdm\n"));
    // Unlike the service list, the p11_uri line is not repeated by the second run.
    EXPECT_EQ(readFileBytes(kSssdConf).count("p11_uri"), sandboxDistro() == QLatin1String("redos72") ? 0 : 1);
    EXPECT_EQ(modeOf(kSssdConf), 0600);
}

TEST(SssdConfig, OutsideTheDomainNothingIsWritten)
{
    putSssdConf("sssd.conf.ad");
    const QByteArray before = readFileBytes(kSssdConf);
    NetInstaller installer;

    // A name /etc/hosts does not know has no domain part.
    shell("hostname lonely-ws");
    const auto write = [&installer] { installer.writeSssdConfig(false); };
    EXPECT_EQ(dvErrorOf(write), QString::fromUtf8("Рабочая станция не введена в домен"));
    // The hosts entry gives the new name a domain part, other.test, which is not the domain of the
    // fixture; the message has to name it.
    shell("echo '127.0.1.2 ws-test.other.test' >> /etc/hosts && hostname ws-test.other.test");
    EXPECT_EQ(dvErrorOf(write), QString::fromUtf8("Рабочая станция не введена в домен other.test"));
    // Back in the right domain, the false result further down can only come from the missing file.
    shell("hostname ws-test.example.com");
    EXPECT_EQ(readFileBytes(kSssdConf), before);
    EXPECT_FALSE(QFileInfo::exists(kSssdConf + kBackup));

    // No readable configuration: false, nothing created.
    QFile::remove(kSssdConf);
    EXPECT_FALSE(installer.writeSssdConfig(false));
    EXPECT_FALSE(QFileInfo::exists(kSssdConf));
}

void putKrb5Conf(const QString& fixtureName)
{
    removeBackups(kKrb5Conf);
    writeFileBytes(kKrb5Conf, readFileBytes(fixture(fixtureName)));
}

TEST(Krb5Config, MatchesGoldenWithBackups)
{
    putKrb5Conf("krb5.conf");
    NetInstaller installer;
    ASSERT_TRUE(installer.writeKrb5Config({ "dc1.example.com", "dc2.example.com" }));
    EXPECT_EQ(readFileBytes(kKrb5Conf), golden("krb5.conf.pki")) << readFileBytes(kKrb5Conf).toStdString();
    EXPECT_EQ(readFileBytes(kKrb5Conf + kBackup), readFileBytes(fixture("krb5.conf")));
    EXPECT_EQ(timestampedBackups(kKrb5Conf).size(), 1);

    // The second round also clears the first round's backups, and starts from another file with a
    // single KDC.
    putKrb5Conf("krb5.conf.nolibdefaults");
    ASSERT_TRUE(installer.writeKrb5Config({ "dc1.example.com" }));
    EXPECT_EQ(readFileBytes(kKrb5Conf), golden("krb5.conf.nolibdefaults.pki")) << readFileBytes(kKrb5Conf).toStdString();
}

TEST(Krb5Config, KdcNamesMustBeHostNames)
{
    putKrb5Conf("krb5.conf");
    NetInstaller installer;
    // One bad entry rejects the whole list, even after a valid first one. The line break would
    // open a new section in krb5.conf; the others are an empty name and a leading dash.
    for (const QStringList& hosts : { QStringList { "dc1.example.com", "evil\n[realms]" }, QStringList { "dc1.example.com", "" },
                                      QStringList { "-dc1" } }) {
        EXPECT_FALSE(installer.writeKrb5Config(hosts));
        EXPECT_EQ(readFileBytes(kKrb5Conf), readFileBytes(fixture("krb5.conf")));
        // No backup means that the names are checked before anything is written.
        EXPECT_FALSE(QFileInfo::exists(kKrb5Conf + kBackup));
    }
}

} // namespace
