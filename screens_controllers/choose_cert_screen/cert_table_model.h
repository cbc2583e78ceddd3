#pragma once

#include "stub_table_model.h"

// The certificates of the selected token.
// Not filled in this build: it publishes its roles and holds no rows.
class CertTableModel : public StubTableModel
{
    Q_OBJECT

public:
    explicit CertTableModel(QObject* parent = nullptr);
};
