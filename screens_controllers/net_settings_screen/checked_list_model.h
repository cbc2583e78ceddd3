#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariant>

// One entry of a CheckedListModel.
struct CheckedListNode {
    bool checked = false;
    QString name;
    // PEM bytes of a certificate, or the absolute path of a file.
    QVariant value;
};

// A list of certificates or files, each with a check box; counts the checked
// entries so that the screen can show how many are chosen.
class CheckedListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int checkedCount READ checkedCount NOTIFY checkedCountChanged)

public:
    static constexpr int kCheckRole = Qt::CheckStateRole;
    static constexpr int kNameRole = Qt::DisplayRole;
    static constexpr int kValueRole = Qt::UserRole + 1;

    explicit CheckedListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void clear();
    Q_INVOKABLE int checkedCount() const;
    Q_INVOKABLE void removeUncheckedNodes();

    // Index of the new row.
    QModelIndex append(bool checked, const QString& name, const QVariant& value);
    // First row whose data for the role equals the value; invalid when none.
    QModelIndex findValue(const QVariant& value, int role) const;
    // Invalid for a row outside the list.
    QVariant valueAt(int row) const;
    QVariantList checkedValues() const;

signals:
    void checkedCountChanged();

private:
    bool setChecked(int row, bool checked);

    QList<CheckedListNode> m_nodes;
    int m_checkedCount = 0;
};
