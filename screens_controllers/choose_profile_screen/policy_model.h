#pragma once

#include "stub_table_model.h"

// Display names of the logon policies of a user with a token profile.
// Not filled in this build: it publishes its roles and holds no rows.
class PolicyModel : public StubTableModel
{
    Q_OBJECT

public:
    explicit PolicyModel(QObject* parent = nullptr);
};
