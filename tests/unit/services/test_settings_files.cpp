/*
 * Checks how two settings files are read, repaired and written: the encrypted main file and the
 * daemon's plain JSON file. The encryption is compared with a pinned ciphertext and with the
 * openssl command, which two of the tests need installed. The file tests work in a temporary
 * directory of their own, and the daemon tests compare what a getter returns with what is then on
 * disk, because reading a setting can itself write the file. The restart flag in GlobalVals is
 * shared by the whole process, so it is cleared after each daemon test. The last test joins change
 * detection, saving and restart through finishDaemonSettings.
 */
#include "dvexception.h"
#include "global_vals.h"
#include "process_runner.h"
#include "qzdrovak_config.h"
#include "qzdrovakdaemon_config.h"
#include "syslog_capture.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {




// Turns the outcome of action into a string, so that a test can check the throw and its message in
// one comparison. A run without an exception gives a marker that equals none of the expected
// messages; an exception of another type is not caught here and fails the test.
QString dvExceptionText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DVException& e) {
        return e.message;
    }
    return QStringLiteral("<no exception>");
}

// AES-256-CBC, zero IV, the built-in key: the empty object as the
// configurator writes it ("{\n}\n" plus twelve bytes of padding). Pinned so
// that a change of key, IV or padding, which would make every stored file
// unreadable, cannot go unnoticed.
const char kEmptyObjectCipherHex[] = "15b9dacb8c27f4b36ed7540c66c55102";
// Hex form for openssl's -K option: 64 digits give the 32 bytes AES-256 takes. MatchesOpensslEnc
// holds only while this equals the key that encrypt() uses.
const char kKeyHex[] = "44763723715a2172324c6d394070587734546e38266b5973365e624863335565";

TEST(QzdrovakConfigFormat, KnownAnswer)
{
    const QByteArray cipher = QzdrovakConfig::encrypt("{\n}\n");
    EXPECT_EQ(cipher.toHex(), QByteArray(kEmptyObjectCipherHex));
    // Starts as false so that a decrypt() that leaves the flag untouched fails the check below.
    bool ok = false;
    EXPECT_EQ(QzdrovakConfig::decrypt(cipher, &ok), QByteArray("{\n}\n"));
    EXPECT_TRUE(ok);
}

// The same bytes from the openssl command, which pads the same way.
TEST(QzdrovakConfigFormat, MatchesOpensslEnc)
{
    // The lengths cover the padding cases. 4 bytes get 12 bytes of padding, 16 bytes get a whole
    // extra block and become 32, and the 31 bytes of the last text get a single byte.
    for (const QByteArray& plain : { QByteArray("{\n}\n"), QByteArray(16, 'x'), QByteArray("{\n    \"server\": \"host:13131\"\n}\n") }) {
        // The IV is 32 hex digits, that is 16 bytes, one AES block. With no -in option openssl
        // reads the plain text from its standard input.
        const ProcessResult r = runProgram(QStringLiteral("openssl"),
            { "enc", "-aes-256-cbc", "-K", QString::fromLatin1(kKeyHex), "-iv", QString(32, QLatin1Char('0')) }, plain);
        // Stops here if openssl is missing or fails, as its output would then be nothing to
        // compare with.
        ASSERT_TRUE(r.succeeded()) << r.standardError.constData();
        EXPECT_EQ(QzdrovakConfig::encrypt(plain).toHex(), r.standardOutput.toHex()) << plain.constData();
    }
}

// GoogleTest builds a new fixture for each test, so each starts with an empty directory, which
// QTemporaryDir removes at the end. path() only composes a name: the "qzdrovak" subdirectory of
// the default does not exist until something creates it.
class ConfigDir : public ::testing::Test
{
protected:
    QString path(const char* name = "qzdrovak/qzdrovak.conf") const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }
    QTemporaryDir dir;
};

