#include "token_controller.h"

#include "qml_call_guard.h"

TokenController::TokenController(QObject* parent)
    : QObject(parent)
{
}

bool TokenController::checkPin(QString pin, bool isSO)
{
    Q_UNUSED(pin)
    Q_UNUSED(isSO)
    emit error(notAvailableText("TokenController::checkPin"));
    return false;
}
