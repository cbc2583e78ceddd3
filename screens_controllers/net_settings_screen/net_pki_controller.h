#pragma once

#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <memory>

class CheckedListModel;
struct CertificateInfo;
struct DownloadResult;

// Which certificates of the tokens a list holds.
namespace NetPki {
Q_NAMESPACE
enum CertsType { IssCerts = 0, UserCerts = 1 };
Q_ENUM_NS(CertsType)
} // namespace NetPki

Q_DECLARE_METATYPE(NetPki::CertsType)

// Collects the root certificates of the network PKI set-up from the tokens,
// from files or from a FreeIPA server, and the user certificates of the
// tokens for the chain check. The three lists belong to the GUI start-up.
class NetPkiController : public QObject
{
    Q_OBJECT

public:
    NetPkiController(CheckedListModel* issuerCerts, CheckedListModel* userCerts, CheckedListModel* files,
                     QObject* parent = nullptr);

    Q_INVOKABLE void fillCertsModelFromTokens(NetPki::CertsType type);
    // The checked CA certificates, PEM, in row order.
    Q_INVOKABLE QVariant getPemDataFromCheckedCerts();
    // PEM bytes of a user certificate; invalid for a row outside the list.
    Q_INVOKABLE QVariant getUserCert(int row);
    Q_INVOKABLE void addFiles(QList<QUrl> urls);
    // The certificates of the checked files; invalid when any file could not
    // be read, so that a set-up never runs on part of the chosen roots.
    Q_INVOKABLE QVariant getPemDataFromCheckedFiles();
    // The CA certificate the FreeIPA server publishes; invalid on failure.
    // The download runs on a pool thread while this thread keeps
    // processing its events, and ends at the download deadline at the latest.
    Q_INVOKABLE QVariant getPemDataFromServer(QString server);
    // Stops the download under way, if any; getPemDataFromServer() then
    // reports it as cancelled.
    Q_INVOKABLE void cancelDownload();
    // Whether the address is plain http, whose answer anyone on the way can
    // replace: the screen asks before such a certificate becomes a root.
    Q_INVOKABLE bool isPlainHttp(const QString& server) const;

    // More certificates than any CA chain holds: the answer is refused.
    static constexpr int kMaxServerRoots = 16;
    // Tests shorten the download's deadline (DownloadBounds::kDeadlineMsecs).
    void setDownloadDeadlineMsecs(int msecs) { m_downloadDeadlineMsecs = msecs; }

signals:
    void error(QString msg);

private:
    void loadCertsFromToken(int slotId, NetPki::CertsType type);
    void appendCertificate(CheckedListModel& list, const CertificateInfo& certificate);
    // Files of the URLs worth testing: local regular files not listed yet.
    QStringList newLocalFiles(const QList<QUrl>& urls) const;
    // PEM certificates of the files; invalid after reporting any unreadable one.
    QVariant pemDataFromFiles(const QStringList& paths);
    DownloadResult downloadInPool(const QString& url, const QString& filePath);

    CheckedListModel* m_issuerCerts;
    CheckedListModel* m_userCerts;
    CheckedListModel* m_files;
    int m_downloadDeadlineMsecs;
    // The cancel flag of the download under way; null when none runs.
    std::shared_ptr<std::atomic_bool> m_cancelDownload;
};
