#pragma once

#include <QSortFilterProxyModel>

// The certificates of the selected token that may still be bound to a user.
// This build passes its source through unfiltered; its source stays empty.
class ProxyCertTableModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ProxyCertTableModel(QObject* parent = nullptr);
};
