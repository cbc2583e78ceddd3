#pragma once

#include <QCoreApplication>
#include <QString>

// The netutils log texts share one translation context.
inline QString netUtilsTr(const char* text)
{
    return QCoreApplication::translate("NetUtils", text);
}
