// SSSD's debug switch on a real sssd.conf, and the real diagnostic script
// run as root: a private archive, given to the administrator who asked, and
// an ordinary user of the sandbox who attacks the collection while it runs.

#include "commondata.h"
#include "global_vals.h"
#include "process_runner.h"
#include "settings_fixture.h"
#include "system_controller.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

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
    void TearDown() override
    {
        shell(QStringLiteral("rm -rf /etc/sssd; rm -rf /tmp/diag /tmp/diagdrop /tmp/diagvictim /tmp/dvVerifyResult.txt "
                             "/var/log/sssd /var/log/qzdrovak /usr/local/etc/qzdrovak/shared /root/diag-secret"));
    }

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

// The archive's entries with their sizes, as tar lists them.
QMap<QString, qint64> archiveSizes(const QString& archive)
{
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("tzvf"), archive});
    tar.waitForFinished(60000);
    static const QRegularExpression line(QStringLiteral("^\\S+\\s+\\S+\\s+(\\d+)\\s+\\S+\\s+\\S+\\s+(.*)$"));
    QMap<QString, qint64> sizes;
    for (const QString& entry : QString::fromUtf8(tar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(entry);
        if (match.hasMatch())
            sizes.insert(match.captured(2), match.captured(1).toLongLong());
    }
    return sizes;
}

QStringList archiveEntries(const QString& archive)
{
    return archiveSizes(archive).keys();
}

// One member's content.
QByteArray archiveMember(const QString& archive, const QString& member)
{
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("xzOf"), archive, member});
    tar.waitForFinished(60000);
    return tar.readAllStandardOutput();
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

