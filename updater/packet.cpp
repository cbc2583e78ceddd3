/*
 * Lays out two payloads: a version request is the operating system followed by the version, and a
 * list is a 32-bit count followed by that many versions.
 */
#include "packet.h"

namespace {

// Four signed 32-bit numbers on the wire.
constexpr qint64 kVersionBytes = 16;

} // namespace

void PacketVersionRequest::write(QDataStream& out) const
{
    PacketOsRequest::write(out);
    out << version;
}

void PacketVersionRequest::read(QDataStream& in)
{
    PacketOsRequest::read(in);
    in >> version;
}

void PacketListResponse::write(QDataStream& out) const
{
    out << quint32(versions.size());
    for (const VersionNumber& version : versions)
        out << version;
}

void PacketListResponse::read(QDataStream& in)
{
    versions.clear();
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok)
        return;
    const QIODevice* device = in.device();
    const qint64 available = device ? device->bytesAvailable() : 0;
    // The product is taken in 64 bits, where no 32-bit count can overflow it. A count of 3 needs
    // 48 bytes; with 40 left the read fails and the list stays empty.
    if (qint64(count) * kVersionBytes > available) {
        in.setStatus(QDataStream::ReadPastEnd);
        return;
    }
    versions.reserve(int(count));
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        VersionNumber version;
        in >> version;
        versions.append(version);
    }
}
