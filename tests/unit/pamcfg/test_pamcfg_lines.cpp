// The line editing of the PAM stack editor on files in a temporary
// directory: what insertPamLine writes, when it leaves a file alone, its
// backup, the whole-line test and the opensc.conf option.

#include "dvexception.h"
#include "file_bytes.h"
#include "pamcfg.h"
#include "syslog_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace {

// The stack ends in a line feed, so text appended to it in a case starts a new line of its own.
const QByteArray kStack = "#%PAM-1.0\nauth\trequired\tpam_unix.so nullok\naccount\trequired\tpam_unix.so\n";
const char kBackupSuffix[] = ".qzdrovakbak";

// Names in the directory, to see that no temporary or backup file is left.
QStringList entries(const QString& dir)
{
    // Hidden and System make the listing include dot files and dangling links, which the default
    // filter would pass over. Sorting by name gives the exact list comparisons a fixed order.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class PamFileTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on paths in a
    // directory that was not made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // GoogleTest builds a new fixture object for each test, so both the directory and the captured
    // records start afresh. The directory is deleted with the object.
    QTemporaryDir m_dir;
    SyslogCapture m_syslog;
};

struct InsertCase
{
    const char* name;
    QByteArray before;
    // Given without the line feed that insertPamLine adds. A block that already ends in one
    // therefore gets an empty line after it: "a\nb\n" is written as "a\nb\n\n".
    const char* line;
    bool changes; // true: the line goes to the head, followed by a line feed
};

class InsertPamLineTest : public PamFileTest, public ::testing::WithParamInterface<InsertCase>
{
};

TEST_P(InsertPamLineTest, HeadAndBackup)
{
    const InsertCase& c = GetParam();
    const QString file = path(QStringLiteral("common-auth"));
    ASSERT_TRUE(writeBytes(file, c.before));

    insertPamLine(file, QString::fromUtf8(c.line));

    if (c.changes) {
        // The old bytes must follow unchanged, down to a missing or odd line end; nothing in the
        // rest of the stack is normalised.
        EXPECT_EQ(readBytes(file), QByteArray(c.line) + '\n' + c.before);
        EXPECT_EQ(readBytes(file + kBackupSuffix), c.before);
        // The full listing also catches a temporary file left behind by the rewrite, which the two
        // byte comparisons would not show.
        EXPECT_EQ(entries(m_dir.path()), QStringList({"common-auth", "common-auth.qzdrovakbak"}));
    } else {
        EXPECT_EQ(readBytes(file), c.before);
        EXPECT_EQ(entries(m_dir.path()), QStringList({"common-auth"}));
        // A call that finds its line already there is silent as well: no backup, no log record.
        EXPECT_TRUE(m_syslog.records().isEmpty());
    }
}

// The cases fix what counts as present: the same bytes as one whole line, wherever it stands, with
// or without a final line feed. One extra blank, a trailing carriage return, a comment sign or a
// longer service name makes it a different line. A block counts only when its lines stand together
// in order; with kStack between them, as in BlockLinesApart, the block is inserted again and the
// scattered lines stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertPamLineTest,
    ::testing::Values(
        InsertCase{"PlainStack", kStack, "auth include qz-tf-auth", true},
        InsertCase{"EmptyFile", "", "auth include qz-tf-auth", true},
        InsertCase{"AlreadyAtHead", "auth include qz-tf-auth\n" + kStack, "auth include qz-tf-auth", false},
        InsertCase{"AlreadyInside", kStack + "auth include qz-tf-auth\nsession\trequired\tpam_unix.so\n",
                   "auth include qz-tf-auth", false},
        InsertCase{"LastLineWithoutLineFeed", kStack + "auth include qz-tf-auth", "auth include qz-tf-auth", false},
        // A longer line that begins with the text is another service.
        InsertCase{"OnlyLongerLine", "auth include qz-tf-auth_nopki\n" + kStack, "auth include qz-tf-auth", true},
        InsertCase{"OnlyLongerLineWithBlank", "auth include qz-tf-auth optional\n" + kStack,
                   "auth include qz-tf-auth", true},
        // Commented out, the line is not in force: enabling puts the real one in.
        InsertCase{"CommentedOut", "#auth include qz-tf-auth\n" + kStack, "auth include qz-tf-auth", true},
        InsertCase{"CommentedOutWithBlank", kStack + "# auth include qz-tf-auth\n", "auth include qz-tf-auth", true},
        InsertCase{"CarriageReturn", "auth include qz-tf-auth\r\n" + kStack, "auth include qz-tf-auth", true},
        InsertCase{"OtherSpacing", "auth  include qz-tf-auth\n" + kStack, "auth include qz-tf-auth", true},
        InsertCase{"BlockPresent",
                   "auth include qz-tf-auth_nopki\npassword include qz-tf-auth_nopki\n\n" + kStack,
                   "auth include qz-tf-auth_nopki\npassword include qz-tf-auth_nopki\n", false},
        InsertCase{"BlockLinesApart",
                   "auth include qz-tf-auth_nopki\n" + kStack + "password include qz-tf-auth_nopki\n",
                   "auth include qz-tf-auth_nopki\npassword include qz-tf-auth_nopki\n", true},
        InsertCase{"BlockOnlyFirstLine", "auth include qz-tf-auth_nopki\n" + kStack,
                   "auth include qz-tf-auth_nopki\npassword include qz-tf-auth_nopki\n", true}),
    [](const ::testing::TestParamInfo<InsertCase>& info) { return std::string(info.param.name); });

