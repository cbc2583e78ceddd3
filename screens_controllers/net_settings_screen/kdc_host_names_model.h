#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The fully qualified names of the domain's Kerberos key distribution
// centres that network certificate logon writes into krb5.conf: found in
// the domain's DNS and in krb5.conf, edited in the wizard, and cleaned
// before they are handed on. One role, "name".
class KdcHostNamesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit KdcHostNamesModel(const QStringList& names = {}, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

public slots:
    // The domain controllers DNS names, then krb5.conf's
    // pkinit_kdc_hostname values, each name once.
    void init();
    void addEmpty();
    void remove(int row);
    // Drops empty rows and later rows that repeat a name in another letter
    // case; trims the rest.
    void removeInvalid();
    // Appends "." and the machine's domain to every name that does not end
    // with it; true when a name changed.
    bool addMissingDomain();
    QStringList names() const;
    void setData(int index, QString text);

private:
    void rowChanged(int row);

    QStringList m_names;
};
