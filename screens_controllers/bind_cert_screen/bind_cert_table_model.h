#pragma once

#include "stub_table_model.h"

// Local users and the certificates bound to them.
// Not filled in this build: it publishes its roles and holds no rows.
class BindCertTableModel : public StubTableModel
{
    Q_OBJECT

public:
    explicit BindCertTableModel(QObject* parent = nullptr);
};
