#include "no_token_table_controller.h"

#include "qml_call_guard.h"

NoTokenTableController::NoTokenTableController(NoTokenTableModel* model, QObject* parent)
    : QObject(parent), m_model(model)
{
}

void NoTokenTableController::updateModel()
{
    emit error(notAvailableText("NoTokenTableController::updateModel"));
}
