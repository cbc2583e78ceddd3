#include "atomic_file.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns the temporary file: closes its descriptor and removes it unless it
// was renamed into place.
class TempFile
{
public:
    explicit TempFile(QByteArray pathTemplate)
        : m_path(std::move(pathTemplate))
        , m_fd(mkostemp(m_path.data(), O_CLOEXEC))
        , m_created(m_fd >= 0)
    {
    }
    ~TempFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_created && !m_renamed)
            ::unlink(m_path.constData());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const QByteArray& path() const { return m_path; }
    bool close()
    {
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc == 0;
    }
    void markRenamed() { m_renamed = true; }

private:
    QByteArray m_path;
    int m_fd;
    bool m_created;
    bool m_renamed = false;
};

bool fail(QString* error, const QString& what)
{
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

void syncDirectory(const QByteArray& dir)
{
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString resolvedFilePath(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

bool writeFileAtomically(const QString& path, const QByteArray& data, const AtomicWriteOptions& options, QString* error)
{
    // Through a symbolic link the file it names is replaced; the link stays.
    const QString finalPath = resolvedFilePath(path);
    const QByteArray target = QFile::encodeName(finalPath);
    const QByteArray dir = QFile::encodeName(QFileInfo(finalPath).absolutePath());

    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;

    TempFile temp(target + ".XXXXXX");
    if (!temp.isOpen())
        return fail(error, QStringLiteral("cannot create a temporary file beside %1").arg(path));

    const mode_t mode = (exists && !options.forceMode) ? (existing.st_mode & 07777) : options.newFileMode;
    if (::fchmod(temp.fd(), mode) != 0)
        return fail(error, QStringLiteral("cannot set the mode of %1").arg(QString::fromLocal8Bit(temp.path())));
    // Only root may give a file away; for anyone else the owner is already theirs.
    if (exists && ::fchown(temp.fd(), existing.st_uid, existing.st_gid) != 0 && errno != EPERM)
        return fail(error, QStringLiteral("cannot set the owner of %1").arg(QString::fromLocal8Bit(temp.path())));
    if (!writeAll(temp.fd(), data) || ::fsync(temp.fd()) != 0)
        return fail(error, QStringLiteral("cannot write %1").arg(QString::fromLocal8Bit(temp.path())));
    if (!temp.close())
        return fail(error, QStringLiteral("cannot write %1").arg(QString::fromLocal8Bit(temp.path())));
    if (::rename(temp.path().constData(), target.constData()) != 0)
        return fail(error, QStringLiteral("cannot replace %1").arg(path));
    temp.markRenamed();
    syncDirectory(dir);
    return true;
}
