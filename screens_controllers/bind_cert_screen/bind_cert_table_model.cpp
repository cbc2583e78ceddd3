#include "bind_cert_table_model.h"

BindCertTableModel::BindCertTableModel(QObject* parent) : StubTableModel({{257, "usr"}, {258, "bnd"}, {259, "bndText"}, {260, "ep"}, {261, "date"}}, parent)
{
}
