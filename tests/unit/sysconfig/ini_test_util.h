#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

inline QString iniFixture(const char* name)
{
    return QStringLiteral(DV_FIXTURES_DIR "/ini/") + QLatin1String(name);
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(data), data.size());
}

// The entries sssd and Kerberos take from a file, found without the editor:
// section headers (with a final marker) and the active lines, each trimmed
// of blanks, "key=value" split at the first '=' and trimmed on both sides;
// a line ends at a NUL byte; comments ('#', ';') and blank lines are skipped.
inline QByteArrayList entriesAsRead(const QByteArray& file)
{
    QByteArrayList entries;
    for (QByteArray line : file.split('\n')) {
        if (line.contains('\0'))
            line.truncate(line.indexOf('\0'));
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        const int close = line.indexOf(']');
        if (line.startsWith('[') && close > 0) {
            entries << "section " + line.left(close + (line.mid(close + 1, 1) == "*" ? 2 : 1));
            continue;
        }
        const int equals = line.indexOf('=');
        entries << (equals < 0 ? "text " + line
                               : "key " + line.left(equals).trimmed() + " value " + line.mid(equals + 1).trimmed());
    }
    return entries;
}
