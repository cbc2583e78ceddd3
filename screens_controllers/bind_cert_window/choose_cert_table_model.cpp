#include "choose_cert_table_model.h"

ChooseCertTableModel::ChooseCertTableModel(QObject* parent) : StubTableModel({{257, "certid"}, {258, "label"}, {259, "checkBox"}}, parent)
{
}
