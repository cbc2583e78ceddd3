#pragma once

#include <cerrno>
#include <cstddef>

#include <unistd.h>

// An open file descriptor, closed when the object goes; -1 holds none.
class OwnedFd
{
public:
    explicit OwnedFd(int fd = -1) : m_fd(fd) {}
    ~OwnedFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    OwnedFd(OwnedFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    OwnedFd& operator=(OwnedFd&&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Writes all of the bytes to fd, going on after a partial or interrupted
// write; false on any other failure.
inline bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The same for any byte container with data() and size() (QByteArray,
// std::string).
template <typename Bytes>
bool writeAll(int fd, const Bytes& bytes)
{
    return writeAll(fd, bytes.data(), static_cast<std::size_t>(bytes.size()));
}
