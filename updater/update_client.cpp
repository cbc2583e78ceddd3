/*
 * Runs one request to the update server and turns its outcome into an exit status. The public
 * calls lead to converse, which connects, sends the request and waits in m_loop. Socket data
 * passes through m_reader to takeMessages and dispatch, which prints an answer or stores archive
 * chunks and, after the last one, installs them. Timers, a lost connection and signals can end the
 * same run. Whatever ends it goes through finish, which keeps the first status and sets
 * m_finished; the flag is not cleared again, so an object serves a single call.
 */
#include "update_client.h"

#include "download_area.h"
#include "dvexception.h"
#include "installer.h"
#include "log_escape.h"
#include "logger.h"
#include "packet_socket.h"
#include "termination_signals.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr qint8 kProtocolVersion = 1;
// What the socket takes from the kernel before we have read it: beyond this
// the server waits, so nothing it sends piles up in our memory, above all
// while the install script runs and nothing is read at all.
constexpr qint64 kSocketReadBufferBytes = 1024 * 1024;
// Of the server's error text, what goes into the log line and the failure:
// a real one is a sentence, and a frame may carry megabytes of it.
constexpr int kServerTextChars = 4096;

QString tr(const char* text)
{
    return QCoreApplication::translate("Updater", text);
}

// Results and failures are UTF-8 like the log lines on the same streams.
void printLine(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

QString sendFailureText()
{
    return tr("Ошибка отправки запроса");
}

} // namespace

Client::Client(ClientSettings settings, QObject* parent) : QObject(parent), m_settings(std::move(settings))
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &Client::readyRead, Qt::DirectConnection);
    // Queued, because abort() in fail emits disconnected before finish has set m_finished. Called
    // directly, the slot would run in the middle of fail and report a second failure for the same
    // run.
    connect(&m_socket, &QTcpSocket::disconnected, this, &Client::disconnected, Qt::QueuedConnection);
    m_socket.setReadBufferSize(kSocketReadBufferBytes);
    m_silence.setSingleShot(true);
    m_silence.setInterval(m_settings.silenceMsecs);
    connect(&m_silence, &QTimer::timeout, this, &Client::silenceExpired);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &Client::deadlinePassed);
    m_signals = std::make_unique<TerminationSignals>();
    connect(m_signals.get(), &TerminationSignals::received, this, &Client::terminate);
}

// Defined here because the header only declares DownloadArea and TerminationSignals, and
// unique_ptr needs the complete types to delete them.
Client::~Client() = default;

int Client::getLastVersion()
{
    log(LogInfo, tr("Запуск с командой получения последней версии"));
    return converse(PacketLatestVersionNumberRequest(m_settings.os), Packet::LatestVersionNumberResponse,
                    tr("Ошибка отправки пакета с запросом последней версии"), m_settings.queryDeadlineMsecs);
}

int Client::list()
{
    log(LogInfo, tr("Запуск с командой получения доступных версий Drovak для данной машины"));
    return converse(PacketListRequest(m_settings.os), Packet::ListResponse,
                    tr("Ошибка отправки пакета с запросом списка версий"), m_settings.queryDeadlineMsecs);
}

int Client::install(const QString& versionText)
{
    log(LogInfo, tr("Запуск с командой установки версии '%1'").arg(versionText));
    VersionNumber version;
    // A version that does not parse ends the run before any connection is made.
    if (!version.fromString(versionText)) {
        fail(tr("Некорректное значение версии '%1'").arg(versionText));
        return m_status;
    }
    return converse(PacketVersionRequest(m_settings.os, version), Packet::VersionResponse,
                    tr("Ошибка отправки пакета с запросом версии"), m_settings.downloadDeadlineMsecs);
}

