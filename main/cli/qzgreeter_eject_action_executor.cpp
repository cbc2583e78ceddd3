/*
 * Writes the chosen token-removal action into the logon daemon's settings file, logs it in words
 * and hands over to the next executor. A failed save ends the chain with status 1.
 */
#include "qzgreeter_eject_action_executor.h"

#include "logger.h"
#include "qzdrovakdaemon_config.h"

namespace {
const char kDaemonConfigPath[] = "/usr/local/etc/qzdrovak/qzdrovakd.conf";
}

QzGreeterEjectActionExecutor::QzGreeterEjectActionExecutor(QTextStream* stream, int action)
    : m_stream(stream), m_action(action)
{
}

void QzGreeterEjectActionExecutor::execute()
{
    QzdrovakDaemonConfig config{ QLatin1String(kDaemonConfigPath) };
    config.setActionOnTokenDisabled(m_action);
    // A setting that did not reach the file must not be reported as stored.
    if (!config.save())
        endChain(1);
    log(LogInfo, tr("Действия при извлечении электронного ключа Orvane - %1").arg(actionName()));
    executeNext();
}

QString QzGreeterEjectActionExecutor::actionName() const
{
    switch (m_action) {
    case 0:
        return tr("Бездействие");
    case 1:
        return tr("Блокировать сессию пользователя");
    case 2:
        return tr("Выключить компьютер");
    // An action outside 0 to 2 gets an empty name, so the log line would end after the dash.
    default:
        return QString();
    }
}
