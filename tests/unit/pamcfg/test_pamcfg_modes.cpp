// The PAM stack editor's modes on the distribution that the sandbox was made
// from: every mode's files byte for byte, backups, restore, links, the mode
// readout, and failures (missing, read-only, full file system) that must
// leave every file as it was. Runs once per distribution fixture.

#include "dvexception.h"
#include "file_bytes.h"
#include "pamcfg.h"
#include "sandbox_guard.h"
#include "syslog_capture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QVector>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

const QString kPamDir = QStringLiteral("/etc/pam.d");
// Exists only while the link test runs: that test moves the PAM files here and leaves links in
// /etc/pam.d. SetUp deletes it.
const QString kRealDir = QStringLiteral("/etc/pam-real");
const QString kOpenscConf = QStringLiteral("/etc/opensc/opensc.conf");
const char kBackupSuffix[] = ".qzdrovakbak";

// Decides which files a mode is expected to change. Unknown stands for a system on which nothing
// may be touched.
enum class Family { Debian, Red, Alt, Unknown };

Family familyOfDistro(const QString& distro)
{
    if (distro == QLatin1String("astra") || distro == QLatin1String("osnova") || distro == QLatin1String("ubuntu"))
        return Family::Debian;
    if (distro == QLatin1String("redos73") || distro == QLatin1String("rosa"))
        return Family::Red;
    if (distro == QLatin1String("alt"))
        return Family::Alt;
    // A fixture with a name not listed above is tested as an unsupported system, so a new
    // supported distribution has to be added here first.
    return Family::Unknown;
}

// The PAM files of the fixture that the sandbox copied into /etc/pam.d.
QString fixturePamDir()
{
    const QString fixtures = QStringLiteral(DV_FIXTURES_DIR);
    // The family name is read from a text file; without trimming, its line end would become part
    // of the directory path.
    const QString family =
        QString::fromUtf8(readBytes(fixtures + "/distros/" + sandboxDistro() + "/family")).trimmed();
    return fixtures + "/pam/" + family;
}

QStringList fixtureNames()
{
    return QDir(fixturePamDir()).entryList(QDir::Files, QDir::Name);
}

QByteArray original(const QString& name)
{
    // Read from the fixture and not from /etc/pam.d, so expected bytes cannot be affected by what
    // a test has done to the live files.
    return readBytes(fixturePamDir() + '/' + name);
}

// Everything in a directory: names, link targets, modes and bytes.
QMap<QString, QByteArray> snapshot(const QString& dir)
{
    QMap<QString, QByteArray> result;
    // Hidden and System bring dot files and dangling links into the snapshot, so a stray temporary
    // file makes two snapshots differ.
    const auto infos = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& info : infos) {
        if (info.isSymLink()) {
            // A link is recorded by its target, not by the content behind it, so a link replaced
            // by an equal regular file shows up as a change.
            result.insert(info.fileName(), "-> " + QFile::encodeName(info.symLinkTarget()));
        } else {
            struct stat st {};
            ::lstat(QFile::encodeName(info.filePath()).constData(), &st);
            // The mode is written in octal with the file type bits, so a regular file with mode
            // 0644 gives "100644 " followed by its bytes.
            result.insert(info.fileName(),
                          QByteArray::number(st.st_mode, 8) + ' ' + readBytes(info.filePath()));
        }
    }
    return result;
}

QMap<QString, QByteArray> snapshotAll()
{
    QMap<QString, QByteArray> all = snapshot(kPamDir);
    // Empty when the directory does not exist, which is the case outside the link test.
    const auto real = snapshot(kRealDir);
    // The prefix keeps a moved file apart from the link of the same name in /etc/pam.d; without it
    // one would overwrite the other in the map.
    for (auto it = real.begin(); it != real.end(); ++it)
        all.insert("real/" + it.key(), it.value());
    all.insert(QStringLiteral("opensc.conf"), readBytes(kOpenscConf));
    return all;
}

// Modes 0 to 5 as the wizard numbers them, and the password line.
enum Mode { None = 0, LocalPki = 1, LocalNoPki = 2, NetPki = 3, NetNoPki = 4, Otp = 5, PasswordLine = 6 };

// One file to be changed and the exact bytes expected in front of its original content, line feeds
// included.
struct Head
{
    const char* file;
    QByteArray head;
};

