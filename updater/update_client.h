#pragma once

#include "archive_file.h"
#include "frame_reader.h"
#include "installer.h"
#include "os_version.h"
#include "packet.h"

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

class DownloadArea;
class TerminationSignals;

// Whole-answer limits. The silence limit restarts with every byte, so a
// server trickling one byte a minute would hold the client (and the
// configurator's start-up waiting for it) for ever without these.
// The latest version and the list are a few dozen bytes: two minutes allow
// for a link that is barely up.
constexpr int kQueryDeadlineMsecs = 2 * 60 * 1000;
// A distribution of a few hundred megabytes over a link of a megabit per
// second or so.
constexpr int kDownloadDeadlineMsecs = 60 * 60 * 1000;
// The largest archive accepted; a real one is far smaller.
constexpr qint64 kMaxArchiveBytes = 1024LL * 1024 * 1024;

struct ClientSettings {
    QString server;                          // "host" or "host:port"
    OsVersion os = OsVersion::Unknown;       // this system, as the server knows it
    QString downloadBase = QStringLiteral("/tmp");
    int connectMsecs = 30000;                // the wait for the connection to be answered
    int silenceMsecs = 60000;                // a server quiet this long ends the run
    int queryDeadlineMsecs = kQueryDeadlineMsecs;       // the whole answer to a query
    int downloadDeadlineMsecs = kDownloadDeadlineMsecs; // the whole archive
    qint64 maxArchiveBytes = kMaxArchiveBytes;
    UnpackLimits unpackLimits;
};

// One run of the update client: one connection, one request, one result.
// Each public call runs the conversation to its end and returns the exit
// status: 0 after a printed result or a finished installation, 255 after any
// failure, including an answer that does not fit the request, a server that
// misses a deadline, and a termination signal. A connection the server
// closes before the result fails an installation (its outcome is unknown)
// but ends a query with 0 and no result line: there is no version to offer,
// which is no error for the configurator to show.
//
// While a run lasts, SIGTERM, SIGINT and SIGHUP end it through the event
// loop: the install script's process group is ended and the download folder
// removed before the process ends.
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
    void deadlinePassed();
    void terminate(int signalNumber);

private:
    // How the wait for the connection ended.
    enum class ConnectWait { Answered, TimedOut, Ended };

    bool connectToServer();
    ConnectWait waitForConnection();
    bool checkOs();
    int converse(const Packet& request, Packet::Type expected, const QString& sendFailure, int deadlineMsecs);
    void takeMessages();
    void dispatch(const Packet& packet);
    void onError(const PacketError& packet);
    void onLatestVersion(const PacketLatestVersionNumberResponse& packet);
    void onList(const PacketListResponse& packet);
    void onVersionChunk(const PacketVersionResponse& packet);
    bool openDownload();
    void failWrite(const QString& reason);
    void runInstall();
    void sendError(const QString& text);
    // Logs text at error level, writes it to standard error and ends the run
    // with the failure status after dropping the connection.
    void fail(const QString& text);
    void fail(const QString& logText, const QString& errorText);
    void succeed();
    // Logs how many malformed frames were dropped, once, when more were
    // than the reader logged one by one.
    void reportDrops();
    void finish(int status);

    ClientSettings m_settings;
    QTcpSocket m_socket;
    FrameReader m_reader;
    QEventLoop m_loop;
    QTimer m_silence;
    QTimer m_deadline;
    std::unique_ptr<TerminationSignals> m_signals;
    std::unique_ptr<DownloadArea> m_area;
    std::unique_ptr<ArchiveFile> m_download;
    Installer* m_installer = nullptr; // while the installation runs
    QString m_terminatedText;         // set by a signal during the installation
    Packet::Type m_expected = Packet::Error;
    bool m_finished = false;
    bool m_installing = false;
    bool m_dropsReported = false;
    int m_status = kFailure;
};
