#include "policy_model.h"

PolicyModel::PolicyModel(QObject* parent) : StubTableModel({{Qt::DisplayRole, "display"}, {Qt::ToolTipRole, "toolTip"}}, parent)
{
}
