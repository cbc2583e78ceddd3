#include "store_file.h"

#include "store_codec.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace qzemu {

namespace {

const char* const kFixedDirectory = "/var/lib/qzpkcs11-emulator";

class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&&) = delete;
    int get() const { return fd_; }
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

[[noreturn]] void throwErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

std::string readAll(int fd)
{
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwErrno("read store");
        if (n == 0)
            return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

void writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwErrno("write store");
        done += static_cast<size_t>(n);
    }
}

// The exclusive store lock, held until the descriptor closes.
UniqueFd lockStore(const std::string& lockPath)
{
    UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0)
        throwErrno("open store lock");
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            throwErrno("lock store");
    }
    return lock;
}

} // namespace

StoreFile::StoreFile(std::string directory)
    : directory_(std::move(directory)), statePath_(directory_ + "/state"), lockPath_(directory_ + "/lock")
{
}

std::string StoreFile::defaultDirectory()
{
    const char* env = ::secure_getenv("QZPKCS11_EMULATOR_STORE");
    return env && *env ? std::string(env) : std::string(kFixedDirectory);
}

bool StoreFile::exists() const
{
    Identity id;
    return identity(id);
}

bool StoreFile::identity(Identity& out) const
{
    struct stat st {};
    if (::stat(statePath_.c_str(), &st) != 0)
        return false;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.size = st.st_size;
    out.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

void StoreFile::load(const Identity& id)
{
    UniqueFd fd(::open(statePath_.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throwErrno("open store");
    StoreData fresh = StoreCodec::decode(readAll(fd.get()));
    data_ = std::move(fresh);
    loaded_ = id;
    haveData_ = true;
}

const StoreData& StoreFile::current()
{
    Identity id;
    if (!identity(id)) {
        data_ = StoreData();
        haveData_ = false;
        return data_;
    }
    if (!haveData_ || !(id == loaded_))
        load(id);
    return data_;
}

void StoreFile::write(const StoreData& data)
{
    const std::string temp = statePath_ + ".tmp";
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        throwErrno("create store file");
    ::fchmod(fd.get(), 0600);
    writeAll(fd.get(), StoreCodec::encode(data));
    if (::fsync(fd.get()) != 0)
        throwErrno("sync store file");
    if (::close(fd.release()) != 0)
        throwErrno("close store file");
    if (::rename(temp.c_str(), statePath_.c_str()) != 0)
        throwErrno("replace store file");
}

void StoreFile::update(const std::function<void(StoreData&)>& mutate)
{
    if (!exists()) {
        errno = ENOENT;
        throwErrno("no store in " + directory_);
    }
    const UniqueFd lock = lockStore(lockPath_);
    Identity id;
    if (!identity(id))
        throwErrno("store vanished");
    load(id); // always the latest content under the lock
    StoreData next = data_;
    mutate(next);
    ++next.sequence;
    write(next);
    Identity written;
    if (!identity(written))
        throwErrno("store vanished");
    data_ = std::move(next);
    loaded_ = written;
    // The lock is released when its descriptor closes.
}

void StoreFile::create()
{
    if (::mkdir(directory_.c_str(), 0700) != 0 && errno != EEXIST)
        throwErrno("create store directory");
    if (exists())
        return;
    const UniqueFd lock = lockStore(lockPath_);
    if (!exists())
        write(StoreData());
}

} // namespace qzemu
