/*
 * Makes a backup of a changed file and logs where it went, or logs the reason and returns false.
 */
#include "live_copy.h"

#include "logger.h"
#include "systemconfig.h"

#include <QObject>

bool keepLiveCopy(const QString& path)
{
    SystemConfig live(path, '#');
    // No pruning: these copies hold an administrator's work.
    const QString copy = live.backup(0);
    // An empty name means that no copy was made.
    if (copy.isEmpty()) {
        log(LogError, QObject::tr("Не удалось сохранить копию изменённого файла %1 перед восстановлением: %2").arg(path, live.lastError()));
        return false;
    }
    log(LogWarning, QObject::tr("Файл %1 изменён после настройки; его копия сохранена в %2").arg(path, copy));
    return true;
}
