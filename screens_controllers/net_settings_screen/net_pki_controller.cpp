/*
 * Gathers certificates as PEM from three sources: tokens, local files and a server. Token
 * certificates and file paths first go into checked lists, and the getters later turn the checked
 * rows into PEM; a server's answer skips the lists and is returned directly. Files and downloads
 * share pemDataFromFiles(), so both fail as a whole when a certificate cannot be read. Long work
 * keeps the interface alive, either by processing events between steps or by running on a pool
 * thread, so other calls can arrive before a method has returned.
 */
#include "net_pki_controller.h"

#include "busy_events.h"
#include "cert_info.h"
#include "checked_list_model.h"
#include "commondata.h"
#include "dvexception.h"
#include "global_vals.h"
#include "logger.h"
#include "netinstaller.h"
#include "pool_task.h"
#include "token.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// Detects the format first, since a single certificate, DER or PEM, still has to be accepted by
// openCertificateFile() in that format. A file of an unrecognised format is refused.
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
    : QObject(parent)
    , m_issuerCerts(issuerCerts)
    , m_userCerts(userCerts)
    , m_files(files)
    , m_downloadDeadlineMsecs(DownloadBounds::kDeadlineMsecs)
{
}

void NetPkiController::fillCertsModelFromTokens(NetPki::CertsType type)
{
    // The list is cleared before the tokens are read, so a failure leaves it empty or partly
    // filled but never showing certificates of an earlier run.
    processEventsWhileBusy();
    (type == NetPki::IssCerts ? m_issuerCerts : m_userCerts)->clear();
    try {
        log(LogInfo, QStringLiteral("NetPkiController: Получение списка токенов [Начало]"));
        const QMap<int, TokenInfo> tokens = Token::listTokens();
        // Refreshes the token list shared through GlobalVals as well, not just the certificate
        // list of this screen.
        GlobalVals::instance()->setTokens(tokens);
        log(LogInfo, QStringLiteral("NetPkiController: Получение списка токенов [Успех]"));
        log(LogInfo, QStringLiteral("NetPkiController: Получение списка сертификатов CA для всех токенов [Начало]"));
        for (const TokenInfo& token : tokens) {
            processEventsWhileBusy();
            loadCertsFromToken(token.slotId, type);
        }
        log(LogInfo, QStringLiteral("NetPkiController: Получение списка сертификатов CA для всех токенов [Успех]"));
    } catch (const DVException& e) {
        // Reached when listing the tokens fails; a DVException from a single token is caught in
        // loadCertsFromToken(), so the loop goes on to the next one.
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
            processEventsWhileBusy();
            // Comparing the two flags serves both lists: CA certificates pass for IssCerts, and
            // the others pass for UserCerts.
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
    // Starts unchecked, so a token certificate is used only after someone picks it; addFiles()
    // does the opposite, as its files were chosen by hand. The stored PEM is what the getters
    // return later.
    list.append(false, name, pem);
}

QVariant NetPkiController::getPemDataFromCheckedCerts()
{
    QByteArrayList pems;
    for (const QVariant& value : m_issuerCerts->checkedValues())
        pems << value.toByteArray();
    // With nothing checked this is a valid variant holding an empty list, unlike the invalid
    // variant that the file and server getters return on failure.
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
        // The absolute path is the key for both duplicate checks: against this call's own paths
        // and against the rows already listed. Symbolic links are not resolved, so a link and its
        // target count as two files.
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
    // Sorts the candidates before anything is reported or added, so one message names all refused
    // files. Of three files with one refused, two rows are added and one error is emitted.
    for (const QString& path : candidates) {
        processEventsWhileBusy();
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
    // A single error text discards the certificates that were read, so callers get all of them or
    // none.
    if (!errorText.isEmpty()) {
        emit error(errorText);
        return {};
    }
    // getPemDataFromServer() takes the list out again as a QByteArrayList, so the wrapped type
    // must stay the same.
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
    // Qt adds a unique suffix to this name when the file is opened, so fileName() is usable only
    // after open().
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/ca.cer"));
    if (!file.open()) {
        emit error(tr("Не удалось создать временный файл для загрузки файла с сервера"));
        return {};
    }
    // Closing keeps the file on disk, so the download can write to it by name. It is deleted when
    // this method returns, after its contents have been read.
    file.close();
    // The address is used as typed: the administrator chose the scheme.
    const DownloadResult downloaded = downloadInPool(QStringLiteral("%1/ipa/config/ca.crt").arg(server), file.fileName());
    if (downloaded.code != 0) {
        emit error(tr("Ошибка в процессе загрузки файла с сервера.") + QStringLiteral("\n\n") + downloaded.message);
        return {};
    }
    const QVariant roots = pemDataFromFiles({file.fileName()});
    // When the file could not be read, roots is invalid and counts as 0; it passes the limit and
    // is returned as invalid, its error already reported.
    const int count = roots.value<QByteArrayList>().size();
    // 16 certificates are accepted and 17 refuse the whole answer, rather than cutting it down to
    // the first 16.
    if (count > kMaxServerRoots) {
        emit error(tr("Сервер прислал %1 сертификатов, а цепочка центра сертификации содержит не больше %2. "
                      "Корневые сертификаты не приняты.")
                       .arg(count)
                       .arg(kMaxServerRoots));
        return {};
    }
    return roots;
}

DownloadResult NetPkiController::downloadInPool(const QString& url, const QString& filePath)
{
    DownloadLimits limits;
    limits.deadlineMsecs = m_downloadDeadlineMsecs;
    // The flag has two owners, this object for cancelDownload() and the task for its own lifetime,
    // so the raw pointer put into the limits stays valid while the task runs.
    const auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_cancelDownload = cancelled;
    const DownloadResult result = runPoolTask([url, filePath, limits, cancelled] {
        DownloadLimits bounds = limits;
        bounds.cancelled = cancelled.get();
        return NetInstaller::downloadCertificate(url, filePath, bounds);
    });
    // Events are handled during the wait, so another download may have started and stored its own
    // flag. Resetting without this comparison would leave that one impossible to cancel.
    if (m_cancelDownload == cancelled)
        m_cancelDownload.reset();
    return result;
}

void NetPkiController::cancelDownload()
{
    // Only raises the flag, which is atomic because the pool thread reads it; the waiting call
    // returns once the download has ended.
    if (m_cancelDownload)
        m_cancelDownload->store(true);
}

bool NetPkiController::isPlainHttp(const QString& server) const
{
    // An address typed without a scheme, such as ipa.example.test, has an empty scheme and gives
    // false.
    return QUrl(server.trimmed(), QUrl::TolerantMode).scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
}
