#include "bind_cert_table_controller.h"

#include "qml_call_guard.h"

BindCertTableController::BindCertTableController(BindCertTableModel* model, QObject* parent)
    : QObject(parent), m_model(model)
{
}

void BindCertTableController::updateModel()
{
    emit error(notAvailableText("BindCertTableController::updateModel"));
}
