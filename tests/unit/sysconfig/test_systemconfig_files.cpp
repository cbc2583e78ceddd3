/*
 * Checks what SystemConfig does on disk when it saves, backs up and restores: contents, mode,
 * owner, symbolic links and the files left in the folder. Each test starts with a small sssd.conf
 * of mode 0600 in a temporary folder. Backups are files beside the original, named by time stamp,
 * and a restore first sets the live file aside under a fixed name with the same prefix. Failing
 * calls must leave an error text and, for a restore, an unchanged live file. Restoring works on
 * the file only and does not reload the model.
 */
#include "ini_test_util.h"
#include "systemconfig.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Both texts already have the spacing that the model writes, so after an edit and a save only the
// changed value differs.
const QByteArray kOld("[sssd]\nservices = nss, pam\n");
const QByteArray kNew("[sssd]\nservices = nss, pam, ifp\n");

// lstat() looks at the path itself and doesn't follow a link. The mask drops the file type and
// keeps the permission bits with setuid, setgid and sticky.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

void setMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Hidden names are included, so that a temporary file starting with a dot would show up as well.
// The order is by name.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class SystemConfigFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("sssd.conf"));
        writeBytes(m_path, kOld);
        // Set explicitly, because the mode of a newly created file depends on the umask. The
        // checks for 0600 need a known start.
        setMode(m_path, 0600);
    }

    QString stampedName(const char* stamp) const { return m_path + QStringLiteral(".qzbackup_") + stamp; }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(SystemConfigFiles, SaveReplacesAtomicallyKeepingModeAndLeavingNoTemporaryFile)
{
    SystemConfig config(m_path);
    config.section(QStringLiteral("sssd")).setValue(QStringLiteral("services"), QStringLiteral("nss, pam, ifp"));
    ASSERT_TRUE(config.save()) << config.lastError().toStdString();
    EXPECT_EQ(readBytes(m_path), kNew);
    EXPECT_EQ(modeOf(m_path), 0600u);
    // The folder must hold this one name and nothing else, so any leftover of the save fails the
    // test.
    EXPECT_EQ(entries(m_dir.path()), QStringList{"sssd.conf"});
}

TEST_F(SystemConfigFiles, SaveAndBackupKeepTheOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    // The numbers differ from root's and from each other, so a lost owner or a swapped user and
    // group would be seen.
    ASSERT_EQ(::chown(QFile::encodeName(m_path).constData(), 4321, 4322), 0);
    SystemConfig config(m_path);
    const QString backup = config.backup(5);
    config.section(QStringLiteral("sssd")).setValue(QStringLiteral("services"), QStringLiteral("nss, pam, ifp"));
    ASSERT_TRUE(config.save()) << config.lastError().toStdString();
    for (const QString& path : {m_path, backup}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u) << path.toStdString();
        EXPECT_EQ(st.st_gid, 4322u) << path.toStdString();
    }
}

TEST_F(SystemConfigFiles, SaveWithoutAPathFails)
{
    SystemConfig config;
    EXPECT_FALSE(config.save());
    EXPECT_FALSE(config.lastError().isEmpty());
}

TEST_F(SystemConfigFiles, SaveThroughALinkReplacesItsTargetAndKeepsTheLink)
{
    const QString link = m_dir.filePath(QStringLiteral("link.conf"));
    // The link's target is relative and is resolved from the folder of the link. Replacing the
    // link's own path would leave a plain file there and the old text in sssd.conf, which the
    // checks below rule out.
    ASSERT_TRUE(QFile::link(QStringLiteral("sssd.conf"), link));
    SystemConfig config(link);
    config.section(QStringLiteral("sssd")).setValue(QStringLiteral("services"), QStringLiteral("nss, pam, ifp"));
    ASSERT_TRUE(config.save()) << config.lastError().toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(m_path), kNew);
    EXPECT_EQ(modeOf(m_path), 0600u);
}

TEST_F(SystemConfigFiles, SaveIntoAMissingDirectoryFailsWithText)
{
    SystemConfig config(m_path);
    // Loading a path that does not exist still makes it the path that save() uses, so the failure
    // comes from the missing folder.
    config.load(m_dir.filePath(QStringLiteral("no/such/dir/x.conf")));
    EXPECT_FALSE(config.save());
    EXPECT_FALSE(config.lastError().isEmpty());
}

TEST_F(SystemConfigFiles, BackupIsATimeStampedCopyWithTheOriginalsMode)
{
    SystemConfig config(m_path);
    const QString name = config.backup(5);
    ASSERT_FALSE(name.isEmpty()) << config.lastError().toStdString();
    // The name is the absolute path, the prefix and a stamp from year to seconds. With the fields
    // in this order and of fixed width, sorting by name is sorting by time.
    const QRegularExpression form(QStringLiteral("^%1\\.qzbackup_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d$")
                                      .arg(QRegularExpression::escape(QFileInfo(m_path).absoluteFilePath())));
    EXPECT_TRUE(form.match(name).hasMatch()) << name.toStdString();
    EXPECT_EQ(readBytes(name), kOld);
    EXPECT_EQ(modeOf(name), 0600u);
    EXPECT_EQ(config.listBackups(), QStringList{name});
}

