#include "qml_call_guard.h"

#include <QCoreApplication>

QString unknownExceptionText()
{
    return QCoreApplication::translate("QmlCallGuard", "непредвиденная ошибка");
}

QString notAvailableText(const char* function)
{
    return QCoreApplication::translate("QmlCallGuard", "Функция «%1» недоступна в этой версии программы.")
        .arg(QString::fromLatin1(function));
}
