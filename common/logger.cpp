#include "logger.h"

#include <QMutex>
#include <QMutexLocker>

#include <csignal>
#include <cstdio>
#include <syslog.h>

namespace {

const char* priorityPrefix(int priority)
{
    switch (priority) {
    case LogError: return "[ERROR]: ";
    case LogWarning: return "[WARN]: ";
    case LogInfo: return "[INFO]: ";
    default: return "";
    }
}

void systemSyslog(int facilityPriority, const QByteArray& record)
{
    // "%s" keeps a percent sign in a message from being read as a directive.
    syslog(facilityPriority, "%s", record.constData());
}

QMutex& sinkMutex()
{
    static QMutex mutex;
    return mutex;
}

SyslogSink& currentSink()
{
    static SyslogSink sink = systemSyslog;
    return sink;
}

} // namespace

void setSyslogSink(SyslogSink sink)
{
    QMutexLocker lock(&sinkMutex());
    currentSink() = std::move(sink);
}

void resetSyslogSink()
{
    setSyslogSink(systemSyslog);
}

void log(int priority, const QString& message)
{
    // Writing to a standard output whose reader has gone (the configurator
    // reading the update client's output, a closed terminal) must fail
    // quietly, not kill the program with SIGPIPE.
    [[maybe_unused]] static const bool sigpipeIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    const QByteArray utf8 = message.toUtf8();
    const QByteArray record = QByteArray(priorityPrefix(priority)) + utf8;
    {
        QMutexLocker lock(&sinkMutex());
        currentSink()(priority | LOG_LOCAL7, record);
    }
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

LogCollector& LogCollector::instance()
{
    static LogCollector collector;
    return collector;
}

void LogCollector::setCollect(bool collect)
{
    m_collect = collect;
}

bool LogCollector::isCollecting() const
{
    return m_collect;
}

QString LogCollector::takeText()
{
    QString text;
    text.swap(m_text);
    return text;
}

LogCollector& LogCollector::operator<<(const QString& text)
{
    log(LogInfo, text);
    if (m_collect)
        m_text += text;
    return *this;
}

LogCollector& LogCollector::operator<<(int value)
{
    return *this << QString::number(value);
}

LogCollector& LogCollector::operator<<(const QByteArray& utf8)
{
    // Only the bytes before the first NUL count, as with a C string.
    return *this << QString::fromUtf8(utf8.constData(), static_cast<int>(qstrnlen(utf8.constData(), static_cast<uint>(utf8.size()))));
}

LogCollector& LogCollector::operator<<(const char* utf8)
{
    return *this << (utf8 ? QString::fromUtf8(utf8) : QString());
}
