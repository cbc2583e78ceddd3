#include "qzgreeter_executer.h"

#include "logger.h"
#include "process_runner.h"

namespace {
const char kThemeTool[] = "qz-greeter.py";
}

QzGreeterExecuter::QzGreeterExecuter(QTextStream* stream, const QString& mode, Request request)
    : m_stream(stream), m_mode(mode), m_request(request)
{
}

void QzGreeterExecuter::execute()
{
    const bool on = m_mode == QLatin1String("on");
    const ProcessResult result
        = runProgram(QLatin1String(kThemeTool), { QStringLiteral("-s"), on ? QStringLiteral("on") : QStringLiteral("off") });
    if (result.exitCode == CommandResult::FailedToStart) {
        const QString text = tr("Не удалось запустить программу темы входа %1: %2").arg(QLatin1String(kThemeTool), result.errorText);
        if (m_request == Request::Explicit) {
            log(LogError, text);
            endChain(1);
        }
        log(LogWarning, text);
        executeNext();
        return;
    }
    if (result.exitCode != 0) {
        log(LogInfo, tr("Ошибка при %1 темы входа Drovakd: %2")
                         .arg(on ? tr("включении") : tr("отключении"), QString::fromLocal8Bit(result.standardError)));
        endChain(1);
    }
    log(LogInfo, tr("%1 темы входа Drovakd").arg(on ? tr("Включение") : tr("Отключение")));
    executeNext();
}
