/*
 * Links the table of local accounts with the system's policy groups and bound certificate files.
 * updateModel() reads both into rows for the model; the getters mostly answer from those rows,
 * while getCertificateInfo() goes back to the certificate file. Changes are addressed by row, but
 * the work is done by account name, which is looked up in the model first. Errors from the guarded
 * calls end up in the error() signal.
 */
#include "no_token_table_controller.h"

#include "bind_cert_table_controller.h"
#include "bound_cert_writer.h"
#include "bound_certificate.h"
#include "global_vals.h"
#include "local_policy_change.h"
#include "logger.h"
#include "no_token_table_model.h"
#include "policy_groups.h"
#include "pool_task.h"
#include "qml_call_guard.h"


namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Fills the row's bound flag and the validity text of the account's bound
// certificate, storing the record in GlobalVals; a refused file is no bound
// certificate.
void readBoundCert(const UserInfo& account, NoTokenTableRow& row)
{
    const BoundCertificate file(account);
    row.bound = file.isBound();
    if (!row.bound)
        return;
    const CertificateInfo& certificate = file.certificate();
    // The map is copied, extended and stored back, since the insertion changes only the local
    // copy. The account name is the key, so a second reading replaces the earlier record.
    CertificateMap bound = GlobalVals::instance()->boundCertificates();
    bound.insert(account.name, certificate);
    GlobalVals::instance()->setBoundCertificates(bound);
    row.validity = QStringLiteral("%1-%2").arg(certificate.notBefore.toString(kDateFormat),
                                               certificate.notAfter.toString(kDateFormat));
}

} // namespace

NoTokenTableController::NoTokenTableController(NoTokenTableModel* model, QObject* parent)
    : QObject(parent), m_model(model)
{
}

int NoTokenTableController::userPolicy(const QString& userName)
{
    const QStringList groups = listUserGroupsByName(userName);
    const QMap<int, QString> policyGroups = localPolicyGroups();
    const bool pin = groups.contains(policyGroups.value(GlobalVals::PinOnlyPolicy));
    const bool password = groups.contains(policyGroups.value(GlobalVals::PasswordOnlyPolicy));
    // Membership of both groups has to be tested first, or such an account would be reported as
    // PIN only.
    if (pin && password)
        return GlobalVals::PasswordAndPinPolicy;
    if (pin)
        return GlobalVals::PinOnlyPolicy;
    return password ? GlobalVals::PasswordOnlyPolicy : GlobalVals::NoPolicy;
}

void NoTokenTableController::updateModel()
{
    QVector<NoTokenTableRow> rows;
    QString failure;
    // The message is kept until the model has been updated, so the table is already filled when
    // error() is emitted.
    guardedCall(QString(), [&failure](const QString& m) { failure = m; }, [&] {
        for (const UserInfo& account : localUsers()) {
            NoTokenTableRow row;
            row.account = account;
            row.policy = userPolicy(account.name);
            readBoundCert(account, row);
            // Appended only after policy and certificate have been read, so an account whose
            // reading throws is left out instead of shown half filled. If the second of three
            // accounts throws, the table holds one row.
            rows.append(row);
        }
    });
    // The rows read so far are shown, whatever stopped the reading.
    m_model->update(rows);
    if (!failure.isEmpty())
        emit error(failure);
}

bool NoTokenTableController::isTableRow(int row) const
{
    return row >= 0 && row < m_model->rowCount();
}

QVariant NoTokenTableController::rowValue(int row, int role) const
{
    // A row outside the table gives an invalid variant, which the callers convert to false or an
    // empty string.
    return isTableRow(row) ? m_model->data(m_model->index(row, 0), role) : QVariant();
}

bool NoTokenTableController::isBinded(int row)
{
    return rowValue(row, NoTokenTableModel::BoundRole).toBool();
}

