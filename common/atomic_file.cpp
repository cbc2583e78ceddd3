#include "atomic_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const char* const kContextAttribute = "security.selinux";

// Owns the temporary file: closes its descriptor and removes it unless it
// was renamed into place. Hidden, so that it never shows up in a directory
// of configuration snippets or among a file's backups.
class TempFile
{
public:
    TempFile(const QByteArray& dir, const QByteArray& name)
        : m_path(dir + "/." + name + ".XXXXXX")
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
    // Closes now so that the caller sees a failing close (delayed write errors).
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

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool failWithErrno(QString* error, const QString& what)
{
    return fail(error, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
}

enum class WriteResult { Done, Failed, TimedOut };

WriteResult writeAll(int fd, const QByteArray& data, int timeoutMs)
{
    const char* p = data.constData();
    qint64 left = data.size();
    QElapsedTimer timer;
    timer.start();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return WriteResult::Failed;
        }
        p += n;
        left -= n;
        if (left > 0 && timeoutMs > 0 && timer.elapsed() > timeoutMs)
            return WriteResult::TimedOut;
    }
    return WriteResult::Done;
}

// Without the original's context a replaced file would get the directory's
// default one, which confined services may not be allowed to read.
bool copyContext(const QByteArray& from, int fd)
{
    char context[1024];
    const ssize_t size = ::getxattr(from.constData(), kContextAttribute, context, sizeof context);
    if (size < 0)
        return true; // no context, or no support for one
    return ::fsetxattr(fd, kContextAttribute, context, static_cast<size_t>(size), 0) == 0 || errno == ENOTSUP;
}

bool giveAttributes(const TempFile& temp, const QByteArray& source, const AtomicWriteOptions& options,
                    QString* error)
{
    const QString name = QString::fromLocal8Bit(temp.path());
    struct stat existing {};
    const bool exists = ::stat(source.constData(), &existing) == 0;
    // Owner first: chown may clear set-id bits that chmod then restores.
    // Only root may give a file away; for anyone else the owner is already theirs.
    if (exists && ::fchown(temp.fd(), existing.st_uid, existing.st_gid) != 0
        && (options.ownerRequired || errno != EPERM))
        return failWithErrno(error, QStringLiteral("cannot set the owner of %1").arg(name));
    const mode_t mode = (exists && !options.forceMode) ? (existing.st_mode & 07777) : options.newFileMode;
    if (::fchmod(temp.fd(), mode) != 0)
        return failWithErrno(error, QStringLiteral("cannot set the mode of %1").arg(name));
    if (exists && !copyContext(source, temp.fd()))
        return failWithErrno(error, QStringLiteral("cannot set the security context of %1").arg(name));
    return true;
}

bool writeAndClose(TempFile& temp, const QByteArray& data, int timeoutMs, QString* error)
{
    const QString name = QString::fromLocal8Bit(temp.path());
    switch (writeAll(temp.fd(), data, timeoutMs)) {
    case WriteResult::TimedOut:
        return fail(error, QCoreApplication::translate("AtomicFile", "Превышено время записи в файл"));
    case WriteResult::Failed:
        return failWithErrno(error, QStringLiteral("cannot write %1").arg(name));
    case WriteResult::Done:
        break;
    }
    if (::fsync(temp.fd()) != 0 || !temp.close())
        return failWithErrno(error, QStringLiteral("cannot write %1").arg(name));
    return true;
}

// link() refuses an existing name, so under an exclusive write a complete
// file appears under target or nothing does.
bool putInPlace(TempFile& temp, const QByteArray& target, bool exclusive)
{
    if (exclusive)
        return ::link(temp.path().constData(), target.constData()) == 0;
    if (::rename(temp.path().constData(), target.constData()) != 0)
        return false;
    temp.markRenamed();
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
    // A name that must be new is never followed.
    const QFileInfo info(options.exclusive ? path : resolvedFilePath(path));
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray dir = QFile::encodeName(info.absolutePath());
    const QByteArray source = options.attributesFrom.isEmpty() ? target : QFile::encodeName(options.attributesFrom);

    TempFile temp(dir, QFile::encodeName(info.fileName()));
    if (!temp.isOpen())
        return failWithErrno(error, QStringLiteral("cannot create a temporary file beside %1").arg(path));
    if (!giveAttributes(temp, source, options, error) || !writeAndClose(temp, data, options.writeTimeoutMs, error))
        return false;
    if (!putInPlace(temp, target, options.exclusive))
        return failWithErrno(error, (options.exclusive ? QStringLiteral("cannot create %1") : QStringLiteral("cannot replace %1")).arg(path));
    syncDirectory(dir);
    return true;
}
