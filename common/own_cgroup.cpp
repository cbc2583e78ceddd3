#include "own_cgroup.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kOwnPrefix = "drovak-";

// Where the cgroup2 file system is mounted, from our mount table; empty
// when it is not.
QString cgroup2MountPoint()
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return QString();
    // "id parent major:minor root mount-point options [optional...] - type source ..."
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const int separator = fields.indexOf("-");
        if (separator > 4 && separator + 1 < fields.size() && fields.at(separator + 1) == "cgroup2")
            return QString::fromLocal8Bit(fields.at(4));
    }
    return QString();
}

// Our cgroup2 path below the mount point ("0::/path"); empty when unknown.
QString ownCgroupPath()
{
    QFile groups(QStringLiteral("/proc/self/cgroup"));
    if (!groups.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& line : groups.readAll().split('\n')) {
        if (line.startsWith("0::"))
            return QString::fromLocal8Bit(line.mid(3));
    }
    return QString();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size();
}

bool moveSelfTo(const QString& cgroup)
{
    return writeFile(cgroup + QStringLiteral("/cgroup.procs"), QByteArray::number(::getpid()));
}

// Empty cgroups left by earlier runs; a populated one (a run still going,
// or what a run detached) cannot be removed and stays.
void removeLeftovers(const QString& parent)
{
    QDir dir(parent);
    const QStringList names = dir.entryList({ QLatin1String(kOwnPrefix) + QLatin1Char('*') }, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        ::rmdir(QFile::encodeName(dir.filePath(name)).constData());
}

} // namespace

std::unique_ptr<OwnCgroup> OwnCgroup::create()
{
    const QString mountPoint = cgroup2MountPoint();
    const QString path = ownCgroupPath();
    if (mountPoint.isEmpty() || path.isEmpty())
        return nullptr;
    const QString parent = QDir::cleanPath(mountPoint + QLatin1Char('/') + path);
    removeLeftovers(parent);
    // Our pid alone is not unique: a pid namespace has pids of its own.
    const QString own = parent + QLatin1Char('/') + QLatin1String(kOwnPrefix) + QString::number(::getpid()) + QLatin1Char('-')
        + QString::number(QRandomGenerator::system()->generate64(), 16);
    if (::mkdir(QFile::encodeName(own).constData(), 0755) != 0)
        return nullptr;
    if (!QFile::exists(own + QStringLiteral("/cgroup.kill")) || !moveSelfTo(own)) {
        ::rmdir(QFile::encodeName(own).constData());
        return nullptr;
    }
    return std::make_unique<OwnCgroup>(Made(), parent, own);
}

OwnCgroup::OwnCgroup(Made, const QString& parent, const QString& own) : m_parent(parent), m_own(own) {}

OwnCgroup::~OwnCgroup()
{
    if (leave())
        removeWhenEmpty();
}

bool OwnCgroup::leave() const
{
    return moveSelfTo(m_parent);
}

bool OwnCgroup::killMembers() const
{
    return leave() && writeFile(m_own + QStringLiteral("/cgroup.kill"), "1");
}

bool OwnCgroup::removeWhenEmpty() const
{
    return ::rmdir(QFile::encodeName(m_own).constData()) == 0;
}
