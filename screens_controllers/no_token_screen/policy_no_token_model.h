#pragma once

#include "stub_table_model.h"

// Display names of the logon policies of a user without a token.
// Not filled in this build: it publishes its roles and holds no rows.
class PolicyNoTokenModel : public StubTableModel
{
    Q_OBJECT

public:
    explicit PolicyNoTokenModel(QObject* parent = nullptr);
};
