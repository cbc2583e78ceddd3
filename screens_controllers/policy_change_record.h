#pragma once

#include "marked_step.h"
#include "policy_change_lock.h"

#include <QCoreApplication>
#include <QString>

// A change of a local account's policy groups that takes the account out and
// puts it back, with a tool run in between (passwd), leaves it in no group
// when it is cut there: the PAM stacks then skip the token for that user,
// whose generated password lives only on the token, and the user is locked
// out. While the object lives, a termination signal waits for the change to
// end (MarkedStep, bounded by the external-command time-out); and a record of
// the policy being set, written before anything changes, stays on disk until
// the object goes. When the process dies all the same (SIGKILL, a power cut,
// a completion that fails too), the next privileged start of the
// configurator finds the record and puts the account into that policy's
// groups. The record is this change's alone while it runs
// (PolicyChangeLock): a start meanwhile leaves it be, and a second change of
// the same account is refused.
class PolicyChangeRecord
{
    Q_DECLARE_TR_FUNCTIONS(PolicyChangeRecord)

public:
    // The policy the account ends the change with (NoPolicy: no group).
    // Throws DVException when the record cannot be written or another change
    // of the account is under way; nothing has been changed then.
    PolicyChangeRecord(const QString& user, int policy);
    // A change that ends by an exception (a tool that failed or timed out
    // with the account out of its groups), or that a termination signal cut
    // at its time-out, is completed here from the record, which stays for
    // the next start when that fails too.
    ~PolicyChangeRecord();
    PolicyChangeRecord(const PolicyChangeRecord&) = delete;
    PolicyChangeRecord& operator=(const PolicyChangeRecord&) = delete;

    // Sets the policy of every record a dead process left behind (its lock
    // is free; a change under way keeps its record), then drops the record.
    // Itself a marked step that may be cut anywhere: the account joins the
    // policy's groups before it leaves the others, and the record goes
    // last, so a cut repair is done again at the next start. An account that
    // no longer exists has nothing to repair.
    static void repairInterrupted();

private:
    MarkedStep m_step;
    const QString m_user;
    QString m_path;
    const PolicyChangeLock m_lock;
    const int m_exceptionsAtStart;
};
