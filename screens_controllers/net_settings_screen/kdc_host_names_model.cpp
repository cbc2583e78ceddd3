/*
 * Keeps an editable list of host names for a view, one string per row. init() fills it from two
 * NetInstaller lookups, the other slots add, edit and clean rows, and names() hands the result on.
 * Changes are announced through Qt's model signals, so an attached view stays in step.
 * removeInvalid() belongs before addMissingDomain(), which would turn an empty row into a bare
 * suffix that no longer counts as empty.
 */
#include "kdc_host_names_model.h"

#include "commondata.h"
#include "netinstaller.h"

#include <QDebug>
#include <QSet>
#include <QtGlobal>

namespace {

// The same roles that data() answers; a role added there must be added here too, or views are not
// told that it changed.
const QVector<int> kChangedRoles { Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole };

} // namespace

KdcHostNamesModel::KdcHostNamesModel(const QStringList& names, QObject* parent) : QAbstractListModel(parent), m_names(names)
{
}

int KdcHostNamesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_names.size();
}

QVariant KdcHostNamesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_names.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return {};
    return m_names.at(index.row());
}

bool KdcHostNamesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The role is ignored because a row holds a single string: a write under any role replaces the
    // name.
    Q_UNUSED(role)
    if (!index.isValid() || index.row() < 0 || index.row() >= m_names.size())
        return false;
    m_names[index.row()] = value.toString();
    rowChanged(index.row());
    return true;
}

Qt::ItemFlags KdcHostNamesModel::flags(const QModelIndex& index) const
{
    Q_UNUSED(index)
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

QHash<int, QByteArray> KdcHostNamesModel::roleNames() const
{
    return { { Qt::DisplayRole, "name" } };
}

void KdcHostNamesModel::init()
{
    beginResetModel();
    m_names = NetInstaller::findDomainControllers();
    m_names << NetInstaller::configuredKdcHostNames();
    // The comparison is case-sensitive and keeps the first occurrence, so a name found by both
    // lookups stays at its place among the domain controllers.
    m_names.removeDuplicates();
    endResetModel();
}

void KdcHostNamesModel::addEmpty()
{
    const int row = m_names.size();
    beginInsertRows(QModelIndex(), row, row);
    m_names << QString();
    endInsertRows();
}

void KdcHostNamesModel::remove(int row)
{
    if (row < 0 || row >= m_names.size()) {
        qCritical() << "KdcHostNamesModel::remove: Wrong row number" << row;
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_names.removeAt(row);
    endRemoveRows();
}

void KdcHostNamesModel::removeInvalid()
{
    QSet<QString> seen;
    int row = 0;
    while (row < m_names.size()) {
        const QString trimmed = m_names.at(row).trimmed();
        const QString key = trimmed.toLower();
        if (trimmed.isEmpty() || seen.contains(key)) {
            // The next row moves up into this position, so the row number must not advance, or
            // that row would be skipped.
            remove(row);
            continue;
        }
        if (trimmed != m_names.at(row)) {
            m_names[row] = trimmed;
            rowChanged(row);
        }
        seen.insert(key);
        ++row;
    }
}

bool KdcHostNamesModel::addMissingDomain()
{
    // With the domain example.test, "dc1" becomes "dc1.example.test", while "DC1.EXAMPLE.TEST" is
    // left alone.
    const QString suffix = QLatin1Char('.') + getDomainName();
    bool changed = false;
    for (int row = 0; row < m_names.size(); ++row) {
        if (m_names.at(row).endsWith(suffix, Qt::CaseInsensitive))
            continue;
        m_names[row] += suffix;
        rowChanged(row);
        changed = true;
    }
    return changed;
}

QStringList KdcHostNamesModel::names() const
{
    return m_names;
}

void KdcHostNamesModel::setData(int index, QString text)
{
    // An index outside the list needs no check here, as the override refuses it.
    setData(createIndex(index, 0), text, Qt::EditRole);
}

void KdcHostNamesModel::rowChanged(int row)
{
    const QModelIndex changed = createIndex(row, 0);
    emit dataChanged(changed, changed, kChangedRoles);
}
