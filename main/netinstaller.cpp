#include "netinstaller.h"

#include "logger.h"
#include "process_runner.h"

NetInstaller::NetInstaller(QObject* parent)
    : QObject(parent)
    , m_collector(&LogCollector::instance())
{
}

NetInstaller::~NetInstaller() = default;

QString NetInstaller::toolFailureDetails(const QString& tool, const QStringList& arguments, const CommandResult& result)
{
    const QString command = QStringLiteral("command: %1 %2").arg(tool, arguments.join(QLatin1Char(' ')));
    const QString output = QStringLiteral("%1 return: %2").arg(tool, result.output);
    *m_collector << command << output;
    // While collecting, the collected text carries the progress so far and
    // these two lines; otherwise they are handed on directly.
    if (m_collector->isCollecting())
        return m_collector->takeText();
    return command + QLatin1Char('\n') + output;
}
