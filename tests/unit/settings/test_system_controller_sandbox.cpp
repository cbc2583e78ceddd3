// SSSD's debug switch on a real sssd.conf, and the real diagnostic script
// run as root: a private archive, given to the administrator who asked.

#include "commondata.h"
#include "global_vals.h"
#include "settings_fixture.h"
#include "system_controller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <sys/stat.h>

namespace {

const QByteArray kSssdConf =
    "[sssd]\n"
    "services = nss, pam\n"
    "# debug_level = 3\n"
    "domains = EXAMPLE.COM\n"
    "\n"
    "[pam]\n"
    "debug_level = 2\n"
    "\n"
    "[domain/EXAMPLE.COM]\n"
    "id_provider = ad\n"
    "debug_level = 4\n"
    "# debug_level = 9\n";

class SystemControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&m_controller, &SystemController::error, [this](const QString& m) { m_errors << m; });
        shell(QStringLiteral("rm -f /etc/sssd/sssd.conf /etc/sssd/sssd.conf.qzbackup_*"));
    }
    void TearDown() override { shell(QStringLiteral("rm -rf /etc/sssd; rm -rf /tmp/diag")); }

    static QString sssdConf() { return QString::fromUtf8(readAll(QStringLiteral("/etc/sssd/sssd.conf"))); }

    SystemController m_controller;
    QStringList m_errors;
};

TEST_F(SystemControllerTest, ExtendedSssdLogsGoOnInEverySectionAndOffWithoutTouchingComments)
{
    writeFile(QStringLiteral("/etc/sssd/sssd.conf"), kSssdConf);
    ASSERT_EQ(::getDomainName(), QStringLiteral("example.com"));
    EXPECT_FALSE(m_controller.isExtendedSssdLogsEnable());

    ASSERT_TRUE(m_controller.enableExtendedSssdLogs(true));
    EXPECT_TRUE(m_controller.isExtendedSssdLogsEnable());
    QString conf = sssdConf();
    EXPECT_EQ(conf.count(QStringLiteral("\ndebug_level = 10\n")), 3) << conf.toStdString();
    EXPECT_FALSE(conf.contains(QStringLiteral("debug_level = 2"))) << "one value per section";
    EXPECT_TRUE(conf.contains(QStringLiteral("# debug_level = 3")));
    EXPECT_TRUE(conf.contains(QStringLiteral("# debug_level = 9")));
    EXPECT_FALSE(QDir(QStringLiteral("/etc/sssd")).entryList({QStringLiteral("sssd.conf.qzbackup_*")}).isEmpty());

    ASSERT_TRUE(m_controller.enableExtendedSssdLogs(false));
    EXPECT_FALSE(m_controller.isExtendedSssdLogsEnable());
    conf = sssdConf();
    EXPECT_FALSE(conf.contains(QRegularExpression(QStringLiteral("(^|\n)debug_level")))) << conf.toStdString();
    EXPECT_TRUE(conf.contains(QStringLiteral("# debug_level = 3")));
    EXPECT_TRUE(conf.contains(QStringLiteral("# debug_level = 9")));
    EXPECT_TRUE(conf.contains(QStringLiteral("id_provider = ad")));
    EXPECT_TRUE(m_errors.isEmpty());
}

TEST_F(SystemControllerTest, WithoutSssdConfNothingIsCreated)
{
    EXPECT_FALSE(m_controller.isExtendedSssdLogsEnable());
    EXPECT_FALSE(m_controller.enableExtendedSssdLogs(true));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/etc/sssd/sssd.conf")));
}

TEST_F(SystemControllerTest, OutsideADomainTheSwitchReadsOffEvenWithBothGlobalSectionsOn)
{
    writeFile(QStringLiteral("/etc/sssd/sssd.conf"), "[sssd]\ndebug_level = 10\n[pam]\ndebug_level = 10\n"
                                                     "[domain/example.com]\ndebug_level = 10\n");
    EXPECT_TRUE(m_controller.isExtendedSssdLogsEnable());
    const QString host = QString::fromUtf8(readAll(QStringLiteral("/etc/hostname"))).trimmed();
    ASSERT_EQ(shell(QStringLiteral("hostname plainhost")), 0);
    EXPECT_FALSE(m_controller.isExtendedSssdLogsEnable());
    ASSERT_EQ(shell(QStringLiteral("hostname ") + host), 0);
}

