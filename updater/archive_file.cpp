#include "archive_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int createExclusive(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

} // namespace

ArchiveFile::ArchiveFile(const QString& path) : m_path(path), m_fd(createExclusive(path))
{
    if (!m_fd.isOpen())
        failWithErrno();
}

bool ArchiveFile::failWithErrno()
{
    m_error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool ArchiveFile::append(const QByteArray& data)
{
    const char* next = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd.get(), next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failWithErrno();
        if (written == 0) {
            errno = ENOSPC;
            return failWithErrno();
        }
        next += written;
        left -= written;
        m_size += written;
    }
    return true;
}

bool ArchiveFile::finish()
{
    // Some file systems report a full disk only when the data reaches it.
    if (::fsync(m_fd.get()) != 0)
        return failWithErrno();
    OwnedFd closing(std::move(m_fd));
    return true;
}