// One successful insertion gives exactly one record. The path here is no link, so the resolved
// path in the text equals the one passed in.
TEST_F(PamFileTest, InsertionLogsTheResolvedPathAtDebugLevel)
{
    const QString file = path(QStringLiteral("system-auth"));
    ASSERT_TRUE(writeBytes(file, kStack));

    insertPamLine(file, QStringLiteral("auth include qz-tf-net-auth"));

    const auto records = m_syslog.records();
    // Must be fatal: the next lines index the first record.
    ASSERT_EQ(records.size(), 1);
    // A record's first member is the syslog priority with the facility combined into it, so both
    // are checked in one comparison.
    EXPECT_EQ(records[0].first, LOG_LOCAL7 | LOG_DEBUG);
    EXPECT_EQ(records[0].second, QStringLiteral("Обновление pam конфига %1 [Успех]").arg(file).toUtf8());
}

TEST_F(PamFileTest, LaterInsertionsKeepTheFirstBackup)
{
    const QString file = path(QStringLiteral("system-auth"));
    ASSERT_TRUE(writeBytes(file, kStack));

    insertPamLine(file, QStringLiteral("auth include qz-tf-net-auth"));
    // The second line starts with the whole text of the first. It must still be inserted, since
    // only whole lines match.
    insertPamLine(file, QStringLiteral("auth include qz-tf-net-auth_otp"));

    // Each insertion goes above the earlier ones, so the newest line is the first in the file.
    EXPECT_EQ(readBytes(file), "auth include qz-tf-net-auth_otp\nauth include qz-tf-net-auth\n" + kStack);
    // The backup shows the file before the first insertion. If the second call had renewed it, it
    // would contain the first line, and a restore would bring that line back.
    EXPECT_EQ(readBytes(file + kBackupSuffix), kStack);
}

TEST_F(PamFileTest, AnExistingBackupIsNeverReplaced)
{
    const QString file = path(QStringLiteral("system-auth"));
    ASSERT_TRUE(writeBytes(file, kStack));
    // The text differs from kStack on purpose, so that an overwritten backup cannot pass for the
    // old one.
    ASSERT_TRUE(writeBytes(file + kBackupSuffix, "older copy\n"));

    insertPamLine(file, QStringLiteral("auth include qz-tf-auth"));

    EXPECT_EQ(readBytes(file + kBackupSuffix), "older copy\n");
}

TEST_F(PamFileTest, ModeAndOwnerSurviveTheRewrite)
{
    const QString file = path(QStringLiteral("common-password"));
    ASSERT_TRUE(writeBytes(file, kStack));
    // The mode is set explicitly so that the expected value does not depend on the umask of the
    // test run.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    const bool root = ::geteuid() == 0;
    // Giving a file to another owner needs root, so an ordinary user checks only the mode.
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 12345, 23456), 0);
    }

    insertPamLine(file, QStringLiteral("password include qz-tf-auth_nopki"));

    // The backup has to carry the same rights as the file; a copy with default rights could open
    // the stack's contents to more readers.
    for (const QString& written : {file, file + kBackupSuffix}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(written).constData(), &st), 0);
        // The mask drops the file type bits and keeps the permission, set-id and sticky bits, so a
        // regular file's 0100640 compares as 0640.
        EXPECT_EQ(st.st_mode & 07777, 0640u) << written.toStdString();
        if (root) {
            EXPECT_EQ(st.st_uid, 12345u);
            EXPECT_EQ(st.st_gid, 23456u);
        }
    }
}

