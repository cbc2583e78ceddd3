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
    qToBigEndian<qint32>(body.size(), frame.data());
    return frame + body;
}

std::unique_ptr<Packet> parsePacket(const QByteArray& body)
{
    QDataStream in(body);
    qint8 type = 0;
    in >> type;
    std::unique_ptr<Packet> packet = createPacket(type);
    if (!packet) {
        log(LogError, QStringLiteral("Failed to determine packet type %1").arg(type));
        return nullptr;
    }
    packet->read(in);
    if (in.status() != QDataStream::Ok) {
        log(LogError, QStringLiteral("Failed to get packet of type %1 from bytearray %2")
                          .arg(type)
                          .arg(QString::fromLatin1(body.toHex())));
        return nullptr;
    }
    return packet;
}
