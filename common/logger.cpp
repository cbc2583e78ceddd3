#include "logger.h"

#include <QMutex>
#include <QMutexLocker>

#include "owned_fd.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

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

// How long a thread that must not wait gives another's syslog record.
constexpr int kSinkTryMsecs = 100;

void ignoreSigpipe()
{
    // Writing to a standard output whose reader has gone (the configurator
    // reading the update client's output, a closed terminal) must fail
    // quietly, not kill the program with SIGPIPE.
    [[maybe_unused]] static const bool sigpipeIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
}

QByteArray syslogRecord(int priority, const QByteArray& utf8)
{
    return QByteArray(priorityPrefix(priority)) + utf8;
}

// Writes what fits into the standard output now. O_NONBLOCK is set on an
// open file of our own, never on the one we share with the shell that
// started us, which would find its terminal non-blocking. A regular file
// never makes a writer wait.
void writeStandardOutputNow(const QByteArray& line)
{
    struct stat status {};
    if (::fstat(STDOUT_FILENO, &status) != 0)
        return;
    if (S_ISREG(status.st_mode)) {
        [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, line.constData(), size_t(line.size()));
        return;
    }
    if (S_ISSOCK(status.st_mode)) {
        [[maybe_unused]] const ssize_t ignored = ::send(STDOUT_FILENO, line.constData(), size_t(line.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        return;
    }
    // A pipe, a FIFO or a terminal: opened again through /proc. A FIFO
    // without a reader refuses the opening, and the line is dropped.
    const OwnedFd own(::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (own.isOpen())
        [[maybe_unused]] const ssize_t ignored = ::write(own.get(), line.constData(), size_t(line.size()));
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
    ignoreSigpipe();
    const QByteArray utf8 = message.toUtf8();
    const QByteArray record = syslogRecord(priority, utf8);
    {
        QMutexLocker lock(&sinkMutex());
        currentSink()(priority | LOG_LOCAL7, record);
    }
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void logWithoutWaiting(int priority, const QString& message)
{
    ignoreSigpipe();
    const QByteArray utf8 = message.toUtf8();
    if (sinkMutex().tryLock(kSinkTryMsecs)) {
        currentSink()(priority | LOG_LOCAL7, syslogRecord(priority, utf8));
        sinkMutex().unlock();
    }
    writeStandardOutputNow(utf8 + '\n');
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