// The archive's entries, as tar lists them.
QStringList archiveEntries(const QString& archive)
{
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("tzf"), archive});
    tar.waitForFinished(60000);
    return QString::fromUtf8(tar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(SystemControllerTest, TheDiagnosticArchiveIsPrivateAndHoldsTheSystemsFiles)
{
    writeFile(QStringLiteral("/etc/sssd/sssd.conf"), kSssdConf);
    writeFile(QStringLiteral("/usr/local/etc/qzdrovak/otp-auth.conf"), "[General]\nhost=otp.example.com\n");
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/tmp/diag")));
    const QString archive = m_controller.logCollection(QStringLiteral("/tmp/diag"));
    ASSERT_FALSE(archive.isEmpty()) << m_errors.join('\n').toStdString();
    EXPECT_TRUE(archive.startsWith(QStringLiteral("/tmp/diag/DV_LOGS_")));
    EXPECT_TRUE(archive.endsWith(QStringLiteral(".tgz")));

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(archive).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, 0u) << "no administrator called: root keeps it";
    EXPECT_EQ(QDir(QStringLiteral("/tmp/diag")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList())
        << "the working folder is gone";

    const QString top = QFileInfo(archive).completeBaseName() + QLatin1Char('/');
    const QStringList entries = archiveEntries(archive);
    for (const QString& expected : {QStringLiteral("etc/sssd/sssd.conf"), QStringLiteral("etc/hosts"),
                                    QStringLiteral("usr/local/etc/qzdrovak/otp-auth.conf"), QStringLiteral("uname.txt"),
                                    QStringLiteral("domain_info/realm_list.txt"), QStringLiteral("journalctl.txt")})
        EXPECT_TRUE(entries.contains(top + expected)) << expected.toStdString();
    EXPECT_TRUE(std::any_of(entries.cbegin(), entries.cend(),
                            [&](const QString& e) { return e.startsWith(top + QStringLiteral("etc/pam.d/")); }));

    // The copies and the command outputs hold what the system holds.
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("xzOf"), archive, top + QStringLiteral("uname.txt"),
                                      top + QStringLiteral("usr/local/etc/qzdrovak/otp-auth.conf")});
    ASSERT_TRUE(tar.waitForFinished(60000));
    const QByteArray contents = tar.readAllStandardOutput();
    EXPECT_TRUE(contents.startsWith("Linux ")) << contents.toStdString();
    EXPECT_TRUE(contents.endsWith("host=otp.example.com\n")) << contents.toStdString();
}

TEST_F(SystemControllerTest, TheArchiveGoesToTheAdministratorWhoAsked)
{
    shell(QStringLiteral("id diagadmin >/dev/null 2>&1 || useradd -m -u 1777 diagadmin"));
    qputenv("SUDO_USER", "diagadmin");
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/tmp/diag")));
    const QString archive = m_controller.logCollection(QStringLiteral("/tmp/diag"));
    qunsetenv("SUDO_USER");
    ASSERT_FALSE(archive.isEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(archive).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, 1777u);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(SystemControllerTest, FailuresLeaveNoArchiveName)
{
    // Not a folder.
    writeFile(QStringLiteral("/tmp/diag-file"), "x");
    EXPECT_TRUE(m_controller.logCollection(QStringLiteral("/tmp/diag-file")).isEmpty());
    EXPECT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_controller.logCollection(QStringLiteral("/tmp/no-such-folder")).isEmpty());

    // A folder the script cannot write into.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/tmp/diag")));
    ASSERT_EQ(shell(QStringLiteral("mount --bind /tmp/diag /tmp/diag && mount -o remount,bind,ro /tmp/diag")), 0);
    EXPECT_TRUE(m_controller.logCollection(QStringLiteral("/tmp/diag")).isEmpty());
    shell(QStringLiteral("umount /tmp/diag"));
    EXPECT_TRUE(QDir(QStringLiteral("/tmp/diag")).isEmpty());
}

TEST_F(SystemControllerTest, TheScriptNeverWorksThroughAnExistingPath)
{
    std::unique_ptr<QTemporaryFile> script(QTemporaryFile::createNativeFile(QStringLiteral(":/support/dv_log_grabber.sh")));
    ASSERT_TRUE(script);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/tmp/diag/victim")));
    writeFile(QStringLiteral("/tmp/diag/victim/keep"), "mine");
    ASSERT_EQ(shell(QStringLiteral("ln -s /tmp/diag/victim /tmp/diag/planted")), 0);
    ASSERT_EQ(shell(QStringLiteral("ln -s /tmp/diag/victim/out.tgz /tmp/diag/fresh.tgz")), 0);

    for (const QString& target : {QStringLiteral("/tmp/diag/planted"), QStringLiteral("/tmp/diag/victim"),
                                  QStringLiteral("/tmp/diag/fresh"), QStringLiteral("/tmp/diag/victim/keep/x")}) {
        EXPECT_NE(QProcess::execute(QStringLiteral("bash"), {script->fileName(), target}), 0) << target.toStdString();
    }
    EXPECT_EQ(QDir(QStringLiteral("/tmp/diag/victim")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("keep")});
    EXPECT_EQ(readAll(QStringLiteral("/tmp/diag/victim/keep")), QByteArray("mine"));
}

} // namespace
