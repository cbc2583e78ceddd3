/*
 * Connects the table of local accounts with the bound files and policy groups on the system.
 * updateModel rebuilds all rows from the system and publishes the bound certificates in
 * GlobalVals; the calls that take a row number read the model as that last left it. Changes go
 * through guardedCall, which is handed a lambda that emits error and the value to return on
 * failure. Certificate details take two steps: setCertificateInfo stores them, then
 * getCertificateInfo hands them out key by key.
 */
#include "bind_cert_table_controller.h"

#include "bind_cert_table_model.h"
#include "bound_certificate.h"
#include "bound_cert_writer.h"
#include "cert_table_controller.h"
#include "commondata.h"
#include "dvexception.h"
#include "global_vals.h"
#include "local_policy_change.h"
#include "logger.h"
#include "policy_groups.h"
#include "pool_task.h"
#include "profile_table_controller.h"
#include "qml_call_guard.h"


namespace {

// Capital MM is the month; in Qt's format strings lower-case mm means minutes.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

} // namespace

BindCertTableController::BindCertTableController(BindCertTableModel* model, QObject* parent)
    : QObject(parent), m_model(model)
{
}

void BindCertTableController::updateModel()
{
    emit startUpdateProcess();
    CertificateMap boundCertificates;
    QVector<BindCertTableRow> rows;
    for (const UserInfo& account : localUsers()) {
        BindCertTableRow row;
        row.user = account.name;
        // An account without a bound certificate stays at this policy whatever groups it is in;
        // the groups are read only once a certificate is found.
        row.policy = GlobalVals::PasswordOnlyPolicy;
        // Accounts without a bound file get a default BoundCertificate, so nothing is loaded for
        // them.
        const bool present = !BoundCertWriter::existingFileOf(account).isEmpty();
        const BoundCertificate bound = present ? BoundCertificate(account) : BoundCertificate();
        if (bound.isBound()) {
            const CertificateInfo& certificate = bound.certificate();
            boundCertificates.insert(account.name, certificate);
            row.bound = true;
            // Gives for example "01.02.2024-01.02.2025". The arg call with two strings replaces
            // both markers in one pass.
            row.validity = QStringLiteral("%1-%2").arg(certificate.notBefore.toString(kDateFormat),
                                                       certificate.notAfter.toString(kDateFormat));
            row.policy = ProfileTableController::policyFromGroups(listUserGroups(account), localPolicyGroups());
        }
        rows.append(row);
    }
    // The shared map is replaced before the rows, so whoever reacts to the model's reset already
    // finds the certificates that belong to them. Accounts without a bound certificate have no
    // entry in it.
    GlobalVals::instance()->setBoundCertificates(boundCertificates);
    m_model->resetRows(rows);
    emit finishUpdateProcess();
}

// Row numbers come from QML, where -1 commonly means that nothing is selected; the methods that
// take a row check it here first.
bool BindCertTableController::isTableRow(int row) const
{
    return row >= 0 && row < m_model->rowCount();
}

bool BindCertTableController::setAuthPolicy(int row, int policy)
{
    // The upper bound is exclusive: POLICY_COUNT itself is refused. A bad row or policy returns
    // false without an error signal.
    if (!isTableRow(row) || policy < GlobalVals::PasswordAndPinPolicy || policy >= GlobalVals::POLICY_COUNT)
        return false;
    m_model->setData(m_model->index(row, 2), policy, BindCertTableModel::PolicyRole);
    // The name is read here, before the pool task starts, so that the task never touches the
    // model.
    const QString user = m_model->data(m_model->index(row, 0), BindCertTableModel::UserRole).toString();
    return guardedCall(tr("Ошибка в процессе установки политики входа.\n\n"), [this](const QString& m) { emit error(m); },
                       false, [&] {
                           // The task captures user and policy by value and returns the failures
                           // as texts. Signals and the log are left to the code after it, outside
                           // the task.
                           const QStringList failures =
                               runPoolTask([user, policy] { return LocalPolicyChange::apply(user, policy); });
                           // The empty role list tells views that every role may have changed, and
                           // the range covers the row's full width, not just the policy column
                           // written above.
                           emit m_model->dataChanged(m_model->index(row, 0),
                                                     m_model->index(row, m_model->columnCount() - 1), {});
                           // A group that could not be set is reported, and the
                           // change as a whole still went through.
                           for (const QString& failure : failures)
                               emit error(tr("Ошибка в процессе установки политики входа.\n\n") + failure);
                           log(LogInfo, tr("Установка политики входа для пользователя ") + user + tr(" [Успех]"));
                           return true;
                       });
}

