#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Syslog priorities used by the product.
enum LogPriority { LogError = 3, LogWarning = 4, LogInfo = 6, LogDebug = 7 };

// Writes one record to syslog (facility local7, with the priority prefix) and
// the bare message to standard output.
void log(int priority, const QString& message);

// The same record for a thread that must not wait on anyone: the line goes
// to standard output only when it can be written at once, in whole or in
// part, and is dropped otherwise (a terminal stopped with Ctrl+S, a pipe
// nobody reads); the syslog record is dropped while another thread is
// writing one. Never touches the stdio buffer of stdout, whose lock a
// blocked writer may hold.
void logWithoutWaiting(int priority, const QString& message);

// Receives what would go to syslog: the combined priority (facility | level)
// and the exact bytes. The default sink calls syslog(3); tests install their
// own because there is no syslog daemon to read back from.
using SyslogSink = std::function<void(int facilityPriority, const QByteArray& record)>;
void setSyslogSink(SyslogSink sink);
void resetSyslogSink();

// Gathers log lines during a network logon installation so that some steps
// can hand the collected text on. Written from one thread only.
class LogCollector
{
public:
    static LogCollector& instance();

    void setCollect(bool collect);
    bool isCollecting() const;
    QString takeText();

    LogCollector& operator<<(const QString& text);
    LogCollector& operator<<(int value);
    LogCollector& operator<<(const QByteArray& utf8);
    LogCollector& operator<<(const char* utf8);

private:
    LogCollector() = default;

    QString m_text;
    bool m_collect = false;
};
