/*
 * Holds the logon profiles as table rows and lets them be read and changed by role. A row starts
 * out empty through addProfile and is then filled field by field with setData; clear drops the
 * rows before a new fill. data and setData share the isRow check and find a field by the index's
 * row and the role, so the column makes no difference.
 */
#include "profile_table_model.h"

ProfileTableModel::ProfileTableModel(QObject* parent) : QAbstractTableModel(parent)
{
}

int ProfileTableModel::rowCount(const QModelIndex& /*parent*/) const
{
    return m_rows.size();
}

int ProfileTableModel::columnCount(const QModelIndex& /*parent*/) const
{
    // Three roles are published, so there are three columns; ProfileIdRole is not counted.
    return roleNames().size();
}

bool ProfileTableModel::isRow(const QModelIndex& index) const
{
    return index.isValid() && index.row() >= 0 && index.row() < m_rows.size();
}

QVariant ProfileTableModel::data(const QModelIndex& index, int role) const
{
    if (!isRow(index))
        return QVariant();
    const ProfileTableRow& row = m_rows.at(index.row());
    switch (role) {
    case UserRole:
        return row.user;
    case HostRole:
        return row.host;
    case PolicyRole:
        return row.policy;
    case ProfileIdRole:
        return row.profileId;
    default:
        return QVariant();
    }
}

bool ProfileTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!isRow(index))
        return false;
    ProfileTableRow& row = m_rows[index.row()];
    switch (role) {
    case UserRole:
        row.user = value.toString();
        break;
    case HostRole:
        row.host = value.toString();
        break;
    case PolicyRole:
        row.policy = value.toInt();
        break;
    case ProfileIdRole:
        row.profileId = value.toInt();
        break;
    default:
        return false;
    }
    // An empty role list tells the views that any role of this cell may have changed.
    emit dataChanged(index, index, {});
    return true;
}

QHash<int, QByteArray> ProfileTableModel::roleNames() const
{
    return {{UserRole, "usr"}, {HostRole, "host"}, {PolicyRole, "ep"}};
}

void ProfileTableModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ProfileTableModel::addProfile()
{
    const int row = m_rows.size();
    // The new row goes to the end: with two rows present, first and last are both 2.
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(ProfileTableRow());
    endInsertRows();
}
