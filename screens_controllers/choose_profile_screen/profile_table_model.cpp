#include "profile_table_model.h"

ProfileTableModel::ProfileTableModel(QObject* parent) : StubTableModel({{257, "usr"}, {258, "host"}, {259, "ep"}}, parent)
{
}
