// The remote-access launcher written into a user's folder by root, inside
// dv-sandbox (Ubuntu and RED OS fixtures): the whole file against the
// expected text, desktop-file-validate on every launcher, the Exec line
// parsed back as a desktop environment parses it, ownership, and the links
// a user could plant refused.
#include "cli.h"
#include "configuration_controller.h"
#include "global_vals.h"
#include "remote_access_shortcut.h"
#include "sandbox_guard.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kUser = QStringLiteral("dvlaunch");
const QString kHome = QStringLiteral("/home/dvlaunch");
const QString kDesktop = QStringLiteral("/home/dvlaunch/Desktop");

// A file that cannot be opened gives the same empty result as an empty one, so callers compare
// against text that is not empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Error output is merged into the normal output, so a caller sees both in one array. A crashed
// child gives -1, which no ordinary exit code can equal.
int run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (output != nullptr)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The Exec value as a desktop environment reads it: the string escapes,
// then the quoting rule, then "%%".
QStringList parseExec(const QByteArray& launcher)
{
    // Should there be several Exec lines, the last one wins; without one the value stays empty and
    // the result is an empty list.
    QString value;
    for (const QString& line : QString::fromUtf8(launcher).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Exec=")))
            value = line.mid(5);
    }
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        // This pass runs before quotes are looked at, so a backslash inside a quoted argument is
        // undone twice: four in the file become two here and one in the quoting pass below.
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('t') ? QChar('\t') : next;
        } else {
            unescaped += value[i];
        }
    }
    QStringList arguments;
    QString current;
    // "any" remembers that the current argument had quotes, so that "" yields an empty argument
    // while a run of blanks yields none.
    bool quoted = false, any = false;
    for (int i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        // Only inside quotes does a backslash escape the next character; outside them it falls
        // through to the last branch and is kept.
        if (quoted && c == QLatin1Char('\\') && i + 1 < unescaped.size()) {
            current += unescaped[++i];
        } else if (c == QLatin1Char('"')) {
            // A quote only switches the state and does not end the argument, so "--profile-user=A
            // B" in quotes comes out as one argument with its blank.
            quoted = !quoted;
            any = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (any || !current.isEmpty())
                arguments << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        arguments << current;
    // Done after splitting, on each finished argument: 50%%off becomes 50%off.
    return arguments.replaceInStrings(QStringLiteral("%%"), QStringLiteral("%"));
}

class LauncherTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite. The sandbox check comes first because the steps after it
    // change the machine's accounts, and the system is detected before any test asks for osType.
    static void SetUpTestSuite()
    {
        requireSandbox();
        detectOs();
        ASSERT_EQ(run(QStringLiteral("useradd"), { QStringLiteral("-m"), kUser }), 0);
        ASSERT_TRUE(QDir().mkpath(kDesktop));
        // mkpath creates the folder as the running account, so it is handed to the user to match a
        // real desktop folder.
        ASSERT_EQ(run(QStringLiteral("chown"), { kUser + QStringLiteral(":") + kUser, kDesktop }), 0);
    }
    void SetUp() override
    {
        // Each test starts without a .profile, whether an earlier test or the making of the home
        // folder put it there; the tests compare its whole text or create their own entry under
        // that name.
        QFile::remove(kHome + QStringLiteral("/.profile"));
        // System entries are listed too, which brings in FIFOs and links whose target is gone.
        // Removing a link takes away the link and not its target.
        for (const QString& name : QDir(kDesktop).entryList(QDir::Files | QDir::System | QDir::Hidden))
            QFile::remove(kDesktop + QLatin1Char('/') + name);
    }

    // Address, port and slot are fixed here, so the tests vary only user, host, path and the
    // smart-card flag; the expected Exec texts repeat these three values.
    bool write(const QString& user, const QString& host, const QString& path, bool smartcard = false)
    {
        const CommandLine commandLine(QStringList{ QStringLiteral("qzdrovak") });
        return commandLine.createRemoteAccessShortcut(user, host, QStringLiteral("10.0.0.5"), QStringLiteral("3389"),
                                                      QStringLiteral("11"), path, smartcard);
    }
    static void expectValid(const QString& path)
    {
        QByteArray output;
        EXPECT_EQ(run(QStringLiteral("desktop-file-validate"), { path }, &output), 0) << output.toStdString();
        // Looks for the word as well as the exit code; hints and warnings in the output do not
        // fail the check.
        EXPECT_FALSE(output.contains("error")) << output.toStdString();
    }
    static bool isUbuntu() { return osType() == GlobalVals::Ubuntu; }
};

