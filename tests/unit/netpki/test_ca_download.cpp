// The root certificate download against a server that floods, trickles,
// stalls, lies about its length, redirects in a circle or answers with a
// thousand certificates: a Python server of the tests' own on the loopback,
// in a process of its own, so nothing of the server runs on the thread
// under test.
#include "checked_list_model.h"
#include "net_pki_controller.h"
#include "netutils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

constexpr int kGenerousMsecs = 120000;

// The hostile server: started on a free loopback port, killed at the end.
class HostileServer
{
public:
    explicit HostileServer(const QString& servedDir = QString())
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments { QStringLiteral(DV_HOSTILE_SERVER) };
        if (!servedDir.isEmpty())
            arguments << servedDir;
        m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
        while (!m_process.canReadLine() && m_process.waitForReadyRead(kGenerousMsecs)) {
        }
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("port "))
            m_port = line.mid(5).toInt();
    }
    ~HostileServer()
    {
        m_process.kill();
        m_process.waitForFinished(kGenerousMsecs);
    }
    bool isListening() const { return m_port > 0; }
    QString address(const QString& behaviour) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(behaviour);
    }
    // "request PATH" lines come here as requests arrive.
    QProcess& output() { return m_process; }

    struct Stats {
        int requests = -1;
        qint64 sent = -1;
    };
    // The server's counters once every connection but this one has ended.
    Stats stats() const
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(m_port));
        Stats stats;
        if (!socket.waitForConnected(kGenerousMsecs))
            return stats;
        socket.write("GET /stats HTTP/1.0\r\n\r\n");
        socket.waitForBytesWritten(kGenerousMsecs);
        QByteArray answer;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(kGenerousMsecs))
            answer += socket.readAll();
        answer += socket.readAll();
        const QByteArray body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
        for (const QByteArray& line : body.split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.value(0) == "requests")
                stats.requests = fields.value(1).toInt();
            else if (fields.value(0) == "sent")
                stats.sent = fields.value(1).toLongLong();
        }
        return stats;
    }

private:
    QProcess m_process;
    int m_port = 0;
};

// The process's peak resident size since resetPeakRss(), in KiB.
bool resetPeakRss()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

qint64 peakRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

class CaDownload : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_server.isListening()); }

    QStringList errors() const
    {
        QStringList texts;
        for (const QList<QVariant>& call : m_errors)
            texts << call.first().toString();
        return texts;
    }

    HostileServer m_server;
    CheckedListModel m_issuers;
    CheckedListModel m_users;
    CheckedListModel m_files;
    NetPkiController m_controller { &m_issuers, &m_users, &m_files };
    QSignalSpy m_errors { &m_controller, &NetPkiController::error };
    QTemporaryDir m_dir;
};

// A chunked answer announces no length: the cap holds on what arrives, the
// transfer stops there, nothing is written and memory stays small.
TEST_F(CaDownload, AChunkedFloodStopsAtTheCap)
{
    const QString target = m_dir.filePath(QStringLiteral("ca.crt"));
    const DownloadResult result = downloadToFile(QUrl(m_server.address("flood/ipa/config/ca.crt")), target);
    EXPECT_EQ(result.code, EFBIG) << result.message.toStdString();
    // Stopped with the read that crossed the cap.
    EXPECT_GT(result.received, DownloadBounds::kMaxBytes);
    EXPECT_LE(result.received, DownloadBounds::kMaxBytes + 64 * 1024);
    EXPECT_FALSE(QFileInfo::exists(target));
    // What the server got out is the cap plus what the sockets buffer, not
    // the flood's 256 MiB.
    const HostileServer::Stats served = m_server.stats();
    EXPECT_GT(served.sent, DownloadBounds::kMaxBytes);
    EXPECT_LT(served.sent, 32 * 1024 * 1024);

    ASSERT_TRUE(resetPeakRss());
    EXPECT_FALSE(m_controller.getPemDataFromServer(m_server.address("flood")).isValid());
    EXPECT_LT(peakRssKiB(), 64 * 1024);
    ASSERT_EQ(m_errors.count(), 1);
    EXPECT_TRUE(errors().first().startsWith("Ошибка в процессе загрузки файла с сервера.\n\n"));
    EXPECT_TRUE(errors().first().contains("1024 КиБ")) << errors().first().toStdString();
}

