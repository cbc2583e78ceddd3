/*
 * Turns messages into frames and frame bodies back into messages. On the way out,
 * serializePacket() puts the type byte before the payload and framePacket() puts the length before
 * both. On the way in, decodePacket() reads the type byte, gets a default message from
 * createPacket() and lets it read its own payload; the stream's status then decides whether the
 * message is kept.
 */
#include "packet_codec.h"

#include "logger.h"

#include <QtEndian>

#include <new>

std::unique_ptr<Packet> createPacket(qint8 type)
{
    try {
        switch (type) {
        case Packet::Error:
            return std::make_unique<PacketError>();
        case Packet::ProtocolVersion:
            return std::make_unique<PacketProtocolVersion>();
        case Packet::LatestVersionNumberRequest:
            return std::make_unique<PacketLatestVersionNumberRequest>();
        case Packet::VersionRequest:
            return std::make_unique<PacketVersionRequest>();
        case Packet::ListRequest:
            return std::make_unique<PacketListRequest>();
        case Packet::LatestVersionNumberResponse:
            return std::make_unique<PacketLatestVersionNumberResponse>();
        case Packet::VersionResponse:
            return std::make_unique<PacketVersionResponse>();
        case Packet::ListResponse:
            return std::make_unique<PacketListResponse>();
        default:
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

QByteArray serializePacket(const Packet& packet)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out << qint8(packet.type());
    packet.write(out);
    return body;
}

QByteArray framePacket(const Packet& packet)
{
    const QByteArray body = serializePacket(packet);
    QByteArray frame(kFrameHeaderBytes, '\0');
    // The length leaves out its own four bytes: a protocol version message has a body of 2 bytes,
    // so the field holds 2 and the frame takes 6.
    qToBigEndian<qint32>(body.size(), frame.data());
    return frame + body;
}

namespace {

// The body in hexadecimal, cut to its first kLoggedBodyBytes with its whole
// length named when longer.
QString hexPrefix(const QByteArray& body)
{
    if (body.size() <= kLoggedBodyBytes)
        return QString::fromLatin1(body.toHex());
    return QStringLiteral("%1... (%2 bytes)")
        .arg(QString::fromLatin1(QByteArray::fromRawData(body.constData(), kLoggedBodyBytes).toHex()))
        .arg(body.size());
}

} // namespace

DecodedPacket decodePacket(const QByteArray& body)
{
    DecodedPacket result;
    QDataStream in(body);
    // An empty body leaves this at 0, which is Error, but the failed read stays in the stream's
    // status and the check after read() drops the message.
    qint8 type = 0;
    in >> type;
    result.packet = createPacket(type);
    if (!result.packet) {
        result.failure = QStringLiteral("Failed to determine packet type %1").arg(type);
        return result;
    }
    result.packet->read(in);
    if (in.status() != QDataStream::Ok) {
        result.packet.reset();
        result.failure = QStringLiteral("Failed to get packet of type %1 from bytearray %2").arg(type).arg(hexPrefix(body));
    }
    return result;
}

std::unique_ptr<Packet> parsePacket(const QByteArray& body)
{
    DecodedPacket decoded = decodePacket(body);
    if (!decoded.packet)
        log(LogError, decoded.failure);
    // A member of a local is not moved by a plain return, and a unique_ptr cannot be copied.
    return std::move(decoded.packet);
}
