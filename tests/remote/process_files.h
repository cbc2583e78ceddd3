#pragma once

// What /proc tells of the processes this machine runs, as any local user
// could read it: the tests look there for what a process shows the others.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

// The ids of the processes running now.
inline QStringList processIds()
{
    QStringList ids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (entry.toInt() > 0)
            ids << entry;
    }
    return ids;
}

// One of a process's files under /proc ("stat", "cmdline", "environ");
// empty when it cannot be read or the process has gone.
inline QByteArray processFile(const QString& pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid, QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
