#pragma once

#include <QSortFilterProxyModel>

// The certificates of the selected token that may still be bound to a user:
// the certificate list without CA certificates and without those already
// bound to a local account. A row whose flags cannot be read is hidden.
class ProxyCertTableModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ProxyCertTableModel(QObject* parent = nullptr);

    // The row of the unfiltered list behind a row of this one; -1 for -1
    // and for a row this list does not have.
    Q_INVOKABLE int trueRow(int row);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