const QByteArray kPkiHead = "auth include qz-tf-auth\n";
const QByteArray kNoPkiHead = "auth include qz-tf-auth_nopki\n";
const QByteArray kNetPkiHead = "auth include qz-tf-net-auth\n";
const QByteArray kNetNoPkiHead = "auth include qz-tf-net-auth_nopki\n";
const QByteArray kOtpHead = "auth include qz-tf-net-auth_otp\n";
const QByteArray kPasswordHead = "password include qz-tf-auth_nopki\n";
// The block brings its own final line feed and the insertion adds another, hence the empty line at
// the end.
const QByteArray kNoPkiBlockHead = "auth include qz-tf-auth_nopki\npassword include qz-tf-auth_nopki\n\n";

// What each mode must put at the head of which file, in the order written.
QVector<Head> expectedHeads(Family family, int mode)
{
    // The network and OTP modes also cover smartcard-auth in this family, while the local modes
    // leave that file alone.
    const auto red3 = [](const QByteArray& head) {
        return QVector<Head>{{"system-auth", head}, {"password-auth", head}, {"smartcard-auth", head}};
    };
    switch (family) {
    case Family::Debian:
        switch (mode) {
        case LocalPki: return {{"common-auth", kPkiHead}};
        // The order matters to FaultTest, which breaks the last file of the list: here
        // common-password, when common-auth would be written first.
        case LocalNoPki: return {{"common-auth", kNoPkiHead}, {"common-password", kPasswordHead}};
        case NetPki: return {{"common-auth", kNetPkiHead}};
        case NetNoPki: return {{"common-auth", kNetNoPkiHead}};
        case Otp: return {{"common-auth", kOtpHead}};
        case PasswordLine: return {{"common-password", kPasswordHead}};
        }
        break;
    case Family::Red:
        switch (mode) {
        case LocalPki: return {{"system-auth", kPkiHead}, {"password-auth", kPkiHead}};
        // In this family the auth and password lines belong in the same file, so they go in as one
        // block; the Debian family splits them over two files.
        case LocalNoPki: return {{"system-auth", kNoPkiBlockHead}, {"password-auth", kNoPkiBlockHead}};
        case NetPki: return red3(kNetPkiHead);
        case NetNoPki: return red3(kNetNoPkiHead);
        case Otp: return red3(kOtpHead);
        case PasswordLine: return {{"system-auth", kPasswordHead}, {"password-auth", kPasswordHead}};
        }
        break;
    case Family::Alt:
        switch (mode) {
        case LocalPki: return {{"system-auth", kPkiHead}};
        case LocalNoPki: return {{"system-auth", kNoPkiBlockHead}};
        case NetPki: return {{"system-auth", kNetPkiHead}};
        case NetNoPki: return {{"system-auth", kNetNoPkiHead}};
        case Otp: return {{"system-auth", kOtpHead}};
        case PasswordLine: return {{"system-auth", kPasswordHead}};
        }
        break;
    case Family::Unknown:
        break;
    }
    // Reached for mode None and for an unknown system: no file is to change.
    return {};
}

struct ModeCase
{
    const char* name;
    int mode;
    // Evens out two ways of reporting: some operations return false, others throw, and throwsNot
    // turns the latter into a bool.
    std::function<bool()> run; // false: the operation reported failure
    int readout;               // currentAuthType afterwards
    bool passwordLine;         // isNoPkiPasswordEnabled afterwards
    int logPriority;           // the operation's own log line
    // Null means that the log is not checked for this mode.
    const char* logText;
    const char* unknownOsLogText;
};

bool throwsNot(const std::function<void()>& operation)
{
    try {
        operation();
        return true;
    } catch (const DVException&) {
        // Only the module's own exception counts as a reported failure. Any other type passes
        // through and fails the test.
        return false;
    }
}

