#pragma once

#include "stub_table_model.h"

// Certificates that may be bound to a user.
// Not filled in this build: it publishes its roles and holds no rows.
class ChooseCertTableModel : public StubTableModel
{
    Q_OBJECT

public:
    explicit ChooseCertTableModel(QObject* parent = nullptr);
};
