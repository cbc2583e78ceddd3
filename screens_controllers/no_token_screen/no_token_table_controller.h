#pragma once

#include "commondata.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

class NoTokenTableModel;

// The local accounts when policies are changed without a token: each
// account's bound certificate (read, never written here), its policy from
// the local policy groups (NoPolicy when in neither), policy changes on the
// global thread pool, unbinding, and taking an account out of the policy
// groups before its password is changed. Nothing here touches a token.
class NoTokenTableController : public QObject
{
    Q_OBJECT

public:
    explicit NoTokenTableController(NoTokenTableModel* model, QObject* parent = nullptr);

signals:
    void error(QString msg);

public:
    Q_INVOKABLE void updateModel();
    Q_INVOKABLE bool isBinded(int row);
    Q_INVOKABLE QVariantMap getCertificateInfo(int row);
    Q_INVOKABLE QString getCurrentUser(int row);
    Q_INVOKABLE bool removeAllCerts(int row);
    Q_INVOKABLE int getPolicyByRow(int row);
    Q_INVOKABLE bool setAuthPolicy(int row, int policy);
    Q_INVOKABLE void clearAuthPolicy(int row);
    Q_INVOKABLE void clearAuthPolicy(QString userName);

    // The policy the account's local group membership stands for: both
    // groups 0, the PIN group 1, the password group 2, neither 3.
    static int userPolicy(const QString& userName);

private:
    bool isTableRow(int row) const;
    QVariant rowValue(int row, int role) const;

    NoTokenTableModel* m_model;
};
