// The update client's conversations with the project's test update server:
// every result, status and failure text, downloads in pieces, and the
// installation with its answer on standard input.
#include "syslog_capture.h"
#include "update_client.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// One test update server on an ephemeral port for one connection.
class TestServer
{
public:
    // Returns once the server has printed its "PORT <number>" line, so port() can be used right
    // after construction. Port 0 on the command line lets the system choose a free port, which is
    // why the number has to be read back. The server's standard error goes straight to the test's
    // own, leaving only standard output to be searched for that line.
    explicit TestServer(const QStringList& arguments, const QString& recordPath)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), QStringList{ QStringLiteral(DV_UPDATE_SERVER), QStringLiteral("--port"),
                                                                QStringLiteral("0"), QStringLiteral("--connections"), QStringLiteral("1"),
                                                                QStringLiteral("--linger"), QStringLiteral("60"),
                                                                QStringLiteral("--record"), recordPath }
                                                        + arguments);
        // Generous limits: a loaded machine starts Python slowly, and only a
        // broken server reaches them.
        QElapsedTimer started;
        started.start();
        // Buffered lines are taken first, because one read may bring several and waitForReadyRead
        // reports only new data. A wait of 10 s without output is no failure while Python still
        // runs, but the loop ends early if the process exits. The total is checked between waits,
        // so it can be overrun by one wait.
        while (started.elapsed() < 120000 && (m_process.canReadLine() || m_process.waitForReadyRead(10000)
                                              || m_process.state() == QProcess::Running)) {
            if (!m_process.canReadLine())
                continue;
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT ")) {
                m_port = line.mid(5).toUShort();
                return;
            }
        }
        // A constructor cannot use the ASSERT macros, which return from the function. The failure
        // is recorded, the object still comes into being with port 0, and the test goes on.
        ADD_FAILURE() << "the test update server did not start";
    }
    // The server ends after its one connection, once the client has closed
    // it (the client is gone by now); waiting for that lets it record
    // whatever the client sent just before it closed.
    ~TestServer()
    {
        // waitForFinished also returns false for a process that had already ended; the kill below
        // then has nothing to do.
        if (m_process.waitForFinished(120000))
            return;
        m_process.kill();
        m_process.waitForFinished();
    }
    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

struct ClientRun {
    // Neither 0 nor 255, the statuses the tests expect, so a call that never set it cannot pass
    // for a result.
    int status = -1;
    QString out;
    QString err;
    QStringList received; // "<type> <hex body>" per frame the server got
};