TEST_F(PamFileTest, SymbolicLinkStaysAndItsTargetIsEdited)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("real")));
    const QString target = path(QStringLiteral("real/system-auth-local"));
    ASSERT_TRUE(writeBytes(target, kStack));
    const QString link = path(QStringLiteral("system-auth"));
    // The link text is relative and so resolves from the directory of the link, as links in a PAM
    // directory may do.
    ASSERT_TRUE(QFile::link(QStringLiteral("real/system-auth-local"), link));

    insertPamLine(link, QStringLiteral("auth include qz-tf-auth"));

    // Replacing the file by renaming a new one onto the link's own path would turn the link into a
    // regular file; this and the next check would notice it.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    EXPECT_EQ(readBytes(target), "auth include qz-tf-auth\n" + kStack);
    // The backup belongs beside the target, not beside the link.
    EXPECT_EQ(readBytes(target + kBackupSuffix), kStack);
    EXPECT_FALSE(QFileInfo::exists(link + kBackupSuffix));
    // exists() follows links and answers false for a dangling one, so a backup made as a broken
    // link needs this second check.
    EXPECT_FALSE(QFileInfo(link + kBackupSuffix).isSymLink());
}

TEST_F(PamFileTest, MissingFileThrowsTheReadMessageAndCreatesNothing)
{
    const QString file = path(QStringLiteral("smartcard-auth"));
    try {
        insertPamLine(file, QStringLiteral("auth include qz-tf-auth"));
        // Reached only when the call returns normally; the expected way out is the exception.
        FAIL() << "no exception";
    } catch (const DVException& e) {
        EXPECT_TRUE(e.message.startsWith(QStringLiteral("Не удалось открыть файл для чтения %1: ").arg(file)))
            << e.message.toStdString();
        // Something must follow the colon: the message has to carry the reason and not just the
        // fixed text.
        EXPECT_GT(e.message.size(), QStringLiteral("Не удалось открыть файл для чтения %1: ").arg(file).size());
    }
    // Neither an empty file nor a backup or temporary file may appear when the read fails.
    EXPECT_TRUE(entries(m_dir.path()).isEmpty());
}

struct HasLineCase
{
    const char* name;
    QByteArray content;
    bool present;
};

class PamFileHasLineTest : public PamFileTest, public ::testing::WithParamInterface<HasLineCase>
{
};

TEST_P(PamFileHasLineTest, WholeLinesOnly)
{
    const HasLineCase& c = GetParam();
    const QString file = path(QStringLiteral("common-auth"));
    ASSERT_TRUE(writeBytes(file, c.content));
    // The searched text is the same in all cases; only the content of the file varies.
    EXPECT_EQ(pamFileHasLine(file, QStringLiteral("auth include qz-tf-auth")), c.present);
}

// The same notion of a whole line as for inserting: if the two differed, a line could be written
// and then not be found. OtherCase adds that letter case counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, PamFileHasLineTest,
    ::testing::Values(HasLineCase{"AtHead", "auth include qz-tf-auth\n" + kStack, true},
                      HasLineCase{"LastWithoutLineFeed", kStack + "auth include qz-tf-auth", true},
                      HasLineCase{"CommentedOut", "#auth include qz-tf-auth\n" + kStack, false},
                      HasLineCase{"LongerLine", "auth include qz-tf-auth_nopki\n" + kStack, false},
                      HasLineCase{"CarriageReturn", "auth include qz-tf-auth\r\n" + kStack, false},
                      HasLineCase{"OtherCase", "Auth include qz-tf-auth\n" + kStack, false},
                      HasLineCase{"Absent", kStack, false}),
    [](const ::testing::TestParamInfo<HasLineCase>& info) { return std::string(info.param.name); });

// Unlike insertPamLine, the query does not throw on a missing file. The caller gets false, the
// same answer as for an absent line, and only the log tells the two apart.
TEST_F(PamFileTest, HasLineOnAMissingFileLogsAndAnswersFalse)
{
    const QString file = path(QStringLiteral("common-auth"));
    EXPECT_FALSE(pamFileHasLine(file, QStringLiteral("auth include qz-tf-auth")));
    const auto records = m_syslog.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].first, LOG_LOCAL7 | LOG_ERR);
    EXPECT_EQ(records[0].second, ("[ERROR]: Невозможно открыть " + file).toUtf8());
}

