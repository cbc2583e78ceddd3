/*
 * Checks that the greeter's theme tool can be found, then has the configuration controller switch
 * the theme and goes on to the next executor. A failed switch ends the chain with status 1.
 */
#include "qzgreeter_executer.h"

#include "configuration_controller.h"
#include "logger.h"

#include <QStandardPaths>

namespace {
const char kThemeTool[] = "qz-greeter.py";
}

QzGreeterExecuter::QzGreeterExecuter(QTextStream* stream, const QString& mode, Request request)
    : m_stream(stream), m_mode(mode), m_request(request)
{
}

void QzGreeterExecuter::execute()
{
    if (QStandardPaths::findExecutable(QLatin1String(kThemeTool)).isEmpty()) {
        const QString text = tr("Не удалось запустить программу темы входа %1: программа не найдена").arg(QLatin1String(kThemeTool));
        if (m_request == Request::Explicit) {
            log(LogError, text);
            endChain(1);
        }
        log(LogWarning, text);
        executeNext();
        return;
    }
    // The wizard's switch: it runs the tool and logs the outcome.
    ConfigurationController controller(nullptr, nullptr);
    // Only the exact text "on" switches the theme on; another mode, "ON" included, is passed as
    // off.
    if (!controller.managmentThemeAuth(m_mode == QLatin1String("on")))
        endChain(1);
    executeNext();
}
