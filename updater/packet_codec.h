#pragma once

#include "packet.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The largest frame body accepted. The server sends the archive in pieces
// far below this; a larger length is a broken or hostile peer, and honouring
// it would mean buffering without bound. A whole frame is held once in the
// reader and once as its decoded piece, so this bounds the client's memory
// at about twice the figure.
constexpr qint64 kMaxFrameBody = 16 * 1024 * 1024;
// How much of a body that did not parse goes into the log, in bytes: enough
// to tell what the peer sent, never the megabytes a frame may hold.
constexpr int kLoggedBodyBytes = 64;
// The signed 32-bit body length in front of every frame.
constexpr int kFrameHeaderBytes = 4;

// A message of the given type with its defaults; null for an unknown type.
std::unique_ptr<Packet> createPacket(qint8 type);
// The body: the type byte, then the payload.
QByteArray serializePacket(const Packet& packet);
// The whole frame: the body's length, then the body.
QByteArray framePacket(const Packet& packet);
// A decoded body: the message, or null and the reason it did not decode.
struct DecodedPacket {
    std::unique_ptr<Packet> packet;
    QString failure;
};
// The message in a body, or the reason (with at most kLoggedBodyBytes of the
// body in hexadecimal) for an unknown type or a payload that does not read
// whole. Logs nothing: a peer sending many bad frames must not flood the log.
DecodedPacket decodePacket(const QByteArray& body);
// The same, with the reason logged.
std::unique_ptr<Packet> parsePacket(const QByteArray& body);
