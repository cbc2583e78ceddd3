#pragma once

// The X tools the remote-desktop tests drive the test display with.

#include <QByteArray>
#include <QProcess>
#include <QString>

// xdotool's commands read from its standard input, so that nothing typed is
// ever on its command line. Its output, or an empty text on failure. Usable
// from any thread (blocking calls only).
inline QString xdotool(const QByteArray& script)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), { QStringLiteral("-") });
    if (!tool.waitForStarted(10000))
        return {};
    tool.write(script);
    tool.closeWriteChannel();
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Whether a visible window of the X class given is on the display.
inline bool visibleWindowOfClass(const QByteArray& windowClass)
{
    return !xdotool("search --onlyvisible --class " + windowClass + '\n').trimmed().isEmpty();
}
