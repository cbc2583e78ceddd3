/*
 * Supplies guardedCall's translated text for exceptions that carry no readable message.
 */
#include "qml_call_guard.h"

#include <QCoreApplication>

QString unknownExceptionText()
{
    return QCoreApplication::translate("QmlCallGuard", "непредвиденная ошибка");
}
