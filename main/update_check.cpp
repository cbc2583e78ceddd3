#include "update_check.h"

#include "logger.h"

#include <QObject>

void checkForUpdates(QzdrovakConfig&)
{
    // This build has no update client interface; saying so beats a silent
    // skip that looks like "no updates found".
    log(LogInfo, QObject::tr("Проверка наличия обновлений недоступна в этой версии программы и пропущена"));
}