// The rows must stay in the order of the Mode values, because tests pick a row with kModes[mode].
// PasswordLine has readout 0: a password line alone is no authentication mode. LocalNoPki has the
// password flag set, since that mode writes the password line too.
const ModeCase kModes[] = {
    {"None", None, [] { disableTwoFactorAuth(); return true; }, 0, false, LOG_INFO,
     "Отключение двухфакторной аутентификации ", "Отключение двухфакторной аутентификации: неизвестный тип ОС."},
    {"LocalPki", LocalPki, [] { return enableLocalTwoFactorAuth(); }, 1, false, LOG_INFO,
     "Включение двухфакторной аутентификации [Успех]", "Включение двухфакторной аутентификации: неизвестный тип ОС"},
    {"LocalNoPki", LocalNoPki, [] { return enableLocalNoPkiAuth(); }, 2, true, LOG_INFO,
     "Включение двухфакторной аутентификации noPKI [Успех]",
     "Включение двухфакторной аутентификации noPKI: неизвестный тип ОС"},
    {"NetPki", NetPki, [] { return throwsNot(enableNetTwoFactorAuth); }, 3, false, LOG_INFO,
     "Включение двухфакторной аутентификации [Успех]", "Включение двухфакторной аутентификации: неизвестный тип ОС"},
    {"NetNoPki", NetNoPki, [] { return throwsNot(enableNetNoPkiAuth); }, 4, false, LOG_INFO,
     "Включение двухфакторной аутентификации noPKI [Успех]",
     "Включение двухфакторной аутентификации noPKI: неизвестный тип ОС"},
    {"Otp", Otp, [] { return throwsNot(enableOtpAuth); }, 5, false, LOG_INFO, "Включение OTP аутентификации [Успех]",
     "Включение OTP аутентификации: неизвестный тип ОС"},
    {"PasswordLine", PasswordLine, [] { return throwsNot(enableNoPkiPassword); }, 0, true, 0, nullptr, nullptr},
};

bool isLocalMode(int mode)
{
    // These two return a bool and also return false on an unknown system; the other operations
    // report failure by throwing.
    return mode == LocalPki || mode == LocalNoPki;
}

// Undoes a mount made by a test when it goes out of scope.
class MountGuard
{
public:
    explicit MountGuard(QString target) : m_target(std::move(target)) {}
    // MNT_DETACH takes the mount out of the tree at once, even if something still has a file open
    // on it. The next SetUp can then write to the real files.
    ~MountGuard() { ::umount2(QFile::encodeName(m_target).constData(), MNT_DETACH); }
    // A copy would unmount the same path a second time and could hit whatever is mounted below.
    MountGuard(const MountGuard&) = delete;
    MountGuard& operator=(const MountGuard&) = delete;

private:
    QString m_target;
};

