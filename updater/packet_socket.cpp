/*
 * Sends framed messages over a connected socket, blocking the calling thread meanwhile.
 * sendPacket() passes the whole frame to writeAllToSocket(), and only once the socket has accepted
 * all of it flushes the buffer.
 */
#include "packet_socket.h"

#include "logger.h"
#include "packet_codec.h"

#include <QTcpSocket>
#include <QThread>

namespace {

constexpr int kWriteWaitMsecs = 50;
constexpr int kWritePauseMsecs = 10;
constexpr int kFlushWaitMsecs = 100;

bool failWrite(QTcpSocket& socket)
{
    // The error text is read before abort(), which discards whatever is still buffered.
    log(LogError, QStringLiteral("Failed write data to the socket. %1. Disconnecting...").arg(socket.errorString()));
    socket.abort();
    return false;
}

} // namespace

bool writeAllToSocket(const QByteArray& bytes, QTcpSocket& socket)
{
    if (socket.state() != QAbstractSocket::ConnectedState) {
        log(LogError, QStringLiteral("Failed write data to the not connected socket"));
        return false;
    }
    qint64 written = socket.write(bytes);
    if (written < 0)
        return failWrite(socket);
    while (written < bytes.size()) {
        socket.waitForBytesWritten(kWriteWaitMsecs);
        // Each retry starts after the bytes already accepted: with 600 of 1000 taken, it offers
        // the last 400.
        const qint64 more = socket.write(bytes.constData() + written, bytes.size() - written);
        if (more < 0)
            return failWrite(socket);
        written += more;
        QThread::msleep(kWritePauseMsecs);
    }
    return true;
}

bool sendPacket(const Packet& packet, QTcpSocket& socket)
{
    if (!writeAllToSocket(framePacket(packet), socket))
        return false;
    socket.flush();
    socket.waitForBytesWritten(kFlushWaitMsecs);
    return true;
}
