#pragma once

// Small file and log helpers shared by the tests of this directory.

#include "syslog_capture.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// Every captured syslog record, one a line.
inline QByteArray allRecords(const SyslogCapture& capture)
{
    QByteArray all;
    for (const auto& record : capture.records())
        all += record.second + '\n';
    return all;
}
