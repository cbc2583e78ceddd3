/*
 * Holds the certificates offered for binding, one row each, and serves them to views by named
 * roles. The role picks the field to read or write, and both directions cover the same three
 * roles.
 */
#include "choose_cert_table_model.h"

ChooseCertTableModel::ChooseCertTableModel(QObject* parent) : RowTableModel<ChooseCertTableRow>(parent)
{
}

QVariant ChooseCertTableModel::data(const QModelIndex& index, int role) const
{
    const ChooseCertTableRow* row = rowAt(index);
    if (!row)
        return QVariant();
    switch (role) {
    case CertIdRole: return row->certid;
    case LabelRole: return row->label;
    case CheckBoxRole: return row->checkBox;
    default: return QVariant();
    }
}

bool ChooseCertTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    ChooseCertTableRow* row = rowAt(index);
    if (!row)
        return false;
    switch (role) {
    case CertIdRole: row->certid = value.toString(); break;
    case LabelRole: row->label = value.toString(); break;
    case CheckBoxRole: row->checkBox = value.toBool(); break;
    // An unknown role returns before stored is reached, with the row unchanged.
    default: return false;
    }
    return stored(index);
}

QHash<int, QByteArray> ChooseCertTableModel::roleNames() const
{
    return {{CertIdRole, "certid"}, {LabelRole, "label"}, {CheckBoxRole, "checkBox"}};
}
