#include "token_table_controller.h"

#include "qml_call_guard.h"

TokenTableController::TokenTableController(TokenTableModel* model, QObject* parent)
    : QObject(parent), m_model(model)
{
}

int TokenTableController::updateTokenList()
{
    emit error(notAvailableText("TokenTableController::updateTokenList"));
    return 0;
}

void TokenTableController::setCurrentIndex(int index)
{
    Q_UNUSED(index)
    emit error(notAvailableText("TokenTableController::setCurrentIndex"));
}