TEST_F(SystemConfigFiles, TwoBackupsInOneSecondBothSucceedAndTheSecondSortsNewer)
{
    SystemConfig config(m_path);
    const QString first = config.backup(5);
    const QString second = config.backup(5);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty()) << config.lastError().toStdString();
    EXPECT_NE(first, second);
    EXPECT_TRUE(second.startsWith(m_path + QStringLiteral(".qzbackup_")));
    // The stamp only resolves seconds, so the second name has to be made different and still sort
    // later, since the age of a backup is read from its name.
    EXPECT_GT(second, first);
    // Whatever second they fell in, both are still there and the next
    // second's name would sort after both.
    EXPECT_EQ(config.listBackups().size(), 2);
    EXPECT_LT(second, m_path + QStringLiteral(".qzbackup_9999"));
}

TEST_F(SystemConfigFiles, BackupOfAMissingFileFails)
{
    SystemConfig config(m_dir.filePath(QStringLiteral("absent.conf")));
    EXPECT_TRUE(config.backup(5).isEmpty());
    EXPECT_FALSE(config.lastError().isEmpty());
    EXPECT_TRUE(config.listBackups().isEmpty());
}

// keepCount covers every listed copy, the one just made and the aside copy included, while
// olderBackups is the number of stamped files made up beforehand.
struct PruneCase
{
    const char* name;
    int keepCount;
    int olderBackups;
    int expectedOlderKept; // newest older ones that remain
    bool asideKept;
};

void PrintTo(const PruneCase& c, std::ostream* os)
{
    *os << c.name;
}

// SystemConfigFiles already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class Pruning : public SystemConfigFiles, public ::testing::WithParamInterface<PruneCase>
{
};

// Older backups are made up with past time stamps; an aside copy from a
// restore, a hidden file and a directory with the backup prefix are around.
TEST_P(Pruning, KeepsTheNewest)
{
    QStringList older;
    for (int i = 1; i <= GetParam().olderBackups; ++i) {
        // The number fills the seconds with two digits, 01, 02 and so on, so the list runs from
        // oldest to newest, by name and by time.
        older << stampedName(QStringLiteral("2020-01-01_00-00-%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1());
        writeBytes(older.last(), "old");
    }
    const QString aside = stampedName("_before-restore");
    writeBytes(aside, "aside");
    // The name contains the prefix but starts with a dot, so it is no backup of sssd.conf and must
    // be neither listed nor deleted.
    const QString hidden = m_dir.filePath(QStringLiteral(".sssd.conf.qzbackup_2000-01-01_00-00-00"));
    writeBytes(hidden, "hidden");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("sssd.conf.qzbackup_dir")));

    SystemConfig config(m_path);
    const QString made = config.backup(GetParam().keepCount);
    ASSERT_FALSE(made.isEmpty());
    EXPECT_TRUE(config.lastError().isEmpty()) << config.lastError().toStdString();

    // The aside name sorts before every time stamp: it takes one of the
    // places and goes only when no older backup may stay.
    QStringList expected{made};
    if (GetParam().asideKept)
        expected << aside;
    const int keptOlder = GetParam().expectedOlderKept;
    // Takes the tail of the list, the newest ones: 3 of 7 start at position 4 and give the seconds
    // 05, 06 and 07. With 0 to keep, the position equals the size and nothing is added.
    expected += older.mid(older.size() - keptOlder);
    QStringList listed = config.listBackups();
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_TRUE(QFileInfo::exists(hidden));
    EXPECT_TRUE(QFileInfo(m_dir.filePath(QStringLiteral("sssd.conf.qzbackup_dir"))).isDir());
}

// With 5 to keep and 7 older ones, the new backup and the aside copy take two places and leave
// three. With 2 they fill both places, and with 1 only the new backup stays. A count of 0 switches
// pruning off and does not mean keeping none.
INSTANTIATE_TEST_SUITE_P(
    KeepCounts, Pruning,
    ::testing::Values(PruneCase{"keep5_of_many", 5, 7, 3, true}, PruneCase{"keep5_few", 5, 2, 2, true},
                      PruneCase{"keep2", 2, 3, 0, true}, PruneCase{"keep1", 1, 3, 0, false},
                      PruneCase{"keep0_prunes_nothing", 0, 3, 3, true}),
    [](const ::testing::TestParamInfo<PruneCase>& info) { return std::string(info.param.name); });

