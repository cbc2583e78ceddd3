#include "proxy_cert_table_model.h"

ProxyCertTableModel::ProxyCertTableModel(QObject* parent) : QSortFilterProxyModel(parent)
{
}
