/*
 * Generates the certificate fixtures by running a script into a temporary directory, on first use
 * and once per process, and helps tests compare results with them and with captured log records.
 */
#include "cert_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <syslog.h>

namespace {

const char* priorityPrefix(int priority)
{
    switch (priority) {
    case LOG_ERR: return "[ERROR]: ";
    case LOG_WARNING: return "[WARN]: ";
    case LOG_INFO: return "[INFO]: ";
    default: return "";
    }
}

bool generate(const QString& dir)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral("bash"), {QStringLiteral(DV_CERT_FIXTURE_SCRIPT), dir});
    return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

} // namespace

QString certFixtureDir()
{
    static QTemporaryDir dir;
    // Initialised after dir, whose path it needs. The outcome is kept, so a failed generation is
    // not tried again.
    static const bool ready = dir.isValid() && generate(dir.path());
    return ready ? dir.path() : QString();
}

QString certFixture(const QString& name)
{
    return certFixtureDir() + QLatin1Char('/') + name;
}

QString expectedSha1(const QString& name)
{
    QFile file(certFixture(name + QStringLiteral(".sha1")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).trimmed();
}

bool wasLogged(const SyslogCapture& capture, int priority, const QString& message)
{
    const QByteArray expected = QByteArray(priorityPrefix(priority)) + message.toUtf8();
    for (const auto& record : capture.records()) {
        // The priority shares its number with the facility, so it is masked out first:
        // LOG_USER|LOG_ERR is 8|3 = 11, and 11 & 7 = 3, LOG_ERR.
        if ((record.first & LOG_PRIMASK) == priority && record.second == expected)
            return true;
    }
    return false;
}
