// What a hostile server costs the root certificate download of the network
// settings screen: for each behaviour of the tests' hostile server (flood,
// trickle, short, stall, loop, chain1000) the wall time of
// NetPkiController::getPemDataFromServer, the peak resident size of this
// process during the call, and what the server saw. Uses the default
// deadline, so a trickle costs the whole of it.
//
//     ca_download_bench [BEHAVIOUR...]     (all of them when none is named)

#include "checked_list_model.h"
#include "net_pki_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kGenerousMsecs = 600000;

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

bool resetPeakRss()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A thousand copies of a small CA certificate, for the "chain1000" behaviour.
bool writeLongChain(const QString& dir)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj", "/CN=R",
                    "-days", "2", "-addext", "basicConstraints=critical,CA:TRUE", "-keyout", dir + "/key.pem", "-out",
                    dir + "/ca.pem" });
    if (!openssl.waitForFinished(kGenerousMsecs) || openssl.exitCode() != 0)
        return false;
    QFile single(dir + "/ca.pem");
    QFile chain(dir + "/chain1000.pem");
    return single.open(QIODevice::ReadOnly) && chain.open(QIODevice::WriteOnly)
        && chain.write(single.readAll().repeated(1000)) > 0;
}

QByteArray serverStats(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    if (!socket.waitForConnected(kGenerousMsecs))
        return "?";
    socket.write("GET /stats HTTP/1.0\r\n\r\n");
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(kGenerousMsecs))
        answer += socket.readAll();
    answer += socket.readAll();
    return answer.mid(answer.indexOf("\r\n\r\n") + 4).trimmed().replace('\n', ", ");
}

void measure(const QString& behaviour, int port)
{
    CheckedListModel issuers, users, files;
    NetPkiController controller(&issuers, &users, &files);
    QString error;
    QObject::connect(&controller, &NetPkiController::error, [&](const QString& text) { error = text; });
    const QString path = behaviour == QLatin1String("chain1000") ? QStringLiteral("file/chain1000.pem") : behaviour;
    resetPeakRss();
    const qint64 before = peakRssKiB();
    QElapsedTimer clock;
    clock.start();
    const QVariant roots = controller.getPemDataFromServer(QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path));
    const qint64 elapsed = clock.elapsed();
    const qint64 peak = peakRssKiB();
    std::printf("%-10s %8lld ms  peak RSS %7lld KiB (at start %lld)  roots %s  server: %s\n    error: %s\n",
                qPrintable(behaviour), elapsed, peak, before,
                roots.isValid() ? qPrintable(QString::number(roots.value<QByteArrayList>().size())) : "none",
                serverStats(port).constData(), qPrintable(error.replace('\n', ' ')));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList behaviours = app.arguments().mid(1);
    if (behaviours.isEmpty())
        behaviours = QStringList { "flood", "trickle", "short", "stall", "loop", "chain1000" };
    QTemporaryDir dir;
    if (!writeLongChain(dir.path())) {
        std::fprintf(stderr, "openssl could not make the test certificate\n");
        return 1;
    }
    for (const QString& behaviour : behaviours) {
        // A server per behaviour, so its counters are the behaviour's own.
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(DV_HOSTILE_SERVER), dir.path() });
        while (!server.canReadLine() && server.waitForReadyRead(kGenerousMsecs)) {
        }
        const QByteArray line = server.readLine().trimmed();
        if (!line.startsWith("port ")) {
            std::fprintf(stderr, "the hostile server did not start\n");
            return 1;
        }
        measure(behaviour, line.mid(5).toInt());
        server.kill();
        server.waitForFinished(kGenerousMsecs);
    }
    return 0;
}