int NoTokenTableController::getPolicyByRow(int row)
{
    // The row is checked here as well because an invalid variant converts to 0, which is a real
    // policy, PasswordAndPinPolicy.
    return isTableRow(row) ? rowValue(row, NoTokenTableModel::PolicyRole).toInt() : int(GlobalVals::NoPolicy);
}

QString NoTokenTableController::getCurrentUser(int row)
{
    return rowValue(row, NoTokenTableModel::UserRole).toString();
}

QVariantMap NoTokenTableController::getCertificateInfo(int row)
{
    // The map stays empty for a row outside the table, an account that no longer exists, a missing
    // file or a refused one. The row itself keeps just the validity text, so the details are read
    // from the file.
    QVariantMap info;
    const QString user = getCurrentUser(row);
    if (user.isEmpty())
        return info;
    for (const UserInfo& account : localUsers()) {
        if (account.name != user)
            continue;
        if (BoundCertWriter::existingFileOf(account).isEmpty())
            return info;
        const BoundCertificate bound(account);
        if (!bound.isBound())
            return info;
        const QMap<QString, QString> details = BindCertTableController::certificateDetails(bound.certificate());
        for (auto it = details.cbegin(); it != details.cend(); ++it)
            info.insert(it.key(), it.value());
        return info;
    }
    return info;
}

bool NoTokenTableController::removeAllCerts(int row)
{
    if (!isTableRow(row))
        return false;
    const QString user = getCurrentUser(row);
    // Sets the policy in all rows of this user, not just the chosen one.
    for (int other = 0; other < m_model->rowCount(); ++other) {
        if (getCurrentUser(other) == user)
            m_model->setData(m_model->index(other, 2), GlobalVals::PasswordOnlyPolicy, NoTokenTableModel::PolicyRole);
    }
    // Any outcome other than Removal::Failed counts as success.
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, false,
                       [&] { return BoundCertWriter(user).unbind() != BoundCertWriter::Removal::Failed; });
}

bool NoTokenTableController::setAuthPolicy(int row, int policy)
{
    // The valid policies run from 0 to 3, so -1 or 4 is refused before the model or the groups are
    // touched.
    if (!isTableRow(row) || policy < GlobalVals::PasswordAndPinPolicy || policy > GlobalVals::NoPolicy)
        return false;
    m_model->setData(m_model->index(row, 2), policy, NoTokenTableModel::PolicyRole);
    const QString user = getCurrentUser(row);
    return guardedCall(tr("Ошибка в процессе установки политики входа.") + QStringLiteral("\n\n"),
                       [this](const QString& m) { emit error(m); }, false, [&] {
                           // The task gets its own copies of the name and the policy, so the pool
                           // thread never reads the model.
                           const QStringList failures =
                               runPoolTask([user, policy] { return LocalPolicyChange::apply(user, policy); });
                           // An empty role list tells views that all roles may have changed. It is
                           // sent before the failures are examined, so the row is redrawn in
                           // either case.
                           emit m_model->dataChanged(m_model->index(row, 0),
                                                     m_model->index(row, m_model->columnCount() - 1), {});
                           // Thrown so that collected failures take the same way to error() as an
                           // exception from the task, joined into one message with one failure per
                           // line.
                           if (!failures.isEmpty())
                               throw DVException(failures.join(QLatin1Char('\n')));
                           log(LogInfo, tr("Установка политики входа для пользователя ") + user + tr(" [Успех]"));
                           return true;
                       });
}

void NoTokenTableController::clearAuthPolicy(int row)
{
    if (isTableRow(row))
        clearAuthPolicy(getCurrentUser(row));
}

void NoTokenTableController::clearAuthPolicy(QString userName)
{
    // Takes the account out of all policy groups in one call, whichever it belongs to. The model
    // is not changed here; updateModel() reads the new membership.
    guardedCall(QString(), [this](const QString& m) { emit error(m); },
                [&] { removeUserFromGroup(userName, localPolicyGroups().values()); });
}
