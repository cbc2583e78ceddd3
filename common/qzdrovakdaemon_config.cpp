/*
 * Reads and writes the logon daemon's plain JSON settings and decides when the daemon must
 * restart. The constructor loads what it can, and the getters fill gaps by storing a default and
 * saving at once. Setters change memory only; the action setters also raise the restart flag in
 * GlobalVals. finishDaemonSettings() ties this together at the end of the wizard: compare, save,
 * then restart if the flag is set.
 */
#include "qzdrovakdaemon_config.h"

#include "atomic_file.h"
#include "commondata.h"
#include "global_vals.h"
#include "logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace {

const char kActionKey[] = "actionOnTokenDisabled";
const char kRemoteActionKey[] = "actionOnTokenDisabledRemote";
const char kTimeoutKey[] = "maxProcWaitForFinishedMsecs";
const char kDaemonService[] = "qzdrovakd";
constexpr mode_t kNewFileMode = 0644;

bool isIntegral(double number)
{
    return std::floor(number) == number;
}

// A whole number of milliseconds that a wait can use. A fractional one is
// left in the file and read as the default.
bool isUsableTimeout(const QJsonValue& value)
{
    // The number must be a JSON number: the string "5000" is refused and replaced by the default.
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // So 1500.5 passes, while 0, -5 and 2147483648 do not. The upper bound is there because the
    // value is read back as an int.
    return !isIntegral(number) || (number > 0 && number <= std::numeric_limits<int>::max());
}

} // namespace

QzdrovakDaemonConfig::QzdrovakDaemonConfig(const QString& path)
    : QzConfig(path)
{
    // Nothing is written at this point; the file appears with the first getter that repairs a
    // value, or with save().
    if (!QFileInfo::exists(path)) {
        log(LogError, tr("Не найден файл конфигурации ") + path);
        return;
    }
    // A file that cannot be read or holds no JSON object is read as an empty
    // object: the getters then write their defaults back, so the daemon gets
    // a usable file again instead of one that every later save would leave.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log(LogError, tr("Не удалось открыть файл конфигурации ") + path);
        return;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        log(LogWarning, tr("Некорректный формат файла конфигурации ") + path);
        return;
    }
    object = document.object();
}

void QzdrovakDaemonConfig::repair(const QString& key, const QJsonValue& value)
{
    // The value is set in memory first, so the getter has a usable value even when the save fails.
    object[key] = value;
    save();
}

int QzdrovakDaemonConfig::readAction(const QString& key, int defaultValue, int minValue, int maxValue)
{
    const QString defaultText = QString::number(defaultValue);
    // No return here: the default just stored goes through the same parsing and range check as a
    // value from the file.
    if (!object.contains(key))
        repair(key, defaultText);
    // Text that is not a number reads as 0, like a JSON value that is no string.
    const int value = object.value(key).toString().toInt();
    // Both ends are included. Actions are stored as text, so "2" reads as 2, but a bare JSON 2
    // reads as 0 and is then judged as 0.
    if (value >= minValue && value <= maxValue)
        return value;
    repair(key, defaultText);
    return defaultValue;
}

int QzdrovakDaemonConfig::actionOnTokenDisabled()
{
    return readAction(QLatin1String(kActionKey), EjectTokenActions::Undefined, EjectTokenActions::Undefined, EjectTokenActions::DoPoweroff);
}

int QzdrovakDaemonConfig::actionOnTokenDisabledRemote()
{
    // The default here is the upper end of the range, unlike the local action, whose default is
    // the lower end.
    return readAction(QLatin1String(kRemoteActionKey), EjectTokenActionsRemote::RemoteDoCloseRemoteSession,
                      EjectTokenActionsRemote::RemoteDoNothing, EjectTokenActionsRemote::RemoteDoCloseRemoteSession);
}

int QzdrovakDaemonConfig::maxProcWaitForFinishedMsecs()
{
    const QString key = QLatin1String(kTimeoutKey);
    if (!object.contains(key)) {
        repair(key, kDefaultProcessTimeoutMsecs);
    } else if (!isUsableTimeout(object.value(key))) {
        log(LogWarning, tr("Некорректное значение параметра %1. Будет использовано значение по умолчанию.").arg(key));
        repair(key, kDefaultProcessTimeoutMsecs);
    }
    // A fractional value such as 1500.5 is not an int, so toInt() returns the default while the
    // file keeps what it had.
    return object.value(key).toInt(kDefaultProcessTimeoutMsecs);
}

