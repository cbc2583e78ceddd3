#include "system_controller.h"

#include "qml_call_guard.h"

SystemController::SystemController(QObject* parent)
    : QObject(parent)
{
}

QStringList SystemController::getBuildAndVersion()
{
    QStringList parts = QStringLiteral(DV_VERSION).split(QLatin1Char('.'));
    const QString build = parts.takeLast();
    return {parts.join(QLatin1Char('.')), build};
}

QString SystemController::getOsStrType()
{
    emit error(notAvailableText("SystemController::getOsStrType"));
    return {};
}
