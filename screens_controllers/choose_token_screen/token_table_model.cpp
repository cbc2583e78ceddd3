#include "token_table_model.h"

TokenTableModel::TokenTableModel(QObject* parent) : StubTableModel({{257, "lab"}, {258, "slo"}, {259, "mod"}, {260, "ser"}, {261, "mon"}, {262, "fre"}}, parent)
{
}