class UpdateClientTest : public testing::Test
{
protected:
    QString recordPath() const { return m_work.filePath(QStringLiteral("received.txt")); }
    QString downloadBase() const { return m_work.filePath(QStringLiteral("downloads")); }

    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        ASSERT_TRUE(QDir().mkpath(downloadBase()));
    }

    ClientSettings settings(const QString& server) const
    {
        ClientSettings result;
        result.server = server;
        result.os = OsVersion::Astra16;
        result.downloadBase = downloadBase();
        // Long enough for a busy machine; a test of the silence limit lowers it through run's
        // adjust.
        result.silenceMsecs = 10000;
        return result;
    }

    // Runs call on a client of the given settings against a server started
    // with serverArguments (no server when they are null).
    ClientRun run(const std::function<int(Client&)>& call, const QStringList& serverArguments,
            const std::function<void(ClientSettings&)>& adjust = {})
    {
        std::unique_ptr<TestServer> server;
        // The address that stays when no server is started, which happens for an empty list as
        // well as for the word "none". The "nobody listening" case uses it as it is and counts on
        // nothing listening on port 1.
        ClientSettings clientSettings = settings(QStringLiteral("127.0.0.1:1"));
        if (!serverArguments.isEmpty() && serverArguments.first() != QLatin1String("none")) {
            server = std::make_unique<TestServer>(serverArguments, recordPath());
            clientSettings.server = QStringLiteral("127.0.0.1:%1").arg(server->port());
        }
        // Comes after the server's port is filled in, so a test can override any setting, the
        // address included.
        if (adjust)
            adjust(clientSettings);
        ClientRun result;
        SyslogCapture capture;
        CaptureStdout();
        CaptureStderr();
        {
            // The inner block destroys the client before the captured output is collected, so
            // anything it prints while closing is still caught. It also closes the connection,
            // which the server's destructor waits for below.
            Client client(clientSettings);
            result.status = call(client);
        }
        result.out = QString::fromStdString(GetCapturedStdout());
        result.err = QString::fromStdString(GetCapturedStderr());
        // Waits for the server process to end. Only then is the record complete; read earlier, it
        // could lack the client's last frames.
        server.reset();
        QFile record(recordPath());
        if (record.open(QIODevice::ReadOnly))
            result.received = QString::fromLatin1(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A test may call run several times. Without this, a later run that starts no server would
        // pick up the frames of the one before.
        record.remove();
        return result;
    }

    // A gzip tar holding install.sh with the given body, made by the real tar.
    QString makeArchive(const QByteArray& scriptBody)
    {
        // The source folder and the archive have fixed names, so a second call in the same test
        // replaces the first archive.
        const QString source = m_work.filePath(QStringLiteral("source"));
        QDir().mkpath(source);
        QFile script(source + QLatin1String("/install.sh"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + scriptBody);
        script.close();
        // tar stores the mode, so the unpacked script comes out executable.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Bulk so that the archive comes in several pieces.
        QFile bulk(source + QLatin1String("/payload.bin"));
        EXPECT_TRUE(bulk.open(QIODevice::WriteOnly));
        // Random bytes do not compress, so the archive stays larger than 2800 bytes, the fourth
        // 700-byte piece that the installation test looks for. The size must be a multiple of 4,
        // as the buffer is filled as 1000 values of 32 bits.
        QByteArray noise(4000, '\0');
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        bulk.write(noise);
        bulk.close();
        const QString archive = m_work.filePath(QStringLiteral("update.tgz"));
        EXPECT_EQ(QProcess::execute(QStringLiteral("tar"), { QStringLiteral("-czf"), archive, QStringLiteral("-C"), source, QStringLiteral(".") }), 0);
        return archive;
    }

    // Lies beside the download folder, not in it, so it outlives the client's cleaning up and does
    // not upset the checks that the folder is empty.
    QString markerPath() const { return m_work.filePath(QStringLiteral("install-read.txt")); }

    QTemporaryDir m_work;
};

QString lastLine(const QString& text)
{
    // Without trimming, the closing newline would make the last element empty. Empty text still
    // splits into one empty element, so last() is valid.
    return text.trimmed().split(QLatin1Char('\n')).last();
}

int latest(Client& client)
{
    return client.getLastVersion();
}

int listVersions(Client& client)
{
    return client.list();
}

std::function<int(Client&)> install(const QString& version)
{
    // The version is captured by value, since the returned function is called after the argument
    // may be gone.
    return [version](Client& client) { return client.install(version); };
}

TEST_F(UpdateClientTest, LatestVersionIsTheLastLineAndTheRequestNamesOurOs)
{
    const ClientRun result = run(latest, { QStringLiteral("--latest"), QStringLiteral("2.0.2.0") });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(lastLine(result.out), QStringLiteral("2.0.2.0"));
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    // Fatal, because at() below must not be reached with too few frames.
    ASSERT_GE(result.received.size(), 2);
    EXPECT_EQ(result.received.at(0), QStringLiteral("1 0101"));
    EXPECT_EQ(result.received.at(1), QStringLiteral("2 0203"));
}

TEST_F(UpdateClientTest, ListPrintsTheHeaderAndEachVersionOrTheEmptyListText)
{
    const ClientRun two = run(listVersions, { QStringLiteral("--versions"), QStringLiteral("2.0.1.81,2.0.2.0") });
    EXPECT_EQ(two.status, 0);
    EXPECT_TRUE(two.out.contains(QStringLiteral("Вывожу список доступных на сервере версий Drovak для вашей системы\n"
                                                "2.0.1.81\n2.0.2.0\nПолучен список версий от сервера. Разъединение.\n")))
        << two.out.toStdString();
    // value() gives an empty string when the frame is missing, so the comparison fails instead of
    // the index going out of range.
    EXPECT_EQ(two.received.value(1), QStringLiteral("4 0403"));

    // The empty argument follows "--versions", so the list itself is not empty and run does start
    // a server, one with no versions to offer.
    const ClientRun none = run(listVersions, { QStringLiteral("--versions"), QString() });
    EXPECT_EQ(none.status, 0);
    EXPECT_TRUE(none.out.contains(QStringLiteral("Список версий пуст.\nНа сервере не обнаружено пакетов доступных для вашей ОС\n")))
        << none.out.toStdString();
}

TEST_F(UpdateClientTest, EveryFailureEndsWith255AndItsTextOnStandardError)
{
    struct Case {
        const char* name;
        std::function<int(Client&)> call;
        QStringList server;
        std::function<void(ClientSettings&)> adjust;
        QString err;
    };
    const auto noAddress = [](ClientSettings& s) { s.server = QStringLiteral(":13131"); };
    const auto emptyAddress = [](ClientSettings& s) { s.server.clear(); };
    // 300 ms is what the expected message prints as 0.3 с.
    const auto quickSilence = [](ClientSettings& s) { s.silenceMsecs = 300; };
    // In the partial download the server's own script serves as the archive. Its content does not
    // matter, as the connection is closed before the last 100-byte piece and nothing gets
    // unpacked.
    const Case cases[] = {
        { "server error", latest, { QStringLiteral("--mode"), QStringLiteral("error"), QStringLiteral("--error-text"), QStringLiteral("нет версии") }, {},
          QStringLiteral("Получена ошибка от сервера 'нет версии'") },
        { "closed before the result", install(QStringLiteral("2.0.2.0")), { QStringLiteral("--mode"), QStringLiteral("close") }, {},
          QStringLiteral("Соединение с сервером разорвано до получения результата") },
        { "closed during the download", install(QStringLiteral("2.0.2.0")),
          { QStringLiteral("--mode"), QStringLiteral("partial"), QStringLiteral("--archive"), QStringLiteral(DV_UPDATE_SERVER),
            QStringLiteral("--piece-size"), QStringLiteral("100") }, {},
          QStringLiteral("Соединение с сервером разорвано до получения результата") },
        { "a list answering the latest-version request", latest, { QStringLiteral("--mode"), QStringLiteral("wrong-type") }, {},
          QStringLiteral("Получен пакет типа 7, не отвечающий запросу") },
        { "a list answering an installation", install(QStringLiteral("2.0.2.0")), { QStringLiteral("--mode"), QStringLiteral("wrong-type") }, {},
          QStringLiteral("Получен пакет типа 7, не отвечающий запросу") },
        { "silent server", latest, { QStringLiteral("--mode"), QStringLiteral("silent"), QStringLiteral("--silence"), QStringLiteral("120") }, quickSilence,
          QStringLiteral("Сервер обновлений не ответил за 0.3 с") },
        { "negative frame length", latest, { QStringLiteral("--mode"), QStringLiteral("bad-length"), QStringLiteral("--bad-length"), QStringLiteral("-5") }, {},
          QStringLiteral("Ошибка протокола: недопустимая длина сообщения -5") },
        { "huge frame length", latest, { QStringLiteral("--mode"), QStringLiteral("bad-length"), QStringLiteral("--bad-length"), QStringLiteral("2147483647") }, {},
          QStringLiteral("Ошибка протокола: недопустимая длина сообщения 2147483647") },
        { "nobody listening", latest, { QStringLiteral("none") }, {},
          QStringLiteral("Не удалось подключиться к серверу обновлений 127.0.0.1:1. ") },
        { "address without a host", latest, {}, noAddress, QStringLiteral("В конфигурационном файле не указан адрес сервера") },
        { "no address", listVersions, {}, emptyAddress, QStringLiteral("В конфигурационном файле не указан адрес сервера") },
        { "three-part version", install(QStringLiteral("2.0.1")), {}, {}, QStringLiteral("Некорректное значение версии '2.0.1'") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClientRun result = run(c.call, c.server, c.adjust);
        EXPECT_EQ(result.status, 255);
        EXPECT_TRUE(result.err.startsWith(c.err)) << result.err.toStdString();
        // The configurator takes the last version found in this output, so a failed run must not
        // end on a line that looks like a result.
        EXPECT_EQ(lastLine(result.out).contains(QLatin1String("2.0.2.0")), false);
    }
}

TEST_F(UpdateClientTest, AMalformedFrameIsSkippedAndTheAnswerAfterItTaken)
{
    // The skipped frame must neither end the run nor count as the answer: status 0 and the version
    // from the valid frame are both required.
    const ClientRun result = run(latest, { QStringLiteral("--mode"), QStringLiteral("dropped"), QStringLiteral("--latest"), QStringLiteral("3.0.0.1") });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(lastLine(result.out), QStringLiteral("3.0.0.1"));
}

TEST_F(UpdateClientTest, AnUnknownOsIsReportedToTheServerAndEndsTheRun)
{
    const ClientRun result = run(latest, { QStringLiteral("--latest"), QStringLiteral("2.0.2.0") },
                           [](ClientSettings& s) { s.os = OsVersion::Unknown; });
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.err, QStringLiteral("Ошибка определения типа текущей ОС\n"));
    // Exactly two frames: the opening one and a frame of type 0 in the place where a version
    // request would otherwise stand. So no version is asked for once the system is unknown.
    ASSERT_EQ(result.received.size(), 2);
    EXPECT_TRUE(result.received.at(1).startsWith(QStringLiteral("0 00")));
}

TEST_F(UpdateClientTest, InstallationDownloadsInPiecesAnswersYAndLeavesNothingBehind)
{
    // The script records what it read from standard input and the name of its working folder. It
    // writes to an absolute path because that folder is removed with the download.
    const QString archive = makeArchive("read answer\necho \"answer=$answer cwd=$(basename \"$PWD\")\" > '" + markerPath().toUtf8()
                                        + "'\nexit 0\n");
    const ClientRun result = run(install(QStringLiteral("2.0.2.0")),
                           { QStringLiteral("--archive"), archive, QStringLiteral("--piece-size"), QStringLiteral("700") });
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    // The number is the running total, not the size of the piece: 700, 1400, 2100, then 2800 after
    // the fourth.
    EXPECT_TRUE(result.out.contains(QStringLiteral("Получена часть данных. Скачено 700 байт.\n")));
    EXPECT_TRUE(result.out.contains(QStringLiteral("Получена часть данных. Скачено 2800 байт.\n")));
    EXPECT_TRUE(result.out.contains(QStringLiteral("Установка завершилась успешно")));
    EXPECT_EQ(result.received.value(1).toStdString(), "3 030300000002000000000000000200000000");
    QFile marker(markerPath());
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), QByteArray("answer=y cwd=distr\n"));
    EXPECT_TRUE(QDir(downloadBase()).isEmpty()) << "the download folder outlived the run";
}

