#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The one way the account lists change a local account's logon policy:
// the account leaves both local policy groups, then joins each group of the
// policy on its own, so one failing group does not stop the other. NoPolicy
// (3) joins none. Callers decide which policies they offer and what a
// failure means to them.
class LocalPolicyChange
{
    Q_DECLARE_TR_FUNCTIONS(LocalPolicyChange)

public:
    // The failure texts, one per group that could not be joined; empty when
    // the policy is in force.
    static QStringList apply(const QString& userName, int policy);

private:
    static QStringList join(const QString& userName, int policy);
};
