#pragma once

#include "stub_table_model.h"

// A list of certificates or files, each with a check box.
// Not filled in this build: it publishes its roles and holds no rows.
class CheckedListModel : public StubTableModel
{
    Q_OBJECT
    Q_PROPERTY(int checkedCount READ checkedCount NOTIFY checkedCountChanged)

public:
    explicit CheckedListModel(QObject* parent = nullptr);

    Q_INVOKABLE int checkedCount() const;

signals:
    void checkedCountChanged();
};