TEST_F(LauncherTest, WholeFileForAUserWithABlankAndANameWithSeveralDots)
{
    // The name has several dots so that the expected Name shows where it is cut: at the first dot,
    // leaving "my".
    const QString path = kDesktop + QStringLiteral("/my.rdp.launcher.desktop");
    ASSERT_TRUE(write(QStringLiteral("John Smith"), QStringLiteral("EXAMPLE"), path));
    // The icon is the one part of the expected text that depends on the system.
    const QString icon = osType() == GlobalVals::RedOS ? QStringLiteral("qzdrovak.ico") : QStringLiteral("qzdrovak.png");
    const QString expected = QStringLiteral(
        "[Desktop Entry]\nVersion=1.0\nType=Application\nTerminal=false\n"
        "Exec=/usr/sbin/qzdrovak --rdp-server=10.0.0.5 --rdp-port=3389 \"--profile-user=John Smith\" "
        "--profile-host=EXAMPLE --slot-id=11\n"
        "Name=my\nGenericName=my\nX-GNOME-FullName=my\nComment=Start remote rdp session with token profile\n"
        "Name[ru]=my\nGenericName[ru]=my\nX-GNOME-FullName[ru]=my\n"
        "Comment[ru]=Запустить сессию удаленного доступа по токену\nIcon=/usr/share/icons/%1\n"
        "Categories=GNOME;System;Filesystem\nStartupNotify=true\n").arg(icon);
    EXPECT_EQ(QString::fromUtf8(readAll(path)).toStdString(), expected.toStdString());
    expectValid(path);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask 07777 includes the set-user, set-group and sticky bits, so any of them being set
    // would fail the comparison too.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    EXPECT_EQ(QFileInfo(path).owner(), kUser);
    // Hidden files are counted, so a leftover whose name starts with a dot is noticed as well.
    EXPECT_EQ(QDir(kDesktop).entryList(QDir::Files | QDir::Hidden).size(), 1) << "a temporary file was left";
}

TEST_F(LauncherTest, ValuesReachTheClientExactlyWhateverTheyHold)
{
    struct Case {
        QString user, host;
        bool smartcard;
    };
    // The first host contains a blank and what looks like a second option; it must come back as
    // the single argument "--profile-host=x --profile-user=evil". The others cover quoting
    // characters, the percent sign, a tab and shell separators.
    const QList<Case> cases = {
        { QStringLiteral("ivan"), QStringLiteral("x --profile-user=evil"), false },
        { QStringLiteral("a\"b$c`d\\e"), QStringLiteral("50%off"), true },
        { QStringLiteral("tab\tuser"), QStringLiteral("HOST;rm -rf ~"), false },
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = kDesktop + QStringLiteral("/case%1.desktop").arg(++n);
        ASSERT_TRUE(write(c.user, c.host, path, c.smartcard));
        expectValid(path);
        QStringList expected = { QStringLiteral("/usr/sbin/qzdrovak"), QStringLiteral("--rdp-server=10.0.0.5"),
                                 QStringLiteral("--rdp-port=3389"), QStringLiteral("--profile-user=") + c.user,
                                 QStringLiteral("--profile-host=") + c.host, QStringLiteral("--slot-id=11") };
        if (c.smartcard)
            expected << QStringLiteral("--smartcard-rdp");
        // Comparing whole lists also checks the number and order of arguments, so a value that
        // split in two would fail even with all its characters present.
        EXPECT_EQ(parseExec(readAll(path)), expected) << c.user.toStdString();
    }
}

TEST_F(LauncherTest, UbuntuProfileGetsOneSelfRemovingPairPerLauncher)
{
    const QString first = kDesktop + QStringLiteral("/first.desktop");
    const QString second = kDesktop + QStringLiteral("/second.desktop");
    ASSERT_TRUE(write(QStringLiteral("ivan"), QStringLiteral("EXAMPLE"), first));
    ASSERT_TRUE(write(QStringLiteral("ivan"), QStringLiteral("EXAMPLE"), second));
    const QString profile = kHome + QStringLiteral("/.profile");
    // On other systems a launcher leaves .profile alone, so its absence is all there is to check.
    if (!isUbuntu()) {
        EXPECT_FALSE(QFile::exists(profile));
        return;
    }
    // The marker is the SHA-1 of the launcher's path in hexadecimal: 40 characters without a slash
    // or other character special to sed, and different for each launcher.
    const auto marker = [](const QString& path) {
        return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
    };
    // Each pair carries its marker twice, once as a trailing shell comment on the gio line and
    // once in the sed pattern, which is why that pattern matches both lines.
    const QString expected
        = QStringLiteral("gio set \"%1\" metadata::trusted true > /dev/null 1>&1 2>&1 #%2\nsed -i '/%2/d' \"%3\"\n")
              .arg(first, marker(first), profile)
          + QStringLiteral("gio set \"%1\" metadata::trusted true > /dev/null 1>&1 2>&1 #%2\nsed -i '/%2/d' \"%3\"\n")
                .arg(second, marker(second), profile);
    EXPECT_EQ(QString::fromUtf8(readAll(profile)).toStdString(), expected.toStdString());
    EXPECT_EQ(QFileInfo(profile).owner(), kUser) << "a .profile the product creates belongs to its user";
    // The second line of a pair takes both lines of its own pair away.
    ASSERT_EQ(run(QStringLiteral("sh"), { QStringLiteral("-c"), QString::fromUtf8(readAll(profile)).split('\n')[1] }), 0);
    EXPECT_EQ(QString::fromUtf8(readAll(profile)).count(marker(first)), 0);
    EXPECT_EQ(QString::fromUtf8(readAll(profile)).count(marker(second)), 2);
}

