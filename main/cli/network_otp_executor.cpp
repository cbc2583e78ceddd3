#include "network_otp_executor.h"

#include "configuration_controller.h"
#include "dvexception.h"
#include "logger.h"
#include "qzdrovak_config.h"
#include "qzdrovakdaemon_config.h"

#include <QVariant>

namespace {
const char kMainConfigPath[] = "/usr/local/etc/qzdrovak/qzdrovak.conf";
const char kDaemonConfigPath[] = "/usr/local/etc/qzdrovak/qzdrovakd.conf";
} // namespace

NetworkOtpExecutor::NetworkOtpExecutor(QTextStream* stream, bool install, const QString& server, const QString& port,
                                       const QString& protocol, const QString& systemId, const QString& apiPath)
    : m_stream(stream), m_install(install), m_server(server), m_port(port), m_protocol(protocol),
      m_systemId(systemId), m_apiPath(apiPath)
{
}

void NetworkOtpExecutor::execute()
{
    log(LogInfo, tr("Удаленная установка OTP аутентификации [Начало]"));
    // A damaged main settings file throws here and reaches the program entry.
    QzdrovakConfig config{ QLatin1String(kMainConfigPath) };
    QzdrovakDaemonConfig daemonConfig{ QLatin1String(kDaemonConfigPath) };
    ConfigurationController controller(&config, &daemonConfig);
    QString error;
    QObject::connect(&controller, &ConfigurationController::error, [&error](const QString& text) { error = text; });
    // A null endpoint list keeps the stored one; the wizard's refusals of a
    // value come back as the error signal.
    if (!controller.saveOtpSettings(true, m_server, m_port, m_protocol.toUpper(), m_systemId, QVariant(), m_apiPath,
                                    false, false)) {
        log(LogError, error);
        endChain(2);
    }
    if (m_install) {
        controller.enableNetworkOtpAuth();
        if (!error.isEmpty())
            endChain(2);
    }
    log(LogInfo, tr("Удаленная установка OTP аутентификации [Успех]"));
    executeNext();
}
