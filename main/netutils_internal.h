#pragma once

#include <QCoreApplication>

// The netutils texts share one translation context.
class NetUtils
{
    Q_DECLARE_TR_FUNCTIONS(NetUtils)
};
