#pragma once

#include "row_table_model.h"

#include <QString>

// One certificate of the selected token as the certificate lists show it.
struct CertTableRow {
    QString subject;
    QString issuer;
    // "dd.MM.yyyy - dd.MM.yyyy"
    QString validity;
    // The key of the certificate's record in GlobalVals.
    QString id;
    bool isCA = false;
    // Bound to a local account: some account's bound file holds it.
    bool isBound = false;
};

// The certificates of the selected token, one row each.
class CertTableModel : public RowTableModel<CertTableRow>
{
    Q_OBJECT

public:
    enum Role { SubjectRole = 257, IssuerRole, DateRole, IdRole, CaRole, BoundRole };

    explicit CertTableModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    void addCert() { appendRow(); }
};