bool Client::connectToServer()
{
    const QStringList parts = m_settings.server.split(QLatin1Char(':'));
    const QString host = parts.value(0);
    if (host.isEmpty()) {
        fail(tr("В конфигурационном файле не указан адрес сервера"));
        return false;
    }
    // "host:9000" gives port 9000. "host", "host:abc", "host:0" and "host:70000" all fall back to
    // kDefaultPort: toUShort rejects text and values above 65535, and zero is tested separately.
    bool numeric = false;
    quint16 port = parts.size() > 1 ? parts.at(1).toUShort(&numeric) : 0;
    if (!numeric || port == 0)
        port = kDefaultPort;

    m_socket.connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    const ConnectWait wait = waitForConnection();
    if (wait == ConnectWait::Ended)
        return false;
    // Answered covers an error as well as a connection, so the socket's state decides. A
    // connection made just as the limit expired still counts.
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        // A wait that ran out leaves the socket without an error of its own
        // ("Unknown error").
        const QString why = wait == ConnectWait::TimedOut
            ? tr("Превышено время ожидания подключения (%1 с)").arg(m_settings.connectMsecs / 1000.0)
            : m_socket.errorString();
        fail(tr("Не удалось подключиться к серверу обновлений %1:%2. %3").arg(host).arg(port).arg(why));
        return false;
    }
    log(LogDebug, tr("Успешное подключиться к серверу %1:%2").arg(host).arg(port));
    // The protocol version is the first packet on the connection, ahead of the request and of any
    // error text from checkOs.
    if (!sendPacket(PacketProtocolVersion(kProtocolVersion), m_socket)) {
        fail(tr("Ошибка отправки пакета с версией протокола"), sendFailureText());
        return false;
    }
    return true;
}

