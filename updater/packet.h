#pragma once

#include "os_version.h"
#include "version_number.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QString>

// One message of the update protocol. The type byte is the framing code's
// business; write() and read() handle the payload only. A message made for
// reading starts from the protocol's defaults.
class Packet
{
public:
    enum Type : qint8 {
        Error = 0,
        ProtocolVersion = 1,
        LatestVersionNumberRequest = 2,
        VersionRequest = 3,
        ListRequest = 4,
        LatestVersionNumberResponse = 5,
        VersionResponse = 6,
        ListResponse = 7,
    };

    explicit Packet(Type type) : m_type(type) {}
    virtual ~Packet() = default;
    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;

    Type type() const { return m_type; }
    virtual void write(QDataStream& out) const = 0;
    virtual void read(QDataStream& in) = 0;

private:
    const Type m_type;
};

class PacketError : public Packet
{
public:
    explicit PacketError(const QString& message = QString()) : Packet(Error), message(message) {}
    void write(QDataStream& out) const override { out << message; }
    void read(QDataStream& in) override { in >> message; }

    QString message;
};

class PacketProtocolVersion : public Packet
{
public:
    explicit PacketProtocolVersion(qint8 version = 0) : Packet(ProtocolVersion), version(version) {}
    void write(QDataStream& out) const override { out << version; }
    void read(QDataStream& in) override { in >> version; }

    qint8 version;
};

// The three requests name the operating system the answer is meant for.
class PacketOsRequest : public Packet
{
public:
    PacketOsRequest(Type type, OsVersion os) : Packet(type), os(os) {}
    void write(QDataStream& out) const override { out << os; }
    void read(QDataStream& in) override { in >> os; }

    OsVersion os;
};

class PacketLatestVersionNumberRequest : public PacketOsRequest
{
public:
    explicit PacketLatestVersionNumberRequest(OsVersion os = OsVersion::Unknown)
        : PacketOsRequest(LatestVersionNumberRequest, os)
    {
    }
};

class PacketListRequest : public PacketOsRequest
{
public:
    explicit PacketListRequest(OsVersion os = OsVersion::Unknown) : PacketOsRequest(ListRequest, os) {}
};

class PacketVersionRequest : public PacketOsRequest
{
public:
    explicit PacketVersionRequest(OsVersion os = OsVersion::Unknown, const VersionNumber& version = VersionNumber(0, 0, 0, 0))
        : PacketOsRequest(VersionRequest, os), version(version)
    {
    }
    void write(QDataStream& out) const override;
    void read(QDataStream& in) override;

    VersionNumber version;
};

class PacketLatestVersionNumberResponse : public Packet
{
public:
    explicit PacketLatestVersionNumberResponse(const VersionNumber& version = VersionNumber(0, 0, 0, 0))
        : Packet(LatestVersionNumberResponse), version(version)
    {
    }
    void write(QDataStream& out) const override { out << version; }
    void read(QDataStream& in) override { in >> version; }

    VersionNumber version;
};

// One piece of the distribution archive; the last piece has the flag set.
class PacketVersionResponse : public Packet
{
public:
    explicit PacketVersionResponse(const QByteArray& data = QByteArray(), bool last = false)
        : Packet(VersionResponse), data(data), last(last)
    {
    }
    void write(QDataStream& out) const override { out << data << last; }
    void read(QDataStream& in) override { in >> data >> last; }

    QByteArray data;
    bool last;
};

class PacketListResponse : public Packet
{
public:
    explicit PacketListResponse(const QList<VersionNumber>& versions = {}) : Packet(ListResponse), versions(versions) {}
    void write(QDataStream& out) const override;
    // The count is checked against the bytes present before any memory is
    // set aside for it: a hostile count must not cost gigabytes.
    void read(QDataStream& in) override;

    QList<VersionNumber> versions;
};
