/*
 * Maps the fields of an account row to roles for QML. The role alone selects the field, so the
 * columns of a row give the same values. update() replaces the whole content, while setData()
 * changes one field of one row.
 */
#include "no_token_table_model.h"

NoTokenTableModel::NoTokenTableModel(QObject* parent) : RowTableModel<NoTokenTableRow>(parent)
{
}

QVariant NoTokenTableModel::data(const QModelIndex& index, int role) const
{
    const NoTokenTableRow* row = rowAt(index);
    if (!row)
        return QVariant();
    switch (role) {
    case UserRole: return row->account.name;
    case BoundRole: return row->bound;
    case PolicyRole: return row->policy;
    case DateRole: return row->validity;
    default: return QVariant();
    }
}

bool NoTokenTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    NoTokenTableRow* row = rowAt(index);
    if (!row)
        return false;
    switch (role) {
    case UserRole: row->account.name = value.toString(); break;
    case BoundRole: row->bound = value.toBool(); break;
    case PolicyRole: row->policy = value.toInt(); break;
    case DateRole: row->validity = value.toString(); break;
    // An unknown role leaves before stored() is reached, so nothing is reported as changed.
    default: return false;
    }
    return stored(index);
}

QHash<int, QByteArray> NoTokenTableModel::roleNames() const
{
    // QML delegates use these names, so renaming one breaks its bindings.
    return {{UserRole, "usr"}, {BoundRole, "bnd"}, {PolicyRole, "ep"}, {DateRole, "date"}};
}

void NoTokenTableModel::update(const QVector<NoTokenTableRow>& rows)
{
    emit startUpdateProcess();
    resetRows(rows);
    emit finishUpdateProcess();
}