// Waits with the event loop running, so that a termination signal ends the
// run at once: a server that never answers the connection would otherwise
// hold the client for the whole wait.
Client::ConnectWait Client::waitForConnection()
{
    QEventLoop loop;
    QTimer limit;
    bool expired = false;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, [&loop, &expired] {
        expired = true;
        loop.quit();
    });
    connect(&m_socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    connect(&m_socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    connect(m_signals.get(), &TerminationSignals::received, &loop, &QEventLoop::quit);
    limit.start(m_settings.connectMsecs);
    // connectToHost may already have failed or succeeded. The signals that quit the loop would
    // then be past, and it would run until the limit for nothing.
    if (m_socket.state() != QAbstractSocket::ConnectedState && m_socket.state() != QAbstractSocket::UnconnectedState)
        loop.exec();
    // terminate is connected to the same signal that quits this loop, so by now it has reported
    // the failure and the caller only has to return.
    if (m_finished)
        return ConnectWait::Ended;
    return expired ? ConnectWait::TimedOut : ConnectWait::Answered;
}

bool Client::checkOs()
{
    if (m_settings.os != OsVersion::Unknown)
        return true;
    const QString text = tr("Ошибка определения типа текущей ОС");
    // The check follows the connection because the error packet needs an open socket.
    sendError(text);
    fail(text);
    return false;
}

int Client::converse(const Packet& request, Packet::Type expected, const QString& sendFailure, int deadlineMsecs)
{
    // Whichever of the two returns false has already ended the run, so m_status holds the failure.
    if (!connectToServer() || !checkOs())
        return m_status;
    m_expected = expected;
    if (!sendPacket(request, m_socket)) {
        fail(sendFailure, sendFailureText());
        return m_status;
    }
    if (request.type() == Packet::LatestVersionNumberRequest)
        log(LogDebug, tr("Отправлен запрос последней версии для ОС %1").arg(osVersionToString(m_settings.os)));
    m_silence.start();
    m_deadline.start(deadlineMsecs);
    takeMessages();
    // The run may have ended before the loop starts. A quit() that comes before exec() has no
    // effect, so entering the loop then would wait for an end that has already happened.
    if (!m_finished)
        m_loop.exec();
    return m_status;
}

void Client::readyRead()
{
    if (m_finished || m_installing)
        return;
    m_silence.start();
    m_reader.readFrom(m_socket);
    takeMessages();
}

void Client::disconnected()
{
    // During the installation the whole archive is already on disk, so losing the connection no
    // longer matters.
    if (m_finished || m_installing)
        return;
    log(LogDebug, tr("Соединение с сервером разорвано"));
    // What is left is at most the socket's buffer.
    m_reader.readFrom(m_socket);
    // The answer and the close can arrive together, so what was received is handled before the
    // loss is judged. This may complete a query or even run the whole installation.
    takeMessages();
    if (m_finished)
        return;
    const QString text = tr("Соединение с сервером разорвано до получения результата");
    if (m_expected == Packet::VersionResponse) {
        fail(text);
        return;
    }
    log(LogWarning, text);
    finish(0);
}

void Client::silenceExpired()
{
    if (m_finished || m_installing)
        return;
    // Dividing by 1000.0 keeps fractions: 1500 ms is shown as 1.5, where integer division would
    // give 1.
    fail(tr("Сервер обновлений не ответил за %1 с").arg(m_settings.silenceMsecs / 1000.0));
}

void Client::deadlinePassed()
{
    if (m_finished || m_installing)
        return;
    fail(tr("Сервер обновлений не передал ответ целиком за %1 с").arg(m_deadline.interval() / 1000.0));
}

void Client::terminate(int signalNumber)
{
    if (m_finished)
        return;
    const QString text = tr("Получен сигнал %1, работа прервана").arg(signalNumber);
    // Installer::run() is still on the stack here, so the run is not finished from this slot. A
    // further signal during the installation takes the same path, replaces the text and calls
    // stop() again.
    if (m_installer) {
        // The installation returns through runInstall, which reports it.
        m_terminatedText = text;
        m_installer->stop();
        return;
    }
    sendError(text);
    fail(text);
}

void Client::takeMessages()
{
    // A handled message can end the run; frames still in the reader after that are left alone.
    while (!m_finished) {
        FrameReader::Result next = m_reader.next();
        switch (next.kind) {
        case FrameReader::Kind::NeedMore:
            return;
        case FrameReader::Kind::Dropped:
            break;
        // Unlike a dropped frame, a bad length leaves no way to tell where the next frame starts,
        // so the conversation cannot go on.
        case FrameReader::Kind::BadLength:
            fail(tr("Ошибка протокола: недопустимая длина сообщения %1").arg(next.length));
            return;
        case FrameReader::Kind::Message:
            dispatch(*next.packet);
            break;
        }
    }
}

void Client::dispatch(const Packet& packet)
{
    // An error is a valid answer to any request, so it is taken before the comparison with
    // m_expected.
    if (packet.type() == Packet::Error) {
        onError(static_cast<const PacketError&>(packet));
        return;
    }
    if (packet.type() != m_expected) {
        // Dispatching by type alone would take a stray list as the answer
        // to an installation, or end an installation with success.
        log(LogError, QStringLiteral("Received packet of unknown type %1. Disconnecting...").arg(packet.type()));
        fail(tr("Получен пакет типа %1, не отвечающий запросу").arg(packet.type()));
        return;
    }
    // The casts below rely on type() alone to name the packet's class, so each case must match its
    // cast.
    switch (packet.type()) {
    case Packet::LatestVersionNumberResponse:
        onLatestVersion(static_cast<const PacketLatestVersionNumberResponse&>(packet));
        break;
    case Packet::ListResponse:
        onList(static_cast<const PacketListResponse&>(packet));
        break;
    case Packet::VersionResponse:
        onVersionChunk(static_cast<const PacketVersionResponse&>(packet));
        break;
    default:
        break;
    }
}

void Client::onError(const PacketError& packet)
{
    // The text is the server's: it must not forge or hide lines of ours, nor
    // make one line of the log megabytes long.
    const QString message = boundedForLog(packet.message, kServerTextChars, KeptEnd::Start);
    log(LogError, tr("Получена ошибка от сервера '%1'. Разъединение.").arg(message));
    printLine(stderr, tr("Получена ошибка от сервера '%1'").arg(message));
    m_socket.disconnectFromHost();
    finish(kFailure);
}

void Client::onLatestVersion(const PacketLatestVersionNumberResponse& packet)
{
    const QString version = packet.version.toString();
    // The result must stay the last line.
    reportDrops();
    log(LogInfo, tr("Получен номер последней версии от сервера '%1'. Разъединение.").arg(version));
    printLine(stdout, version);
    succeed();
}

void Client::onList(const PacketListResponse& packet)
{
    reportDrops();
    if (packet.versions.isEmpty()) {
        log(LogInfo, tr("Список версий пуст."));
        printLine(stdout, tr("На сервере не обнаружено пакетов доступных для вашей ОС"));
    } else {
        printLine(stdout, tr("Вывожу список доступных на сервере версий Drovak для вашей системы"));
        for (const VersionNumber& version : packet.versions)
            printLine(stdout, version.toString());
    }
    log(LogInfo, tr("Получен список версий от сервера. Разъединение."));
    succeed();
}

void Client::onVersionChunk(const PacketVersionResponse& packet)
{
    // The folder and file are made on the first chunk, so a refused request leaves nothing on
    // disk. When openDownload returns false it has already ended the run.
    if (!m_download && !openDownload())
        return;
    // Checked before writing, so the file does not grow past the limit. With a limit of 100 and 90
    // bytes stored, a chunk of 10 is accepted and one of 11 is refused.
    if (m_download->size() + packet.data.size() > m_settings.maxArchiveBytes) {
        sendError(tr("Архив обновления слишком велик"));
        fail(tr("Архив обновления больше допустимых %1 байт").arg(m_settings.maxArchiveBytes));
        return;
    }
    if (!m_download->append(packet.data)) {
        failWrite(m_download->error());
        return;
    }
    if (!packet.last) {
        log(LogDebug, tr("Получена часть данных. Скачено %1 байт.").arg(m_download->size()));
        return;
    }
    // The file must be finished without error before the installer is given the area that holds
    // it.
    if (!m_download->finish()) {
        failWrite(m_download->error());
        return;
    }
    log(LogDebug, tr("Дистрибутив полностью скачен"));
    runInstall();
}

void Client::failWrite(const QString& reason)
{
    // m_download must exist here, since the message takes its path.
    sendError(tr("Ошибка записи в файл"));
    fail(tr("Ошибка записи в файл '%1'. %2.").arg(m_download->path(), reason));
}

bool Client::openDownload()
{
    try {
        m_area = std::make_unique<DownloadArea>(m_settings.downloadBase);
    } catch (const DVException& e) {
        sendError(tr("Не удалось открыть файл для записи"));
        fail(e.message);
        return false;
    }
    // m_area is declared before m_download, so on destruction the file object goes first, while
    // the area whose path it uses still exists.
    m_download = std::make_unique<ArchiveFile>(m_area->archivePath());
    if (m_download->isOpen())
        return true;
    sendError(tr("Не удалось открыть файл для записи"));
    fail(tr("Не удалось открыть файл '%1' для записи. %2.").arg(m_area->archivePath(), m_download->error()));
    return false;
}

void Client::runInstall()
{
    // The child processes are waited for with the event loop running: the
    // socket must not start a second conversation meanwhile, and what the
    // server still sends stays in the kernel (the socket's buffer is
    // bounded and nothing reads it).
    m_silence.stop();
    m_deadline.stop();
    // This call sits inside takeMessages. The nested event loop can still deliver socket and timer
    // events, and the slots test this flag so that they neither re-enter takeMessages nor fail the
    // run.
    m_installing = true;
    Installer installer(*m_area, m_settings.unpackLimits);
    m_installer = &installer;
    const QString failure = installer.run();
    // The pointer refers to a local object, so terminate may see it only while run() is active.
    m_installer = nullptr;
    m_installing = false;
    // Tested before the installer's own result: a run stopped by a signal fails with the signal's
    // text, whatever run() returned.
    if (!m_terminatedText.isEmpty()) {
        fail(m_terminatedText);
        return;
    }
    if (!failure.isEmpty()) {
        fail(failure);
        return;
    }
    succeed();
}

void Client::sendError(const QString& text)
{
    // A failed send is only logged, because each caller reports the actual failure through fail
    // straight afterwards.
    if (m_socket.state() != QAbstractSocket::ConnectedState || !sendPacket(PacketError(text), m_socket))
        log(LogDebug, tr("Не смог отправить по сокету"));
}

void Client::fail(const QString& text)
{
    fail(text, text);
}

void Client::fail(const QString& logText, const QString& errorText)
{
    log(LogError, logText);
    printLine(stderr, errorText);
    m_socket.abort();
    finish(kFailure);
}

void Client::succeed()
{
    m_socket.disconnectFromHost();
    finish(0);
}

void Client::reportDrops()
{
    // finish calls this again after the result handlers did, hence the flag. Exactly
    // kDropsLoggedInFull drops need no total, as each has its own line; one more brings the total.
    if (m_dropsReported || m_reader.dropped() <= FrameReader::kDropsLoggedInFull)
        return;
    m_dropsReported = true;
    log(LogError, QStringLiteral("Dropped %1 malformed frames in all").arg(m_reader.dropped()));
}

void Client::finish(int status)
{
    // The first outcome stands; a later one cannot change the status.
    if (m_finished)
        return;
    m_finished = true;
    m_status = status;
    m_silence.stop();
    m_deadline.stop();
    reportDrops();
    // quit() only takes effect when control returns to the loop, so code that calls fail or
    // succeed must return at once and not carry on with the run.
    m_loop.quit();
}
