#pragma once

#include <QAbstractListModel>
#include <QStringList>

// Display names of the logon policies of a user with a token profile, in
// the current interface language. A name's row is the policy's value, so a
// combo box's current index is the policy itself.
class PolicyModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit PolicyModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Reads the names again through the translator now installed.
    Q_INVOKABLE void updateTranslation();

protected:
    // The names of the first count policies.
    PolicyModel(int count, QObject* parent);

private:
    const int m_count;
    QStringList m_names;
};
