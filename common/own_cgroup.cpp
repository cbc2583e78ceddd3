#include "own_cgroup.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kOwnPrefix = "drovak-";

QByteArray readWhole(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A path as the mount table writes it: space, tab, newline and backslash
// as three octal digits after a backslash.
QByteArray unescapeMountField(const QByteArray& field)
{
    QByteArray plain;
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool octal = false;
            const int code = field.mid(i + 1, 3).toInt(&octal, 8);
            if (octal) {
                plain += char(code);
                i += 3;
                continue;
            }
        }
        plain += field.at(i);
    }
    return plain;
}

// Whether a cgroup path leaves the folder it starts from: a process whose
// cgroup lies outside its cgroup namespace sees "/../..".
bool climbsOut(const QByteArray& path)
{
    return path.split('/').contains("..");
}

// Our cgroup2 path below the root of our cgroup namespace ("0::/path");
// empty when unknown.
QByteArray cgroup2Path(const QByteArray& procCgroup)
{
    for (const QByteArray& line : procCgroup.split('\n')) {
        if (line.startsWith("0::"))
            return line.mid(3);
    }
    return QByteArray();
}

// The part of path below root, with its leading slash ("" for root
// itself); null when path does not lie below root.
QByteArray below(const QByteArray& root, const QByteArray& path)
{
    if (root == "/")
        return path == "/" ? QByteArray("") : path;
    if (path == root)
        return QByteArray("");
    if (path.startsWith(root + '/'))
        return path.mid(root.size());
    return QByteArray();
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

QString OwnCgroup::folderOf(const QByteArray& mountinfo, const QByteArray& procCgroup)
{
    const QByteArray path = cgroup2Path(procCgroup);
    if (!path.startsWith('/') || climbsOut(path))
        return QString();
    // "id parent major:minor root mount-point options [optional...] - type source ..."
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const int separator = fields.indexOf("-");
        if (separator <= 4 || separator + 1 >= fields.size() || fields.at(separator + 1) != "cgroup2")
            continue;
        // A mount of a folder other than our namespace's root (a container's
        // cgroup2 mounted from outside: "/../..") shows other cgroups at
        // our path; only one that holds our cgroup where we see it will do.
        const QByteArray root = unescapeMountField(fields.at(3));
        if (!root.startsWith('/') || climbsOut(root))
            continue;
        const QByteArray rest = below(root, path);
        if (rest.isNull())
            continue;
        return QDir::cleanPath(QFile::decodeName(unescapeMountField(fields.at(4)) + rest));
    }
    return QString();
}

std::unique_ptr<OwnCgroup> OwnCgroup::create()
{
    const QString parent = folderOf(readWhole("/proc/self/mountinfo"), readWhole("/proc/self/cgroup"));
    if (parent.isEmpty())
        return nullptr;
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
