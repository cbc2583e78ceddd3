/*
 * Keeps a list of policy names whose length is fixed at construction, so a language change
 * replaces the texts and leaves the rows in place.
 */
#include "policy_model.h"

#include "global_vals.h"

PolicyModel::PolicyModel(QObject* parent) : PolicyModel(GlobalVals::POLICY_COUNT, parent)
{
}

PolicyModel::PolicyModel(int count, QObject* parent) : QAbstractListModel(parent), m_count(count)
{
    m_names.reserve(m_count);
    updateTranslation();
}

int PolicyModel::rowCount(const QModelIndex& parent) const
{
    // Only the root has rows; the items of a flat list have no children.
    return parent.isValid() ? 0 : m_names.size();
}

QVariant PolicyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_names.size())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    return m_names.at(index.row());
}

void PolicyModel::updateTranslation()
{
    QStringList names;
    for (int policy = 0; policy < m_count; ++policy)
        names << policyName(policy);
    // True for the constructor's call, which inserts the rows. Later calls only report changed
    // texts, so a view keeps its current row.
    const bool firstFill = m_names.isEmpty();
    if (firstFill)
        beginInsertRows(QModelIndex(), 0, names.size() - 1);
    m_names = names;
    if (firstFill) {
        endInsertRows();
        return;
    }
    emit dataChanged(index(0), index(m_names.size() - 1), {Qt::DisplayRole, Qt::ToolTipRole});
}
