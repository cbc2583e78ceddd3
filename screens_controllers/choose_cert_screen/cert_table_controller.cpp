#include "cert_table_controller.h"

#include "qml_call_guard.h"

CertTableController::CertTableController(CertTableModel* model, QObject* parent)
    : QObject(parent), m_model(model)
{
}

void CertTableController::updateModel()
{
    emit error(notAvailableText("CertTableController::updateModel"));
}

void CertTableController::setIsSettings(bool value)
{
    m_isSettings = value;
}