TEST_F(ConfigDir, MainFileCreatedRoundTripAndMode)
{
    const QString file = path();
    {
        QzdrovakConfig config(file);  // creates the missing directory and file
        // The empty object is 4 bytes long and is padded to one block of 16.
        EXPECT_EQ(readAll(file).size(), 16);
        EXPECT_EQ(modeOf(file), 0600u);
        // Values of a file that holds no keys yet: no automatic update, first run still to come,
        // no server.
        EXPECT_FALSE(config.autoUpdate());
        EXPECT_TRUE(config.firstRun());
        EXPECT_TRUE(config.server().isEmpty());
        config.setAutoUpdate(true);
        config.clearFirstRun();
        config.setServer(QStringLiteral("update.example.com:13131"));
        ASSERT_TRUE(config.save());
    }
    // A second object on the same path has to take its values from the disk, so this proves that
    // save() wrote them and not just that the setters changed the first object.
    QzdrovakConfig again(file);
    EXPECT_TRUE(again.autoUpdate());
    EXPECT_FALSE(again.firstRun());
    EXPECT_EQ(again.server(), QStringLiteral("update.example.com:13131"));
    EXPECT_EQ(modeOf(file), 0600u);
}

// Reading a setting is not free of effects: the getter of a missing key adds that key to the
// content in memory, and the next save() writes it out as null.
TEST_F(ConfigDir, GetterOfAbsentKeyWritesNull)
{
    const QString file = path();
    QzdrovakConfig config(file);
    EXPECT_FALSE(config.autoUpdate());
    ASSERT_TRUE(config.save());
    const QJsonDocument doc = QJsonDocument::fromJson(QzdrovakConfig::decrypt(readAll(file)));
    EXPECT_TRUE(doc.object().contains("auto_update"));
    // For a missing key value() gives Undefined, not Null, so isNull() tells a stored null from an
    // absent key.
    EXPECT_TRUE(doc.object().value("auto_update").isNull());
}

TEST_F(ConfigDir, BadMainFilesRaiseFormatError)
{
    // The right plain text under another key. Decrypted with the built-in key it turns into noise,
    // which must be refused like any damaged file.
    const QByteArray otherKeyCipher = [] {
        const ProcessResult r = runProgram(QStringLiteral("openssl"),
            { "enc", "-aes-256-cbc", "-K", QString(64, QLatin1Char('1')), "-iv", QString(32, QLatin1Char('0')) }, "{\n}\n");
        return r.standardOutput;
    }();
    // Makes a file with a chosen padding count. The 16-byte block ending in pad is encrypted to 32
    // bytes, since a full block of padding is added. In CBC the first cipher block does not depend
    // on later ones, so its 16 bytes alone decrypt to 15 spaces and pad.
    auto withLastByte = [](int pad) {
        QByteArray block(15, ' ');
        block += static_cast<char>(pad);
        return QzdrovakConfig::encrypt(block).left(16);  // one block whose pad count is pad
    };
    struct Case { const char* what; QByteArray content; };
    // Each case breaks a different step of reading: no data, a length that is no multiple of 16,
    // padding counts just outside the valid range of 1 to 16, a wrong key, and a text that
    // decrypts well but does not parse.
    const Case cases[] = {
        { "empty", QByteArray() },
        { "20 bytes", QByteArray(20, 'a') },
        { "pad 0", withLastByte(0) },
        { "pad 17", withLastByte(17) },
        { "other key", otherKeyCipher },
        { "not JSON", QzdrovakConfig::encrypt("not json") },
    };
    const QString file = path("bad.conf");
    for (const Case& c : cases) {
        ASSERT_TRUE(writeAll(file, c.content));
        // The comparison is exact, so the space at the end of the message counts.
        EXPECT_EQ(dvExceptionText([&] { QzdrovakConfig config(file); }), QStringLiteral("Некорректный формат файла конфигурации ")) << c.what;
        EXPECT_EQ(readAll(file), c.content) << c.what << ": a bad file must be left as it was";
    }
}

TEST_F(ConfigDir, UnreadableMainFileRaisesOpenError)
{
    // A directory where the file should be: exists, cannot be read as a file.
    const QString file = path("adir");
    QDir().mkpath(file);
    EXPECT_EQ(dvExceptionText([&] { QzdrovakConfig config(file); }), QStringLiteral("Не удалось открыть файл конфигурации ") + file);
}

