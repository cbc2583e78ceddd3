#include "checked_list_model.h"

CheckedListModel::CheckedListModel(QObject* parent) : StubTableModel({{Qt::CheckStateRole, "check"}, {Qt::DisplayRole, "name"}, {Qt::UserRole + 1, "value"}}, parent)
{
}

int CheckedListModel::checkedCount() const
{
    return 0;
}
