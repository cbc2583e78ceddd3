/*
 * Constructs the controller and passes its parent to QObject, nothing more.
 */
#include "profile_controller.h"

#include "qml_call_guard.h"

ProfileController::ProfileController(QObject* parent)
    : QObject(parent)
{
}