TEST_F(PamFileTest, HasLineFollowsASymbolicLink)
{
    const QString target = path(QStringLiteral("system-auth-ac"));
    ASSERT_TRUE(writeBytes(target, "auth include qz-tf-net-auth\n"));
    const QString link = path(QStringLiteral("system-auth"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(pamFileHasLine(link, QStringLiteral("auth include qz-tf-net-auth")));
}

struct OpenscCase
{
    const char* name;
    QByteArray before;
    // Empty can serve as the marker because a rewritten file is never expected to be empty. The
    // case with empty input has it too, as there is nothing to change.
    QByteArray after; // empty: the file is left untouched
};

class OpenscTest : public PamFileTest, public ::testing::WithParamInterface<OpenscCase>
{
};

TEST_P(OpenscTest, PinCacheConsent)
{
    const OpenscCase& c = GetParam();
    const QString file = path(QStringLiteral("opensc.conf"));
    ASSERT_TRUE(writeBytes(file, c.before));
    // An unusual mode, so that a replacement file created with default rights would be noticed.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);

    setOpenscPinCacheConsent(file);

    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    if (c.after.isEmpty()) {
        EXPECT_EQ(readBytes(file), c.before);
        // Equal bytes alone would not show a needless rewrite. A new file renamed over the old one
        // has another inode number.
        EXPECT_EQ(after.st_ino, before.st_ino) << "an untouched file is not rewritten";
    } else {
        EXPECT_EQ(readBytes(file), c.after);
        EXPECT_EQ(after.st_mode & 07777, 0600u);
    }
    // No backup is made for this file, in contrast to the PAM files, and no temporary file stays.
    EXPECT_EQ(entries(m_dir.path()), QStringList({"opensc.conf"}));
    EXPECT_TRUE(m_syslog.records().isEmpty());
}

// Every line that sets the option is replaced by the fixed text, whatever its indentation, letter
// case or value. If the option stands only in a comment, the setting goes below that comment,
// followed by an empty line. A rewritten file loses its carriage returns and gains a final line
// feed. Without any mention the file stays untouched, even if its last line feed is missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenscTest,
    ::testing::Values(
        OpenscCase{"IndentedFalse", "app default {\n\tpin_cache_ignore_user_consent = false;\n}\n",
                   "app default {\npin_cache_ignore_user_consent = true;\n}\n"},
        OpenscCase{"EverySettingLine",
                   "app default {\n  PIN_CACHE_IGNORE_USER_CONSENT = false;\n}\napp tool {\n"
                   "    pin_cache_ignore_user_consent=no;\n}\n",
                   "app default {\npin_cache_ignore_user_consent = true;\n}\napp tool {\n"
                   "pin_cache_ignore_user_consent = true;\n}\n"},
        OpenscCase{"OnlyCommentedOut", "app default {\n\t# pin_cache_ignore_user_consent = false;\n}\n",
                   "app default {\n\t# pin_cache_ignore_user_consent = false;\n"
                   "pin_cache_ignore_user_consent = true;\n\n}\n"},
        OpenscCase{"CarriageReturnsAndNoFinalLineFeed",
                   "app default {\r\n pin_cache_ignore_user_consent = false;\r\n}",
                   "app default {\npin_cache_ignore_user_consent = true;\n}\n"},
        OpenscCase{"NeverMentioned", "app default {\n\t# debug = 3;\n\tframework pkcs15 {\n\t}\n}", ""},
        OpenscCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<OpenscCase>& info) { return std::string(info.param.name); });

TEST_F(PamFileTest, OpenscConfIsNeverCreated)
{
    const QString file = path(QStringLiteral("opensc.conf"));
    // A missing file is no error here: the call must return without throwing and leave nothing
    // behind.
    setOpenscPinCacheConsent(file);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(entries(m_dir.path()).isEmpty());
}

TEST_F(PamFileTest, OpenscConfLinkStaysALink)
{
    const QString target = path(QStringLiteral("opensc-real.conf"));
    // The leading blank is dropped in the result, which shows that the whole line was replaced and
    // not just the value.
    ASSERT_TRUE(writeBytes(target, " pin_cache_ignore_user_consent = false;\n"));
    const QString link = path(QStringLiteral("opensc.conf"));
    ASSERT_TRUE(QFile::link(target, link));

    setOpenscPinCacheConsent(link);

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(target), "pin_cache_ignore_user_consent = true;\n");
}

} // namespace
