#include "policy_change_record.h"

#include "atomic_file.h"
#include "commondata.h"
#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "policy_groups.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <exception>
#include <pwd.h>
#include <sys/stat.h>

namespace {

// Beside the configurator's other records of what it changed; root's alone,
// like the settings files there. /var/lib would do as well, but an
// administrator looking for what the product left finds it all in one place.
const char kParentDir[] = "/usr/local/etc/qzdrovak";
const char kRecordDir[] = "/usr/local/etc/qzdrovak/policy-changes";
const char kSuffix[] = ".json";
const char kUserKey[] = "user";
const char kPolicyKey[] = "policy";

std::chrono::milliseconds stepTimeout()
{
    return std::chrono::milliseconds(GlobalVals::instance()->processTimeoutMsecs());
}

// One record per account, named by the hexadecimal of its name, which may
// hold any character a file name may not.
QString recordPath(const QString& user)
{
    return QLatin1String(kRecordDir) + QLatin1Char('/') + QString::fromLatin1(user.toUtf8().toHex()) +
           QLatin1String(kSuffix);
}

void makeRecordDir()
{
    if (!QDir().mkpath(QLatin1String(kParentDir)))
        throw DVException(PolicyChangeRecord::tr("Не удалось сохранить запись об изменении групп политики входа: %1")
                              .arg(QLatin1String(kParentDir)));
    if (::mkdir(kRecordDir, 0700) != 0 && errno != EEXIST)
        throw DVException(PolicyChangeRecord::tr("Не удалось сохранить запись об изменении групп политики входа: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(errno))));
}

// The local policy groups an account belongs to under the policy.
QStringList groupsOfPolicy(int policy)
{
    const QMap<int, QString> groups = localPolicyGroups();
    if (policy == GlobalVals::PasswordAndPinPolicy)
        return groups.values();
    return groups.contains(policy) ? QStringList{ groups.value(policy) } : QStringList();
}

// The record's path, its folder made, for a name the record may carry.
QString preparedRecordPath(const QString& user)
{
    requireAcceptableAccountName(user);
    makeRecordDir();
    return recordPath(user);
}

bool accountExists(const QString& user)
{
    return ::getpwnam(user.toUtf8().constData()) != nullptr;
}

// Joins first, so that the account is never in fewer groups than either the
// policy it had or the one being set.
void setLocalPolicy(const QString& user, int policy)
{
    if (policy != GlobalVals::NoPolicy)
        addUserToLocalPolicyGroup(user, policy);
    QStringList others = localPolicyGroups().values();
    for (const QString& group : groupsOfPolicy(policy))
        others.removeAll(group);
    removeUserFromGroup(user, others);
}

void repairOne(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    const QString user = record.value(QLatin1String(kUserKey)).toString();
    const int policy = record.value(QLatin1String(kPolicyKey)).toInt(-1);
    const bool readable = isAcceptableAccountName(user) && policy >= GlobalVals::PasswordAndPinPolicy &&
                          policy <= GlobalVals::NoPolicy && path == recordPath(user);
    if (readable && accountExists(user)) {
        try {
            setLocalPolicy(user, policy);
        } catch (const DVException& e) {
            // Kept: the next start tries again.
            log(LogWarning, PolicyChangeRecord::tr("Не удалось восстановить группы политики входа пользователя %1: %2")
                                .arg(user, e.message));
            return;
        }
        log(LogInfo,
            PolicyChangeRecord::tr("Группы политики входа пользователя %1 восстановлены после прерванного изменения")
                .arg(user));
    } else if (!readable) {
        log(LogWarning, PolicyChangeRecord::tr("Запись об изменении групп политики входа не прочитана: %1").arg(path));
    }
    if (!QFile::remove(path))
        log(LogWarning, PolicyChangeRecord::tr("Не удалось удалить запись об изменении групп политики входа: %1")
                            .arg(path));
}

// A start repairs only what an ended run left: the lock of a change under
// way is held.
void repairUnlessRunning(const QString& path)
{
    try {
        const PolicyChangeLock lock(path);
        if (lock.held())
            repairOne(path);
        else
            log(LogInfo,
                PolicyChangeRecord::tr("Запись об изменении групп политики входа оставлена: изменение ещё идёт (%1)")
                    .arg(path));
    } catch (const DVException& e) {
        // Kept: the next start tries again.
        log(LogWarning, e.message);
    }
}

} // namespace

PolicyChangeRecord::PolicyChangeRecord(const QString& user, int policy)
    : m_step(stepTimeout(), tr("изменение групп политики входа пользователя %1").arg(user)), m_user(user),
      m_path(preparedRecordPath(user)), m_lock(m_path), m_exceptionsAtStart(std::uncaught_exceptions())
{
    // Before anything changes: the other change would take the account out
    // of its groups and put it back under this one, and its record is the
    // only way back after it dies.
    if (!m_lock.held())
        throw DVException(tr("Группы политики входа пользователя %1 сейчас изменяет другое действие конфигуратора. "
                             "Повторите, когда оно завершится.")
                              .arg(user));
    QJsonObject record;
    record.insert(QLatin1String(kUserKey), user);
    record.insert(QLatin1String(kPolicyKey), policy);
    AtomicWriteOptions options;
    options.newFileMode = 0600;
    options.forceMode = true;
    QString error;
    if (!writeFileAtomically(m_path, QJsonDocument(record).toJson(QJsonDocument::Compact), options, &error))
        throw DVException(tr("Не удалось сохранить запись об изменении групп политики входа: %1").arg(error));
}

PolicyChangeRecord::~PolicyChangeRecord()
{
    if (std::uncaught_exceptions() > m_exceptionsAtStart || m_step.wasCut()) {
        try {
            const MarkedStep::Completion completion;
            repairOne(m_path);
        } catch (const std::exception& e) {
            // The record stays: the next start tries again.
            log(LogWarning, tr("Не удалось восстановить группы политики входа пользователя %1: %2")
                                .arg(m_user, QString::fromLocal8Bit(e.what())));
        }
        return;
    }
    if (!QFile::remove(m_path))
        log(LogWarning, tr("Не удалось удалить запись об изменении групп политики входа: %1").arg(m_path));
}

void PolicyChangeRecord::repairInterrupted()
{
    const QDir directory{ QLatin1String(kRecordDir) };
    if (!directory.exists())
        return;
    const MarkedStep step(stepTimeout(), tr("восстановление групп политики входа после прерванного изменения"));
    const QStringList names =
        directory.entryList({ QLatin1String("*") + QLatin1String(kSuffix) }, QDir::Files, QDir::Name);
    for (const QString& name : names)
        repairUnlessRunning(directory.filePath(name));
}
