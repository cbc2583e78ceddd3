#include "net_pki_controller.h"

#include "cert_info.h"
#include "checked_list_model.h"
#include "commondata.h"
#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "netinstaller.h"
#include "token.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

void keepWindowAlive()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool isAuthorityFile(const QString& path)
{
    const int format = readCertificateAnyFormat(path);
    switch (format) {
    case DerCertificate:
    case PemCertificate:
        return openCertificateFile(path, format);
    case DerPkcs7:
    case PemPkcs7:
        // A bundle carries the whole chain; its members are not tested one by one.
        return true;
    default:
        return false;
    }
}

} // namespace

NetPkiController::NetPkiController(CheckedListModel* issuerCerts, CheckedListModel* userCerts, CheckedListModel* files,
                                   QObject* parent)
    : QObject(parent), m_issuerCerts(issuerCerts), m_userCerts(userCerts), m_files(files)
{
}

void NetPkiController::fillCertsModelFromTokens(NetPki::CertsType type)
{
    keepWindowAlive();
    (type == NetPki::IssCerts ? m_issuerCerts : m_userCerts)->clear();
    try {
        log(LogInfo, QStringLiteral("NetPkiController: Получение списка токенов [Начало]"));
        const QMap<int, TokenInfo> tokens = Token::listTokens();
        GlobalVals::instance()->setTokens(tokens);
        log(LogInfo, QStringLiteral("NetPkiController: Получение списка токенов [Успех]"));
        log(LogInfo, QStringLiteral("NetPkiController: Получение списка сертификатов CA для всех токенов [Начало]"));
        for (const TokenInfo& token : tokens) {
            keepWindowAlive();
            loadCertsFromToken(token.slotId, type);
        }
        log(LogInfo, QStringLiteral("NetPkiController: Получение списка сертификатов CA для всех токенов [Успех]"));
    } catch (const DVException& e) {
        emit error(tr("Ошибка в процессе получения списка сертификатов.\n\n") + e.message);
    }
}

void NetPkiController::loadCertsFromToken(int slotId, NetPki::CertsType type)
{
    CheckedListModel& list = type == NetPki::IssCerts ? *m_issuerCerts : *m_userCerts;
    try {
        Token token(static_cast<CK_SLOT_ID>(slotId));
        const QMap<QString, CertificateInfo> certificates = token.listCertificates();
        for (const CertificateInfo& certificate : certificates) {
            keepWindowAlive();
            if (certificate.isCA == (type == NetPki::IssCerts))
                appendCertificate(list, certificate);
        }
    } catch (const DVException& e) {
        // One unreadable token costs only its own certificates.
        log(LogError, QStringLiteral("NetPkiController::loadCertsFromToken(): %1").arg(e.message));
    }
}

void NetPkiController::appendCertificate(CheckedListModel& list, const CertificateInfo& certificate)
{
    const QString subject = certificate.subjectAttribute(dnAttributeNames::commonName);
    const QByteArray pem = derToPem(certificate.raw);
    if (pem.isEmpty()) {
        log(LogWarning, QStringLiteral("Ошибка конвертации сертификата %1").arg(subject));
        return;
    }
    const QString dateFormat = QStringLiteral("dd.MM.yyyy");
    const QString name = QStringLiteral("%1 | %2 | %3 - %4")
                             .arg(subject, certificate.issuerAttribute(dnAttributeNames::commonName),
                                  certificate.notBefore.toString(dateFormat), certificate.notAfter.toString(dateFormat));
    list.append(false, name, pem);
}

QVariant NetPkiController::getPemDataFromCheckedCerts()
{
    QByteArrayList pems;
    for (const QVariant& value : m_issuerCerts->checkedValues())
        pems << value.toByteArray();
    return QVariant::fromValue(pems);
}

QVariant NetPkiController::getUserCert(int row)
{
    return m_userCerts->valueAt(row);
}

QStringList NetPkiController::newLocalFiles(const QList<QUrl>& urls) const
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo file(url.toLocalFile());
        const QString path = file.absoluteFilePath();
        if (!file.exists() || !file.isFile() || paths.contains(path))
            continue;
        if (m_files->findValue(path, CheckedListModel::kValueRole).isValid())
            continue;
        paths << path;
    }
    return paths;
}

void NetPkiController::addFiles(QList<QUrl> urls)
{
    const QStringList candidates = newLocalFiles(urls);
    if (candidates.isEmpty()) {
        emit error(tr("Такие файлы уже добавлены"));
        return;
    }
    QStringList accepted;
    QStringList rejected;
    for (const QString& path : candidates) {
        keepWindowAlive();
        (isAuthorityFile(path) ? accepted : rejected) << path;
    }
    if (!rejected.isEmpty())
        emit error(tr("Следующие файлы не являются сертификатами центра сертификации:\n") +
                   rejected.join(QStringLiteral(" \n")));
    for (const QString& path : accepted)
        m_files->append(true, path, path);
}

QVariant NetPkiController::pemDataFromFiles(const QStringList& paths)
{
    QString errorText;
    const QList<QByteArray> pems = readCertificateOfFormat(paths, errorText);
    if (!errorText.isEmpty()) {
        emit error(errorText);
        return {};
    }
    return QVariant::fromValue(QByteArrayList(pems));
}

QVariant NetPkiController::getPemDataFromCheckedFiles()
{
    QStringList paths;
    for (const QVariant& value : m_files->checkedValues())
        paths << value.toString();
    return pemDataFromFiles(paths);
}

QVariant NetPkiController::getPemDataFromServer(QString server)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/ca.cer"));
    if (!file.open()) {
        emit error(tr("Не удалось создать временный файл для загрузки файла с сервера"));
        return {};
    }
    file.close();
    // The address is used as typed: the administrator chose the scheme.
    if (!NetInstaller::downloadCertificate(QStringLiteral("%1/ipa/config/ca.crt").arg(server), file.fileName())) {
        emit error(tr("Ошибка в процессе загрузки файла с сервера."));
        return {};
    }
    return pemDataFromFiles({file.fileName()});
}

bool NetPkiController::isPlainHttp(const QString& server) const
{
    return QUrl(server.trimmed(), QUrl::TolerantMode).scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
}