bool BindCertTableController::removeAllCerts(QString userName)
{
    return guardedCall(QString(), [this](const QString& m) { emit error(m); }, false, [&] {
        // Refuses a name that is no local account before any file or group.
        const BoundCertWriter writer(userName);
        // Rows are matched by user name, as the caller passes no row number. Only the policy is
        // written; the bound flag and validity keep their values until updateModel reads the
        // accounts again.
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (m_model->data(m_model->index(row, 0), BindCertTableModel::UserRole).toString() == userName)
                m_model->setData(m_model->index(row, 2), GlobalVals::PasswordOnlyPolicy, BindCertTableModel::PolicyRole);
        }
        const BoundCertWriter::Removal removal = writer.unbind();
        // Three outcomes: an account with nothing bound skips the log and still leaves the policy
        // groups; a removal is logged and goes on to the groups; a failed removal is logged and
        // returns false with the groups untouched.
        if (removal != BoundCertWriter::Removal::NotBound) {
            const bool removed = removal == BoundCertWriter::Removal::Removed;
            log(LogInfo, tr("Удаление сертификатов для пользователя %1 %2")
                             .arg(userName, removed ? tr("[Успех]") : tr("[Неудача]")));
            if (!removed)
                return false;
        }
        removeUserFromPolicyGroups(userName);
        return true;
    });
}

bool BindCertTableController::setCertificateInfo(QString userName)
{
    const QList<UserInfo> accounts = localUsers();
    // The iterator points into accounts, so the list is kept in a local variable for as long as
    // account is used.
    const auto account = std::find_if(accounts.cbegin(), accounts.cend(),
                                      [&userName](const UserInfo& user) { return user.name == userName; });
    if (account == accounts.cend())
        return false;
    // Tested before the file is loaded: an account without one returns false here and leaves the
    // stored details as they were.
    if (BoundCertWriter::existingFileOf(*account).isEmpty())
        return false;
    const BoundCertificate bound(*account);
    if (!bound.isBound())
        return false;
    const QMap<QString, QString> details = certificateDetails(bound.certificate());
    // insert overwrites equal keys. As certificateDetails returns the same set of keys for every
    // certificate, nothing of an earlier one remains, even where a new value is empty.
    for (auto it = details.cbegin(); it != details.cend(); ++it)
        m_certificateInfo.insert(it.key(), it.value());
    return true;
}

QMap<QString, QString> BindCertTableController::certificateDetails(const CertificateInfo& c)
{
    // The dates are joined with spaces here, "01.02.2024 - 01.02.2025", unlike the table's
    // validity text. "publisher" is the one value taken from the issuer's name; the other name
    // attributes come from the subject.
    return {{QStringLiteral("date"), c.notBefore.toString(kDateFormat) + QStringLiteral(" - ") + c.notAfter.toString(kDateFormat)},
            {QStringLiteral("country"), c.subjectAttribute(dnAttributeNames::countryName)},
            {QStringLiteral("city"), c.subjectAttribute(dnAttributeNames::localityName)},
            {QStringLiteral("organization"), c.subjectAttribute(dnAttributeNames::organizationName)},
            {QStringLiteral("subdivision"), c.subjectAttribute(dnAttributeNames::organizationalUnitName)},
            {QStringLiteral("address"), c.subjectAttribute(dnAttributeNames::emailAddress)},
            {QStringLiteral("owner"), c.subjectAttribute(dnAttributeNames::commonName)},
            {QStringLiteral("publisher"), c.issuerAttribute(dnAttributeNames::commonName)},
            {QStringLiteral("domainComponent"), c.domain},
            {QStringLiteral("serial_number"), c.serial},
            {QStringLiteral("version"), c.version}};
}

QString BindCertTableController::getCertificateInfo(QString key)
{
    // An unknown key, or a call before any details were stored, gives an empty string.
    return m_certificateInfo.value(key);
}

QStringList BindCertTableController::getPolicyModel()
{
    return {policyName(GlobalVals::PasswordAndPinPolicy), policyName(GlobalVals::PinOnlyPolicy),
            policyName(GlobalVals::PasswordOnlyPolicy)};
}

QString BindCertTableController::getCurrentUser(int row)
{
    return isTableRow(row) ? m_model->data(m_model->index(row, 0), BindCertTableModel::UserRole).toString() : QString();
}

bool BindCertTableController::getBinding(int row)
{
    // The row check comes first and short-circuits, so a row outside the table reads as not bound.
    return isTableRow(row) && m_model->data(m_model->index(row, 1), BindCertTableModel::BoundRole).toBool();
}

void BindCertTableController::translateClicked()
{
    guardedCall(QString(), [this](const QString& m) { emit error(m); }, [] { switchLanguage(); });
}
