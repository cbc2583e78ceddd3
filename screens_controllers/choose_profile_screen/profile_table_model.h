#pragma once

#include "stub_table_model.h"

// The logon profiles of the selected token.
// Not filled in this build: it publishes its roles and holds no rows.
class ProfileTableModel : public StubTableModel
{
    Q_OBJECT

public:
    explicit ProfileTableModel(QObject* parent = nullptr);
};
