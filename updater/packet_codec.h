#pragma once

#include "packet.h"

#include <QByteArray>

#include <memory>

// The largest frame body accepted. The server sends the archive in pieces
// far below this; a larger length is a broken or hostile peer, and honouring
// it would mean buffering without bound.
constexpr qint64 kMaxFrameBody = 32 * 1024 * 1024;
// The signed 32-bit body length in front of every frame.
constexpr int kFrameHeaderBytes = 4;

// A message of the given type with its defaults; null for an unknown type.
std::unique_ptr<Packet> createPacket(qint8 type);
// The body: the type byte, then the payload.
QByteArray serializePacket(const Packet& packet);
// The whole frame: the body's length, then the body.
QByteArray framePacket(const Packet& packet);
// The message in a body, or null (logged) for an unknown type or a payload
// that does not read whole.
std::unique_ptr<Packet> parsePacket(const QByteArray& body);