// A save that fails half-way must leave the old file complete. The write is
// made to fail with a file-size limit, which holds even for root.
TEST_F(ConfigDir, FailedSaveKeepsOldFile)
{
    const QString file = path();
    QzdrovakConfig config(file);
    config.setServer(QStringLiteral("old:1"));
    ASSERT_TRUE(config.save());
    const QByteArray before = readAll(file);

    // 64 KiB of text makes the new content far larger than the limit of 4096 bytes set below, so
    // the write breaks off part of the way through.
    config.setServer(QString(64 * 1024, QLatin1Char('x')));
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit limit = saved;
    // Only the soft limit is lowered. The hard limit stays, so even an unprivileged process may
    // raise the soft one back afterwards.
    limit.rlim_cur = 4096;
    // Writing past the limit raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored the write returns an error instead, which is what save() has to handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    // The result is kept and checked after the limit and the handler are restored, so that save()
    // alone runs under the limit and test output is not cut short.
    const bool saved_ok = config.save();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(QzdrovakConfig(file).server(), QStringLiteral("old:1"));
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files), QStringList { "qzdrovak.conf" }) << "no temporary file left behind";
}

// Adds the daemon's file, which is plain JSON directly in the temporary directory. stored() parses
// it afresh at each call, and gives an empty object when the content is no JSON object. TearDown
// clears the restart flag because GlobalVals outlives the fixture and a flag left set would reach
// the next test.
class DaemonConfig : public ConfigDir
{
protected:
    QString file() const { return path("qzdrovakd.conf"); }
    // A failed ASSERT in a helper returns from the helper only: the test is marked as failed but
    // goes on.
    void write(const char* json) { ASSERT_TRUE(writeAll(file(), json)); }
    QJsonObject stored() const { return QJsonDocument::fromJson(readAll(file())).object(); }
    void TearDown() override { GlobalVals::instance()->setDaemonRestartNeeded(false); }
};

TEST_F(DaemonConfig, ActionValuesAndRepair)
{
    struct Case {
        const char* json;
        int action;
        QJsonValue storedAction;  // what the file holds afterwards
        int remote;
        QJsonValue storedRemote;
    };
    // Actions are stored as strings. A missing key or a number out of range is replaced by the
    // default, "-1" for the local action and "1" for the remote one: "7" becomes "-1". Text that
    // is no number, and a JSON number in place of a string, read as 0 and stay in the file as they
    // were.
    const Case cases[] = {
        { "{}", -1, "-1", 1, "1" },
        { R"({"actionOnTokenDisabled":"7","actionOnTokenDisabledRemote":"-1"})", -1, "-1", 1, "1" },
        { R"({"actionOnTokenDisabled":"2","actionOnTokenDisabledRemote":"0"})", 2, "2", 0, "0" },
        { R"({"actionOnTokenDisabled":"abc","actionOnTokenDisabledRemote":"x"})", 0, "abc", 0, "x" },
        { R"({"actionOnTokenDisabled":1,"actionOnTokenDisabledRemote":1})", 0, 1, 0, 1 },
    };
    for (const Case& c : cases) {
        write(c.json);
        QzdrovakDaemonConfig config(file());
        EXPECT_EQ(config.actionOnTokenDisabled(), c.action) << c.json;
        EXPECT_EQ(config.actionOnTokenDisabledRemote(), c.remote) << c.json;
        // save() was not called, so a changed value on disk was written by the getter itself.
        EXPECT_EQ(stored().value("actionOnTokenDisabled"), c.storedAction) << c.json;
        EXPECT_EQ(stored().value("actionOnTokenDisabledRemote"), c.storedRemote) << c.json;
    }
}

