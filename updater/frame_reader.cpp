#include "frame_reader.h"

#include "packet_codec.h"

#include <QtEndian>

void FrameReader::append(const QByteArray& bytes)
{
    m_buffer.append(bytes);
}

FrameReader::Result FrameReader::next()
{
    Result result;
    if (m_buffer.size() < kFrameHeaderBytes)
        return result;
    // 64 bits, so that no length the peer writes can wrap the sums below.
    const qint64 length = qFromBigEndian<qint32>(m_buffer.constData());
    if (length <= 0 || length > kMaxFrameBody) {
        result.kind = Kind::BadLength;
        result.length = length;
        return result;
    }
    if (kFrameHeaderBytes + length > m_buffer.size())
        return result;
    const QByteArray body = m_buffer.mid(kFrameHeaderBytes, int(length));
    m_buffer.remove(0, kFrameHeaderBytes + int(length));
    result.packet = parsePacket(body);
    result.kind = result.packet ? Kind::Message : Kind::Dropped;
    return result;
}
