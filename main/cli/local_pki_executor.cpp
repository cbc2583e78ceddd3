/*
 * Binds one token certificate to a local account, then switches the machine to certificate logon.
 * The binding comes first because the set-up that follows checks the bound certificates. A token
 * library that does not start, a failed binding or a refused set-up ends the chain with status 2.
 */
#include "local_pki_executor.h"

#include "bound_cert_writer.h"
#include "cert_info.h"
#include "configuration_controller.h"
#include "dvexception.h"
#include "logger.h"
#include "token.h"
#include "token_library_session.h"

LocalPkiExecutor::LocalPkiExecutor(QTextStream* stream, const QString& userName, const QString& certId)
    : m_stream(stream), m_userName(userName), m_certId(certId)
{
}

void LocalPkiExecutor::execute()
{
    log(LogInfo, tr("Удаленная установка локальной аутентификации с PKI [Начало]"));
    {
        // Lives only in this block, so the library session is closed before the controller below
        // starts its own work.
        const TokenLibrarySession library;
        if (!library.isInitialised()) {
            printLine(m_stream, QStringLiteral("\n") + library.failureText());
            endChain(2);
        }
        try {
            bindCertificateToUser(m_userName, m_certId);
        } catch (const DVException&) {
            endChain(2);
        }
    }
    // The wizard's set-up, which refreshes the bound-certificate cache the
    // certificate module checks before switching the PAM stack.
    ConfigurationController controller(nullptr, nullptr);
    if (!controller.enablePkiAuth())
        endChain(2);
    log(LogInfo, tr("Удаленная установка локальной аутентификации с PKI [Успех]"));
    executeNext();
}

void LocalPkiExecutor::bindCertificateToUser(const QString& userName, const QString& certId)
{
    const BoundCertWriter writer(userName);
    const QByteArray idBytes = QByteArray::fromHex(certId.toLatin1());
    // The lookup key is the decoded identifier cut at its first zero byte: "61620063" gives "ab".
    // The writer still receives the full hexadecimal text.
    const QString wantedId = QString::fromUtf8(idBytes.left(idBytes.indexOf('\0') < 0 ? idBytes.size() : idBytes.indexOf('\0')));
    const QByteArray der = findCertificate(wantedId);
    if (der.isEmpty())
        throw DVException(tr("Не удалось найти выбранный сертификат на токене, certId:") + certId);
    writer.bind(der, certId);
}

QByteArray LocalPkiExecutor::findCertificate(const QString& wantedId)
{
    const QMap<int, TokenInfo> tokens = Token::listTokens();
    // The map is walked in ascending key order, so with the same identifier on two tokens the
    // lower key wins.
    for (const TokenInfo& info : tokens) {
        Token token(static_cast<CK_SLOT_ID>(info.slotId));
        const QMap<QString, CertificateInfo> certificates = token.listCertificates();
        const auto found = certificates.constFind(wantedId);
        if (found != certificates.cend())
            return found->raw;
    }
    return QByteArray();
}