TEST_F(UpdateClientTest, InstallationFailuresReachStandardError)
{
    struct Case {
        const char* name;
        QByteArray archive; // empty: a failing script
        QString err;
    };
    // The script's reason goes to its standard error and must reappear in the client's. Its status
    // 3 does not: the client ends with 255 as for other failures.
    const QString failing = makeArchive("echo 'disk full' >&2\nexit 3\n");
    const QString corrupt = m_work.filePath(QStringLiteral("corrupt.tgz"));
    QFile corruptFile(corrupt);
    ASSERT_TRUE(corruptFile.open(QIODevice::WriteOnly));
    // Not gzip data, so the download succeeds and the run fails at the unpacking, which has its
    // own message.
    corruptFile.write(QByteArray(500, 'x'));
    corruptFile.close();

    const ClientRun failed = run(install(QStringLiteral("2.0.2.0")), { QStringLiteral("--archive"), failing });
    EXPECT_EQ(failed.status, 255);
    EXPECT_TRUE(failed.err.startsWith(QStringLiteral("Ошибка установки: "))) << failed.err.toStdString();
    EXPECT_TRUE(failed.err.contains(QStringLiteral("disk full")));

    const ClientRun broken = run(install(QStringLiteral("2.0.2.0")), { QStringLiteral("--archive"), corrupt });
    EXPECT_EQ(broken.status, 255);
    EXPECT_TRUE(broken.err.startsWith(QStringLiteral("Ошибка распаковки: "))) << broken.err.toStdString();
    EXPECT_TRUE(QDir(downloadBase()).isEmpty());
}

TEST_F(UpdateClientTest, ADownloadBaseThatIsALinkIsRefusedAndTheServerTold)
{
    const QString link = m_work.filePath(QStringLiteral("link"));
    // The link leads to the real, usable folder, so only its being a link can cause the refusal.
    // Had the client followed it, its files would have appeared in downloadBase(), which the last
    // check looks at.
    ASSERT_TRUE(QFile::link(downloadBase(), link));
    const QString archive = makeArchive("exit 0\n");
    const ClientRun result = run(install(QStringLiteral("2.0.2.0")), { QStringLiteral("--archive"), archive },
                           [&link](ClientSettings& s) { s.downloadBase = link; });
    EXPECT_EQ(result.status, 255);
    EXPECT_TRUE(result.err.contains(QStringLiteral("не является каталогом администратора"))) << result.err.toStdString();
    // The opening frame, the installation request and then a frame of type 0 reporting the
    // failure: the refusal comes after the request has gone out, so the server has to be told.
    ASSERT_EQ(result.received.size(), 3);
    EXPECT_TRUE(result.received.at(2).startsWith(QStringLiteral("0 ")));
    EXPECT_TRUE(QDir(downloadBase()).isEmpty());
}

} // namespace
