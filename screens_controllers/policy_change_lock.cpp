#include "policy_change_lock.h"

#include "dvexception.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// ".<name>.lock" for "<name>.json": hidden, so that a listing of the records
// shows the records alone.
QByteArray lockPathOf(const QString& recordPath)
{
    const QFileInfo record(recordPath);
    return QFile::encodeName(record.path() + QLatin1String("/.") + record.completeBaseName() + QLatin1String(".lock"));
}

[[noreturn]] void fail(const QByteArray& path)
{
    throw DVException(PolicyChangeLock::tr("Не удалось заблокировать запись об изменении групп политики входа %1: %2")
                          .arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno))));
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The locked descriptor, or none when another holds the lock.
OwnedFd lockFile(const QByteArray& path)
{
    for (;;) {
        // Close-on-exec: a tool the change runs must not keep the lock
        // alive after the run that owns it has died.
        OwnedFd fd(::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.isOpen())
            fail(path);
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                return OwnedFd();
            if (errno == EINTR)
                continue;
            fail(path);
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd.get(), &opened) != 0)
            fail(path);
        if (::lstat(path.constData(), &named) == 0 && sameFile(opened, named))
            return fd;
        // Its holder removed it after we opened it: the lock is the file now
        // under the name, if any.
    }
}

} // namespace

PolicyChangeLock::PolicyChangeLock(const QString& recordPath) : m_path(lockPathOf(recordPath)), m_fd(lockFile(m_path))
{
}

PolicyChangeLock::~PolicyChangeLock()
{
    // Removed while still held, so nobody can lock this file and take it
    // for the live one.
    if (held())
        ::unlink(m_path.constData());
}
