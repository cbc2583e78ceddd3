#pragma once

#include "stub_table_model.h"

#include <QStringList>

// Host names of the domain's key distribution centres, editable in the wizard.
// Not filled in this build: it publishes its roles and holds no rows.
class KdcHostNamesModel : public StubTableModel
{
    Q_OBJECT

public:
    explicit KdcHostNamesModel(const QStringList& names = {}, QObject* parent = nullptr);
};
