#pragma once

#include "stub_table_model.h"

// Local users without a token profile and their logon policies.
// Not filled in this build: it publishes its roles and holds no rows.
class NoTokenTableModel : public StubTableModel
{
    Q_OBJECT

public:
    explicit NoTokenTableModel(QObject* parent = nullptr);

signals:
    void startUpdateProcess();
    void finishUpdateProcess();
};
