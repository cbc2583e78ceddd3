/*
 * Filters the certificate list by two flags read through its roles, and maps a filtered row back
 * to the list.
 */
#include "proxy_cert_table_model.h"

#include "cert_table_model.h"

ProxyCertTableModel::ProxyCertTableModel(QObject* parent) : QSortFilterProxyModel(parent)
{
}

bool ProxyCertTableModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    const QVariant isCA = source->index(sourceRow, 4, sourceParent).data(CertTableModel::CaRole);
    const QVariant isBound = source->index(sourceRow, 5, sourceParent).data(CertTableModel::BoundRole);
    // An invalid value would convert to false and pass as "not CA, not bound", hence the validity
    // tests.
    return isCA.isValid() && isBound.isValid() && !isCA.toBool() && !isBound.toBool();
}

int ProxyCertTableModel::trueRow(int row)
{
    if (row == -1)
        return -1;
    // If source row 0 is hidden and row 1 is not, row 0 here gives 1.
    const QModelIndex source = mapToSource(index(row, 0));
    return source.isValid() ? source.row() : -1;
}
