#pragma once

#include "packet.h"

#include <QByteArray>

#include <memory>

// Cuts the byte stream from the server into frames. Bytes are appended as
// they arrive; next() hands out one message at a time, so two frames that
// came in one read are delivered in order and a frame split anywhere waits
// for its rest.
class FrameReader
{
public:
    enum class Kind {
        NeedMore,  // no whole frame buffered yet
        Message,   // packet holds the next message
        Dropped,   // a whole frame whose body did not parse; it is consumed
        BadLength, // the length field is 0, negative or above the cap
    };
    struct Result {
        Kind kind = Kind::NeedMore;
        std::unique_ptr<Packet> packet;
        qint64 length = 0; // the frame's length field, for BadLength
    };

    void append(const QByteArray& bytes);
    Result next();
    qint64 buffered() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
};
