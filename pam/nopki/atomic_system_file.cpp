#include "atomic_system_file.h"

#include "file_descriptor.h"
#include "module_log.h"
#include "secret_string.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const char kSelinuxAttribute[] = "security.selinux";

std::string reason(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

// Owner, mode and SELinux context of the file being replaced.
struct FileIdentity
{
    struct stat status {};
    std::string selinuxContext; // empty where the system keeps none
};

bool readIdentity(const std::string& path, FileIdentity& identity, std::string& error)
{
    if (stat(path.c_str(), &identity.status) != 0) {
        error = reason("cannot stat", path);
        return false;
    }
    char context[1024];
    const ssize_t size = getxattr(path.c_str(), kSelinuxAttribute, context, sizeof(context));
    if (size > 0) {
        identity.selinuxContext.assign(context, static_cast<std::size_t>(size));
    } else if (errno != ENODATA && errno != ENOTSUP) {
        error = reason("cannot read the security context of", path);
        return false;
    }
    return true;
}

const char kTemporaryMarker[] = ".dv";
const std::size_t kTemporarySuffixLength = 6;
const char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const int kNameAttempts = 100;

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string baseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name a temporary file of the target gets while it is linked:
// ".<name>.dv" and six letters or digits, beside the target.
std::string temporaryPrefix(const std::string& target)
{
    return "." + baseNameOf(target) + kTemporaryMarker;
}

bool isTemporaryOf(const std::string& entry, const std::string& prefix)
{
    if (entry.size() != prefix.size() + kTemporarySuffixLength || entry.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    return entry.find_first_not_of(kNameCharacters, prefix.size()) == std::string::npos;
}

std::string randomTemporaryName(const std::string& target)
{
    unsigned char bytes[kTemporarySuffixLength];
    if (getentropy(bytes, sizeof(bytes)) != 0) {
        return std::string();
    }
    std::string name = directoryOf(target) + "/" + temporaryPrefix(target);
    for (const unsigned char byte : bytes) {
        name += kNameCharacters[byte % (sizeof(kNameCharacters) - 1)];
    }
    return name;
}

// The temporary file of one replacement. It is made without a name
// (O_TMPFILE), so a crash while it is written leaves nothing; it gets a
// name only for the rename, and is removed unless it was renamed. Where the
// file system has no unnamed files it is made named from the start.
class TemporaryFile
{
public:
    explicit TemporaryFile(const std::string& target)
        : m_target(target)
    {
        m_fd = open(directoryOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            m_path = directoryOf(target) + "/" + temporaryPrefix(target) + std::string(kTemporarySuffixLength, 'X');
            m_fd = mkostemp(&m_path[0], O_CLOEXEC);
            m_named = m_fd >= 0;
        }
    }
    ~TemporaryFile()
    {
        closeFd();
        if (m_named && !m_renamed) {
            unlink(m_path.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool opened() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // The file's name once it has one, else the target it stands for.
    const std::string& path() const { return m_named ? m_path : m_target; }
    // Gives the written file a name beside the target for the rename.
    bool link()
    {
        if (m_named) {
            return true;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            std::string name = randomTemporaryName(m_target);
            if (name.empty()) {
                return false;
            }
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0
                || (errno == ENOENT && linkat(m_fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
                m_path = std::move(name);
                m_named = true;
                return true;
            }
            if (errno != EEXIST) {
                return false;
            }
        }
        return false;
    }
    bool close()
    {
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc == 0;
    }
    void markRenamed() { m_renamed = true; }

private:
    void closeFd()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    std::string m_target;
    std::string m_path;
    int m_fd = -1;
    bool m_named = false;
    bool m_renamed = false;
};

// Removes the temporary files of the target that a process killed between
// naming one and its rename left behind: they are whole copies of a
// password file. Only safe under the password-file lock, when no other
// rewrite of ours can be under way.
void removeStaleTemporaries(const pam_handle_t* pamh, const std::string& target)
{
    const std::string directory = directoryOf(target);
    const std::string prefix = temporaryPrefix(target);
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isTemporaryOf(name, prefix)) {
            continue;
        }
        if (unlinkat(dirfd(dir), name.c_str(), 0) == 0) {
            moduleLog(pamh, LOG_WARNING, "Удален оставшийся временный файл %s/%s", directory.c_str(), name.c_str());
        } else {
            moduleLog(pamh, LOG_ERR, "Не удалось удалить оставшийся временный файл %s/%s: %s", directory.c_str(),
                      name.c_str(), std::strerror(errno));
        }
    }
    closedir(dir);
}

bool writeAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool applyIdentity(int fd, const FileIdentity& identity)
{
    if (fchown(fd, identity.status.st_uid, identity.status.st_gid) != 0
        || fchmod(fd, identity.status.st_mode & 07777) != 0) {
        return false;
    }
    return identity.selinuxContext.empty()
        || fsetxattr(fd, kSelinuxAttribute, identity.selinuxContext.data(), identity.selinuxContext.size(), 0) == 0;
}

// The rename is on disk only once the directory is.
void syncDirectory(const pam_handle_t* pamh, const std::string& path)
{
    const std::string directory = directoryOf(path);
    const FileDescriptor fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || fsync(fd.get()) != 0) {
        moduleLog(pamh, LOG_WARNING, "Не удалось сбросить на диск каталог %s: %s", directory.c_str(), std::strerror(errno));
    }
}

} // namespace

AtomicSystemFile::AtomicSystemFile(const pam_handle_t* pamh, std::string path)
    : m_pamh(pamh)
    , m_path(std::move(path))
{
}

bool AtomicSystemFile::read(std::string& content, std::string& error) const
{
    content.clear();
    const FileDescriptor fd(open(m_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        error = reason("cannot open", m_path);
        return false;
    }
    // Room for the whole file at once, so no unwiped copy of it is left
    // behind by a growing string.
    struct stat status {};
    if (fstat(fd.get(), &status) == 0 && status.st_size > 0) {
        content.reserve(static_cast<std::size_t>(status.st_size) + 1);
    }
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = reason("cannot read", m_path);
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    wipeMemory(buffer, sizeof(buffer));
    return ok;
}

namespace {

bool install(const pam_handle_t* pamh, const std::string& target, const std::string& content, const FileIdentity& identity,
             const std::function<bool(const std::string&)>& beforeRename, std::string& error)
{
    removeStaleTemporaries(pamh, target);
    TemporaryFile temp(target);
    if (!temp.opened()) {
        error = reason("cannot create a temporary file for", target);
        return false;
    }
    if (!applyIdentity(temp.fd(), identity)) {
        error = reason("cannot give the owner, mode and context of the original to", temp.path());
        return false;
    }
    if (!writeAll(temp.fd(), content)) {
        error = reason("cannot write", temp.path());
        return false;
    }
    if (fsync(temp.fd()) != 0) {
        error = reason("cannot flush", temp.path());
        return false;
    }
    if (!temp.link()) {
        error = reason("cannot name the temporary file of", target);
        return false;
    }
    if (!temp.close()) {
        error = reason("cannot close", temp.path());
        return false;
    }
    if (beforeRename && !beforeRename(target)) {
        error = "replacement of " + target + " abandoned before the rename";
        return false;
    }
    if (rename(temp.path().c_str(), target.c_str()) != 0) {
        error = reason("cannot rename the temporary file over", target);
        return false;
    }
    temp.markRenamed();
    syncDirectory(pamh, target);
    return true;
}

} // namespace

bool AtomicSystemFile::replace(const std::string& previous, const std::string& content, std::string& error) const
{
    // A symbolic link stays; the file it names is replaced.
    char resolved[PATH_MAX];
    if (realpath(m_path.c_str(), resolved) == nullptr) {
        error = reason("cannot resolve", m_path);
        return false;
    }
    const std::string target(resolved);
    FileIdentity identity;
    if (!readIdentity(target, identity, error)) {
        return false;
    }
    return install(m_pamh, target + "-", previous, identity, m_beforeRename, error)
        && install(m_pamh, target, content, identity, m_beforeRename, error);
}
