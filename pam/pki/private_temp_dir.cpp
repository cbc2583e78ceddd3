/*
 * Provides a temporary directory that lives as long as its object, and exclusive creation of files
 * in it or elsewhere. Both ways of writing share createWith; writeFile reports failure by
 * throwing, writeNewFile by returning false.
 */
#include "private_temp_dir.h"

#include "module_exceptions.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    // A write may take only part of the bytes, so the loop resumes at done and retries when a
    // signal interrupts. Empty input succeeds without a write.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool createWith(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), kNewFileFlags, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return false;
    }
    const bool written = writeAll(fd, bytes);
    // close stands first so that the descriptor is released even when writing failed.
    return (::close(fd) == 0) && written;
}

} // namespace

PrivateTempDir::PrivateTempDir(const std::string& prefix)
{
    // mkdtemp replaces the six trailing X characters in place, so it needs a writable,
    // NUL-terminated copy of the prefix.
    std::vector<char> name(prefix.begin(), prefix.end());
    const std::string suffix = "XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        QZ_THROW_TOKEN("Failed to create a private temporary directory", static_cast<CK_RV>(errno));
    }
    m_path = name.data();
}

PrivateTempDir::~PrivateTempDir()
{
    DIR* dir = ::opendir(m_path.c_str());
    if (dir != nullptr) {
        const int fd = ::dirfd(dir);
        // Names are removed relative to the open directory, and only plain entries go: with flags
        // 0, unlinkat does not remove a subdirectory, and rmdir would then fail.
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                ::unlinkat(fd, name.c_str(), 0);
            }
        }
        ::closedir(dir);
    }
    ::rmdir(m_path.c_str());
}

// A name can be used once per directory: a second call with it fails on O_EXCL and throws.
std::string PrivateTempDir::writeFile(const std::string& name, const std::string& bytes,
                                      const char* failureMessage) const
{
    const std::string path = m_path + "/" + name;
    if (!createWith(path, bytes)) {
        QZ_THROW_TOKEN(failureMessage, static_cast<CK_RV>(errno));
    }
    return path;
}

bool writeNewFile(const std::string& path, const std::string& bytes)
{
    // Whatever lies at the name (a planted file or link) goes; O_EXCL then
    // refuses anything that reappears before the file is created.
    ::unlink(path.c_str());
    return createWith(path, bytes);
}
