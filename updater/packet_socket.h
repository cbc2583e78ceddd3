#pragma once

#include <QByteArray>

class Packet;
class QTcpSocket;

// Writes every byte to a connected socket, waiting while the socket's buffer
// drains. A failed write aborts the socket; the result is false then.
bool writeAllToSocket(const QByteArray& bytes, QTcpSocket& socket);
// Writes one framed message; true when the whole frame went out.
bool sendPacket(const Packet& packet, QTcpSocket& socket);
