#pragma once

#include "frame_reader.h"
#include "os_version.h"
#include "packet.h"

#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

class DownloadArea;

struct ClientSettings {
    QString server;                          // "host" or "host:port"
    OsVersion os = OsVersion::Unknown;       // this system, as the server knows it
    QString downloadBase = QStringLiteral("/tmp");
    int silenceMsecs = 60000;                // a server quiet this long ends the run
};

// One run of the update client: one connection, one request, one result.
// Each public call runs the conversation to its end and returns the exit
// status: 0 after a printed result or a finished installation, 255 after any
// failure, including a connection that closed before the result and an
// answer that does not fit the request.
class Client : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFailure = 255;
    static constexpr quint16 kDefaultPort = 13131;

    explicit Client(ClientSettings settings, QObject* parent = nullptr);
    ~Client() override;

    int getLastVersion();
    int list();
    int install(const QString& versionText);

private slots:
    void readyRead();
    void disconnected();
    void silenceExpired();

private:
    bool connectToServer();
    bool checkOs();
    int converse(const Packet& request, Packet::Type expected, const QString& sendFailure);
    void takeMessages();
    void dispatch(const Packet& packet);
    void onError(const PacketError& packet);
    void onLatestVersion(const PacketLatestVersionNumberResponse& packet);
    void onList(const PacketListResponse& packet);
    void onVersionChunk(const PacketVersionResponse& packet);
    bool openDownload();
    void runInstall();
    void sendError(const QString& text);
    // Logs text at error level, writes it to standard error and ends the run
    // with the failure status after dropping the connection.
    void fail(const QString& text);
    void fail(const QString& logText, const QString& errorText);
    void succeed();
    void finish(int status);

    ClientSettings m_settings;
    QTcpSocket m_socket;
    FrameReader m_reader;
    QEventLoop m_loop;
    QTimer m_silence;
    std::unique_ptr<DownloadArea> m_area;
    QFile m_download;
    Packet::Type m_expected = Packet::Error;
    bool m_finished = false;
    bool m_installing = false;
    int m_status = kFailure;
};
