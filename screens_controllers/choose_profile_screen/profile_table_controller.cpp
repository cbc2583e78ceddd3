#include "profile_table_controller.h"

#include "qml_call_guard.h"

ProfileTableController::ProfileTableController(ProfileTableModel* model, ProfileController* profileController, QObject* parent)
    : QObject(parent), m_model(model), m_profileController(profileController)
{
}

void ProfileTableController::updateModel()
{
    emit updateError(notAvailableText("ProfileTableController::updateModel"));
}

void ProfileTableController::setIsSettings(bool value)
{
    m_isSettings = value;
}
