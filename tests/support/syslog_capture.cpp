/*
 * Diverts the logger's syslog output into one process-wide list, which a mutex guards.
 */
#include "syslog_capture.h"

#include "logger.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_mutex;
QList<QPair<int, QByteArray>> g_records;
}

SyslogCapture::SyslogCapture()
{
    // The list outlives each capture object, so an earlier capture's records must go before the
    // sink is set.
    clear();
    setSyslogSink([](int priority, const QByteArray& record) {
        QMutexLocker lock(&g_mutex);
        g_records.append({ priority, record });
    });
}

SyslogCapture::~SyslogCapture()
{
    resetSyslogSink();
}

QList<QPair<int, QByteArray>> SyslogCapture::records() const
{
    QMutexLocker lock(&g_mutex);
    return g_records;
}

void SyslogCapture::clear()
{
    QMutexLocker lock(&g_mutex);
    g_records.clear();
}