bool bindReadOnly(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // Two calls are needed because Linux ignores the read-only flag when a bind mount is created;
    // it takes effect only with the remount. A read-only mount also stops root, whom permission
    // bits would not hold back.
    return ::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr) == 0
        && ::mount(nullptr, name.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// Fills a file system until not one more byte fits.
bool fillUp(const QString& dir)
{
    // The file stays in place after the descriptor is closed, so the space remains used up for the
    // test.
    const int fd = ::open(QFile::encodeName(dir + "/filler").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    // Large blocks fill most of the space quickly. The loop ends when a whole block can no longer
    // be started.
    while (::write(fd, block.constData(), static_cast<size_t>(block.size())) > 0) {
    }
    // Single bytes then use up any rest too small for a block, so that not even a short file can
    // be written.
    while (::write(fd, "x", 1) > 0) {
    }
    // Taken before close(), which may set errno itself. Any error other than a lack of space means
    // that the set-up did not work.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

class PamStackTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_opensc = readBytes(kOpenscConf); }

    void SetUp() override
    {
        // Done first, as the helpers and tests below choose their files by the family.
        m_family = familyOfDistro(sandboxDistro());
        QDir(kRealDir).removeRecursively();
        // Old backups must go: an existing one is never replaced, so a leftover would be taken for
        // the backup of this test and restored later.
        const auto leftovers =
            QDir(kPamDir).entryList({QStringLiteral("*.qzdrovakbak"), QStringLiteral("*.bak"), QStringLiteral("*.qzbackup_*")},
                                    QDir::Files);
        for (const QString& name : leftovers)
            QFile::remove(kPamDir + '/' + name);
        for (const QString& name : fixtureNames()) {
            // Removed before writing because the path may still be a link from the link test.
            // Writing through it would aim at the directory just deleted, and the path would stay
            // a link.
            QFile::remove(kPamDir + '/' + name);
            ASSERT_TRUE(writeBytes(kPamDir + '/' + name, original(name)));
        }
        ASSERT_TRUE(writeBytes(kOpenscConf, s_opensc));
        // Taken last, when all files are in their starting state; tests compare against it to show
        // that nothing changed.
        m_pristine = snapshotAll();
        // Drops whatever was recorded during set-up, so tests see only the records of their own
        // calls.
        m_syslog.clear();
    }

    // Each changed file holds its head followed by the original bytes and has
    // its backup beside `dir`'s copy; every other fixture file is untouched.
    void expectModeApplied(int mode, const QString& dir)
    {
        const QVector<Head> heads = expectedHeads(m_family, mode);
        for (const QString& name : fixtureNames()) {
            // Stays empty for a file that the mode does not concern. The same comparison then
            // demands the plain original, and the branch below demands that no backup was made.
            QByteArray head;
            for (const Head& h : heads) {
                if (name == QLatin1String(h.file))
                    head = h.head;
            }
            // The directory is a parameter because with links the changed files and their backups
            // lie in the target directory.
            const QString file = dir + '/' + name;
            EXPECT_EQ(readBytes(file), head + original(name)) << name.toStdString();
            if (head.isEmpty()) {
                EXPECT_FALSE(QFileInfo::exists(file + kBackupSuffix)) << name.toStdString();
            } else {
                EXPECT_EQ(readBytes(file + kBackupSuffix), original(name)) << name.toStdString();
            }
        }
    }

    bool hasLog(int priority, const QString& text) const
    {
        // The prefix belongs to the logged message, so a caller of hasLog passes the bare text.
        // Debug messages have none.
        static const QMap<int, QByteArray> prefixes{
            {LOG_ERR, "[ERROR]: "}, {LOG_WARNING, "[WARN]: "}, {LOG_INFO, "[INFO]: "}, {LOG_DEBUG, ""}};
        for (const auto& record : m_syslog.records()) {
            // Facility, level and whole text must match one record. Other records before or after
            // it do not matter.
            if (record.first == (LOG_LOCAL7 | priority) && record.second == prefixes.value(priority) + text.toUtf8())
                return true;
        }
        return false;
    }

    static QByteArray s_opensc;
    Family m_family = Family::Unknown;
    // The state that SetUp produced, for tests in which every file must end as it began.
    QMap<QString, QByteArray> m_pristine;
    SyslogCapture m_syslog;
};

QByteArray PamStackTest::s_opensc;

class ModeTest : public PamStackTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(ModeTest, FilesBackupsReadoutAndLog)
{
    const ModeCase& c = GetParam();
    const bool known = m_family != Family::Unknown;

    const bool ok = c.run();

    // On an unknown system the local modes answer false. The others return normally although they
    // change nothing, so only the log tells of it there.
    EXPECT_EQ(ok, known || !isLocalMode(c.mode));
    expectModeApplied(c.mode, kPamDir);
    EXPECT_EQ(currentAuthType(), known ? c.readout : 0);
    EXPECT_EQ(isNoPkiPasswordEnabled(), known && c.passwordLine);
    // The optional argument must not alter the answer for any of the modes.
    EXPECT_EQ(isNoPkiPasswordEnabled(true), known && c.passwordLine);
    if (c.logText) {
        // On an unknown system the success text is replaced by an error-level message of its own.
        const bool logged = known ? hasLog(c.logPriority, QString::fromUtf8(c.logText))
                                  : hasLog(LOG_ERR, QString::fromUtf8(c.unknownOsLogText));
        EXPECT_TRUE(logged);
    }
    if (!known) {
        // Wider than the per-file check above: it also covers opensc.conf, file modes and stray
        // files.
        EXPECT_EQ(snapshotAll(), m_pristine);
    }
}

// Repeating a mode must neither stack a second include line nor renew the backup from the changed
// file. The snapshot holds the backups too, so both would show.
TEST_P(ModeTest, SecondRunGivesTheSameFiles)
{
    const ModeCase& c = GetParam();
    c.run();
    const auto once = snapshotAll();
    c.run();
    EXPECT_EQ(snapshotAll(), once);
}

TEST_P(ModeTest, BackupIsKeptAcrossAFurtherChange)
{
    const ModeCase& c = GetParam();
    c.run();
    // Neither of these restores first, so they change files that already
    // carry a backup.
    enableOtpAuth();
    enableNoPkiPassword();
    const auto backups = QDir(kPamDir).entryList({QStringLiteral("*.qzdrovakbak")}, QDir::Files);
    for (const QString& backup : backups) {
        // sizeof counts the terminating zero, hence the minus one: 13 - 1 = 12 characters are cut,
        // and "common-auth.qzdrovakbak" becomes "common-auth".
        const QString name = backup.chopped(int(sizeof(kBackupSuffix) - 1));
        // A backup renewed by one of the later calls would contain an include line and differ from
        // the fixture.
        EXPECT_EQ(readBytes(kPamDir + '/' + backup), original(name)) << backup.toStdString();
    }
    // Even the None row ends up with backups on a known system, as the OTP call always changes at
    // least one file there. Without this check an empty list would pass the loop unnoticed.
    EXPECT_EQ(backups.isEmpty(), m_family == Family::Unknown);
}

TEST_P(ModeTest, RestoreBringsBackTheOriginalBytes)
{
    const ModeCase& c = GetParam();
    c.run();
    disableTwoFactorAuth();
    auto restored = snapshotAll();
    auto pristine = m_pristine;
    // The comparison is about the PAM files; an option written to opensc.conf is not expected to
    // be undone by switching off.
    restored.remove(QStringLiteral("opensc.conf"));
    pristine.remove(QStringLiteral("opensc.conf"));
    // Equal snapshots also mean that the backups are gone after the restore and that no
    // time-stamped copy was made.
    EXPECT_EQ(restored, pristine);
    EXPECT_EQ(currentAuthType(), 0);
    EXPECT_FALSE(isNoPkiPasswordEnabled());
}

TEST_P(ModeTest, SwitchingModesLeavesOnlyTheNewOne)
{
    const ModeCase& c = GetParam();
    if (c.mode < LocalPki || c.mode > NetNoPki)
        GTEST_SKIP() << "only modes 1 to 4 restore before they change the files";
    // NetPki is the second mode, except when it is itself under test; then LocalPki takes its
    // place, so the two always differ.
    const ModeCase& other = kModes[c.mode == NetPki ? LocalPki : NetPki];
    c.run();
    other.run();
    // The state reached by way of another mode. It must equal the state that the second mode gives
    // when started from restored files.
    const auto switched = snapshotAll();
    disableTwoFactorAuth();
    ASSERT_TRUE(writeBytes(kOpenscConf, s_opensc));
    other.run();
    EXPECT_EQ(switched, snapshotAll());
}

TEST_P(ModeTest, LinksStayLinksAndTheirTargetsChange)
{
    const ModeCase& c = GetParam();
    ASSERT_TRUE(QDir().mkpath(kRealDir));
    for (const QString& name : fixtureNames()) {
        ASSERT_TRUE(QFile::rename(kPamDir + '/' + name, kRealDir + '/' + name));
        // The relative target resolves from /etc/pam.d, so "../pam-real/common-auth" leads to
        // /etc/pam-real/common-auth.
        ASSERT_TRUE(QFile::link("../pam-real/" + name, kPamDir + '/' + name));
    }

    c.run();

    for (const QString& name : fixtureNames()) {
        EXPECT_TRUE(QFileInfo(kPamDir + '/' + name).isSymLink()) << name.toStdString();
        // The backup must not lie beside the link; the next check looks for it beside the target.
        EXPECT_FALSE(QFileInfo::exists(kPamDir + '/' + name + kBackupSuffix)) << name.toStdString();
    }
    expectModeApplied(c.mode, kRealDir);
    if (m_family != Family::Unknown && c.mode != None) {
        EXPECT_EQ(currentAuthType(), c.readout);
    }

    // Switching off has to resolve the links just as switching on did, or it would miss the
    // backups in the other directory.
    disableTwoFactorAuth();
    for (const QString& name : fixtureNames()) {
        EXPECT_TRUE(QFileInfo(kPamDir + '/' + name).isSymLink()) << name.toStdString();
        EXPECT_EQ(readBytes(kRealDir + '/' + name), original(name)) << name.toStdString();
        // A restore uses up its backup. If it stayed, the next set-up would keep it as the first
        // backup.
        EXPECT_FALSE(QFileInfo::exists(kRealDir + '/' + name + kBackupSuffix)) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// The file that tells the mode, and one that only the password line uses.
QString authFileOf(Family family)
{
    // The readout depends on this file alone in the tests below: common-auth for the Debian
    // family, system-auth for the others.
    return kPamDir + (family == Family::Debian ? "/common-auth" : "/system-auth");
}

TEST_F(PamStackTest, LocalPkiLineWinsOverTheNetworkOne)
{
    if (m_family == Family::Unknown)
        GTEST_SKIP() << "no PAM files on an unknown system";
    insertPamLine(authFileOf(m_family), QStringLiteral("auth include qz-tf-net-auth"));
    EXPECT_EQ(currentAuthType(), 3);
    // The network line stays in the file, so from here on both are in force and the readout has to
    // choose: 3 before, 1 after.
    insertPamLine(authFileOf(m_family), QStringLiteral("auth include qz-tf-auth"));
    EXPECT_EQ(currentAuthType(), 1);
    EXPECT_TRUE(isTwoFactorAuthEnabled());
    // The single queries each look for their own line, so both answer true, while currentAuthType
    // can name only one mode.
    EXPECT_TRUE(isNetTwoFactorAuthEnabled());
    EXPECT_FALSE(isNoPkiAuthEnabled());
    EXPECT_FALSE(isOtpAuthEnabled());
}

TEST_F(PamStackTest, PasswordLineInThePasswordFileAlone)
{
    // The second file that may hold the password line. A fixture without it skips the test.
    const QString file = kPamDir + (m_family == Family::Debian ? "/common-password" : "/password-auth");
    if (!QFileInfo::exists(file))
        GTEST_SKIP() << "no such file in this fixture";
    insertPamLine(file, QStringLiteral("password include qz-tf-auth_nopki"));
    // On an unknown system the inserted line is really there, but the query still answers false.
    EXPECT_EQ(isNoPkiPasswordEnabled(), m_family != Family::Unknown);

    disableNoPkiPassword();
    EXPECT_FALSE(isNoPkiPasswordEnabled());
    // Removing the line gives back the original bytes (the fixture ends with a
    // line feed), except on an unknown system where nothing is touched.
    const QByteArray expected = m_family == Family::Unknown
        ? "password include qz-tf-auth_nopki\n" + original(QFileInfo(file).fileName())
        : original(QFileInfo(file).fileName());
    EXPECT_EQ(readBytes(file), expected);
}

TEST_F(PamStackTest, LocalPkiSetsTheOpenscOptionOnlyOnTheDebianFamily)
{
    // The option is mentioned only in a comment, the form in which setting it adds a line and so
    // leaves a clear trace in the file.
    const QByteArray commented = "app default {\n\t# pin_cache_ignore_user_consent = false;\n}\n";
    ASSERT_TRUE(writeBytes(kOpenscConf, commented));

    EXPECT_EQ(enableLocalTwoFactorAuth(), m_family != Family::Unknown);

    EXPECT_EQ(readBytes(kOpenscConf),
              m_family == Family::Debian ? "app default {\n\t# pin_cache_ignore_user_consent = false;\n"
                                           "pin_cache_ignore_user_consent = true;\n\n}\n"
                                         : commented);
}

QStringList stampedCopiesOf(const QString& file)
{
    // The stamp itself is not predictable, so the copies are found by the fixed part of their
    // name.
    return QDir(kPamDir).entryList({QFileInfo(file).fileName() + ".qzbackup_*"}, QDir::Files);
}

// An administrator's edit made after the set-up survives switching off as a
// time-stamped copy; the restored file is the backup exactly. Without edits
// no copy is made.
TEST_F(PamStackTest, RestoringOverAnEditedFileKeepsTheEditAsACopy)
{
    if (m_family == Family::Unknown)
        GTEST_SKIP() << "no PAM files on an unknown system";
    const QString file = authFileOf(m_family);
    const QByteArray base = original(QFileInfo(file).fileName());
    insertPamLine(file, QStringLiteral("auth include qz-tf-net-auth"));
    EXPECT_TRUE(disableTwoFactorAuth());
    EXPECT_EQ(readBytes(file), base);
    // The include line at the head is the module's own change and does not count as an edit, so
    // this first round leaves no copy.
    EXPECT_TRUE(stampedCopiesOf(file).isEmpty());

    insertPamLine(file, QStringLiteral("auth include qz-tf-net-auth"));
    // The line is added after the insertion, so the backup does not know it and a plain restore
    // would lose it.
    const QByteArray edited = readBytes(file) + "auth optional pam_admin_added.so\n";
    ASSERT_TRUE(writeBytes(file, edited));
    EXPECT_TRUE(disableTwoFactorAuth());
    EXPECT_EQ(readBytes(file), base);
    const QStringList copies = stampedCopiesOf(file);
    ASSERT_EQ(copies.size(), 1);
    // The copy holds the edited file as it was, the include line included, not just the added
    // line.
    EXPECT_EQ(readBytes(kPamDir + '/' + copies.first()), edited);
    bool logged = false;
    // The file's name is only known now, so the records are searched for it instead of being
    // compared with a fixed text.
    for (const auto& record : m_syslog.records())
        logged = logged || record.second.contains(copies.first().toUtf8());
    EXPECT_TRUE(logged) << "the copy's name is logged";
}

// Without any backup the product's own lines leave the live file and
// everything else stays; where a line cannot be taken out, switching off
// reports the failure instead of success.
TEST_F(PamStackTest, WithoutABackupOnlyTheProductsLinesGoOrTheFailureIsReported)
{
    if (m_family == Family::Unknown)
        GTEST_SKIP() << "no PAM files on an unknown system";
    const QString file = authFileOf(m_family);
    const QByteArray base = original(QFileInfo(file).fileName());
    insertPamLine(file, QStringLiteral("auth include qz-tf-auth"));
    // Without the backup there is nothing to put back; the line has to be cut out of the live
    // file.
    ASSERT_TRUE(QFile::remove(file + kBackupSuffix));
    ASSERT_TRUE(writeBytes(file, readBytes(file) + "# kept by the administrator\n"));
    EXPECT_TRUE(disableTwoFactorAuth());
    // The added comment must survive, which proves that the file was edited and not replaced by
    // some older state.
    EXPECT_EQ(readBytes(file), base + "# kept by the administrator\n");
    EXPECT_EQ(currentAuthType(), 0);

    insertPamLine(file, QStringLiteral("auth include qz-tf-auth"));
    ASSERT_TRUE(QFile::remove(file + kBackupSuffix));
    const QByteArray withLine = readBytes(file);
    {
        ASSERT_TRUE(bindReadOnly(file));
        // The inner block ends the read-only mount before the file is read again below.
        MountGuard guard(file);
        EXPECT_FALSE(disableTwoFactorAuth());
        // The same failure through the throwing form, which callers use when they need the reason.
        EXPECT_THROW(disableTwoFactorAuthOrThrow(), DVException);
        // Switching on restores first, so it must stop as well if the old line cannot be removed.
        EXPECT_FALSE(enableLocalTwoFactorAuth());
    }
    EXPECT_EQ(readBytes(file), withLine);
}

struct OldBackupCase
{
    const char* name;
    // Decides whether the live file starts with a network include line or is the plain original.
    bool liveHasProductLine;
    QByteArray bak; // "" stands for the original file
    bool restored;
};

class OldBackupTest : public PamStackTest, public ::testing::WithParamInterface<OldBackupCase>
{
};

// Without a ".qzdrovakbak", a ".bak" is only put back when that undoes this
// module's change; an unrelated old copy never replaces a working file, and
// the product's own line is taken out of it instead of staying in force.
TEST_P(OldBackupTest, OnlyUndoesTheProductsChange)
{
    const OldBackupCase& c = GetParam();
    if (m_family == Family::Unknown)
        GTEST_SKIP() << "nothing is restored on an unknown system";
    const QString file = authFileOf(m_family);
    const QByteArray base = original(QFileInfo(file).fileName());
    // Put together by hand instead of with insertPamLine, which would also create the module's own
    // backup and so bypass the ".bak" path.
    const QByteArray live = (c.liveHasProductLine ? QByteArray("auth include qz-tf-net-auth\n") : QByteArray()) + base;
    const QByteArray bak = c.bak.isEmpty() ? base : c.bak;
    ASSERT_TRUE(writeBytes(file, live));
    ASSERT_TRUE(writeBytes(file + ".bak", bak));

    EXPECT_TRUE(disableTwoFactorAuth());

    if (c.restored) {
        EXPECT_EQ(readBytes(file), bak);
        // A ".bak" that was put back is used up, like the module's own backup.
        EXPECT_FALSE(QFileInfo::exists(file + ".bak"));
    } else {
        // Holds for both refused cases: either the include line was taken out of the live file or
        // there was none to take out.
        EXPECT_EQ(readBytes(file), base);
        EXPECT_EQ(readBytes(file + ".bak"), bak);
    }
}

// In the first case the live file is one include line plus the original, and the ".bak" is that
// original, so putting it back undoes just the insertion. In the second the live file has no
// include line, so there is nothing to undo. In the third the copy itself holds an include line,
// so restoring it would leave a mode switched on.
INSTANTIATE_TEST_SUITE_P(
    Cases, OldBackupTest,
    ::testing::Values(OldBackupCase{"UndoesTheIncludeLine", true, "", true},
                      OldBackupCase{"UnrelatedCopyOfAnUntouchedFile", false, "auth required pam_permit.so\n", false},
                      OldBackupCase{"CopyWithAProductLine", true, "auth include qz-tf-auth\nauth required pam_unix.so\n",
                                    false}),
    [](const ::testing::TestParamInfo<OldBackupCase>& info) { return std::string(info.param.name); });

enum class Fault { MissingLastFile, ReadOnlyLastFile, ReadOnlyDirectory, FullFileSystem };

struct FaultCase
{
    // Also the index into kModes.
    int mode;
    Fault fault;
};

std::string faultName(Fault fault)
{
    switch (fault) {
    case Fault::MissingLastFile: return "MissingLastFile";
    case Fault::ReadOnlyLastFile: return "ReadOnlyLastFile";
    case Fault::ReadOnlyDirectory: return "ReadOnlyDirectory";
    case Fault::FullFileSystem: return "FullFileSystem";
    }
    return "?";
}

class FaultTest : public PamStackTest, public ::testing::WithParamInterface<FaultCase>
{
};

// A change that cannot be made completely leaves every file as it was (the
// checks run before the first file is touched), and the failure is reported
// the way the operation reports failures.
TEST_P(FaultTest, EverythingStaysAsItWas)
{
    const FaultCase& f = GetParam();
    const ModeCase& c = kModes[f.mode];
    const QVector<Head> heads = expectedHeads(m_family, f.mode);
    // For instance any mode on an unknown system: with no file to write there is nothing that
    // could fail.
    if (heads.isEmpty())
        GTEST_SKIP() << "this mode writes nothing on this distribution";
    // Breaking the last file is the hard case: an operation that wrote file by file would already
    // have changed the earlier ones when it failed.
    const QString last = kPamDir + '/' + heads.last().file;

    // Declared outside the switch so that the mount lasts until the test ends, also when a fatal
    // assertion returns early. It stays null when a file is only removed.
    std::unique_ptr<MountGuard> mount;
    switch (f.fault) {
    case Fault::MissingLastFile:
        ASSERT_TRUE(QFile::remove(last));
        break;
    case Fault::ReadOnlyLastFile:
        ASSERT_TRUE(bindReadOnly(last)) << std::strerror(errno);
        mount = std::make_unique<MountGuard>(last);
        break;
    case Fault::ReadOnlyDirectory:
        ASSERT_TRUE(bindReadOnly(kPamDir)) << std::strerror(errno);
        mount = std::make_unique<MountGuard>(kPamDir);
        break;
    case Fault::FullFileSystem:
        // The new file system hides the real directory and starts empty, so the PAM files are
        // written into it before the rest of its 64 KiB is filled. The real files below are not
        // touched.
        ASSERT_EQ(::mount("dv-pamcfg-full", "/etc/pam.d", "tmpfs", 0, "size=64k,mode=0755"), 0) << std::strerror(errno);
        mount = std::make_unique<MountGuard>(kPamDir);
        for (const QString& name : fixtureNames())
            ASSERT_TRUE(writeBytes(kPamDir + '/' + name, original(name)));
        ASSERT_TRUE(fillUp(kPamDir));
        break;
    }
    // Taken after the fault is in place, so the missing file or the filler is part of the expected
    // state.
    const auto before = snapshotAll();
    m_syslog.clear();

    EXPECT_FALSE(c.run());

    EXPECT_EQ(snapshotAll(), before);
    if (isLocalMode(f.mode)) {
        // Only the start is compared, since the reason for the failure follows it. The local modes
        // log this at info level because their return value carries no text.
        const QString prefix = f.mode == LocalPki ? QStringLiteral("Ошибка включения двухфакторной аутентификации ")
                                                  : QStringLiteral("Ошибка включения двухфакторной аутентификации noPKI ");
        bool logged = false;
        for (const auto& record : m_syslog.records())
            logged = logged || (record.first == (LOG_LOCAL7 | LOG_INFO) && record.second.startsWith("[INFO]: " + prefix.toUtf8()));
        EXPECT_TRUE(logged);
    }
}

std::vector<FaultCase> faultCases()
{
    std::vector<FaultCase> cases;
    // None is left out because it writes no head. Six modes with four faults each give 24 cases.
    for (int mode = LocalPki; mode <= PasswordLine; ++mode) {
        for (Fault fault : {Fault::MissingLastFile, Fault::ReadOnlyLastFile, Fault::ReadOnlyDirectory,
                            Fault::FullFileSystem})
            cases.push_back({mode, fault});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(faultCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             // Joins the two names, for example "NetPkiReadOnlyLastFile".
                             // GoogleTest needs a distinct name for each case, made of letters,
                             // digits or underscores.
                             return std::string(kModes[info.param.mode].name) + faultName(info.param.fault);
                         });

} // namespace

int main(int argc, char** argv)
{
    // Must come before anything else: the tests rewrite /etc/pam.d, delete backups there and mount
    // file systems, which must not happen on a working machine.
    requireSandbox();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
