#pragma once

#include "row_table_model.h"

#include <QString>

// One local account with its bound certificate and logon policy.
struct BindCertTableRow {
    QString user;
    bool bound = false;
    // A TypeAuthPolicy value.
    int policy = 0;
    // "dd.MM.yyyy-dd.MM.yyyy" of the bound certificate, empty without one.
    QString validity;
};

// The local accounts, one row each. The bound text role is not stored: it
// is made in the current language on every read.
class BindCertTableModel : public RowTableModel<BindCertTableRow>
{
    Q_OBJECT

public:
    enum Role { UserRole = 257, BoundRole, BoundTextRole, PolicyRole, DateRole };

    explicit BindCertTableModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    // Views read the bound texts again, in the language now in force.
    Q_INVOKABLE void updateTranlation();
    // The row's policy; -1 for a row outside the table.
    Q_INVOKABLE int getPolicyByRow(int row);

    void addRow() { appendRow(); }
};