TEST_F(DaemonConfig, TimeoutValuesAndRepair)
{
    // stored: what the file holds afterwards.
    struct Case { const char* json; int expected; QJsonValue stored; bool warned; };
    // The timeout is stored as a JSON number. A missing key gets the default without a warning. A
    // string, zero, a negative number and 1e12, which is beyond the int range, are replaced by
    // 300000 and reported.
    const Case cases[] = {
        { "{}", 300000, 300000, false },
        { R"({"maxProcWaitForFinishedMsecs":1200})", 1200, 1200, false },
        { R"({"maxProcWaitForFinishedMsecs":"1200"})", 300000, 300000, true },
        { R"({"maxProcWaitForFinishedMsecs":0})", 300000, 300000, true },
        { R"({"maxProcWaitForFinishedMsecs":-5})", 300000, 300000, true },
        // A fractional number is a number: read as the default, left alone.
        { R"({"maxProcWaitForFinishedMsecs":12.5})", 300000, 12.5, false },
        { R"({"maxProcWaitForFinishedMsecs":1e12})", 300000, 300000, true },
    };
    for (const Case& c : cases) {
        write(c.json);
        // Has to exist before the configuration is read, or a warning logged by the constructor or
        // the getter would be missed.
        SyslogCapture capture;
        QzdrovakDaemonConfig config(file());
        EXPECT_EQ(config.maxProcWaitForFinishedMsecs(), c.expected) << c.json;
        EXPECT_EQ(stored().value("maxProcWaitForFinishedMsecs"), c.stored) << c.json;
        // Other records may be logged as well, so all of them are searched for the warning.
        bool warned = false;
        for (const auto& r : capture.records())
            warned = warned || r.second.contains("Некорректное значение параметра maxProcWaitForFinishedMsecs");
        EXPECT_EQ(warned, c.warned) << c.json;
    }
}

TEST_F(DaemonConfig, MissingFileIsCreatedByTheFirstGetter)
{
    SyslogCapture capture;
    QzdrovakDaemonConfig config(file());
    // The constructor reports the missing file but does not create it; the getter below does, by
    // storing its default.
    EXPECT_FALSE(QFile::exists(file()));
    // value(0) gives an empty record when nothing was logged, so the check fails instead of
    // reading past the end of the list.
    EXPECT_TRUE(capture.records().value(0).second.contains("[ERROR]: Не найден файл конфигурации "));
    EXPECT_EQ(config.actionOnTokenDisabled(), -1);
    EXPECT_EQ(stored().value("actionOnTokenDisabled"), QJsonValue("-1"));
    // Unlike the main file with its 0600, this one can be read by other users.
    EXPECT_EQ(modeOf(file()), 0644u);
}

TEST_F(DaemonConfig, SettersMarkRestartOnlyOnChange)
{
    write(R"({"actionOnTokenDisabled":"1","actionOnTokenDisabledRemote":"1"})");
    QzdrovakDaemonConfig config(file());
    // Set up after the constructor, so that the record counts below cover the setters alone.
    SyslogCapture capture;
    // Both values equal the stored ones, so neither the restart flag nor the log may change.
    config.setActionOnTokenDisabled(1);
    config.setActionOnTokenDisabledRemote(1);
    EXPECT_FALSE(GlobalVals::instance()->daemonRestartNeeded());
    EXPECT_TRUE(capture.records().isEmpty());

    config.setActionOnTokenDisabled(2);
    EXPECT_TRUE(GlobalVals::instance()->daemonRestartNeeded());
    ASSERT_EQ(capture.records().size(), 1);
    EXPECT_EQ(capture.records().at(0).second,
              QByteArray("[INFO]: Настройка действия при извлечении токена изменена на 2. Потребуется перезапуск демона."));
    // Cleared so that the flag seen next can come from the remote setter alone.
    GlobalVals::instance()->setDaemonRestartNeeded(false);
    config.setActionOnTokenDisabledRemote(0);
    EXPECT_TRUE(GlobalVals::instance()->daemonRestartNeeded());
    EXPECT_EQ(stored().value("actionOnTokenDisabled"), QJsonValue("1")) << "setters do not save";

    config.setMaxProcWaitForFinishedMsecs(5000);
    ASSERT_TRUE(config.save());
    // Taken after save(), when the disk and the object agree.
    QzdrovakDaemonConfig copy = config;  // copies keep path and content
    EXPECT_EQ(copy.maxProcWaitForFinishedMsecs(), 5000);
    EXPECT_EQ(stored().value("actionOnTokenDisabled"), QJsonValue("2"));
    EXPECT_EQ(stored().value("actionOnTokenDisabledRemote"), QJsonValue("0"));
}

