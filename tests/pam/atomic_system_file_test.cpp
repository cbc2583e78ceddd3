// The whole-file rewrite of the shadow and group files: what survives a
// failure between the temporary file and its rename, and a full file system.
// Mounts a small tmpfs, so it runs in the sandbox program.

#include "atomic_system_file.h"
#include "password_file_editor.h"
#include "temp_dir.h"
#include "token_store.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each test starts from a shadow file in its own temporary directory, rewrites it through
// AtomicSystemFile or PasswordFileEditor, then compares content, metadata and the directory
// listing. Failures come from a hook called with the target path before a rename, from a file
// system too small for the new content, or from a child that exits inside the hook. The fixture's
// path and original describe the file under test, so a test that moves to another file resets both
// first. Setting owner 0 and mounting need root rights.
const gid_t kShadowGid = 4321;

// A file that is missing or cannot be opened reads as an empty string, so comparing it with
// non-empty content fails.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the content is in the file before
// the caller's next step.
void writeAll(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// Names starting with a dot are kept, because a leftover temporary file has such a name. Sorting
// is needed since readdir gives no fixed order and callers compare whole lists.
std::vector<std::string> entriesOf(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
        return names;
    }
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

class AtomicSystemFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.path() + "/shadow";
        writeAll(path, original);
        ASSERT_EQ(chown(path.c_str(), 0, kShadowGid), 0);
        // The mode that writeAll gives a new file depends on the umask, so it is set explicitly to
        // have a known value to compare with later.
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    }

    // The entries must be given in sorted order and in full: one extra name in the directory fails
    // the comparison.
    void expectOriginalKept(const std::vector<std::string>& entries) const
    {
        EXPECT_EQ(readAll(path), original);
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
        EXPECT_EQ(status.st_mode & 07777, 0640U);
        EXPECT_EQ(status.st_gid, kShadowGid);
        EXPECT_EQ(entriesOf(dir.path()), entries) << "no temporary file is left behind";
    }

    TempDir dir { "dv-atomic" };
    std::string path;
    // The fifth field of ann's line, 99999, is what the editor tests change; root's line shows
    // that other users' lines stay as they are.
    std::string original = "root:$6$hash:19000:0:99999:7:::\nann:$6$h1:19000:0:99999:7:::\n";
};

TEST_F(AtomicSystemFileTest, ReplacesKeepingOwnerModeAndABackup)
{
    const std::string replaced = "root:$6$hash:19000:0:99999:7:::\nann:$6$h1:19000:0:30:7:::\n";
    // The link target is relative, so it resolves beside the link, to the fixture's shadow file. A
    // rename onto the link's own name would replace the link and leave the real file old.
    ASSERT_EQ(symlink("shadow", (dir.path() + "/linked").c_str()), 0);
    std::string error;

    ASSERT_TRUE(AtomicSystemFile(nullptr, dir.path() + "/linked").replace(original, replaced, error)) << error;

    EXPECT_EQ(readAll(path), replaced);
    // The backup is named after the file the link leads to, shadow-, and not after the link.
    EXPECT_EQ(readAll(path + "-"), original);
    for (const std::string& file : { path, path + "-" }) {
        struct stat status {};
        ASSERT_EQ(stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640U) << file;
        EXPECT_EQ(status.st_uid, 0U) << file;
        EXPECT_EQ(status.st_gid, kShadowGid) << file;
    }
    struct stat link {};
    // lstat examines the link itself; stat would follow it and report a regular file.
    ASSERT_EQ(lstat((dir.path() + "/linked").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link stays a link";
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string> { "linked", "shadow", "shadow-" }));
}

TEST_F(AtomicSystemFileTest, FailureBeforeTheRenameLeavesTheOriginal)
{
    AtomicSystemFile file(nullptr, path);
    std::vector<std::string> seen;
    file.setBeforeRename([&](const std::string& target) {
        seen.push_back(target);
        return target != path; // the backup goes through, the file itself "crashes"
    });
    std::string error;

    EXPECT_FALSE(file.replace(original, "short\n", error));

    EXPECT_FALSE(error.empty());
    // The backup is renamed into place before the file, so stopping at the second rename leaves
    // the original and a complete backup of it.
    EXPECT_EQ(seen, (std::vector<std::string> { path + "-", path }));
    expectOriginalKept({ "shadow", "shadow-" });
}

