/*
 * Changes a user's policy groups by building command lines for gpasswd, adcli, kinit and ipa and
 * running them in bash. setUserAuthPolicy ties the steps together: it clears the old groups, adds
 * the new ones for the configured kind and, for a domain, refreshes the SSSD cache. Adding turns a
 * failing exit code into a DVException, while the domain removals do not look at the code of the
 * removal command. Between clearing and adding the account can be in no policy group, so that span
 * runs under a PolicyChangeRecord (local) or a MarkedStep (domain).
 */
#include "policy_groups.h"

#include "commondata.h"
#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "marked_step.h"
#include "policy_change_record.h"
#include "process_runner.h"

#include <QCoreApplication>

#include <algorithm>

// The policy group texts share one translation context.
class PolicyGroupTexts
{
    // Gives the free functions below a static tr(); the class name is the translation context, so
    // renaming it detaches existing translations.
    Q_DECLARE_TR_FUNCTIONS(PolicyGroupTexts)
};

namespace {

enum class PolicyKind { Local, ActiveDirectory, FreeIpa };

// The AD flag counts only when the network flag is set. Both are read afresh on each call, nothing
// is cached.
PolicyKind configuredKind()
{
    const GlobalVals* vals = GlobalVals::instance();
    if (!vals->isNetwork())
        return PolicyKind::Local;
    return vals->isAD() ? PolicyKind::ActiveDirectory : PolicyKind::FreeIpa;
}

// Runs the command line through bash; a secret, when the command takes one,
// goes to standard input followed by a line feed. Only a command that did not
// end (or never started) throws: the callers judge exit codes themselves.
ProcessResult runShell(const QString& commandLine, const QString* secret = nullptr)
{
    // A null pointer sends no input at all, while an empty secret still sends a lone line feed.
    const QByteArray input = secret != nullptr ? secret->toUtf8() + '\n' : QByteArray();
    const ProcessResult result = runProgram(bashPath(), { QStringLiteral("-c"), commandLine }, input);
    // Time-out and failed start arrive as special exitCode values, so they are sorted out here
    // before a caller can take them for a tool's own code.
    if (result.exitCode == CommandResult::TimedOut)
        throw DVException(QStringLiteral("Ошибка, превышено время ожидания ответа.\n") + bashPath());
    if (result.exitCode == CommandResult::FailedToStart)
        throw DVException(result.errorText.isEmpty() ? bashPath() : result.errorText);
    return result;
}

// Cuts at the first NUL byte before decoding, so "ab\0cd" gives "ab"; without a NUL the whole
// output is kept.
QString untilNul(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

// Both streams, since either may hold the reason of a failure. The line feed between them is there
// even when one is empty.
QString outputText(const ProcessResult& result)
{
    return untilNul(result.standardOutput) + QLatin1Char('\n') + untilNul(result.standardError);
}

// A domain account written as name@domain reaches the tools as the name.
QString accountPart(const QString& user)
{
    const QStringList parts = user.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    const QString name = parts.isEmpty() ? QString() : parts.first();
    requireAcceptableAccountName(name);
    return name;
}

QString groupOf(const QMap<int, QString>& groups, int policy)
{
    // value() answers an empty string for a policy missing from the map, so an unmapped policy and
    // an unnamed group end in the same exception, before any command is built with an empty group.
    const QString group = groups.value(policy);
    if (group.isEmpty())
        throw DVException(PolicyGroupTexts::tr("Название группы не задано"));
    return group;
}

// Called once per group joined, so a user put into both groups is logged twice.
void logPolicySet(const QString& user)
{
    log(LogInfo,
        PolicyGroupTexts::tr("Успешная установка политики для пользователя ") + user + PolicyGroupTexts::tr(" [Успех]"));
}

// Adds for policy 0 the user to both groups of the kind, otherwise to the
// one group of the policy.
template <typename AddOne>
void forEachGroupOfPolicy(int policy, AddOne&& addOne)
{
    // The PIN group goes first. If addOne throws for it, the password group is not tried; if it
    // throws for the second, the first membership stays.
    if (policy == GlobalVals::PasswordAndPinPolicy) {
        addOne(GlobalVals::PinOnlyPolicy);
        addOne(GlobalVals::PasswordOnlyPolicy);
        return;
    }
    addOne(policy);
}

// The password goes to kinit on standard input, and the ticket it obtains serves the commands that
// follow. With mustSucceed false a wrong password passes here without an exception, but a time-out
// or a failed start still throws.
void kinitAdmin(const QString& adminUser, const QString& adminPassword, bool mustSucceed)
{
    requireAcceptableAccountName(adminUser);
    const ProcessResult result = runShell(QStringLiteral("kinit ") + shellQuote(adminUser), &adminPassword);
    if (mustSucceed && !result.succeeded())
        throw DVException(outputText(result));
}

QString adcliCommand(const char* action, const QString& group, const QString& name, const QString& adminUser)
{
    // One arg() call with all the values substitutes in a single pass, so a "%1" inside a name or
    // group is not expanded again, as it could be with chained calls.
    return QStringLiteral("adcli %1 --domain=%2 %3 %4 -U %5 --stdin-password")
        .arg(QLatin1String(action), shellQuote(getDomainName()), shellQuote(group), shellQuote(name),
             shellQuote(adminUser));
}

// Carries no administrator name or password: ipa authenticates with the Kerberos ticket, so
// kinitAdmin must have succeeded first.
QString ipaCommand(const char* action, const QString& group, const QString& name)
{
    return QStringLiteral("ipa %1 %2 --users=%3").arg(QLatin1String(action), shellQuote(group), shellQuote(name));
}

void refreshSssdCache(const QString& user)
{
    const QString quoted = shellQuote(user);
    // Calls runProgram directly instead of runShell, which would throw on a time-out. The groups
    // are already changed at this point, so an unsuccessful refresh is only logged as a warning.
    const ProcessResult result =
        runProgram(bashPath(), { QStringLiteral("-c"),
                                 QStringLiteral("sss_cache -u %1 | /usr/sbin/sss_cache -u %1").arg(quoted) });
    if (result.succeeded())
        log(LogInfo, PolicyGroupTexts::tr("Очистка sssd кеша для пользователя %1 [Успех]").arg(user));
    else
        log(LogWarning, PolicyGroupTexts::tr("Очистка sssd кеша для пользователя %1. %2 [Ошибка]")
                            .arg(user, QString::fromUtf8(result.standardOutput)));
}

} // namespace

// Quoting protects a name from the shell but not from the tool, which would still read a leading
// "-" as an option. Spaces and quotes are not control characters and pass this test, so callers
// must still use shellQuote.
bool isAcceptableAccountName(const QString& name)
{
    return !name.isEmpty() && !looksLikeOption(name)
           && std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

void requireAcceptableAccountName(const QString& name)
{
    if (!isAcceptableAccountName(name))
        throw DVException(PolicyGroupTexts::tr("Некорректное имя пользователя"));
}

void runCommandWithTimeout(const QString& commandLine)
{
    runShell(commandLine);
}

void runCommandWithStdin(const QString& commandLine, const QString& secret)
{
    runShell(commandLine, &secret);
}

void addUserToLocalPolicyGroup(const QString& user, int policy)
{
    requireAcceptableAccountName(user);
    // There is no rollback here: when the second of two groups fails, the first membership
    // remains. setUserAuthPolicy covers this with its PolicyChangeRecord.
    forEachGroupOfPolicy(policy, [&user](int single) {
        const QString group = groupOf(localPolicyGroups(), single);
        const ProcessResult result =
            runShell(QStringLiteral("gpasswd -a %1 %2").arg(shellQuote(user), shellQuote(group)));
        if (!result.succeeded())
            throw DVException(outputText(result));
        logPolicySet(user);
    });
}

void removeUserFromLocalPolicyGroups(const QString& user)
{
    requireAcceptableAccountName(user);
    removeUserFromGroup(user, localPolicyGroups().values());
}

void removeUserFromPolicyGroups(const QString& user)
{
    removeUserFromLocalPolicyGroups(user);
}

void addUserToPolicyGroupAD(const QString& user, int policy, const QString& adminUser, const QString& adminPassword)
{
    const QString name = accountPart(user);
    // Checked before the loop, so a bad administrator name is refused before the first group is
    // touched.
    requireAcceptableAccountName(adminUser);
    forEachGroupOfPolicy(policy, [&](int single) {
        const QString group = groupOf(networkPolicyGroups(), single);
        // Each adcli run reads the password from its own standard input, so policy 0 sends it
        // twice. The tool gets the short name, the log keeps the name as given.
        const ProcessResult result = runShell(adcliCommand("add-member", group, name, adminUser), &adminPassword);
        if (result.succeeded()) {
            logPolicySet(user);
            return;
        }
        // Logged before the exit code is judged, because the messages for codes 3 and 5 replace
        // the tool's own output.
        log(LogError, outputText(result));
        if (result.exitCode == 3)
            throw DVException(PolicyGroupTexts::tr("adcli: Не удалось подключиться к домену %1: Не удалось пройти аутентификацию как %2: "
                                 "Клиент %2 не найден в базе данных Kerberos")
                                  .arg(getDomainName(), adminUser));
        if (result.exitCode == 5)
            throw DVException(PolicyGroupTexts::tr("adcli: Ошибка добавления участника в группу %1 в домене %2. Не удается найти запись "
                                 "группы %1 в домене")
                                  .arg(group, getDomainName()));
        throw DVException(outputText(result));
    });
}

void removeUserFromPolicyGroupAD(const QString& user, const QString& adminUser, const QString& adminPassword)
{
    const QString name = accountPart(user);
    // A failed kinit is tolerated because adcli receives the password itself.
    kinitAdmin(adminUser, adminPassword, false);
    // Both groups are tried whatever the user's present policy is. A non-zero exit, such as for a
    // user who is not a member, does not stop the loop; a time-out does.
    for (int policy : { int(GlobalVals::PasswordOnlyPolicy), int(GlobalVals::PinOnlyPolicy) })
        runCommandWithStdin(adcliCommand("remove-member", groupOf(networkPolicyGroups(), policy), name, adminUser),
                            adminPassword);
}

void addUserToPolicyGroupIPA(const QString& user, int policy, const QString& adminUser, const QString& adminPassword)
{
    const QString name = accountPart(user);
    // Has to succeed before the loop; one ticket serves both group additions.
    kinitAdmin(adminUser, adminPassword, true);
    forEachGroupOfPolicy(policy, [&](int single) {
        const ProcessResult result =
            runShell(ipaCommand("group-add-member", groupOf(networkPolicyGroups(), single), name));
        if (!result.succeeded())
            throw DVException(outputText(result));
        logPolicySet(user);
    });
}

void removeUserFromPolicyGroupIPA(const QString& user, const QString& adminUser, const QString& adminPassword)
{
    const QString name = accountPart(user);
    // Throws before any removal when no ticket can be had, so the user's groups are then
    // untouched.
    kinitAdmin(adminUser, adminPassword, true);
    for (int policy : { int(GlobalVals::PasswordOnlyPolicy), int(GlobalVals::PinOnlyPolicy) })
        runCommandWithTimeout(ipaCommand("group-remove-member", groupOf(networkPolicyGroups(), policy), name));
}

void clearUserAuthPolicy(const QString& user, const QString& adminUser, const QString& adminPassword)
{
    // The administrator's name and password are not used for the local kind.
    switch (configuredKind()) {
    case PolicyKind::Local:
        removeUserFromLocalPolicyGroups(user);
        break;
    case PolicyKind::ActiveDirectory:
        removeUserFromPolicyGroupAD(user, adminUser, adminPassword);
        break;
    case PolicyKind::FreeIpa:
        removeUserFromPolicyGroupIPA(user, adminUser, adminPassword);
        break;
    }
    log(LogInfo,
        PolicyGroupTexts::tr("Успешная очистка политики для пользователя ") + user + PolicyGroupTexts::tr(" [Успех]"));
}

void setUserAuthPolicy(const QString& user, int policy, const QString& adminUser, const QString& adminPassword)
{
    // sss_cache gets the whole name, domain part included.
    requireAcceptableAccountName(user);
    if (configuredKind() == PolicyKind::Local) {
        // Must be a named object that lives until the return: its constructor refuses a concurrent
        // change before anything is removed, and its destructor completes the policy if either
        // call below throws.
        const PolicyChangeRecord change(user, policy);
        clearUserAuthPolicy(user, adminUser, adminPassword);
        addUserToLocalPolicyGroup(user, policy);
        return;
    }
    // A domain's groups cannot be repaired at the next start without the
    // administrator's password; a signal at least waits for the change.
    const MarkedStep step(std::chrono::milliseconds(GlobalVals::instance()->processTimeoutMsecs()),
                          PolicyGroupTexts::tr("изменение групп политики входа пользователя %1").arg(user));
    // Clearing first drops a group the new policy does not include: going from policy 0 to PIN
    // only must end the password group's membership.
    clearUserAuthPolicy(user, adminUser, adminPassword);
    switch (configuredKind()) {
    // Local accounts have returned above; the case only completes the switch.
    case PolicyKind::Local:
        break;
    case PolicyKind::ActiveDirectory:
        addUserToPolicyGroupAD(user, policy, adminUser, adminPassword);
        break;
    case PolicyKind::FreeIpa:
        addUserToPolicyGroupIPA(user, policy, adminUser, adminPassword);
        break;
    }
    // Comes last, so that SSSD cannot cache the old membership again before the new one is in
    // place.
    refreshSssdCache(user);
}