// A server that trickles, stalls or announces more than the cap: the
// download ends by the deadline (or at once, for the announced size) while
// the calling thread keeps running its timers.
TEST_F(CaDownload, SlowOrLyingServersEndByTheDeadlineWithTheCallerAlive)
{
    constexpr int kDeadlineMsecs = 3000;
    m_controller.setDownloadDeadlineMsecs(kDeadlineMsecs);
    const struct {
        const char* behaviour;
        const char* reason;
        bool waitsForDeadline;
    } cases[] = {
        { "trickle", "Сервер не ответил полностью за 3 с", true },
        { "stall", "Сервер не ответил полностью за 3 с", true },
        { "short", "Ответ сервера больше 1024 КиБ", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        m_errors.clear();
        int ticks = 0;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(m_controller.getPemDataFromServer(m_server.address(QLatin1String(c.behaviour))).isValid());
        const qint64 elapsed = clock.elapsed();
        timer.stop();
        ASSERT_EQ(m_errors.count(), 1);
        EXPECT_TRUE(errors().first().endsWith(QString::fromUtf8(c.reason))) << errors().first().toStdString();
        if (c.waitsForDeadline) {
            EXPECT_GE(elapsed, kDeadlineMsecs);
            // The GUI thread ran its timers all along.
            EXPECT_GE(ticks, 3);
        }
        // Far below the command time-out of 300 s that the download once
        // waited out.
        EXPECT_LT(elapsed, kDeadlineMsecs + 60000);
    }
}

TEST_F(CaDownload, ADownloadUnderWayCanBeCancelled)
{
    m_controller.setDownloadDeadlineMsecs(kGenerousMsecs);
    bool cancelled = false;
    QObject::connect(&m_server.output(), &QProcess::readyReadStandardOutput, [&] {
        if (m_server.output().readAll().contains("request /stall/")) {
            m_controller.cancelDownload();
            cancelled = true;
        }
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(m_controller.getPemDataFromServer(m_server.address("stall")).isValid());
    EXPECT_TRUE(cancelled);
    EXPECT_LT(clock.elapsed(), kGenerousMsecs / 2);
    EXPECT_EQ(errors(), QStringList { "Ошибка в процессе загрузки файла с сервера.\n\nЗагрузка отменена" });
    // Nothing left to cancel: a later download is not affected.
    m_controller.cancelDownload();
    EXPECT_EQ(m_server.stats().requests, 1);
}

TEST_F(CaDownload, ARedirectLoopEndsAfterTheLastAllowedHop)
{
    const QString target = m_dir.filePath(QStringLiteral("ca.crt"));
    const DownloadResult result = downloadToFile(QUrl(m_server.address("loop/ipa/config/ca.crt")), target);
    EXPECT_EQ(result.code, ELOOP);
    EXPECT_EQ(result.requests, DownloadBounds::kMaxRedirects + 1);
    EXPECT_FALSE(QFileInfo::exists(target)) << "no 3xx body is saved";
    EXPECT_EQ(m_server.stats().requests, DownloadBounds::kMaxRedirects + 1);

    EXPECT_FALSE(m_controller.getPemDataFromServer(m_server.address("loop")).isValid());
    ASSERT_EQ(m_errors.count(), 1);
    EXPECT_TRUE(errors().first().contains(QStringLiteral("Слишком много перенаправлений (больше %1)")
                                              .arg(DownloadBounds::kMaxRedirects)))
        << errors().first().toStdString();
    EXPECT_EQ(m_server.stats().requests, 2 * (DownloadBounds::kMaxRedirects + 1));
}

// A small CA certificate of a new key, as PEM; empty when openssl fails.
QByteArray makeCaPem(const QTemporaryDir& dir)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj",
                    "/CN=R", "-days", "2", "-addext", "basicConstraints=critical,CA:TRUE", "-keyout", dir.filePath("key.pem"),
                    "-out", dir.filePath("ca.pem") });
    if (!openssl.waitForFinished(kGenerousMsecs) || openssl.exitCode() != 0) {
        ADD_FAILURE() << openssl.readAllStandardError().constData();
        return {};
    }
    QFile single(dir.filePath("ca.pem"));
    return single.open(QIODevice::ReadOnly) ? single.readAll() : QByteArray();
}

