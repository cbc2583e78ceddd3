#pragma once

#include "stub_table_model.h"

// The tokens present, one row each.
// Not filled in this build: it publishes its roles and holds no rows.
class TokenTableModel : public StubTableModel
{
    Q_OBJECT

public:
    explicit TokenTableModel(QObject* parent = nullptr);
};
