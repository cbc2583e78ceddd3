/*
 * Turns on local logon without PKI through enableLocalNoPkiAuth; a refusal ends the chain with
 * status 2 before the next executor runs.
 */
#include "local_nopki_executor.h"

#include "logger.h"
#include "pamcfg.h"

LocalNoPkiExecutor::LocalNoPkiExecutor(QTextStream* stream) : m_stream(stream) {}

void LocalNoPkiExecutor::execute()
{
    log(LogInfo, tr("Удаленная установка локальной аутентификации без PKI [Начало]"));
    if (!enableLocalNoPkiAuth())
        endChain(2);
    log(LogInfo, tr("Удаленная установка локальной аутентификации без PKI [Успех]"));
    executeNext();
}
