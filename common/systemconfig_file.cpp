#include "systemconfig_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sysfile {
namespace {

const char* const kLabelAttribute = "security.selinux";
constexpr qint64 kWriteTimeoutMs = 2000;

class UniqueFd
{
public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    // Closes now so that the caller sees a failing close (delayed write errors).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// A temporary file that is unlinked unless it was put in place.
class TempFile
{
public:
    ~TempFile()
    {
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }
    bool open(const QString& dir, const QString& name)
    {
        // Hidden, so that it never shows up among the backups or in a
        // directory of configuration snippets.
        QByteArray templ = QFile::encodeName(dir + QStringLiteral("/.") + name + QStringLiteral(".XXXXXX"));
        m_fd.reset(::mkostemp(templ.data(), O_CLOEXEC));
        if (m_fd.get() < 0)
            return false;
        m_path = templ;
        return true;
    }
    int fd() const { return m_fd.get(); }
    bool close() { return m_fd.close(); }
    const QByteArray& path() const { return m_path; }
    void release() { m_path.clear(); }

private:
    UniqueFd m_fd;
    QByteArray m_path;
};

QString errnoText(const QString& what, int err)
{
    return QStringLiteral("%1: %2").arg(what, qt_error_string(err));
}

bool writeAll(int fd, const QByteArray& data, QString& error)
{
    const char* p = data.constData();
    qint64 left = data.size();
    QElapsedTimer timer;
    timer.start();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = qt_error_string(errno);
            return false;
        }
        p += n;
        left -= n;
        if (left > 0 && timer.elapsed() > kWriteTimeoutMs) {
            error = QStringLiteral("Превышено время записи в файл");
            return false;
        }
    }
    return true;
}

// Copies the security label, where the file system has one.
bool copyLabel(const QByteArray& from, int fd, QString& error)
{
    char label[1024];
    const ssize_t size = ::getxattr(from.constData(), kLabelAttribute, label, sizeof label);
    if (size < 0)
        return true; // no label, or no label support
    if (::fsetxattr(fd, kLabelAttribute, label, static_cast<size_t>(size), 0) != 0 && errno != ENOTSUP) {
        error = errnoText(QStringLiteral("security label"), errno);
        return false;
    }
    return true;
}

bool copyAttributes(const QString& attributesFrom, int fd, QString& error)
{
    const QByteArray from = QFile::encodeName(attributesFrom);
    struct stat st {};
    if (::stat(from.constData(), &st) != 0) {
        if (::fchmod(fd, 0644) == 0)
            return true;
        error = errnoText(QStringLiteral("chmod"), errno);
        return false;
    }
    // Owner first: chown may clear set-id bits that chmod then restores.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
        error = errnoText(QStringLiteral("chown"), errno);
        return false;
    }
    if (::fchmod(fd, st.st_mode & 07777) != 0) {
        error = errnoText(QStringLiteral("chmod"), errno);
        return false;
    }
    return copyLabel(from, fd, error);
}

void syncDirectory(const QString& dir)
{
    UniqueFd fd(::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

// Writes data to a new temporary file beside target, with its attributes,
// on disk before anything refers to it.
bool prepareTemp(TempFile& temp, const QString& target, const QByteArray& data, const QString& attributesFrom,
                 QString& error)
{
    const QFileInfo info(target);
    if (!temp.open(info.absolutePath(), info.fileName())) {
        error = errnoText(info.absolutePath(), errno);
        return false;
    }
    if (!copyAttributes(attributesFrom, temp.fd(), error) || !writeAll(temp.fd(), data, error))
        return false;
    if (::fsync(temp.fd()) != 0 || !temp.close()) {
        error = qt_error_string(errno);
        return false;
    }
    return true;
}

} // namespace

QString resolveTarget(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(info.symLinkTarget()).absoluteFilePath() : canonical;
}

bool readAll(const QString& path, QByteArray& data, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool replaceFile(const QString& target, const QByteArray& data, const QString& attributesFrom, QString& error)
{
    TempFile temp;
    if (!prepareTemp(temp, target, data, attributesFrom, error))
        return false;
    if (::rename(temp.path().constData(), QFile::encodeName(target).constData()) != 0) {
        error = errnoText(target, errno);
        return false;
    }
    temp.release();
    syncDirectory(QFileInfo(target).absolutePath());
    return true;
}

bool createFile(const QString& target, const QByteArray& data, const QString& attributesFrom, QString& error)
{
    TempFile temp;
    if (!prepareTemp(temp, target, data, attributesFrom, error))
        return false;
    // link() refuses an existing name, so a complete file appears under
    // target or nothing does.
    if (::link(temp.path().constData(), QFile::encodeName(target).constData()) != 0) {
        error = errnoText(target, errno);
        return false;
    }
    syncDirectory(QFileInfo(target).absolutePath());
    return true;
}

} // namespace sysfile
