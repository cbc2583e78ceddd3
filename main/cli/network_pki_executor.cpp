/*
 * Sets up domain certificate logon from root certificate files. The preconditions are checked
 * before anything is installed, and a failure there ends the chain with status 1, while a failed
 * installation ends it with status 2. The provider found in the sssd settings decides the path: it
 * is stored in GlobalVals, and install reads it back to know whether a Kerberos ticket is needed.
 */
#include "network_pki_executor.h"

#include "cert_info.h"
#include "commondata.h"
#include "configuration_controller.h"
#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "netinstaller.h"
#include "systemconfig.h"

#include <QFileInfo>

NetworkPkiExecutor::NetworkPkiExecutor(QTextStream* stream, const QStringList& files, const QString& user,
                                       const QString& password)
    : m_stream(stream), m_files(files), m_user(user), m_password(password)
{
}

void NetworkPkiExecutor::execute()
{
    log(LogInfo, tr("Удаленная установка сетевой аутентификации с PKI [Начало]"));
    checkPreconditions();
    runNetworkPkiInstall();
    log(LogInfo, tr("Удаленная установка сетевой аутентификации с PKI [Успех]"));
    executeNext();
}

QString NetworkPkiExecutor::idProvider(const QString& domain)
{
    const SystemConfig config(sssdConfPath(), '#');
    const QString wanted = QStringLiteral("domain/") + domain;
    for (const QString& name : config.sectionNames()) {
        // Letter case is ignored, so the domain "example.com" also finds the section
        // "domain/EXAMPLE.COM".
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return config.section(name).value(QStringLiteral("id_provider"));
    }
    return QString();
}

void NetworkPkiExecutor::checkPreconditions()
{
    const QString domain = getDomainName();
    const QString provider = domain.isEmpty() ? QString() : idProvider(domain);
    // Empty covers three cases: no domain name, no section for it, or a section without
    // id_provider.
    if (provider.isEmpty()) {
        log(LogInfo, tr("Рабочая станция не введена в домен"));
        endChain(1);
    }
    GlobalVals::instance()->setIsAD(provider == QLatin1String("ad"));
    // Any provider other than exactly "ad" takes this path, and install needs both values to get
    // the ticket.
    if (!GlobalVals::instance()->isAD() && (m_user.isEmpty() || m_password.isEmpty())) {
        log(LogError, tr("Для настройки FreeIPA требуется указать логин и пароль доменного пользователя"));
        endChain(1);
    }
    for (const QString& file : m_files) {
        if (!QFileInfo::exists(file)) {
            log(LogInfo, tr("Файл ") + file + tr(" не найден") + QStringLiteral("\n"));
            endChain(1);
        }
    }
}

void NetworkPkiExecutor::runNetworkPkiInstall()
{
    try {
        install();
    } catch (const DVException&) {
        // A domain user's ticket must not outlive a failed set-up in root's
        // cache either; a failing removal has logged itself.
        try {
            NetInstaller::destroyKerberosTickets();
        } catch (const DVException&) {
        }
        endChain(2);
    }
}

void NetworkPkiExecutor::install()
{
    if (!GlobalVals::instance()->isAD()) {
        NetInstaller::getKerberosTicket(m_user, m_password);
        log(LogInfo, tr("Тикет Kerberos получен успешно."));
    }
    // Declared before the controller because the lambda below writes to it by reference; it first
    // carries the certificate reader's message.
    QString error;
    const QList<QByteArray> certificates = readCertificateOfFormat(m_files, error);
    if (certificates.isEmpty())
        throw DVException(error);
    // The wizard's set-up with the same certificates; no KDC names given.
    ConfigurationController controller(nullptr, nullptr);
    QObject::connect(&controller, &ConfigurationController::error, [&error](const QString& text) { error = text; });
    if (!controller.enableNetworkPkiAuthCommon(certificates, {}))
        throw DVException(error.isEmpty() ? tr("Не удалось настроить сетевую аутентификацию с PKI") : error);
    // Runs on the AD path too, although no ticket was requested there; a DVException from it
    // counts as a failed installation.
    NetInstaller::destroyKerberosTickets();
}