TEST_F(SystemConfigFiles, RestorePutsTheBackupBackAndKeepsBothCopies)
{
    SystemConfig config(m_path);
    const QString backup = config.backup(5);
    ASSERT_FALSE(backup.isEmpty());
    // The file is changed without the config's knowledge, so the restore has to set aside what is
    // on disk and not what was loaded.
    writeBytes(m_path, kNew);

    ASSERT_TRUE(config.restore(backup)) << config.lastError().toStdString();
    EXPECT_EQ(readBytes(m_path), kOld);
    EXPECT_EQ(modeOf(m_path), 0600u);
    EXPECT_EQ(readBytes(backup), kOld); // not consumed
    // Two underscores: the first ends the common prefix, which is why listBackups() reports the
    // aside copy as well.
    const QString aside = m_path + QStringLiteral(".qzbackup__before-restore");
    EXPECT_EQ(readBytes(aside), kNew);
    EXPECT_EQ(modeOf(aside), 0600u);
    EXPECT_TRUE(config.listBackups().contains(aside));

    // A second restore replaces the old aside copy.
    writeBytes(m_path, "third\n");
    ASSERT_TRUE(config.restore(backup)) << config.lastError().toStdString();
    EXPECT_EQ(readBytes(aside), QByteArray("third\n"));
    EXPECT_TRUE(config.lastError().isEmpty()) << config.lastError().toStdString();
}

TEST_F(SystemConfigFiles, FailedRestoreLeavesTheLiveFileAsItWas)
{
    SystemConfig config(m_path);
    const QString missing = m_dir.filePath(QStringLiteral("gone"));
    EXPECT_FALSE(config.restore(missing));
    EXPECT_EQ(config.lastError(), QStringLiteral("Файл %1 не существует").arg(missing));
    EXPECT_EQ(readBytes(m_path), kOld);

    // An unreadable backup (here a directory) fails after the aside copy.
    const QString unreadable = m_dir.filePath(QStringLiteral("dir"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("dir")));
    EXPECT_FALSE(config.restore(unreadable));
    // Only part of the message is compared, so further detail in it doesn't fail the test.
    EXPECT_TRUE(config.lastError().contains(
        QStringLiteral("Не удалось восстановить файл из резервной копии %1").arg(unreadable)));
    EXPECT_EQ(readBytes(m_path), kOld);
    EXPECT_EQ(modeOf(m_path), 0600u);
}

// Without its aside copy the live file is not replaced: here the aside name
// is held by a directory, which can be neither removed nor replaced.
TEST_F(SystemConfigFiles, RestoreIsRefusedWhenTheLiveFileCannotBeSetAside)
{
    SystemConfig config(m_path);
    const QString backup = config.backup(5);
    ASSERT_FALSE(backup.isEmpty());
    writeBytes(m_path, kNew);
    const QString aside = m_path + QStringLiteral(".qzbackup__before-restore");
    // The inner folder keeps the directory from being empty, so a plain rmdir would fail on it
    // too.
    ASSERT_TRUE(QDir().mkpath(aside + QStringLiteral("/inside")));

    EXPECT_FALSE(config.restore(backup));
    EXPECT_TRUE(config.lastError().contains(QStringLiteral("Не удалось переместить текущий файл в %1").arg(aside)))
        << config.lastError().toStdString();
    EXPECT_EQ(readBytes(m_path), kNew);
    EXPECT_EQ(modeOf(m_path), 0600u);
    EXPECT_EQ(readBytes(backup), kOld);
    EXPECT_TRUE(QFileInfo(aside).isDir());
    // The exact listing shows that the refused restore left no temporary file. The stamped backup
    // comes before the aside copy because a digit sorts before '_'.
    EXPECT_EQ(entries(m_dir.path()),
              (QStringList{"sssd.conf", QFileInfo(backup).fileName(), QFileInfo(aside).fileName()}));
}

TEST_F(SystemConfigFiles, RestoreRecreatesAMissingFileAndKeepsALink)
{
    SystemConfig config(m_path);
    const QString backup = config.backup(5);
    ASSERT_FALSE(backup.isEmpty());
    // With no live file there is nothing to set aside and no mode to take over from it, yet the
    // restore must succeed and the result must have mode 0600 like the backup.
    ASSERT_TRUE(QFile::remove(m_path));
    ASSERT_TRUE(config.restore(backup));
    EXPECT_EQ(readBytes(m_path), kOld);
    EXPECT_EQ(modeOf(m_path), 0600u);

    const QString link = m_dir.filePath(QStringLiteral("link.conf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("sssd.conf"), link));
    writeBytes(m_path, kNew);
    SystemConfig viaLink(link);
    // The backup was made through the real path and is restored through the link. The restored
    // text must go into the link's target and the link must stay.
    ASSERT_TRUE(viaLink.restore(backup)) << viaLink.lastError().toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(m_path), kOld);
}

TEST_F(SystemConfigFiles, RestoreLeavesTheModelInMemory)
{
    SystemConfig config(m_path);
    const QString backup = config.backup(5);
    config.section(QStringLiteral("sssd")).setValue(QStringLiteral("services"), QStringLiteral("nss, pam, ifp"));
    ASSERT_TRUE(config.save());
    ASSERT_TRUE(config.restore(backup));
    EXPECT_EQ(readBytes(m_path), kOld);
    // The model still holds the edited text after the restore, so another save() would write it
    // over the restored file. A caller that goes on working with this object has to load the file
    // again first.
    EXPECT_EQ(config.toLines(), kNew);
}

} // namespace
