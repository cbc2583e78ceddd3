/*
 * Shows the selected token's profiles together with a logon policy that is derived from user
 * groups. updateModel empties the model and the records, has a pool task read the profiles, and
 * fillModel then works out each policy, stores the record and adds the row. This reading can
 * itself change local groups, through policyOf. setProfilePolicy goes the other way: it changes
 * the user's policy first and the row only after that succeeded. The current profile is kept as a
 * profile id, so rows coming from the screens are translated through the model.
 */
#include "profile_table_controller.h"

#include "commondata.h"
#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "pool_task.h"
#include "policy_groups.h"
#include "profile_controller.h"
#include "profile_table_model.h"
#include "qml_call_guard.h"
#include "token.h"

namespace {

// Opens the selected token without logging in and reads its profiles.
QList<ProfileInfo> readCurrentTokenProfiles()
{
    const GlobalVals* vals = GlobalVals::instance();
    // The Token is local to this function, which runs as a pool task, so only the list of profiles
    // leaves the task.
    Token token(static_cast<CK_SLOT_ID>(vals->token(vals->currentTokenIndex()).slotId));
    return token.listProfiles();
}

} // namespace

ProfileTableController::ProfileTableController(ProfileTableModel* model, ProfileController* profileController,
                                               QObject* parent)
    : QObject(parent), m_model(model), m_profileController(profileController)
{
}

// Only the two policy groups count, other memberships are ignored. A user in the PIN group and
// some unrelated group gives pin = true and password = false, so PinOnlyPolicy.
int ProfileTableController::policyFromGroups(const QStringList& groups, const QMap<int, QString>& policyGroups)
{
    const bool pin = groups.contains(policyGroups.value(GlobalVals::PinOnlyPolicy));
    const bool password = groups.contains(policyGroups.value(GlobalVals::PasswordOnlyPolicy));
    if (pin && !password)
        return GlobalVals::PinOnlyPolicy;
    if (password && !pin)
        return GlobalVals::PasswordOnlyPolicy;
    return GlobalVals::PasswordAndPinPolicy;
}

void ProfileTableController::updateModel()
{
    emit startUpdateProcess();
    m_model->clear();
    // Emptied together with the rows, so a failed read does not leave a previous token's records
    // behind.
    GlobalVals::instance()->setProfiles(ProfileMap());
    guardedCall(QString(), [this](const QString& m) { emit updateError(m); },
                [this] { fillModel(runPoolTask(readCurrentTokenProfiles)); });
    // Sent after a reported failure too, so each start signal is followed by its finish.
    emit finishUpdateProcess();
}

void ProfileTableController::fillModel(const QList<ProfileInfo>& profiles)
{
    // Asked once for the whole list; policyOf compares it with the host of each profile.
    const QString localHost = m_profileController->getLocalHostNameWithoutDomain();
    // A copy, because the policy is filled in before the record is stored.
    for (ProfileInfo profile : profiles) {
        profile.policy = policyOf(profile, localHost);
        // Records are stored one by one so that a failure further down
        // leaves the rows shown so far with their records.
        ProfileMap records = GlobalVals::instance()->profiles();
        records.insert(profile.id, profile);
        GlobalVals::instance()->setProfiles(records);

        // The count before the append is the index of the new row: with two rows shown, the new
        // one is row 2.
        const int row = m_model->rowCount();
        m_model->addProfile();
        const QModelIndex index = m_model->index(row, 0);
        m_model->setData(index, profile.userName, ProfileTableModel::UserRole);
        m_model->setData(index, profile.host, ProfileTableModel::HostRole);
        m_model->setData(index, profile.id, ProfileTableModel::ProfileIdRole);
        m_model->setData(index, profile.policy, ProfileTableModel::PolicyRole);
    }
}

// A local user of this host in neither group would be skipped by the
// product's logon services (the token is asked only of members of the PIN
// group), while the list says "either factor": such a user is put into both
// groups here, so that what is shown is what the logon does. This also mends
// the profiles whose groups were emptied when two-factor logon was switched
// off and on again.
int ProfileTableController::policyOf(const ProfileInfo& profile, const QString& localHost) const
{
    const bool network = GlobalVals::instance()->isNetwork();
    // Groups are read in two of four cases only: a profile of another host in network mode, and a
    // profile of this host outside it. The other two answer "either factor" without a lookup.
    if (profile.host != localHost) {
        if (!network)
            return GlobalVals::PasswordAndPinPolicy;
        return policyFromGroups(listUserGroupsByName(profile.userName), networkPolicyGroups());
    }
    if (network)
        return GlobalVals::PasswordAndPinPolicy;
    const QMap<int, QString> groups = localPolicyGroups();
    // Stays the answer when no local account bears the profile's user name.
    int policy = GlobalVals::PasswordAndPinPolicy;
    for (const UserInfo& account : localUsers()) {
        if (account.name != profile.userName)
            continue;
        const QStringList accountGroups = listUserGroups(account);
        if (!accountGroups.contains(groups.value(GlobalVals::PinOnlyPolicy))
            && !accountGroups.contains(groups.value(GlobalVals::PasswordOnlyPolicy))) {
            addToBothLocalGroups(account.name);
            policy = GlobalVals::PasswordAndPinPolicy;
            continue;
        }
        // The account is in at least one of the two groups here, so "either factor" from this call
        // means that it is in both.
        policy = policyFromGroups(accountGroups, groups);
    }
    return policy;
}

