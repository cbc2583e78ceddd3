#include "choose_cert_table_controller.h"

#include "qml_call_guard.h"

ChooseCertTableController::ChooseCertTableController(ChooseCertTableModel* model, QObject* parent)
    : QObject(parent), m_model(model)
{
}

void ChooseCertTableController::updateModel()
{
    emit error(notAvailableText("ChooseCertTableController::updateModel"));
}
