#include "network_nopki_executor.h"

#include "configuration_controller.h"
#include "dvexception.h"
#include "logger.h"

NetworkNoPkiExecutor::NetworkNoPkiExecutor(QTextStream* stream) : m_stream(stream) {}

void NetworkNoPkiExecutor::execute()
{
    log(LogInfo, tr("Удаленная установка сетевой аутентификации без PKI [Начало]"));
    // The wizard's own set-up: domain check, the service file's groups, the
    // installation. Its failures are logged by the exception they raise.
    ConfigurationController controller(nullptr, nullptr);
    if (!controller.enableNetworkNoPkiAuth())
        endChain(2);
    try {
        executeNext();
    } catch (const DVException&) {
        endChain(2);
    }
    log(LogInfo, tr("Удаленная установка сетевой аутентификации без PKI [Успех]"));
}
