#include "frame_reader.h"

#include "logger.h"
#include "packet_codec.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace {

// Kept however little is buffered: a few socket reads' worth.
constexpr int kKeptBufferBytes = 256 * 1024;

} // namespace

FrameReader::FrameReader()
{
    m_buffer.reserve(kKeptBufferBytes);
}

void FrameReader::append(const QByteArray& bytes)
{
    compactIfWorthIt();
    m_buffer.append(bytes);
}

void FrameReader::readFrom(QIODevice& device)
{
    compactIfWorthIt();
    const qint64 available = device.bytesAvailable();
    if (available <= 0)
        return;
    const int before = m_buffer.size();
    m_buffer.resize(before + int(available));
    const qint64 got = device.read(m_buffer.data() + before, available);
    m_buffer.resize(before + int(qMax<qint64>(got, 0)));
}

void FrameReader::compactIfWorthIt()
{
    // Moving the unread rest costs no more than what was consumed since the
    // last move, so the total stays linear in the bytes received.
    if (m_offset == 0 || m_offset < m_buffer.size() - m_offset)
        return;
    const int rest = m_buffer.size() - m_offset;
    std::memmove(m_buffer.data(), m_buffer.constData() + m_offset, size_t(rest));
    m_buffer.resize(rest);
    m_offset = 0;
}

FrameReader::Result FrameReader::next()
{
    Result result;
    if (buffered() < kFrameHeaderBytes)
        return result;
    const char* const frame = m_buffer.constData() + m_offset;
    // 64 bits, so that no length the peer writes can wrap the sums below.
    const qint64 length = qFromBigEndian<qint32>(frame);
    if (length <= 0 || length > kMaxFrameBody) {
        result.kind = Kind::BadLength;
        result.length = length;
        return result;
    }
    if (kFrameHeaderBytes + length > buffered())
        return result;
    // A view, not a copy: the buffer is left alone until the body is decoded.
    DecodedPacket decoded = decodePacket(QByteArray::fromRawData(frame + kFrameHeaderBytes, int(length)));
    m_offset += kFrameHeaderBytes + int(length);
    if (m_offset == m_buffer.size()) {
        m_buffer.resize(0); // keeps the reserved memory
        m_offset = 0;
    }
    if (!decoded.packet) {
        logDropped(decoded.failure);
        result.kind = Kind::Dropped;
        return result;
    }
    result.packet = std::move(decoded.packet);
    result.kind = Kind::Message;
    return result;
}

void FrameReader::logDropped(const QString& failure)
{
    ++m_dropped;
    if (m_dropped <= kDropsLoggedInFull) {
        log(LogError, failure);
        return;
    }
    if ((m_dropped & (m_dropped - 1)) == 0)
        log(LogError, QStringLiteral("Dropped %1 malformed frames so far; the first %2 are logged in full")
                          .arg(m_dropped)
                          .arg(kDropsLoggedInFull));
}
