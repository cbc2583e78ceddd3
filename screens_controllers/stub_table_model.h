#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>

// Base of the list models whose filling this build does not provide yet: the
// model publishes its role names, so QML delegates bind, and holds no rows.
// A model that gets its real implementation derives from its Qt base instead.
class StubTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    StubTableModel(QHash<int, QByteArray> roles, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const QHash<int, QByteArray> m_roles;
};
