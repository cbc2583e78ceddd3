/*
 * Replaces a local account's logon policy by clearing its policy groups and joining the new ones,
 * collecting a text for each failed join.
 */
#include "local_policy_change.h"

#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "policy_change_record.h"
#include "policy_groups.h"

#include <QMetaEnum>

QStringList LocalPolicyChange::apply(const QString& userName, int policy)
{
    // Constructed before the groups change and destroyed after join() returns, so it spans the
    // whole change.
    const PolicyChangeRecord change(userName, policy);
    removeUserFromPolicyGroups(userName);
    return join(userName, policy);
}

QStringList LocalPolicyChange::join(const QString& userName, int policy)
{
    // The combined policy is two single joins whose failure texts are concatenated; the language
    // does not fix which runs first.
    if (policy == GlobalVals::PasswordAndPinPolicy)
        return join(userName, GlobalVals::PinOnlyPolicy) + join(userName, GlobalVals::PasswordOnlyPolicy);
    // A policy without a local group skips the join and counts as success.
    if (localPolicyGroups().contains(policy)) {
        try {
            addUserToLocalPolicyGroup(userName, policy);
        } catch (const DVException& e) {
            log(LogError, tr("Не удалось назначить политику входа для пользователя ") + userName + QLatin1Char(' ') +
                              QString::fromLatin1(QMetaEnum::fromType<GlobalVals::TypeAuthPolicy>().valueToKey(policy)));
            return {e.message};
        }
    }
    log(LogInfo, tr("Назначение политики входа пользователю ") + userName + tr(" [Успех]"));
    return {};
}
