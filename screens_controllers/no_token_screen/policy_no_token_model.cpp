#include "policy_no_token_model.h"

PolicyNoTokenModel::PolicyNoTokenModel(QObject* parent) : StubTableModel({{Qt::DisplayRole, "display"}, {Qt::ToolTipRole, "toolTip"}}, parent)
{
}
