/*
 * Works on real files in a temporary directory and checks what restoring leaves on disk, in the
 * log and as the returned path. restoreBackupFile moves a backup over its target, and
 * restorePamConfig takes the program's include lines out of a PAM file. Given a link, both change
 * the file behind it and return that file's path; restoreBackupFile returns an empty path when the
 * rename fails. The log checks read the first record, so the capture is made just before the call.
 */
#include "global_vals.h"
#include "syslog_capture.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {



// The fixture is built anew for each test, so every test starts with an empty directory, which is
// removed with it.
class RestoreFiles : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QTemporaryDir dir;
};

TEST_F(RestoreFiles, BackupReplacesTargetThroughLink)
{
    ASSERT_TRUE(writeAll(path("common-auth"), "changed\n"));
    ASSERT_TRUE(writeAll(path("common-auth.qzdrovakbak"), "original\n"));
    ASSERT_TRUE(writeAll(path("common-auth.bak"), "older\n"));
    ASSERT_TRUE(QFile::link(path("common-auth"), path("link")));

    SyslogCapture capture;
    // With both backups present the ".qzdrovakbak" one is taken first. It is moved and not copied,
    // so it is gone afterwards, while ".bak" stays for the second call.
    EXPECT_EQ(restoreBackupFile(path("link")), path("common-auth"));
    EXPECT_TRUE(QFileInfo(path("link")).isSymLink()) << "the link itself stays";
    EXPECT_EQ(readAll(path("common-auth")), QByteArray("original\n"));
    EXPECT_FALSE(QFile::exists(path("common-auth.qzdrovakbak")));
    EXPECT_EQ(readAll(path("common-auth.bak")), QByteArray("older\n"));
    EXPECT_EQ(capture.records().value(0).second,
              "[INFO]: Восстановление файла резервной копии " + path("common-auth.qzdrovakbak").toUtf8() + " [Успех]");

    // With the one-time backup used up, the ".bak" copy is next.
    EXPECT_EQ(restoreBackupFile(path("common-auth")), path("common-auth"));
    EXPECT_EQ(readAll(path("common-auth")), QByteArray("older\n"));
}

TEST_F(RestoreFiles, NoBackupChangesNothing)
{
    ASSERT_TRUE(writeAll(path("f"), "as is\n"));
    SyslogCapture capture;
    // Having nothing to restore is not a failure: the path comes back as given, and only a warning
    // is logged.
    EXPECT_EQ(restoreBackupFile(path("f")), path("f"));
    EXPECT_EQ(readAll(path("f")), QByteArray("as is\n"));
    EXPECT_EQ(capture.records().value(0).second, "[WARN]: Backup-файла " + path("f.bak").toUtf8() + " не существует ");
}

TEST_F(RestoreFiles, FailedRenameKeepsBothAndReturnsEmpty)
{
    // A backup cannot be renamed over a non-empty directory.
    QDir().mkpath(path("target/inside"));
    ASSERT_TRUE(writeAll(path("target.qzdrovakbak"), "backup\n"));
    // The empty result is what tells a failed rename from a missing backup, where the path is
    // returned.
    EXPECT_TRUE(restoreBackupFile(path("target")).isEmpty());
    EXPECT_EQ(readAll(path("target.qzdrovakbak")), QByteArray("backup\n"));
    EXPECT_TRUE(QFileInfo(path("target/inside")).isDir());
}

TEST_F(RestoreFiles, PamIncludeLinesRemovedExactly)
{
    // Only the second and sixth lines equal the searched line and go. Two blanks, another type
    // (auth) or a longer name keep a line in place. The last line has no newline here and gains
    // one in the result.
    const QByteArray before = "#%PAM-1.0\n"
                              "password include qz-tf-auth_nopki\n"
                              "password  include qz-tf-auth_nopki\n"
                              "auth include qz-tf-auth_nopki\n"
                              "password required pam_unix.so\n"
                              "password include qz-tf-auth_nopki\n"
                              "password include qz-tf-auth_nopki_extra";
    ASSERT_TRUE(writeAll(path("common-password"), before));
    ::chmod(QFile::encodeName(path("common-password")).constData(), 0640);
    ASSERT_TRUE(QFile::link(path("common-password"), path("pam-link")));

    SyslogCapture capture;
    EXPECT_EQ(restorePamConfig(QStringLiteral("password"), path("pam-link")), path("common-password"));
    EXPECT_EQ(readAll(path("common-password")),
              QByteArray("#%PAM-1.0\n"
                         "password  include qz-tf-auth_nopki\n"
                         "auth include qz-tf-auth_nopki\n"
                         "password required pam_unix.so\n"
                         "password include qz-tf-auth_nopki_extra\n"));
    EXPECT_TRUE(QFileInfo(path("pam-link")).isSymLink());
    struct stat info {};
    ::stat(QFile::encodeName(path("common-password")).constData(), &info);
    // The mask drops the file type bits. The mode 0640 set above must survive the rewriting of the
    // file.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(capture.records().value(0).second, "[INFO]: Восстановление pam-конфига " + path("common-password").toUtf8() + " [Успех]");
    // The two entries are the PAM file and the link to it, which QDir::Files counts as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 2) << "no temporary file left";
}

TEST_F(RestoreFiles, PamFileMissingLogsAndCreatesNothing)
{
    SyslogCapture capture;
    // A missing file still gives its path back, so the caller learns of the error only from the
    // log.
    EXPECT_EQ(restorePamConfig(QStringLiteral("auth"), path("absent")), path("absent"));
    EXPECT_FALSE(QFile::exists(path("absent")));
    EXPECT_EQ(capture.records().value(0).second, "[ERROR]: файл " + path("absent").toUtf8() + "не был открыт!");
}

} // namespace
