#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// While alive, records what the log function sends to syslog instead of
// sending it (there is no syslog daemon to read back from in tests).
class SyslogCapture
{
public:
    SyslogCapture();
    ~SyslogCapture();
    SyslogCapture(const SyslogCapture&) = delete;
    SyslogCapture& operator=(const SyslogCapture&) = delete;

    // Each record: facility|priority and the exact bytes.
    QList<QPair<int, QByteArray>> records() const;
    void clear();
};