TEST_F(AtomicSystemFileTest, FullFileSystemLeavesTheOriginal)
{
    const std::string small = dir.path() + "/small";
    ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
    // The 24 KiB original fits in 64 KiB, but together with the 48 KiB replacement it needs 72
    // KiB, so the rewrite runs out of space even before a backup is counted.
    ASSERT_EQ(mount("dv-full", small.c_str(), "tmpfs", 0, "size=64k"), 0);
    // Set after the mount, so that the file is created on the small file system and not in the
    // directory it covers.
    path = small + "/shadow";
    original = std::string(24 * 1024, 'a') + "\n";
    writeAll(path, original);
    ASSERT_EQ(chown(path.c_str(), 0, kShadowGid), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    std::string error;

    EXPECT_FALSE(AtomicSystemFile(nullptr, path).replace(original, std::string(48 * 1024, 'b') + "\n", error));

    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
    EXPECT_EQ(readAll(path), original);
    const std::vector<std::string> entries = entriesOf(small);
    // Just the dot names are counted, so the test holds whether or not the backup was made before
    // space ran out.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const std::string& n) { return n[0] == '.'; }), 0);
    // The files exist only on this mount, so it is detached after the last read.
    umount2(small.c_str(), MNT_DETACH);
}

TEST_F(AtomicSystemFileTest, EditorReportsAnAbandonedRewrite)
{
    const std::string group = dir.path() + "/group";
    const std::string groupShadow = dir.path() + "/gshadow";
    writeAll(group, "qz_local_pin:x:1001:\nqz_local_pass:x:1002:ann\n");
    writeAll(groupShadow, "qz_local_pin:!::\nqz_local_pass:!::ann\n");
    PasswordFileEditor editor(nullptr, PasswordFileEditor::Paths { path, group, groupShadow });
    // Refusing every rename stops the backup as well, which is why the listing expected below has
    // no shadow- entry.
    editor.setBeforeRename([](const std::string&) { return false; });

    EXPECT_FALSE(editor.setDaysToChangePassword("ann", "30"));
    EXPECT_FALSE(editor.moveToPinGroup("ann", true, true));

    EXPECT_EQ(readAll(group), "qz_local_pin:x:1001:\nqz_local_pass:x:1002:ann\n");
    EXPECT_EQ(readAll(groupShadow), "qz_local_pin:!::\nqz_local_pass:!::ann\n");
    expectOriginalKept({ "group", "gshadow", "shadow" });

    // Clearing the hook on the same editor shows that the refused attempts left nothing behind
    // that blocks a later change.
    editor.setBeforeRename(nullptr);
    EXPECT_TRUE(editor.setDaysToChangePassword("ann", "30"));
    EXPECT_TRUE(editor.moveToPinGroup("ann", true, true));
    EXPECT_EQ(readAll(path), "root:$6$hash:19000:0:99999:7:::\nann:$6$h1:19000:0:30:7:::\n");
    EXPECT_EQ(readAll(group), "qz_local_pin:x:1001:ann\nqz_local_pass:x:1002:\n");
    EXPECT_EQ(readAll(groupShadow), "qz_local_pin:!::ann\nqz_local_pass:!::\n");
}

// A move that the group shadow file cannot take leaves the group file as it
// was: the two never disagree.
TEST_F(AtomicSystemFileTest, GroupShadowFailurePutsTheGroupFileBack)
{
    const std::string group = dir.path() + "/group";
    const std::string groupShadow = dir.path() + "/gshadow";
    const std::string groups = "qz_local_pin:x:1001:\nqz_local_pass:x:1002:ann\n";
    const std::string groupShadows = "qz_local_pin:!::\nqz_local_pass:!::ann\n";
    writeAll(group, groups);
    writeAll(groupShadow, groupShadows);
    PasswordFileEditor editor(nullptr, PasswordFileEditor::Paths { path, group, groupShadow });
    // Only the group shadow file's own rename is refused. The group file's rename passes, and so
    // would one that restores it.
    editor.setBeforeRename([&](const std::string& target) { return target != groupShadow; });

    EXPECT_FALSE(editor.moveToPinGroup("ann", true, true));

    EXPECT_EQ(readAll(group), groups);
    EXPECT_EQ(readAll(groupShadow), groupShadows);
}

// A process killed with a named temporary file (a full copy of the shadow
// file) on disk: the next change removes it and succeeds.
TEST_F(AtomicSystemFileTest, CrashBeforeTheRenameLeavesNothingAfterTheNextChange)
{
    const std::string group = dir.path() + "/group";
    writeAll(group, "qz_local_pin:x:1001:\n");
    PasswordFileEditor editor(nullptr, PasswordFileEditor::Paths { path, group, dir.path() + "/gshadow" });
    // The editor exists before the fork, so both processes have a copy. The hook is set in the
    // child's copy, and the parent's later change runs without it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        editor.setBeforeRename([&](const std::string& target) {
            if (target == path) {
                // _exit runs no destructors or exit handlers, so nothing in the child can tidy up
                // the temporary file. The backup's rename was let through before this point.
                _exit(0); // killed with the temporary file written and named
            }
            return true;
        });
        editor.setDaysToChangePassword("ann", "30");
        // Reached only if the hook never saw the shadow file; status 1 lets the parent tell that
        // from the intended exit.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the crash was injected";
    const std::vector<std::string> left = entriesOf(dir.path());
    // rfind with position 0 matches at the start of the name only, so this counts names beginning
    // with .shadow.dv.
    ASSERT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n.rfind(".shadow.dv", 0) == 0; }), 1)
        << "the injected crash left the named temporary file";

    EXPECT_TRUE(editor.setDaysToChangePassword("ann", "45"));

    EXPECT_EQ(readAll(path), "root:$6$hash:19000:0:99999:7:::\nann:$6$h1:19000:0:45:7:::\n");
    // The backup stays, while the child's temporary file is gone from the listing.
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string> { "group", "shadow", "shadow-" }));
}

} // namespace
