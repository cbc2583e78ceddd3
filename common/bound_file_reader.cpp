/*
 * Opens a user's certificate file in two steps and records the outcome as a status rather than by
 * throwing. The constructor does the opening and checking: first the folder, then the file
 * relative to the folder's descriptor, so the folder that was checked is the one used. read()
 * later takes the bytes from the descriptor kept since then and does not go back to the path.
 */
#include "bound_file_reader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kEidDirectory[] = ".eid";
const char kBoundFileName[] = "authorized_certificates";

// Why a folder or file cannot be trusted with the user's binding, or null.
const char* untrustedReason(const struct stat& info, uid_t owner)
{
    if (info.st_uid != owner && info.st_uid != 0)
        return "чужой владелец";
    // Read and execute bits do not matter here: 0755 and 0644 pass, 0775 is refused for its group
    // write bit.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "запись разрешена группе или остальным";
    return nullptr;
}

} // namespace

// m_path needs its value before openChecked runs: openFile hands it to refuse(), and a refused
// folder replaces it with the folder's own path.
BoundFileReader::BoundFileReader(const std::string& home, uid_t owner)
    : m_path(home + "/" + kEidDirectory + "/" + kBoundFileName), m_file(openChecked(home, owner))
{
}

OwnedFd BoundFileReader::openChecked(const std::string& home, uid_t owner)
{
    const OwnedFd eid = openEidDirectory(home, owner);
    return eid.isOpen() ? openFile(eid.get(), owner) : OwnedFd();
}

void BoundFileReader::refuse(const std::string& path, const std::string& reason)
{
    m_status = Status::Refused;
    m_path = path;
    m_reason = reason;
}

OwnedFd BoundFileReader::openEidDirectory(const std::string& home, uid_t owner)
{
    const std::string path = home + "/" + kEidDirectory;
    OwnedFd eid(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!eid.isOpen()) {
        // A missing folder is no refusal: the status keeps its initial Missing.
        if (errno != ENOENT)
            refuse(path, errno == ELOOP || errno == ENOTDIR ? "не каталог" : std::strerror(errno));
        return eid;
    }
    struct stat info {};
    const char* reason = ::fstat(eid.get(), &info) != 0 ? "нет сведений о каталоге" : untrustedReason(info, owner);
    if (reason != nullptr) {
        refuse(path, reason);
        return OwnedFd();
    }
    return eid;
}

OwnedFd BoundFileReader::openFile(int eidFd, uid_t owner)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
    // below as any other file that is not a regular one.
    OwnedFd file(::openat(eidFd, kBoundFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen()) {
        if (errno != ENOENT)
            refuse(m_path, errno == ELOOP ? "символическая ссылка" : std::strerror(errno));
        return OwnedFd();
    }
    // Examined through the descriptor, so a name replaced after the open cannot change what was
    // checked.
    struct stat info {};
    const char* reason = nullptr;
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        reason = "не обычный файл";
    else if (info.st_size > kMaxSize)
        reason = "слишком велик";
    else
        reason = untrustedReason(info, owner);
    if (reason != nullptr) {
        refuse(m_path, reason);
        return OwnedFd();
    }
    m_status = Status::Opened;
    m_size = static_cast<long>(info.st_size);
    return file;
}

std::vector<char> BoundFileReader::read() const
{
    if (m_status != Status::Opened)
        return {};
    // pread: the same bytes however often it is called.
    std::vector<char> bytes(static_cast<std::size_t>(m_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(m_file.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file became shorter after its size was taken; the result is then cut to
        // the bytes that arrived.
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}
