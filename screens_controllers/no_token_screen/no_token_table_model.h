#pragma once

#include "commondata.h"
#include "row_table_model.h"

#include <QString>

// One local account as the screen for accounts without a token shows it.
struct NoTokenTableRow {
    UserInfo account;
    bool bound = false;
    // A TypeAuthPolicy value, NoPolicy included.
    int policy = 3;
    // "dd.MM.yyyy-dd.MM.yyyy" of the bound certificate, empty without one.
    QString validity;
};

// The local accounts with their binding, policy and certificate validity.
class NoTokenTableModel : public RowTableModel<NoTokenTableRow>
{
    Q_OBJECT

public:
    enum Role { UserRole = 257, BoundRole, PolicyRole, DateRole };

    explicit NoTokenTableModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    // All rows at once, as one reset between the two update signals.
    void update(const QVector<NoTokenTableRow>& rows);

signals:
    void startUpdateProcess();
    void finishUpdateProcess();
};
