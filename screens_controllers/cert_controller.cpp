#include "cert_controller.h"

#include "qml_call_guard.h"

CertController::CertController(QObject* parent)
    : QObject(parent)
{
}