void QzdrovakDaemonConfig::storeAction(const QString& key, int action, const char* changedMessage)
{
    // Stored as text because readAction() reads the value through toString().
    const QString text = QString::number(action);
    // Must be compared before the assignment below. An absent key reads as empty text and so
    // counts as changed.
    const bool changed = object.value(key).toString() != text;
    object[key] = text;
    if (!changed)
        return;
    // finishDaemonSettings() reads this flag later; nothing is saved or restarted here.
    GlobalVals::instance()->setDaemonRestartNeeded(true);
    log(LogInfo, tr(changedMessage).arg(action));
}

void QzdrovakDaemonConfig::setActionOnTokenDisabled(int action)
{
    // The message reaches tr() as a variable, which the translation tools cannot collect, so the
    // literal is marked here under the class's context.
    storeAction(QLatin1String(kActionKey), action,
                QT_TRANSLATE_NOOP("QzdrovakDaemonConfig", "Настройка действия при извлечении токена изменена на %1. Потребуется перезапуск демона."));
}

void QzdrovakDaemonConfig::setActionOnTokenDisabledRemote(int action)
{
    storeAction(QLatin1String(kRemoteActionKey), action,
                QT_TRANSLATE_NOOP("QzdrovakDaemonConfig",
                                  "Настройка действия для удаленного доступа при извлечении токена изменена на %1. Потребуется перезапуск демона."));
}

void QzdrovakDaemonConfig::setMaxProcWaitForFinishedMsecs(int msecs)
{
    // Stored as a number, unlike the actions, since isUsableTimeout() refuses text. It does not
    // raise the restart flag.
    object[QLatin1String(kTimeoutKey)] = msecs;
}

CommandResult QzdrovakDaemonConfig::restartDaemon()
{
    const CommandResult result = runSystemctl({ QStringLiteral("restart"), QLatin1String(kDaemonService) });
    log(LogInfo, tr("Перезапуск службы ") + QLatin1String(kDaemonService));
    if (!result.succeeded())
        log(LogError, result.output);
    return result;
}

bool QzdrovakDaemonConfig::save()
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    AtomicWriteOptions options;
    options.newFileMode = kNewFileMode;
    QString error;
    // The whole object is written, so keys this class does not know survive if they were loaded.
    if (!writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Indented), options, &error)) {
        log(LogError, tr("Не удалось открыть файл конфигурации ") + path);
        log(LogError, error);
        return false;
    }
    log(LogInfo, tr("Запись файла конфигурации ") + path + tr(" [Успех]"));
    return true;
}

bool finishDaemonSettings(QzdrovakDaemonConfig& config, int localBefore, int remoteBefore,
                          const std::function<void()>& restart)
{
    // These getters may themselves repair and save the file. When the local action differs, the
    // remote getter is not called.
    const bool changed = config.actionOnTokenDisabled() != localBefore
        || config.actionOnTokenDisabledRemote() != remoteBefore;
    if (changed) {
        // The save comes before the restart because the daemon takes its settings from the file.
        if (!config.save()) {
            log(LogError, QzdrovakDaemonConfig::tr("Настройка действия при извлечении токена не сохранена в файл %1. Демон не перезапущен.")
                              .arg(config.filePath()));
            return false;
        }
        GlobalVals::instance()->setDaemonRestartNeeded(true);
        log(LogInfo, QzdrovakDaemonConfig::tr("Настройка действия при извлечении токена была изменена. Потребуется перезапуск демона."));
    }
    // The flag may already be set by storeAction(), so a restart can follow even when both actions
    // equal their earlier values, for example after 1 was changed to 2 and back to 1.
    if (GlobalVals::instance()->daemonRestartNeeded()) {
        log(LogInfo, QzdrovakDaemonConfig::tr("Требуется перезапуск демона"));
        restart();
    }
    // True means that no save failed; the outcome of restart is not seen here.
    return true;
}