// Users' bound certificate files in the archive: a plain one whole, a huge
// one only up to what one certificate file may hold, and a link or FIFO not
// at all; the collection is not held up by any of them.
TEST_F(SystemControllerTest, UsersBoundFilesAreCopiedBoundedAndNeverThroughALinkOrFifo)
{
    std::unique_ptr<QTemporaryFile> script(QTemporaryFile::createNativeFile(QStringLiteral(":/support/dv_log_grabber.sh")));
    ASSERT_TRUE(script);
    writeFile(QStringLiteral("/root/diag-secret"), "root's own");
    ASSERT_EQ(shell(QStringLiteral("chmod 600 /root/diag-secret")), 0);
    const QByteArray plain = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
    // Fixed ids, clear of the other tests' fixed ones.
    int uid = 1791;
    for (const char* user : {"diagplain", "diaghuge", "diaglink", "diagfifo"}) {
        ASSERT_EQ(shell(QStringLiteral("id %1 >/dev/null 2>&1 || useradd -m -u %2 %1; mkdir -p /home/%1/.eid; "
                                       "rm -f /home/%1/.eid/authorized_certificates")
                            .arg(QLatin1String(user))
                            .arg(uid++)),
                  0);
    }
    writeFile(QStringLiteral("/home/diagplain/.eid/authorized_certificates"), plain);
    // Its start is a certificate; 64 MiB of zeros follow.
    writeFile(QStringLiteral("/home/diaghuge/.eid/authorized_certificates"), plain);
    ASSERT_EQ(shell(QStringLiteral("truncate -s 64M /home/diaghuge/.eid/authorized_certificates && "
                                   "ln -s /root/diag-secret /home/diaglink/.eid/authorized_certificates && "
                                   "mkfifo /home/diagfifo/.eid/authorized_certificates")),
              0);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/tmp/diag")));
    // The script limits its own commands; a run held past that is a fault.
    QProcess run;
    run.start(QStringLiteral("bash"), {script->fileName(), QStringLiteral("/tmp/diag/bound")});
    ASSERT_TRUE(run.waitForFinished(600000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    const QString archive = QStringLiteral("/tmp/diag/bound.tgz");
    const QStringList entries = archiveEntries(archive);
    EXPECT_FALSE(entries.contains(QStringLiteral("bound/home/diaglink/.eid/authorized_certificates")));
    EXPECT_FALSE(entries.contains(QStringLiteral("bound/home/diagfifo/.eid/authorized_certificates")));
    const auto copied = [&archive](const QString& user) {
        return archiveMember(archive, QStringLiteral("bound/home/%1/.eid/authorized_certificates").arg(user));
    };
    EXPECT_EQ(copied(QStringLiteral("diagplain")), plain);
    const QByteArray huge = copied(QStringLiteral("diaghuge"));
    EXPECT_EQ(huge.size(), 256 * 1024) << "no more than one certificate file may hold";
    EXPECT_TRUE(huge.startsWith(plain)) << "the start, where the certificate is";
    shell(QStringLiteral("rm -rf /root/diag-secret /home/diaghuge/.eid"));
}

// Where the kernel lets a user make a hard link to a file that is not theirs
// (fs.protected_hardlinks = 0), a user-writable name can be a second name of
// a root-only file on the same file system: a regular file for every check
// of its type. The links are made here as root, as the attacker's would be.
// Such a name, and a file another user placed, are left out, and the
// archive's error list says why; a user's own file is still copied.
TEST_F(SystemControllerTest, AnExposedFileWithASecondNameOrAForeignOwnerIsLeftOutAndSaidWhy)
{
    std::unique_ptr<QTemporaryFile> script(QTemporaryFile::createNativeFile(QStringLiteral(":/support/dv_log_grabber.sh")));
    ASSERT_TRUE(script);
    const QByteArray secret = "root's Kerberos ticket";
    const QByteArray plain = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
    int uid = 1801;
    for (const char* user : {"diaghard", "diagforeign", "diagown"}) {
        ASSERT_EQ(shell(QStringLiteral("id %1 >/dev/null 2>&1 || useradd -m -u %2 %1; mkdir -p /home/%1/.eid; "
                                       "rm -f /home/%1/.eid/authorized_certificates")
                            .arg(QLatin1String(user))
                            .arg(uid++)),
                  0);
    }
    // Root-only files beside the users' homes and in /tmp, each with a second
    // name where the collection looks.
    writeFile(QStringLiteral("/home/diag-root-only"), secret);
    writeFile(QStringLiteral("/tmp/diag-root-only"), secret);
    writeFile(QStringLiteral("/home/diagforeign/.eid/authorized_certificates"), plain);
    writeFile(QStringLiteral("/home/diagown/.eid/authorized_certificates"), plain);
    ASSERT_EQ(shell(QStringLiteral("chmod 600 /home/diag-root-only /tmp/diag-root-only && "
                                   "ln /home/diag-root-only /home/diaghard/.eid/authorized_certificates && "
                                   "rm -f /tmp/dvVerifyResult.txt && ln /tmp/diag-root-only /tmp/dvVerifyResult.txt && "
                                   "chown diagown: /home/diagforeign/.eid/authorized_certificates "
                                   "/home/diagown/.eid/authorized_certificates")),
              0);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/tmp/diag")));
    QProcess run;
    run.start(QStringLiteral("bash"), {script->fileName(), QStringLiteral("/tmp/diag/linked")});
    ASSERT_TRUE(run.waitForFinished(600000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    const QString archive = QStringLiteral("/tmp/diag/linked.tgz");
    const QStringList entries = archiveEntries(archive);
    for (const QString& member : {QStringLiteral("linked/home/diaghard/.eid/authorized_certificates"),
                                  QStringLiteral("linked/home/diagforeign/.eid/authorized_certificates"),
                                  QStringLiteral("linked/tmp/dvVerifyResult.txt")})
        EXPECT_FALSE(entries.contains(member)) << member.toStdString();
    for (const QString& entry : entries)
        EXPECT_FALSE(archiveMember(archive, entry).contains(secret)) << entry.toStdString();
    EXPECT_EQ(archiveMember(archive, QStringLiteral("linked/home/diagown/.eid/authorized_certificates")), plain);
    const QByteArray errors = archiveMember(archive, QStringLiteral("linked/collection_errors.txt"));
    for (const char* why : {"/home/diaghard/.eid/authorized_certificates not collected: it has 2 names",
                            "/tmp/dvVerifyResult.txt not collected: it has 2 names",
                            "/home/diagforeign/.eid/authorized_certificates not collected: owned by user id 1803"})
        EXPECT_TRUE(errors.contains(why)) << why << "\n" << errors.toStdString();
    shell(QStringLiteral("rm -f /home/diag-root-only /tmp/diag-root-only /tmp/dvVerifyResult.txt; "
                         "rm -rf /home/diaghard/.eid /home/diagforeign/.eid /home/diagown/.eid"));
}

// A user may replace a folder on the way to a collected file with a link,
// here the home's .eid, to a root-only folder holding a file that passes
// every check of the file itself (root's, one name, regular). The file
// opened is then not at the collected name: it is left out, the archive's
// error list says why, and a user whose folder is real is still collected.
TEST_F(SystemControllerTest, AnExposedFileReachedThroughALinkedFolderIsLeftOutAndSaidWhy)
{
    std::unique_ptr<QTemporaryFile> script(QTemporaryFile::createNativeFile(QStringLiteral(":/support/dv_log_grabber.sh")));
    ASSERT_TRUE(script);
    const QByteArray secret = "root's Kerberos ticket";
    const QByteArray plain = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
    ASSERT_EQ(shell(QStringLiteral("rm -rf /root/diag-eid && mkdir -m 0700 /root/diag-eid")), 0);
    writeFile(QStringLiteral("/root/diag-eid/authorized_certificates"), secret);
    // The user's link to the folder, absolute or relative.
    const struct {
        const char* user;
        const char* link; // nullptr: a real folder with the user's own file
    } homes[] = {{"diagdirabs", "/root/diag-eid"}, {"diagdirrel", "../../root/diag-eid"}, {"diagdirown", nullptr}};
    int uid = 1811;
    for (const auto& home : homes) {
        const QString user = QLatin1String(home.user);
        ASSERT_EQ(shell(QStringLiteral("id %1 >/dev/null 2>&1 || useradd -m -u %2 %1; rm -rf /home/%1/.eid")
                            .arg(user)
                            .arg(uid++)),
                  0);
        if (home.link != nullptr) {
            ASSERT_EQ(shell(QStringLiteral("ln -s %1 /home/%2/.eid && chown -h %2: /home/%2/.eid")
                                .arg(QLatin1String(home.link), user)),
                      0);
            continue;
        }
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("/home/%1/.eid").arg(user)));
        writeFile(QStringLiteral("/home/%1/.eid/authorized_certificates").arg(user), plain);
        ASSERT_EQ(shell(QStringLiteral("chown -R %1: /home/%1/.eid").arg(user)), 0);
    }
    ASSERT_EQ(shell(QStringLiteral("chmod 600 /root/diag-eid/authorized_certificates && "
                                   "test \"$(cat /home/diagdirrel/.eid/authorized_certificates)\" = %1")
                        .arg(shellQuote(QString::fromUtf8(secret)))),
              0)
        << "both links lead to root's file";
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/tmp/diag")));
    QProcess run;
    run.start(QStringLiteral("bash"), {script->fileName(), QStringLiteral("/tmp/diag/dirlink")});
    ASSERT_TRUE(run.waitForFinished(600000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    const QString archive = QStringLiteral("/tmp/diag/dirlink.tgz");
    const QStringList entries = archiveEntries(archive);
    for (const QString& entry : entries)
        EXPECT_FALSE(archiveMember(archive, entry).contains(secret)) << entry.toStdString();
    const QByteArray errors = archiveMember(archive, QStringLiteral("dirlink/collection_errors.txt"));
    for (const char* user : {"diagdirabs", "diagdirrel"}) {
        const QString member = QStringLiteral("dirlink/home/%1/.eid/authorized_certificates").arg(QLatin1String(user));
        EXPECT_FALSE(entries.contains(member)) << member.toStdString();
        const QByteArray why = QStringLiteral("/home/%1/.eid/authorized_certificates not collected: reached through a link")
                                   .arg(QLatin1String(user))
                                   .toUtf8();
        EXPECT_TRUE(errors.contains(why)) << why.toStdString() << "\n" << errors.toStdString();
    }
    EXPECT_EQ(archiveMember(archive, QStringLiteral("dirlink/home/diagdirown/.eid/authorized_certificates")), plain);
    shell(QStringLiteral("rm -rf /root/diag-eid /home/diagdirabs/.eid /home/diagdirrel/.eid /home/diagdirown/.eid"));
}

// An ordinary local user, who owns the folder chosen for the archive.
const QString kAttacker = QStringLiteral("diagattacker");
const QString kDrop = QStringLiteral("/tmp/diagdrop");

void makeAttackersFolder()
{
    ASSERT_EQ(shell(QStringLiteral("id %1 >/dev/null 2>&1 || useradd -m -u 1778 %1").arg(kAttacker)), 0);
    ASSERT_EQ(shell(QStringLiteral("rm -rf %1 && mkdir -m 0755 %1 && chown %2: %1").arg(kDrop, kAttacker)), 0);
}

// The command line that runs a shell line as the attacker, with the
// attacker's ids only.
QString attackerCommand(const QString& line)
{
    return QStringLiteral("setpriv --reuid=%1 --regid=$(id -g %1) --clear-groups sh -c %2").arg(kAttacker, shellQuote(line));
}

int asAttacker(const QString& line)
{
    return shell(attackerCommand(line));
}

// A collection's working folder as the attacker sees it in a listing: a
// DV_LOGS_* folder in a folder of /tmp; empty while there is none.
std::filesystem::path findWorkingFolder()
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    for (const fs::directory_entry& folder : fs::directory_iterator("/tmp", ignored)) {
        if (!folder.is_directory(ignored) || folder.is_symlink(ignored))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path(), ignored)) {
            if (entry.path().filename().string().rfind("DV_LOGS_", 0) == 0 && entry.is_directory(ignored)
                && !entry.is_symlink(ignored))
                return entry.path();
        }
    }
    return {};
}

// Runs an attack on its own thread the moment the collection's working
// folder appears, while the controller collects on the test's thread; the
// attack may go on (reading a FIFO) until the collection has ended.
class AttackOnWorkingFolder
{
public:
    using Attack = std::function<void(const std::filesystem::path& working, const std::atomic<bool>& ended)>;

    explicit AttackOnWorkingFolder(Attack attack) : m_thread([this, attack] { run(attack); }) {}
    ~AttackOnWorkingFolder() { collectionEnded(); }
    void collectionEnded()
    {
        m_ended = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool attacked() const { return m_attacked; }

private:
    // Woken by inotify on /tmp and its folders, so the attack starts at once;
    // the wait is bounded only as a guard against a collection that hangs.
    void run(const Attack& attack)
    {
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(watch, "/tmp", IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!m_ended && std::chrono::steady_clock::now() < limit) {
            std::error_code ignored;
            for (const auto& folder : std::filesystem::directory_iterator("/tmp", ignored))
                ::inotify_add_watch(watch, folder.path().c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
            const std::filesystem::path working = findWorkingFolder();
            if (!working.empty()) {
                attack(working, m_ended);
                m_attacked = true;
                break;
            }
            pollfd event{watch, POLLIN, 0};
            if (::poll(&event, 1, 200) > 0) {
                char drained[4096];
                while (::read(watch, drained, sizeof drained) > 0) {
                }
            }
        }
        ::close(watch);
    }

    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_attacked{false};
    std::thread m_thread;
};

// The wizard's collection, and the script run by hand on the same folder.
TEST_F(SystemControllerTest, AFifoPlantedAtTheArchivesNameWhileItIsCollectedReceivesNothing)
{
    std::unique_ptr<QTemporaryFile> script(QTemporaryFile::createNativeFile(QStringLiteral(":/support/dv_log_grabber.sh")));
    ASSERT_TRUE(script);
    const struct {
        const char* way;
        std::function<bool()> collect;
    } ways[] = {
        {"wizard", [&] { return !m_controller.logCollection(kDrop).isEmpty(); }},
        {"script", [&] {
             return QProcess::execute(QStringLiteral("bash"), {script->fileName(), kDrop + QStringLiteral("/DV_LOGS_by_hand")}) == 0;
         }},
    };
    for (const auto& c : ways) {
        SCOPED_TRACE(c.way);
        makeAttackersFolder();
        m_errors.clear();
        QByteArray stolen;
        bool planted = false;
        AttackOnWorkingFolder attack([&](const std::filesystem::path& working, const std::atomic<bool>& ended) {
            const QString fifo = kDrop + QLatin1Char('/') + QString::fromStdString(working.filename().string()) +
                                 QStringLiteral(".tgz");
            planted = asAttacker(QStringLiteral("mkfifo -m 0666 ") + shellQuote(fifo)) == 0;
            const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            // Whatever root writes into the FIFO, until the collection is over.
            while (reader >= 0) {
                pollfd readable{reader, POLLIN, 0};
                char buffer[65536];
                const ssize_t n = ::poll(&readable, 1, 100) > 0 ? ::read(reader, buffer, sizeof buffer) : 0;
                if (n > 0)
                    stolen.append(buffer, static_cast<int>(n));
                else if (ended)
                    break;
            }
            if (reader >= 0)
                ::close(reader);
        });
        const bool collected = c.collect();
        attack.collectionEnded();

        ASSERT_TRUE(attack.attacked());
        ASSERT_TRUE(planted) << "the FIFO came only after the archive was written";
        EXPECT_TRUE(stolen.isEmpty()) << stolen.size() << " bytes of root's archive reached the attacker";
        EXPECT_FALSE(collected) << "an existing name is refused, not used";
        if (std::string(c.way) == "wizard") {
            EXPECT_EQ(m_errors.size(), 1);
            EXPECT_TRUE(m_errors.join('\n').contains(QStringLiteral("DV_LOGS_"))) << m_errors.join('\n').toStdString();
        }
        const QStringList left = QDir(kDrop).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        EXPECT_EQ(left.size(), 1) << left.join(' ').toStdString();
        struct stat info {};
        EXPECT_TRUE(left.size() == 1 && ::lstat(QFile::encodeName(kDrop + QLatin1Char('/') + left.first()).constData(), &info) == 0
                    && S_ISFIFO(info.st_mode))
            << "the attacker's FIFO is left as it was";
        EXPECT_EQ(QDir(QStringLiteral("/tmp"))
                      .entryList({QStringLiteral("qzdrovak-logs.*"), QStringLiteral("dv_log_grabber.*")},
                                 QDir::AllEntries | QDir::Hidden)
                      .join(' ')
                      .toStdString(),
                  "") << "root's working folders are gone";
    }
}

TEST_F(SystemControllerTest, TheWorkingFolderCannotBeSwappedForALinkByTheOwnerOfTheChosenFolder)
{
    makeAttackersFolder();
    // Root's own files that a link would lead the copies to.
    const QString victim = QStringLiteral("/tmp/diagvictim");
    ASSERT_EQ(shell(QStringLiteral("rm -rf %1 && mkdir -p -m 0700 %1/etc && echo victim > %1/etc/hosts && "
                                   "echo victim > %1/uname.txt").arg(victim)), 0);
    int swapped = -1;
    AttackOnWorkingFolder attack([&](const std::filesystem::path& working, const std::atomic<bool>&) {
        const QString path = QString::fromStdString(working.string());
        swapped = asAttacker(QStringLiteral("mv %1 %2/moved && ln -s %3 %1")
                                 .arg(shellQuote(path), kDrop, shellQuote(victim)));
    });
    const QString archive = m_controller.logCollection(kDrop);
    attack.collectionEnded();

    ASSERT_TRUE(attack.attacked());
    EXPECT_NE(swapped, 0) << "the attacker renamed root's working folder";
    EXPECT_EQ(readAll(victim + QStringLiteral("/etc/hosts")), QByteArray("victim\n"));
    EXPECT_EQ(readAll(victim + QStringLiteral("/uname.txt")), QByteArray("victim\n"));
    EXPECT_EQ(QDir(victim).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString(), "etc uname.txt");
    ASSERT_FALSE(archive.isEmpty()) << m_errors.join('\n').toStdString();
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(archive).constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_TRUE(archiveEntries(archive).contains(QFileInfo(archive).completeBaseName() + QStringLiteral("/uname.txt")));
}

// The script run by hand with the target TARGET, and the shell line HOOK run
// between its check of the target's folder and its open of it: its exit
// code, or -1 when it is still running after a limit that only a hang reaches.
int collectByHandInto(const QString& target, const QString& hook = QString())
{
    // The hook goes into a copy of the script, right before the line that
    // opens the folder; the shipped script has no way in for it.
    QFile resource(QStringLiteral(":/support/dv_log_grabber.sh"));
    if (!resource.open(QIODevice::ReadOnly))
        return -1;
    QByteArray text = resource.readAll();
    if (!hook.isEmpty()) {
        const QByteArray open = QByteArrayLiteral("exec {parent_fd}<\"$parent\"");
        const int at = text.indexOf(open);
        if (at < 0 || text.indexOf(open, at + 1) >= 0)
            return -2;
        text.insert(at, QByteArrayLiteral("bash -c ") + shellQuote(hook).toUtf8() + '\n');
    }
    QTemporaryFile script;
    if (!script.open() || script.write(text) != text.size() || !script.flush())
        return -1;
    QProcess run;
    run.start(QStringLiteral("bash"), {script.fileName(), target});
    if (!run.waitForFinished(300000)) {
        run.kill();
        run.waitForFinished();
        return -1;
    }
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
}

// The same into /tmp/diag/NAME.
int collectByHand(const QString& name)
{
    return QDir().mkpath(QStringLiteral("/tmp/diag")) ? collectByHandInto(QStringLiteral("/tmp/diag/") + name) : -1;
}

// Every name below a folder, links not followed.
QStringList treeOf(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next();
    names.sort();
    return names;
}

// The script run by hand into a folder whose name the attacker controls (he
// owns the folder above it): swapped for a link to a folder of root's after
// the script checked it, or reached through a link he planted above it, the
// name leads root elsewhere; the run refuses and writes nothing there.
TEST_F(SystemControllerTest, TheFolderChosenByHandIsTheOneTheArchiveGoesIntoOrTheRunRefuses)
{
    makeAttackersFolder();
    const QString victim = QStringLiteral("/tmp/diagvictim");
    const QString hookRan = QStringLiteral("/tmp/diag-hook-ran");
    const struct {
        const char* name;
        QString target;
        QString plantedBefore; // as the attacker, before the run
        QString swapAfterCheck; // as the attacker, between the check and the open
    } cases[] = {
        {"folder swapped for a link after its check", kDrop + QStringLiteral("/chosen/DV_LOGS_swapped"),
         QStringLiteral("mkdir %1/chosen").arg(kDrop),
         QStringLiteral("mv %1/chosen %1/moved && ln -s %2 %1/chosen").arg(kDrop, victim)},
        {"a link on the way to the folder", kDrop + QStringLiteral("/up/inner/DV_LOGS_through"),
         QStringLiteral("ln -s %1 %2/up").arg(victim, kDrop), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeAttackersFolder();
        QFile::remove(hookRan);
        ASSERT_EQ(shell(QStringLiteral("rm -rf %1 && mkdir -p -m 0755 %1/inner && echo victim > %1/hosts").arg(victim)), 0);
        const std::string victimBefore = treeOf(victim).join(' ').toStdString();
        ASSERT_EQ(asAttacker(c.plantedBefore), 0);
        const QString hook = c.swapAfterCheck.isEmpty()
                                 ? QString()
                                 : attackerCommand(c.swapAfterCheck) + QStringLiteral(" && touch ") + hookRan;

        EXPECT_NE(collectByHandInto(c.target, hook), 0) << "the folder reached is not the one named";
        if (!hook.isEmpty()) {
            EXPECT_TRUE(QFile::exists(hookRan)) << "the swap between the check and the open did not happen";
        }
        EXPECT_EQ(treeOf(victim).join(' ').toStdString(), victimBefore) << "root wrote through the attacker's link";
        EXPECT_EQ(readAll(victim + QStringLiteral("/hosts")), QByteArray("victim\n"));
        for (const QString& name : treeOf(kDrop))
            EXPECT_FALSE(name.endsWith(QLatin1String(".tgz"))) << name.toStdString();
    }
    QFile::remove(hookRan);
}

// Root collects names in folders others can write into (the sticky /tmp, a
// log folder handed to a user, a shared folder among the product's
// settings) as they left them: a link to a tree of root's, a FIFO or a huge
// file there gives nothing of root's, holds nothing up and fills nothing.
TEST_F(SystemControllerTest, NamesInFoldersOthersWriteIntoGiveNoMoreThanABoundedRegularFile)
{
    ASSERT_EQ(shell(QStringLiteral("id %1 >/dev/null 2>&1 || useradd -m -u 1778 %1").arg(kAttacker)), 0);
    writeFile(QStringLiteral("/root/diag-secret"), "root's own");
    writeFile(QStringLiteral("/usr/local/etc/qzdrovak/otp-auth.conf"), "[General]\nhost=otp.example.com\n");
    ASSERT_EQ(shell(QStringLiteral("chmod 600 /root/diag-secret && mkdir -p /var/log/qzdrovak /usr/local/etc/qzdrovak/shared && "
                                   "chown %1: /var/log/qzdrovak && chmod 0777 /usr/local/etc/qzdrovak/shared")
                        .arg(kAttacker)),
              0);
    ASSERT_EQ(asAttacker(QStringLiteral("truncate -s 1G /usr/local/etc/qzdrovak/shared/big")), 0);
    const QString verify = QStringLiteral("/tmp/dvVerifyResult.txt");
    const QString log = QStringLiteral("/var/log/qzdrovak/qzdrovak.log");
    // The start of a huge file is what the real one would hold.
    const QByteArray start = "error 20 at 0 depth lookup: unable to get local issuer certificate\n";
    // What the user leaves at a name: "fifo", "huge", or the target of a link.
    const auto plant = [&](const QString& path, const QString& what) {
        QString line = QStringLiteral("rm -rf %1 && ").arg(shellQuote(path));
        if (what == QLatin1String("fifo"))
            line += QStringLiteral("mkfifo %1").arg(shellQuote(path));
        else if (what == QLatin1String("huge"))
            line += QStringLiteral("printf %1 > %2 && truncate -s 1G %2").arg(shellQuote(QString::fromUtf8(start)), shellQuote(path));
        else
            line += QStringLiteral("ln -s %1 %2").arg(shellQuote(what), shellQuote(path));
        return asAttacker(line);
    };
    const struct {
        const char* atVerify;
        const char* atLog;
    } cases[] = {{"/etc", "/root"}, {"/", "/usr/share"}, {"fifo", "fifo"}, {"huge", "huge"}};
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.atVerify) + " at " + verify.toStdString() + ", " + c.atLog + " at " + log.toStdString());
        ASSERT_EQ(plant(verify, QLatin1String(c.atVerify)), 0);
        ASSERT_EQ(plant(log, QLatin1String(c.atLog)), 0);
        const QString name = QStringLiteral("exposed%1").arg(run++);
        ASSERT_EQ(collectByHand(name), 0) << "the collection failed or hung";

        const QString archive = QStringLiteral("/tmp/diag/%1.tgz").arg(name);
        const QMap<QString, qint64> sizes = archiveSizes(archive);
        const QString top = name + QLatin1Char('/');
        ASSERT_TRUE(sizes.contains(top + QStringLiteral("usr/local/etc/qzdrovak/otp-auth.conf")))
            << "root's own settings are collected";
        for (const QString& path : {verify, log}) {
            const QString member = top + path.mid(1);
            for (auto entry = sizes.cbegin(); entry != sizes.cend(); ++entry)
                EXPECT_FALSE(entry.key().startsWith(member + QLatin1Char('/'))) << entry.key().toStdString();
            const bool huge = QLatin1String(path == verify ? c.atVerify : c.atLog) == QLatin1String("huge");
            // Only root writes the verification's result in the sticky /tmp:
            // a user's file there is not taken; the log folder is the user's.
            if (huge && path == verify) {
                EXPECT_FALSE(sizes.contains(member)) << member.toStdString();
                EXPECT_TRUE(archiveMember(archive, top + QStringLiteral("collection_errors.txt"))
                                .contains("/tmp/dvVerifyResult.txt not collected: owned by user id 1778"));
                continue;
            }
            if (!huge) {
                EXPECT_FALSE(sizes.contains(member)) << member.toStdString();
                continue;
            }
            EXPECT_EQ(sizes.value(member), 256 * 1024) << member.toStdString();
            EXPECT_TRUE(archiveMember(archive, member).startsWith(start)) << member.toStdString();
        }
        for (auto entry = sizes.cbegin(); entry != sizes.cend(); ++entry) {
            EXPECT_FALSE(entry.key().endsWith(QLatin1String("shadow")) || entry.key().endsWith(QLatin1String("diag-secret"))
                         || entry.key().startsWith(top + QStringLiteral("usr/local/etc/qzdrovak/shared")))
                << entry.key().toStdString();
        }
        QFile::remove(archive);
    }
}

// However many and large the system's own files are, their copies together
// stay within the collection's limit, and the configuration goes in first.
TEST_F(SystemControllerTest, TheCopiesOfTheSystemsFilesStopAtTheirLimit)
{
    const qint64 perFile = 31457280;
    const qint64 limit = 4 * perFile;
    ASSERT_EQ(shell(QStringLiteral("mkdir -p -m 0700 /var/log/sssd && "
                                   "for i in 1 2 3 4 5; do truncate -s 40M /var/log/sssd/sssd_$i.log; done")),
              0);
    // A user's bound certificate: small, and it tells more than the logs.
    ASSERT_EQ(shell(QStringLiteral("id diagcapped >/dev/null 2>&1 || useradd -m -u 1795 diagcapped")), 0);
    const QByteArray bound = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
    writeFile(QStringLiteral("/home/diagcapped/.eid/authorized_certificates"), bound);
    writeFile(QStringLiteral("/tmp/dvVerifyResult.txt"), "OK\n");
    ASSERT_EQ(collectByHand(QStringLiteral("capped")), 0);

    const QString archive = QStringLiteral("/tmp/diag/capped.tgz");
    const QMap<QString, qint64> sizes = archiveSizes(archive);
    qint64 copies = 0;
    qint64 logs = 0;
    for (auto entry = sizes.cbegin(); entry != sizes.cend(); ++entry) {
        const QString path = entry.key().mid(QStringLiteral("capped/").size());
        if (path.startsWith(QLatin1String("etc/")) || path.startsWith(QLatin1String("usr/"))
            || path.startsWith(QLatin1String("var/")) || path.startsWith(QLatin1String("tmp/")))
            copies += entry.value();
        if (path.startsWith(QLatin1String("var/log/sssd/")))
            logs += entry.value();
    }
    EXPECT_LE(copies, limit);
    EXPECT_GE(logs, 3 * perFile) << "the logs take what is left";
    EXPECT_TRUE(sizes.contains(QStringLiteral("capped/etc/hosts")));
    EXPECT_TRUE(std::any_of(sizes.keyBegin(), sizes.keyEnd(),
                            [](const QString& e) { return e.startsWith(QLatin1String("capped/etc/pam.d/")); }));
    EXPECT_TRUE(archiveMember(archive, QStringLiteral("capped/collection_errors.txt")).contains("not collected: the copies reached"));
    EXPECT_EQ(archiveMember(archive, QStringLiteral("capped/home/diagcapped/.eid/authorized_certificates")), bound)
        << "the users' bound certificates go in before the logs";
    EXPECT_EQ(archiveMember(archive, QStringLiteral("capped/tmp/dvVerifyResult.txt")), QByteArray("OK\n"));
    shell(QStringLiteral("rm -rf /home/diagcapped/.eid"));
}

} // namespace
