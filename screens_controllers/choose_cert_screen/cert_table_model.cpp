/*
 * Translates between the list's custom roles and the fields of a CertTableRow, for reading and
 * writing; the rows themselves are kept by RowTableModel.
 */
#include "cert_table_model.h"

CertTableModel::CertTableModel(QObject* parent) : RowTableModel<CertTableRow>(parent)
{
}

// The role alone picks the field. The column is not looked at here, so a value can be read through
// another column of its row.
QVariant CertTableModel::data(const QModelIndex& index, int role) const
{
    const CertTableRow* row = rowAt(index);
    if (!row)
        return QVariant();
    switch (role) {
    case SubjectRole: return row->subject;
    case IssuerRole: return row->issuer;
    case DateRole: return row->validity;
    case IdRole: return row->id;
    case CaRole: return row->isCA;
    case BoundRole: return row->isBound;
    default: return QVariant();
    }
}

bool CertTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    CertTableRow* row = rowAt(index);
    if (!row)
        return false;
    switch (role) {
    case SubjectRole: row->subject = value.toString(); break;
    case IssuerRole: row->issuer = value.toString(); break;
    case DateRole: row->validity = value.toString(); break;
    case IdRole: row->id = value.toString(); break;
    case CaRole: row->isCA = value.toBool(); break;
    case BoundRole: row->isBound = value.toBool(); break;
    // An unknown role changes nothing and returns before stored() is reached.
    default: return false;
    }
    return stored(index);
}

// QML looks the roles up by these names, so a renamed one fails at run time and not in the build.
QHash<int, QByteArray> CertTableModel::roleNames() const
{
    return {{SubjectRole, "sub"}, {IssuerRole, "pub"}, {DateRole, "date"},
            {IdRole, "id"},       {CaRole, "CA"},      {BoundRole, "bind"}};
}
