/*
 * Holds the token rows behind the token list and gives access to their fields by role. textField
 * maps a role to its text field for both data and setData, while the integer key is handled apart
 * from it. Rows are appended empty, then filled through setData, and removed together by clear,
 * each change announced to the attached views.
 */
#include "token_table_model.h"

TokenTableModel::TokenTableModel(QObject* parent) : QAbstractTableModel(parent)
{
}

int TokenTableModel::rowCount(const QModelIndex& /*parent*/) const
{
    return m_rows.size();
}

int TokenTableModel::columnCount(const QModelIndex& /*parent*/) const
{
    // Six roles are published, so there are six columns; KeyRole is not among them.
    return roleNames().size();
}

bool TokenTableModel::isRow(const QModelIndex& index) const
{
    return index.row() >= 0 && index.column() >= 0 && index.row() < m_rows.size();
}

// Returns null for KeyRole and unknown roles, which data turns into an empty QVariant and setData
// into false. The pointer leads into the row passed in, so it must not outlive that row.
QString* TokenTableModel::textField(TokenTableRow& row, int role)
{
    switch (role) {
    case LabelRole:
        return &row.label;
    case ApplicationRole:
        return &row.application;
    case ModelRole:
        return &row.model;
    case SerialNumberRole:
        return &row.serialNumber;
    case ModelNumberRole:
        return &row.modelNumber;
    case FreeMemoryRole:
        return &row.freeMemory;
    default:
        return nullptr;
    }
}

QVariant TokenTableModel::data(const QModelIndex& index, int role) const
{
    if (!isRow(index))
        return QVariant();
    // textField hands out a pointer into a row it may change; a copy keeps
    // this function const in fact as well as in name.
    TokenTableRow row = m_rows.at(index.row());
    if (role == KeyRole)
        return row.key;
    const QString* field = textField(row, role);
    return field ? QVariant(*field) : QVariant();
}

bool TokenTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!isRow(index))
        return false;
    TokenTableRow& row = m_rows[index.row()];
    if (role == KeyRole) {
        row.key = value.toInt();
    } else if (QString* field = textField(row, role)) {
        *field = value.toString();
    } else {
        return false;
    }
    emit dataChanged(index, index, {});
    return true;
}

QHash<int, QByteArray> TokenTableModel::roleNames() const
{
    return {{LabelRole, "lab"},        {ApplicationRole, "slo"}, {ModelRole, "mod"},
            {SerialNumberRole, "ser"}, {ModelNumberRole, "mon"}, {FreeMemoryRole, "fre"}};
}

void TokenTableModel::clear()
{
    // With no rows the range below would be 0 to -1, which beginRemoveRows does not accept; with
    // three rows it is 0 to 2.
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_rows.size() - 1);
    m_rows.clear();
    endRemoveRows();
}

void TokenTableModel::addToken()
{
    const int row = m_rows.size();
    // The announcement has to precede the append, so that views see the old row count until the
    // insertion begins.
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(TokenTableRow());
    endInsertRows();
}
