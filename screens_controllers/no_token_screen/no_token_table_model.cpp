#include "no_token_table_model.h"

NoTokenTableModel::NoTokenTableModel(QObject* parent) : StubTableModel({{257, "usr"}, {258, "bnd"}, {259, "ep"}, {260, "date"}}, parent)
{
}