TEST_F(LauncherTest, LinksTheUserPlantedAreNeverFollowed)
{
    const QString victim = QStringLiteral("/tmp/dv-launch-victim");
    // The victim lies outside the folders SetUp clears, so a copy from an earlier run is removed
    // here.
    QFile::remove(victim);
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("root's file\n");
    }
    const QString linked = kDesktop + QStringLiteral("/linked.desktop");
    ASSERT_TRUE(QFile::link(victim, linked));
    // A link at the launcher's own path makes the call fail, whereas a linked .profile further
    // down does not, because the launcher itself can still be written.
    EXPECT_FALSE(write(QStringLiteral("ivan"), QStringLiteral("EXAMPLE"), linked));
    EXPECT_EQ(readAll(victim), QByteArray("root's file\n"));

    // A .profile that is a link: the launcher is written, left untrusted.
    ASSERT_TRUE(QFile::link(victim, kHome + QStringLiteral("/.profile")));
    EXPECT_TRUE(write(QStringLiteral("ivan"), QStringLiteral("EXAMPLE"), kDesktop + QStringLiteral("/plain.desktop")));
    EXPECT_EQ(readAll(victim), QByteArray("root's file\n"));
}

TEST_F(LauncherTest, AFifoTheUserMadeAtProfileNeitherHoldsTheWizardNorIsWrittenTo)
{
    if (!isUbuntu())
        GTEST_SKIP() << "only Ubuntu's launchers touch .profile";
    const QString profile = kHome + QStringLiteral("/.profile");
    // mkfifo runs under the user's own ids, so the FIFO belongs to the user and not to the account
    // running the tests.
    ASSERT_EQ(run(QStringLiteral("setpriv"), { QStringLiteral("--reuid=") + kUser, QStringLiteral("--regid=") + kUser,
                                                QStringLiteral("--clear-groups"), QStringLiteral("mkfifo"), profile }),
              0);
    const QString launcher = kDesktop + QStringLiteral("/fifo.desktop");
    // The write runs on its own thread so that this one can measure the wait and step in.
    std::future<bool> writing = std::async(std::launch::async, [&] { return write(QStringLiteral("ivan"), QStringLiteral("EXAMPLE"), launcher); });
    // Held by the FIFO, the writer would wait for good: the limit only ends
    // such a run, by giving the FIFO a reader so that the open returns.
    const bool ended = writing.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
    // Opening for reading with O_NONBLOCK returns at once even without a writer, and its presence
    // lets a blocked open for writing finish.
    const int reader = ended ? -1 : ::open(QFile::encodeName(profile).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // get() waits for the thread, so the reader has to be opened before it and closed only after
    // it; otherwise a held writer would hang the test instead of failing it.
    const bool written = writing.get();
    if (reader >= 0)
        ::close(reader);
    EXPECT_TRUE(ended) << "opening .profile waited for a reader";
    EXPECT_TRUE(written) << "the launcher is written and left untrusted";
    EXPECT_TRUE(QFile::exists(launcher));
    struct stat info {};
    // lstat looks at the entry itself without following or opening it, so a regular file or a link
    // put in the FIFO's place would be noticed.
    ASSERT_EQ(::lstat(QFile::encodeName(profile).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the user's FIFO is left as it was";
}

TEST_F(LauncherTest, ShellCharactersInThePathAreRefusedOnUbuntu)
{
    // On Ubuntu the path ends up between double quotes in a .profile line that a shell runs, and
    // these four characters keep a meaning there. Elsewhere no such line is written, so the same
    // names are accepted.
    for (const QString& name : { QStringLiteral("a\"b.desktop"), QStringLiteral("$(id).desktop"),
                                 QStringLiteral("back`tick.desktop"), QStringLiteral("back\\slash.desktop") }) {
        const QString path = kDesktop + QLatin1Char('/') + name;
        const bool written = write(QStringLiteral("ivan"), QStringLiteral("EXAMPLE"), path);
        EXPECT_EQ(written, !isUbuntu()) << name.toStdString();
        // A refusal must also leave no launcher behind, so the file's existence has to agree with
        // the returned value.
        EXPECT_EQ(QFile::exists(path), !isUbuntu()) << name.toStdString();
        if (written)
            expectValid(path);
    }
}

// The wizard's way to the same writer: its inputs checked in order, the
// selected token's slot given in hexadecimal, the smart-card flag passed on.
TEST_F(LauncherTest, WizardControllerChecksItsInputsThenWritesTheSelectedSlot)
{
    // The instance is shared by the whole process, so the tokens and the index set here are put
    // back at the end of the test.
    GlobalVals* const vals = GlobalVals::instance();
    TokenInfo token;
    token.slotId = 26;
    // The key 3 differs from the slot 26 on purpose: passing the index on instead of the token's
    // slot would show in the Exec line.
    vals->setTokens({ { 3, token } });
    ConfigurationController controller(nullptr, nullptr);
    QStringList errors;
    QObject::connect(&controller, &ConfigurationController::error, [&errors](const QString& m) { errors << m; });
    const QString path = kDesktop + QStringLiteral("/wizard.desktop");
    struct Case {
        QString user, host, address, path;
        int tokenIndex;
        QString error;
    };
    // Each case has exactly one thing wrong, so its message can come from one check only. Index -1
    // (nothing selected) and index 5 (no such token) share a message. The last case passes the
    // input checks and fails in the writer, because the folder does not exist.
    const QList<Case> refused = {
        { QString(), QStringLiteral("H"), QStringLiteral("a"), path, 3, QStringLiteral("Имя пользователя не может быть пустым") },
        { QStringLiteral("u"), QString(), QStringLiteral("a"), path, 3, QStringLiteral("Название сервера не может быть пустым") },
        { QStringLiteral("u"), QStringLiteral("H"), QString(), path, 3, QStringLiteral("Не задан IP-адрес целевого сервера") },
        { QStringLiteral("u"), QStringLiteral("H"), QStringLiteral("a"), QString(), 3, QStringLiteral("Не выбран путь для сохранения файла") },
        { QStringLiteral("u"), QStringLiteral("H"), QStringLiteral("a"), path, -1, QStringLiteral("Не выбран электронный ключ Orvane") },
        { QStringLiteral("u"), QStringLiteral("H"), QStringLiteral("a"), path, 5, QStringLiteral("Не выбран электронный ключ Orvane") },
        { QStringLiteral("u"), QStringLiteral("H"), QStringLiteral("a"), kHome + QStringLiteral("/missing/x.desktop"), 3,
          QStringLiteral("Не удалось создать ярлык\n") },
    };
    for (const Case& c : refused) {
        vals->setCurrentTokenIndex(c.tokenIndex);
        errors.clear();
        EXPECT_FALSE(controller.generateRemoteControlShortcut(c.user, c.host, c.address, QStringLiteral("3389"), c.path));
        // Exactly one message is expected, so a check that reported its error and then carried on
        // to the next one would fail here.
        ASSERT_EQ(errors.size(), 1) << c.error.toStdString();
        EXPECT_EQ(errors.at(0), c.error);
        EXPECT_FALSE(QFile::exists(path));
    }
    vals->setCurrentTokenIndex(3);
    errors.clear();
    ASSERT_TRUE(controller.generateRemoteControlShortcut(QStringLiteral("CN User"), QStringLiteral("corp.example"),
                                                         QStringLiteral("10.1.2.3"), QStringLiteral("3390"), path, true));
    EXPECT_EQ(errors.size(), 0);
    expectValid(path);
    // Slot 26 appears as "1a", and the final true adds "--smartcard-rdp" at the end.
    EXPECT_EQ(parseExec(readAll(path)),
              (QStringList{ QStringLiteral("/usr/sbin/qzdrovak"), QStringLiteral("--rdp-server=10.1.2.3"),
                            QStringLiteral("--rdp-port=3390"), QStringLiteral("--profile-user=CN User"),
                            QStringLiteral("--profile-host=corp.example"), QStringLiteral("--slot-id=1a"),
                            QStringLiteral("--smartcard-rdp") }));
    vals->setTokens({});
    vals->setCurrentTokenIndex(-1);
}

} // namespace

int main(int argc, char** argv)
{
    // Created before the tests and alive until they finish, since they start processes and use the
    // controller's signals.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
