#include "cert_table_model.h"

CertTableModel::CertTableModel(QObject* parent) : StubTableModel({{257, "sub"}, {258, "pub"}, {259, "date"}, {260, "id"}, {261, "CA"}, {262, "bind"}}, parent)
{
}
