#pragma once

#include "packet.h"

#include <QByteArray>

class QIODevice;

#include <memory>

// Cuts the byte stream from the server into frames. Bytes are appended as
// they arrive; next() hands out one message at a time, so two frames that
// came in one read are delivered in order and a frame split anywhere waits
// for its rest.
//
// Frames are taken from a read offset into the buffer and decoded in place;
// the consumed front is dropped only once it is at least as large as what
// is left, so each byte is moved at most a bounded number of times however
// much is buffered. The buffer keeps its memory for the next frames instead
// of giving it back and asking again: a download of hundreds of megabytes
// must not cost a fresh page for every byte.
//
// Bodies that do not decode are logged, but only the first few in full:
// after that a count at each power of two, so that a peer sending nothing
// but bad frames cannot turn the log (which the configurator reads whole)
// into a flood.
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

    // Bad bodies logged one by one before only counts are.
    static constexpr qint64 kDropsLoggedInFull = 3;

    FrameReader();

    void append(const QByteArray& bytes);
    // Reads what device has straight into the buffer: no copy on the way.
    void readFrom(QIODevice& device);
    Result next();
    qint64 buffered() const { return m_buffer.size() - m_offset; }
    // Frames dropped so far because their bodies did not parse.
    qint64 dropped() const { return m_dropped; }

private:
    void compactIfWorthIt();
    void logDropped(const QString& failure);

    QByteArray m_buffer;
    int m_offset = 0; // the first byte not yet consumed
    qint64 m_dropped = 0;
};