TEST_F(DaemonConfig, KeepsModeAndOwner)
{
    write("{}");
    // 0640 differs from the 0644 of a newly created file, so a save that made a new file without
    // carrying the mode over would show.
    ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0640), 0);
    // Giving a file to another user needs root, so the owner is checked only then. The ids differ
    // from root's own, which a file newly made by this process would have.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(file()).constData(), 4321, 4322), 0);
    }
    QzdrovakDaemonConfig config(file());
    config.setMaxProcWaitForFinishedMsecs(1000);
    ASSERT_TRUE(config.save());
    EXPECT_EQ(modeOf(file()), 0640u);
    if (root) {
        struct stat info {};
        ::stat(QFile::encodeName(file()).constData(), &info);
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 4322u);
    }
}

// Replacing the file by renaming a new one over the link's own name would turn the link into a
// regular file and leave its target with the old content. The save must therefore reach the
// target.
TEST_F(DaemonConfig, SaveThroughSymbolicLinkKeepsTheLink)
{
    const QString real = path("real-qzdrovakd.conf");
    ASSERT_TRUE(writeAll(real, "{}"));
    ASSERT_TRUE(QFile::link(real, file()));
    QzdrovakDaemonConfig config(file());
    config.setMaxProcWaitForFinishedMsecs(700);
    ASSERT_TRUE(config.save());
    EXPECT_TRUE(QFileInfo(file()).isSymLink());
    EXPECT_EQ(QJsonDocument::fromJson(readAll(real)).object().value("maxProcWaitForFinishedMsecs"), QJsonValue(700));
}

// A file that holds no JSON object, or cannot be read as a file at all, is
// read as an empty object; the getters write their defaults back, and later
// saves keep working.
TEST_F(DaemonConfig, FileWithoutAnObjectIsRepairedByTheGetters)
{
    // Nothing is salvaged from broken text: the second content names action "2", yet the getter
    // gives the default -1.
    for (const QByteArray& content : { QByteArray(), QByteArray("{ \"actionOnTokenDisabled\": \"2\", oops"),
                                       QByteArray("[1, 2]"), QByteArray("\"text\"") }) {
        ASSERT_TRUE(writeAll(file(), content));
        QzdrovakDaemonConfig config(file());
        EXPECT_EQ(config.actionOnTokenDisabled(), -1) << content.constData();
        EXPECT_EQ(config.actionOnTokenDisabledRemote(), 1) << content.constData();
        EXPECT_EQ(config.maxProcWaitForFinishedMsecs(), 300000) << content.constData();
        const QJsonObject repaired = stored();
        EXPECT_EQ(repaired.value("actionOnTokenDisabled"), QJsonValue("-1")) << content.constData();
        EXPECT_EQ(repaired.value("actionOnTokenDisabledRemote"), QJsonValue("1")) << content.constData();
        EXPECT_EQ(repaired.value("maxProcWaitForFinishedMsecs"), QJsonValue(300000)) << content.constData();

        config.setActionOnTokenDisabled(1);
        EXPECT_TRUE(config.save()) << content.constData();
        EXPECT_EQ(stored().value("actionOnTokenDisabled"), QJsonValue("1")) << content.constData();
    }
}

// A path the file cannot be at (a directory stands there): read as empty,
// and every save fails and says so.
TEST_F(DaemonConfig, UnwritablePathReportsEveryFailedSave)
{
    ASSERT_TRUE(QDir().mkpath(file()));
    SyslogCapture capture;
    // No exception here, in contrast to the main configuration, which throws when a directory
    // stands at its path.
    QzdrovakDaemonConfig config(file());
    // The getter returns its default even though it cannot write it back.
    EXPECT_EQ(config.actionOnTokenDisabled(), -1);
    config.setActionOnTokenDisabled(2);
    EXPECT_FALSE(config.save());
    EXPECT_TRUE(QFileInfo(file()).isDir());
    bool reported = false;
    for (const auto& r : capture.records())
        reported = reported || r.second.startsWith("[ERROR]: Не удалось открыть файл конфигурации " + file().toUtf8());
    EXPECT_TRUE(reported);
}

