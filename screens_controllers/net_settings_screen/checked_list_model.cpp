/*
 * Keeps a flat list of named values with check marks for Qt views and keeps a running count of the
 * checked ones. Rows enter through append(), and edits from a view arrive in setData(), which
 * passes check marks on to setChecked(). The count is maintained beside the nodes rather than
 * computed, so code that changes a check mark or removes a checked node must adjust it too.
 */
#include "checked_list_model.h"

#include <algorithm>

CheckedListModel::CheckedListModel(QObject* parent) : QAbstractListModel(parent)
{
}

int CheckedListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is one of the rows, and rows in a flat list have no children.
    return parent.isValid() ? 0 : m_nodes.size();
}

QVariant CheckedListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CheckedListNode& node = m_nodes.at(index.row());
    switch (role) {
    case kCheckRole:
        return node.checked;
    case kNameRole:
        return node.name;
    case kValueRole:
        return node.value;
    default:
        return {};
    }
}

bool CheckedListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    CheckedListNode& node = m_nodes[index.row()];
    switch (role) {
    case kCheckRole:
        return setChecked(index.row(), value.toBool());
    case kValueRole:
        // An unchanged value answers false and sends no signal, which keeps two-way bindings from
        // echoing updates.
        if (node.value == value)
            return false;
        node.value = value;
        emit dataChanged(index, index, {kValueRole});
        return true;
    case kNameRole: {
        const QString name = value.toString();
        if (node.name == name)
            return false;
        node.name = name;
        emit dataChanged(index, index, {kNameRole});
        return true;
    }
    default:
        return false;
    }
}

// The row must exist, as it is not checked here. Equal states return early, otherwise the count
// would drift. dataChanged goes out before the count moves, so listeners should read
// checkedCount() on checkedCountChanged.
bool CheckedListModel::setChecked(int row, bool checked)
{
    CheckedListNode& node = m_nodes[row];
    if (node.checked == checked)
        return false;
    node.checked = checked;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {kCheckRole});
    m_checkedCount += checked ? 1 : -1;
    emit checkedCountChanged();
    return true;
}

QHash<int, QByteArray> CheckedListModel::roleNames() const
{
    return {{kCheckRole, "check"}, {kNameRole, "name"}, {kValueRole, "value"}};
}

// The count is reset after the model reset ends and is announced only if it was not already 0.
void CheckedListModel::clear()
{
    beginResetModel();
    m_nodes.clear();
    endResetModel();
    if (m_checkedCount != 0) {
        m_checkedCount = 0;
        emit checkedCountChanged();
    }
}

int CheckedListModel::checkedCount() const
{
    return m_checkedCount;
}

// The count needs no change, because only unchecked nodes go. The rest keep their order, but the
// reset invalidates indexes held by views.
void CheckedListModel::removeUncheckedNodes()
{
    beginResetModel();
    m_nodes.erase(std::remove_if(m_nodes.begin(), m_nodes.end(), [](const CheckedListNode& node) { return !node.checked; }),
                  m_nodes.end());
    endResetModel();
}

QModelIndex CheckedListModel::append(bool checked, const QString& name, const QVariant& value)
{
    const int row = m_nodes.size();
    beginInsertRows(QModelIndex(), row, row);
    m_nodes.append(CheckedListNode{checked, name, value});
    endInsertRows();
    if (checked) {
        ++m_checkedCount;
        emit checkedCountChanged();
    }
    return index(row);
}

// Compares through data(), so any of the three roles can be searched. The first match wins; no
// match gives an invalid index.
QModelIndex CheckedListModel::findValue(const QVariant& value, int role) const
{
    for (int row = 0; row < m_nodes.size(); ++row) {
        if (data(index(row), role) == value)
            return index(row);
    }
    return {};
}

QVariant CheckedListModel::valueAt(int row) const
{
    // A row out of range, such as -1 for no selection, gives an invalid variant.
    if (row < 0 || row >= m_nodes.size())
        return {};
    return m_nodes.at(row).value;
}

// Values follow row order, and duplicates are kept.
QVariantList CheckedListModel::checkedValues() const
{
    QVariantList values;
    for (const CheckedListNode& node : m_nodes) {
        if (node.checked)
            values << node.value;
    }
    return values;
}