// A small CA certificate, repeated: an answer with as many certificates as a
// chain holds is taken, a thousand are refused with the count.
TEST(CaDownloadChain, AThousandCertificatesAreNoChain)
{
    QTemporaryDir dir;
    const QByteArray pem = makeCaPem(dir);
    ASSERT_FALSE(pem.isEmpty());
    for (const int count : { NetPkiController::kMaxServerRoots, 1000 }) {
        QFile chain(dir.filePath(QStringLiteral("chain%1.pem").arg(count)));
        ASSERT_TRUE(chain.open(QIODevice::WriteOnly));
        ASSERT_EQ(chain.write(pem.repeated(count)), pem.size() * count);
    }
    ASSERT_LT(pem.size() * 1000, DownloadBounds::kMaxBytes) << "within the size cap: the count alone decides";

    HostileServer server(dir.path());
    ASSERT_TRUE(server.isListening());
    CheckedListModel issuers, users, files;
    NetPkiController controller(&issuers, &users, &files);
    QSignalSpy errors(&controller, &NetPkiController::error);
    const QString fullChain = server.address(QStringLiteral("file/chain%1.pem").arg(NetPkiController::kMaxServerRoots));
    EXPECT_EQ(controller.getPemDataFromServer(fullChain).value<QByteArrayList>().size(), NetPkiController::kMaxServerRoots);
    EXPECT_EQ(errors.count(), 0);

    EXPECT_FALSE(controller.getPemDataFromServer(server.address("file/chain1000.pem")).isValid());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toString(),
              QStringLiteral("Сервер прислал 1000 сертификатов, а цепочка центра сертификации содержит не больше %1. "
                             "Корневые сертификаты не приняты.")
                  .arg(NetPkiController::kMaxServerRoots));
}

// Certificate markers around something else after a real root: the answer is
// refused with the block's number, not taken as a chain of two roots.
TEST(CaDownloadChain, AnAnswerWithABlockThatIsNoCertificateIsRefused)
{
    QTemporaryDir dir;
    const QByteArray pem = makeCaPem(dir);
    ASSERT_FALSE(pem.isEmpty());
    QFile answer(dir.filePath(QStringLiteral("root_and_garbage.pem")));
    ASSERT_TRUE(answer.open(QIODevice::WriteOnly));
    const QByteArray garbage("-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n-----END CERTIFICATE-----\n");
    ASSERT_EQ(answer.write(pem + garbage), pem.size() + garbage.size());
    answer.close();

    HostileServer server(dir.path());
    ASSERT_TRUE(server.isListening());
    CheckedListModel issuers, users, files;
    NetPkiController controller(&issuers, &users, &files);
    QSignalSpy errors(&controller, &NetPkiController::error);
    EXPECT_FALSE(controller.getPemDataFromServer(server.address(QStringLiteral("file/root_and_garbage.pem"))).isValid());
    ASSERT_EQ(errors.count(), 1);
    const QString text = errors.first().first().toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Блок 2 файла ")) && text.endsWith(QStringLiteral(" не является сертификатом")))
        << text.toStdString();
}

} // namespace
