/*
 * Works out the domain type, records in GlobalVals whether it is Active Directory, then prints the
 * missing network packages and hands on; with neither domain type the chain ends with status 1.
 */
#include "dependencies_executor.h"

#include "global_vals.h"
#include "logger.h"
#include "netutils.h"

#include <QTextStream>

DependenciesExecutor::DependenciesExecutor(QTextStream* stream) : m_stream(stream) {}

void DependenciesExecutor::execute()
{
    switch (detectDomainType()) {
    case ActiveDirectoryDomain:
        GlobalVals::instance()->setIsAD(true);
        break;
    case FreeIpaDomain:
        GlobalVals::instance()->setIsAD(false);
        break;
    default:
        log(LogInfo, tr("Рабочая станция не введена в домен"));
        endChain(1);
    }
    *m_stream << missingNetworkPackages();
    m_stream->flush();
    executeNext();
}
