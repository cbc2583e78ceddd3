#include "store_file.h"

#include "store_codec.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// The magic and sequence lines that begin a snapshot: no two snapshots of a
// store share them, since every write takes a new sequence number.
std::string snapshotHead(const std::string& text)
{
    const size_t first = text.find('\n');
    const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
    return second == std::string::npos ? text : text.substr(0, second + 1);
}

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

void StoreFile::forget()
{
    data_ = StoreData();
    haveData_ = false;
    snapshot_ = committed_ = 0;
    head_.clear();
}

void StoreFile::loadAll(const Identity& id)
{
    forget();
    UniqueFd fd(::open(statePath_.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throwErrno("open store");
    const std::string text = readAll(fd.get());
    data_ = StoreCodec::decode(text, snapshot_, committed_);
    head_ = snapshotHead(text);
    loaded_ = id;
    haveData_ = true;
}

bool StoreFile::loadAppended(const Identity& id)
{
    // Only a file that grew in place holds what we have and more after it.
    if (!haveData_ || id.device != loaded_.device || id.inode != loaded_.inode || id.size <= loaded_.size)
        return false;
    UniqueFd fd(::open(statePath_.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throwErrno("open store");
    // A file that took the place of ours may have its inode number: its
    // snapshot starts with another sequence number.
    std::string head(head_.size(), '\0');
    const ssize_t n = ::pread(fd.get(), head.data(), head.size(), 0);
    if (n != static_cast<ssize_t>(head.size()) || head != head_)
        return false;
    if (::lseek(fd.get(), static_cast<off_t>(committed_), SEEK_SET) < 0)
        throwErrno("seek store");
    const std::string added = readAll(fd.get());
    committed_ += StoreCodec::applyJournal(added, data_);
    loaded_ = id;
    return true;
}

void StoreFile::refresh(const Identity& id)
{
    if (haveData_ && id == loaded_)
        return;
    try {
        if (!loadAppended(id))
            loadAll(id);
    } catch (...) {
        forget(); // half applied: read it all again next time
        throw;
    }
}

const StoreData& StoreFile::current()
{
    Identity id;
    if (!identity(id)) {
        forget();
        return data_;
    }
    refresh(id);
    return data_;
}

void StoreFile::writeSnapshot(const StoreData& data)
{
    const std::string text = StoreCodec::encode(data);
    const std::string temp = statePath_ + ".tmp";
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        throwErrno("create store file");
    ::fchmod(fd.get(), 0600);
    writeAll(fd.get(), text);
    if (::fsync(fd.get()) != 0)
        throwErrno("sync store file");
    if (::close(fd.release()) != 0)
        throwErrno("close store file");
    if (::rename(temp.c_str(), statePath_.c_str()) != 0)
        throwErrno("replace store file");
    // The rename itself must survive a crash too.
    UniqueFd dir(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || ::fsync(dir.get()) != 0)
        throwErrno("sync store directory");
    snapshot_ = committed_ = text.size();
    head_ = snapshotHead(text);
}

void StoreFile::append(const std::string& transaction, const Identity& id)
{
    UniqueFd fd(::open(statePath_.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throwErrno("open store");
    // What lies past the last complete transaction is what a writer that
    // crashed left unfinished; it never took effect.
    if (static_cast<off_t>(committed_) < id.size && ::ftruncate(fd.get(), static_cast<off_t>(committed_)) != 0)
        throwErrno("cut unfinished change");
    if (::lseek(fd.get(), static_cast<off_t>(committed_), SEEK_SET) < 0)
        throwErrno("seek store");
    writeAll(fd.get(), transaction);
    if (::fdatasync(fd.get()) != 0)
        throwErrno("sync store file");
    if (::close(fd.release()) != 0)
        throwErrno("close store file");
    committed_ += transaction.size();
}

void StoreFile::update(const std::function<bool(StoreData&)>& mutate)
{
    // The lock file exists with every store; opening it without creating it
    // also tells that there is a store.
    UniqueFd lock(::open(lockPath_.c_str(), O_RDWR | O_CLOEXEC));
    if (lock.get() < 0) {
        if (errno == ENOENT)
            throwErrno("no store in " + directory_);
        throwErrno("open store lock");
    }
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            throwErrno("lock store");
    }
    Identity id;
    if (!identity(id)) {
        forget();
        errno = ENOENT;
        throwErrno("no store in " + directory_);
    }
    refresh(id); // always the latest content under the lock
    try {
        const StoreCodec::Outline before = StoreCodec::outline(data_);
        if (!mutate(data_)) {
            if (!StoreCodec::unchanged(data_, before))
                forget(); // changed after all: the file keeps what holds
            return;
        }
        ++data_.sequence;
        const std::string transaction = StoreCodec::transaction(data_, before);
        constexpr size_t kMinJournal = 256 * 1024;
        const size_t journal = committed_ - snapshot_;
        if (transaction.empty() || journal + transaction.size() > std::max(snapshot_, kMinJournal))
            writeSnapshot(data_);
        else
            append(transaction, id);
        Identity written;
        if (!identity(written))
            throwErrno("store vanished");
        loaded_ = written;
    } catch (...) {
        forget();
        throw;
    }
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
        writeSnapshot(StoreData());
}

} // namespace qzemu
