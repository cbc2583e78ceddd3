#include "kdc_host_names_model.h"

KdcHostNamesModel::KdcHostNamesModel(const QStringList& names, QObject* parent) : StubTableModel({{Qt::DisplayRole, "name"}}, parent)
{
    Q_UNUSED(names)
}
