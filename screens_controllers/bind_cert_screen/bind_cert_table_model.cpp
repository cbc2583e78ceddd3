/*
 * Serves the account rows to views by named roles and takes edits back into them. The role picks
 * the field, and data and setData find the row through rowAt, returning an empty value or false
 * when there is none.
 */
#include "bind_cert_table_model.h"

BindCertTableModel::BindCertTableModel(QObject* parent) : RowTableModel<BindCertTableRow>(parent)
{
}

QVariant BindCertTableModel::data(const QModelIndex& index, int role) const
{
    const BindCertTableRow* row = rowAt(index);
    if (!row)
        return QVariant();
    switch (role) {
    case UserRole: return row->user;
    case BoundRole: return row->bound;
    case BoundTextRole: return row->bound ? tr("Привязан") : tr("Не привязан");
    case PolicyRole: return row->policy;
    case DateRole: return row->validity;
    default: return QVariant();
    }
}

bool BindCertTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    BindCertTableRow* row = rowAt(index);
    if (!row)
        return false;
    // BoundTextRole falls to the default and is refused: it is derived from bound, so BoundRole is
    // the one to write.
    switch (role) {
    case UserRole: row->user = value.toString(); break;
    case BoundRole: row->bound = value.toBool(); break;
    case PolicyRole: row->policy = value.toInt(); break;
    case DateRole: row->validity = value.toString(); break;
    default: return false;
    }
    return stored(index);
}

QHash<int, QByteArray> BindCertTableModel::roleNames() const
{
    return {{UserRole, "usr"}, {BoundRole, "bnd"}, {BoundTextRole, "bndText"}, {PolicyRole, "ep"}, {DateRole, "date"}};
}

void BindCertTableModel::updateTranlation()
{
    // An empty table has no last row: rowCount() - 1 would be -1 and give an invalid index.
    if (rowCount() == 0)
        return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {BoundRole, PolicyRole, BoundTextRole});
}

int BindCertTableModel::getPolicyByRow(int row)
{
    if (row < 0 || row >= rowCount())
        return -1;
    return data(index(row, 2), PolicyRole).toInt();
}