// The wizard's exit: a changed action is saved and the daemon restarted
// once; nothing changed and nothing written to a token: neither; a save that
// fails: an error, no change logged and no restart.
TEST_F(DaemonConfig, ExitSavesChangedActionsAndRestartsOnlyAfterASave)
{
    // Both actions start at 1 in the writable cases, so newLocal and newRemote describe a change
    // when they differ from 1. tokenWritten stands for a profile written to a token, and restarts
    // is the expected number of callback calls.
    struct Case {
        const char* name;
        bool unwritable;
        int newLocal;
        int newRemote;
        bool tokenWritten;
        bool saved;
        int restarts;
    };
    const Case cases[] = {
        { "nothing changed", false, 1, 1, false, true, 0 },
        { "a profile written", false, 1, 1, true, true, 1 },
        { "the remote action changed", false, 1, 0, false, true, 1 },
        { "the local action changed, the save fails", true, 2, 1, false, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left a regular file or a directory at this path. remove()
        // deals with the first and removeRecursively() with the second.
        QFile::remove(file());
        QDir(file()).removeRecursively();
        if (c.unwritable)
            ASSERT_TRUE(QDir().mkpath(file()));
        else
            write(R"({"actionOnTokenDisabled":"1","actionOnTokenDisabledRemote":"1","maxProcWaitForFinishedMsecs":300000})");
        // The file written above holds all three keys with valid values, so the getters have
        // nothing to repair and an unchanged case must leave these exact bytes.
        const QByteArray before = c.unwritable ? QByteArray() : readAll(file());
        // TearDown runs once after the whole loop, so a flag raised by one case would otherwise
        // count in the next.
        GlobalVals::instance()->setDaemonRestartNeeded(false);
        QzdrovakDaemonConfig config(file());
        // Read before the setters run, for finishDaemonSettings to compare with. Where a directory
        // stands at the path these are the defaults, -1 and 1.
        const int localBefore = config.actionOnTokenDisabled();
        const int remoteBefore = config.actionOnTokenDisabledRemote();
        // A setter raises the restart flag if the value changes. In the failing case the flag is
        // therefore set, and still no restart may follow.
        config.setActionOnTokenDisabled(c.newLocal);
        config.setActionOnTokenDisabledRemote(c.newRemote);
        if (c.tokenWritten)
            GlobalVals::instance()->setDaemonRestartNeeded(true);

        // Begins after the getters and setters, so that the records come from finishDaemonSettings
        // alone.
        SyslogCapture capture;
        int restarts = 0;
        // The callback just counts, so no daemon is touched. The result is true also when there
        // was nothing to save.
        EXPECT_EQ(finishDaemonSettings(config, localBefore, remoteBefore, [&restarts] { ++restarts; }), c.saved);
        EXPECT_EQ(restarts, c.restarts);
        QByteArrayList lines;
        for (const auto& r : capture.records())
            lines << r.second;
        const QByteArray all = lines.join('\n');
        // The change is logged only once it is stored: remote 1 to 0 with a good save expects the
        // line, local 2 with a failed save does not.
        EXPECT_EQ(all.contains("была изменена"), c.saved && (c.newLocal != 1 || c.newRemote != 1)) << all.constData();
        EXPECT_EQ(all.contains("[ERROR]: Настройка действия при извлечении токена не сохранена"), !c.saved)
            << all.constData();
        // A directory stands at the path, so there is no content to compare.
        if (c.unwritable)
            continue;
        if (c.newLocal == 1 && c.newRemote == 1)
            EXPECT_EQ(readAll(file()), before) << "nothing to write";
        else
            EXPECT_EQ(stored().value("actionOnTokenDisabledRemote"), QJsonValue(QString::number(c.newRemote)));
    }
}

} // namespace
