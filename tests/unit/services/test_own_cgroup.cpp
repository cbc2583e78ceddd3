// Where the configurator makes its own cgroup: under the cgroup2 mount that
// shows the cgroup it was started in, and nowhere when no mount shows it. A
// container whose cgroup2 mount comes from outside its cgroup namespace
// shows the host's tree at the container's paths: joining its own path to
// that mount would make the cgroup beside the container's, out of reach of
// the container's stop.
#include "own_cgroup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One line of a mount table with the cgroup2 file system of root at point.
QByteArray cgroup2Mount(const QByteArray& root, const QByteArray& point)
{
    return "35 24 0:30 " + root + ' ' + point + " rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 cgroup2 rw,nsdelegate\n";
}

const QByteArray kOtherMounts = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                "23 22 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
                                "24 22 0:22 / /sys rw,nosuid,nodev,noexec,relatime shared:7 - sysfs sysfs rw\n";

TEST(OwnCgroup, IsMadeOnlyUnderAMountThatShowsOurCgroup)
{
    struct Case {
        const char* what;
        QByteArray mountinfo;
        QByteArray cgroup;
        std::string folder; // empty: no cgroup of our own
    } const cases[] = {
        { "the whole tree", kOtherMounts + cgroup2Mount("/", "/sys/fs/cgroup"), "0::/user.slice/user-0.slice/session-3.scope\n",
          "/sys/fs/cgroup/user.slice/user-0.slice/session-3.scope" },
        { "the whole tree, at its root", cgroup2Mount("/", "/sys/fs/cgroup"), "0::/\n", "/sys/fs/cgroup" },
        { "with the first-version lines before it", cgroup2Mount("/", "/sys/fs/cgroup/unified"),
          "12:pids:/x\n1:name=systemd:/x\n0::/system.slice/ssh.service\n", "/sys/fs/cgroup/unified/system.slice/ssh.service" },
        { "a container's own part of the tree", cgroup2Mount("/docker/4f2a", "/sys/fs/cgroup"), "0::/docker/4f2a/init.scope\n",
          "/sys/fs/cgroup/init.scope" },
        { "exactly a container's cgroup", cgroup2Mount("/docker/4f2a", "/sys/fs/cgroup"), "0::/docker/4f2a\n", "/sys/fs/cgroup" },
        { "a mount point with a space", cgroup2Mount("/", "/run/my\\040cgroup"), "0::/a\n", "/run/my cgroup/a" },
        // Mounted from above our cgroup namespace: the mount shows the host's
        // root, and our "/work" is not the host's "/work".
        { "a mount from outside the namespace", kOtherMounts + cgroup2Mount("/../..", "/sys/fs/cgroup"), "0::/work\n", "" },
        { "a mount from outside the namespace, at its root", cgroup2Mount("/../..", "/sys/fs/cgroup"), "0::/\n", "" },
        { "another cgroup's part of the tree", cgroup2Mount("/docker/4f2a", "/sys/fs/cgroup"), "0::/docker/4f2ab/x\n", "" },
        { "our cgroup outside our namespace", cgroup2Mount("/", "/sys/fs/cgroup"), "0::/../../x\n", "" },
        { "the usable one of two", cgroup2Mount("/../..", "/mnt/host") + cgroup2Mount("/", "/sys/fs/cgroup"), "0::/a\n",
          "/sys/fs/cgroup/a" },
        { "no cgroup2 mount", kOtherMounts, "0::/a\n", "" },
        { "no cgroup2 path", cgroup2Mount("/", "/sys/fs/cgroup"), "1:name=systemd:/a\n", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OwnCgroup::folderOf(c.mountinfo, c.cgroup).toStdString(), c.folder);
    }
}

} // namespace
