#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

// One logon profile of the list as the profile screen shows it.
struct ProfileTableRow {
    QString user;
    QString host;
    // A TypeAuthPolicy value: the policy the profile's user has here.
    int policy = 0;
    // The key of the profile record in GlobalVals.
    int profileId = 0;
};

// The logon profiles of the selected token, one row each. Every column of a
// row carries the whole row: QML reads it through the role names. The id
// role is readable and writable through data/setData but not published.
class ProfileTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role { UserRole = 257, HostRole, PolicyRole, ProfileIdRole };

    explicit ProfileTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    void clear();
    // Appends an empty row; the caller fills it through setData.
    void addProfile();

private:
    bool isRow(const QModelIndex& index) const;

    QVector<ProfileTableRow> m_rows;
};
