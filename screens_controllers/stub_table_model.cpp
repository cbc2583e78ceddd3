/*
 * Implements a table model that has no rows and answers empty data, yet publishes the roles given
 * at construction and counts them as columns.
 */
#include "stub_table_model.h"

#include <utility>

StubTableModel::StubTableModel(QHash<int, QByteArray> roles, QObject* parent)
    : QAbstractTableModel(parent), m_roles(std::move(roles))
{
}

int StubTableModel::rowCount(const QModelIndex&) const
{
    return 0;
}

int StubTableModel::columnCount(const QModelIndex&) const
{
    return m_roles.size();
}

QVariant StubTableModel::data(const QModelIndex&, int) const
{
    return {};
}

QHash<int, QByteArray> StubTableModel::roleNames() const
{
    return m_roles;
}
