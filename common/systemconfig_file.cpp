/*
 * Reads whole files and puts both kinds of write, replacing and creating, through one helper, so
 * that they differ only in the exclusive flag handed to the atomic writer.
 */
#include "systemconfig_file.h"

#include "atomic_file.h"

#include <QFile>
#include <QFileInfo>

namespace sysfile {
namespace {

constexpr int kWriteTimeoutMs = 2000;

bool write(const QString& target, const QByteArray& data, const QString& attributesFrom, bool exclusive,
           QString& error)
{
    AtomicWriteOptions options;
    options.attributesFrom = attributesFrom;
    options.exclusive = exclusive;
    options.ownerRequired = true;
    options.writeTimeoutMs = kWriteTimeoutMs;
    return writeFileAtomically(target, data, options, &error);
}

} // namespace

QString resolveTarget(const QString& path)
{
    return QFileInfo(resolvedFilePath(path)).absoluteFilePath();
}

bool readAll(const QString& path, QByteArray& data, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    data = file.readAll();
    // QFile::readAll cannot report a failure in its result, so a read that breaks off midway shows
    // only here; without this check a truncated file would pass for the whole one. On false, data
    // may already hold a part.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool replaceFile(const QString& target, const QByteArray& data, const QString& attributesFrom, QString& error)
{
    return write(target, data, attributesFrom, false, error);
}

bool createFile(const QString& target, const QByteArray& data, const QString& attributesFrom, QString& error)
{
    return write(target, data, attributesFrom, true, error);
}

} // namespace sysfile
