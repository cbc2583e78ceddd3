#pragma once

#include <QAbstractTableModel>
#include <QVector>

// Base of the wizard's list models: an ordered vector of plain row records.
// Every column of a row carries the whole row (QML reads it through the
// role names), so columnCount is the number of published roles and data
// ignores the column. A table has no children: a valid parent has no rows
// and no columns. A controller replaces all rows at once with resetRows, so
// views see one reset and no row signals inside it; appendRow and clear
// announce their single change.
template <typename Row>
class RowTableModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows.size();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : roleNames().size();
    }

    void resetRows(const QVector<Row>& rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    // Appends a default row; the caller fills it through setData.
    void appendRow()
    {
        const int row = m_rows.size();
        beginInsertRows(QModelIndex(), row, row);
        m_rows.append(Row());
        endInsertRows();
    }
    // Removes every row as one removal; an empty model stays silent.
    void clear()
    {
        if (m_rows.isEmpty())
            return;
        beginRemoveRows(QModelIndex(), 0, m_rows.size() - 1);
        m_rows.clear();
        endRemoveRows();
    }

protected:
    // The row of an index of this table, or null outside it.
    const Row* rowAt(const QModelIndex& index) const
    {
        return isCell(index) ? &m_rows.at(index.row()) : nullptr;
    }
    Row* rowAt(const QModelIndex& index) { return isCell(index) ? &m_rows[index.row()] : nullptr; }
    // After a store into the index's row.
    bool stored(const QModelIndex& index)
    {
        emit dataChanged(index, index, {});
        return true;
    }

private:
    bool isCell(const QModelIndex& index) const
    {
        return index.isValid() && index.row() >= 0 && index.row() < m_rows.size() && index.column() >= 0 &&
               index.column() < columnCount();
    }

    QVector<Row> m_rows;
};