// A failure is logged and the list goes on: the row still shows "either
// factor", and the next reading tries again.
void ProfileTableController::addToBothLocalGroups(const QString& user)
{
    // The group names are needed only for the log messages; the change itself is asked for by
    // policy.
    const QMap<int, QString> groups = localPolicyGroups();
    const QString pinGroup = groups.value(GlobalVals::PinOnlyPolicy);
    const QString passwordGroup = groups.value(GlobalVals::PasswordOnlyPolicy);
    try {
        addUserToLocalPolicyGroup(user, GlobalVals::PasswordAndPinPolicy);
        log(LogInfo, tr("Пользователь %1 добавлен в локальные группы %2 %3").arg(user, pinGroup, passwordGroup));
    } catch (const DVException& e) {
        // arg() with several strings fills the placeholders in one pass, so a "%1" inside the
        // error text is left as it is.
        log(LogWarning, tr("Не удалось добавить пользователя %1 в локальные группы %2 %3. %4")
                            .arg(user, pinGroup, passwordGroup, e.message));
    }
}

bool ProfileTableController::isTableRow(int row) const
{
    return row >= 0 && row < m_model->rowCount();
}

// Outside the table the value is invalid and toInt() would make it 0, which may be a real id or
// policy. Callers that want a number therefore test the row themselves.
QVariant ProfileTableController::rowValue(int row, int role) const
{
    return isTableRow(row) ? m_model->data(m_model->index(row, 0), role) : QVariant();
}

void ProfileTableController::setCurrentProfile(int row)
{
    if (!isTableRow(row)) {
        // A negative index stands for "no profile", and getCurrentProfileUserName relies on that.
        setCurrentProfileIndex(-1);
        return;
    }
    const int id = rowValue(row, ProfileTableModel::ProfileIdRole).toInt();
    log(LogInfo, tr("Установка текущего профиля %1").arg(id) + tr(" [Успех]"));
    setCurrentProfileIndex(id);
}

int ProfileTableController::getCurrentProfile()
{
    return currentProfileIndex();
}

QString ProfileTableController::getCurrentProfileUserName()
{
    const int id = currentProfileIndex();
    if (id < 0)
        return QString();
    // An id without a record yields a default one, so the name is empty.
    return GlobalVals::instance()->profiles().value(id).userName;
}

bool ProfileTableController::setProfilePolicy(int row, int policy, QString domainAdminLogin, QString domainAdminPwd)
{
    // The accepted policies run from PasswordAndPinPolicy to POLICY_COUNT - 1. A bad row or policy
    // returns false without an updateError.
    if (!isTableRow(row) || policy < GlobalVals::PasswordAndPinPolicy || policy >= GlobalVals::POLICY_COUNT)
        return false;
    const QString user = rowValue(row, ProfileTableModel::UserRole).toString();
    return guardedCall(tr("Ошибка в процессе установки политики входа.\n\n"),
                       [this](const QString& m) { emit updateError(m); }, false, [&] {
                           // Comes before the model is touched: if it throws, the lines below are
                           // skipped and the row keeps its former policy.
                           runPoolTask([user, policy, domainAdminLogin, domainAdminPwd] {
                               setUserAuthPolicy(user, policy, domainAdminLogin, domainAdminPwd);
                           });
                           m_model->setData(m_model->index(row, 0), policy, ProfileTableModel::PolicyRole);
                           // An empty role list tells the views that every role may have changed,
                           // here over all columns of the row.
                           emit m_model->dataChanged(m_model->index(row, 0),
                                                     m_model->index(row, m_model->columnCount() - 1), {});
                           log(LogInfo, tr("ProfileTableController: Привязка политики входа для пользователя ") +
                                            user + tr(" [Успех]"));
                           return true;
                       });
}

// Both shorter forms end in the one with four arguments, so the checks and the error handling stay
// in one place.
bool ProfileTableController::setProfilePolicy(int row, int policy, QString domainAdminLogin)
{
    return setProfilePolicy(row, policy, domainAdminLogin, QString());
}

bool ProfileTableController::setProfilePolicy(int row, int policy)
{
    return setProfilePolicy(row, policy, QString(), QString());
}

int ProfileTableController::getPolicyByRow(int row)
{
    // Here -1 tells a missing row from a real policy.
    return isTableRow(row) ? rowValue(row, ProfileTableModel::PolicyRole).toInt() : -1;
}

QString ProfileTableController::getHostByRow(int row)
{
    // A row outside the table gives an empty host, as an invalid value converts to an empty text.
    return rowValue(row, ProfileTableModel::HostRole).toString();
}

QVariantMap ProfileTableController::getProfileDetails(int row)
{
    // A row outside the table asks for no profile and gets the empty details.
    const int id = isTableRow(row) ? rowValue(row, ProfileTableModel::ProfileIdRole).toInt() : -1;
    return m_profileController->getProfileDetails(id);
}

void ProfileTableController::setIsSettings(bool value)
{
    m_isSettings = value;
}

void ProfileTableController::translateClicked()
{
    guardedCall(QString(), [this](const QString& m) { emit updateError(m); }, [] { switchLanguage(); });
}
