#pragma once

#include "row_table_model.h"

#include <QString>

// One certificate the binding window can bind.
struct ChooseCertTableRow {
    QString certid;
    QString label;
    bool checkBox = false;
};

// The certificates of the shared certificate map in key order, the same
// order as the token's certificate list: through it bindCert turns a row of
// that list into a certificate id. No view shows it.
class ChooseCertTableModel : public RowTableModel<ChooseCertTableRow>
{
    Q_OBJECT

public:
    enum Role { CertIdRole = 257, LabelRole, CheckBoxRole };

    explicit ChooseCertTableModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    void addRow() { appendRow(); }
};
