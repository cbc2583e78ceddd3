// The update protocol's bytes: golden frames for every message, the frame
// reader on split, joined, malformed and hostile input.
#include "frame_reader.h"
#include "packet_codec.h"
#include "syslog_capture.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <functional>

namespace {

// Spaces in the text only set the fields apart and are dropped: "00000002 01 01" becomes the six
// bytes 00 00 00 02 01 01.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Builds the big-endian length by hand instead of through framePacket, so that a test can announce
// a length that does not fit its body. header(13) gives 00 00 00 0d, and header(-1) gives ff ff ff
// ff.
QByteArray header(qint32 length)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<qint32>(length, bytes.data());
    return bytes;
}

// One message and its exact bytes on the wire, length header included. The packet comes from a
// function, so each one is built only when its case runs.
struct GoldenCase {
    const char* name;
    std::function<std::unique_ptr<Packet>()> make;
    const char* frame;
};

// The length counts the type byte and the body but not its own four bytes: the version request has
// 1 type byte, 1 OS byte and four 4-byte numbers, 18 in all, hence 00000012. Text lengths count
// bytes and not characters, so the two Cyrillic letters give 4. Null text is written as ffffffff
// and empty text as 00000000, and the two must stay apart.
const GoldenCase kGolden[] = {
    { "protocol version 1", [] { return std::make_unique<PacketProtocolVersion>(1); }, "00000002 01 01" },
    { "latest version request ubuntu", [] { return std::make_unique<PacketLatestVersionNumberRequest>(OsVersion::Ubuntu); },
      "00000002 02 07" },
    { "version request ro7.2 2.0.1.81",
      [] { return std::make_unique<PacketVersionRequest>(OsVersion::RedOs72, VersionNumber(2, 0, 1, 81)); },
      "00000012 03 01 00000002 00000000 00000001 00000051" },
    { "list request al1.6", [] { return std::make_unique<PacketListRequest>(OsVersion::Astra16); }, "00000002 04 03" },
    { "error empty text", [] { return std::make_unique<PacketError>(QStringLiteral("")); }, "00000005 00 00000000" },
    { "error null text", [] { return std::make_unique<PacketError>(QString()); }, "00000005 00 ffffffff" },
    { "error Cyrillic text", [] { return std::make_unique<PacketError>(QStringLiteral("Ок")); },
      "00000009 00 00000004 041e 043a" },
    { "latest version response 2.0.2.0",
      [] { return std::make_unique<PacketLatestVersionNumberResponse>(VersionNumber(2, 0, 2, 0)); },
      "00000011 05 00000002 00000000 00000002 00000000" },
    { "version response last piece", [] { return std::make_unique<PacketVersionResponse>(QByteArray("abc"), true); },
      "00000009 06 00000003 616263 01" },
    { "version response middle piece", [] { return std::make_unique<PacketVersionResponse>(QByteArray("\x00\xff", 2), false); },
      "00000008 06 00000002 00ff 00" },
    { "list response two versions",
      [] { return std::make_unique<PacketListResponse>(QList<VersionNumber>{ VersionNumber(2, 0, 1, 81), VersionNumber(3, 1, 0, 7) }); },
      "00000025 07 00000002 00000002 00000000 00000001 00000051 00000003 00000001 00000000 00000007" },
    { "list response empty", [] { return std::make_unique<PacketListResponse>(); }, "00000005 07 00000000" },
};

TEST(UpdateProtocol, EveryMessageHasItsGoldenFrameAndReadsBackToTheSameBytes)
{
    for (const GoldenCase& golden : kGolden) {
        SCOPED_TRACE(golden.name);
        const std::unique_ptr<Packet> packet = golden.make();
        const QByteArray frame = framePacket(*packet);
        EXPECT_EQ(frame.toHex(), hex(golden.frame).toHex());

        // parsePacket takes the body alone, starting at the type byte, so the four length bytes
        // are cut off first.
        const std::unique_ptr<Packet> parsed = parsePacket(frame.mid(4));
        ASSERT_NE(parsed, nullptr);
        EXPECT_EQ(parsed->type(), packet->type());
        // Framing the parsed packet again compares all its fields without knowing its class. A
        // null error text that came back as an empty one would show here as 00000000 in place of
        // ffffffff.
        EXPECT_EQ(framePacket(*parsed).toHex(), frame.toHex());
    }
}

// Checks the parsed fields by value, which the round trip above does only through the bytes they
// are written back to.
TEST(UpdateProtocol, ReadMessagesCarryTheirFields)
{
    const auto request = parsePacket(hex("03 01 00000002 00000000 00000001 00000051"));
    ASSERT_NE(request, nullptr);
    // The cast has no check at run time; it relies on the type byte 03 having selected this class.
    const auto& version = static_cast<const PacketVersionRequest&>(*request);
    EXPECT_EQ(version.os, OsVersion::RedOs72);
    EXPECT_EQ(version.version, VersionNumber(2, 0, 1, 81));

    const auto piece = parsePacket(hex("06 00000003 616263 01"));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(static_cast<const PacketVersionResponse&>(*piece).data, QByteArray("abc"));
    EXPECT_TRUE(static_cast<const PacketVersionResponse&>(*piece).last);

    const auto error = parsePacket(hex("00 00000004 041e 043a"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(static_cast<const PacketError&>(*error).message, QStringLiteral("Ок"));
}

// An unknown OS code does not make the message malformed: the packet is still delivered. 08 is one
// past the 07 used for Ubuntu, while 80 and ff have the high bit set and would turn negative if
// the byte were read as signed.
TEST(UpdateProtocol, AnOsByteOutsideTheKnownCodesReadsAsUnknown)
{
    for (const char* body : { "02 08", "02 ff", "04 80" }) {
        SCOPED_TRACE(body);
        const auto packet = parsePacket(hex(body));
        ASSERT_NE(packet, nullptr);
        EXPECT_EQ(static_cast<const PacketOsRequest&>(*packet).os, OsVersion::Unknown);
    }
}

TEST(UpdateProtocol, MalformedBodiesAreRefusedWithTheirBytesLogged)
{
    struct Case {
        const char* body;
        const char* logged;
    };
    // The first body carries 12 bytes where four version numbers need 16, and its row pins the
    // whole hex dump, type byte included. The type is logged in decimal, so 63 appears as 99. The
    // length 7ffffffe is even, so it is the size of the body and not the odd-count rule that has
    // to refuse it.
    const Case cases[] = {
        { "05 00000002 00000000 00000002", "Failed to get packet of type 5 from bytearray 05000000020000000000000002" },
        { "63 010203", "Failed to determine packet type 99" },
        { "00 00000003 0041", "Failed to get packet of type 0" },           // odd UTF-16 byte count
        { "00 7ffffffe 0041", "Failed to get packet of type 0" },           // text longer than the body
        { "06 fffffffe 00 01", "Failed to get packet of type 6" },          // bytes longer than the body
        { "07 ffffffff 00000002 00000000 00000001 00000051", "Failed to get packet of type 7" }, // hostile count
        { "07 00000002 00000002 00000000 00000001 00000051", "Failed to get packet of type 7" }, // one short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A new capture for each body lets the count of one record below stand for this parse
        // alone.
        SyslogCapture capture;
        EXPECT_EQ(parsePacket(hex(c.body)), nullptr);
        ASSERT_EQ(capture.records().size(), 1);
        EXPECT_TRUE(capture.records().first().second.contains(c.logged)) << capture.records().first().second.constData();
    }
}

TEST(FrameReader, TwoFramesInOneReadAreDeliveredInOrder)
{
    FrameReader reader;
    reader.append(framePacket(PacketLatestVersionNumberResponse(VersionNumber(2, 0, 2, 0)))
                  + framePacket(PacketError(QStringLiteral("x"))));
    auto first = reader.next();
    ASSERT_EQ(first.kind, FrameReader::Kind::Message);
    EXPECT_EQ(first.packet->type(), Packet::LatestVersionNumberResponse);
    auto second = reader.next();
    ASSERT_EQ(second.kind, FrameReader::Kind::Message);
    EXPECT_EQ(second.packet->type(), Packet::Error);
    // Each call hands out one frame at most, and the empty buffer afterwards shows that both
    // frames were consumed to the last byte.
    EXPECT_EQ(reader.next().kind, FrameReader::Kind::NeedMore);
    EXPECT_EQ(reader.buffered(), 0);
}

TEST(FrameReader, AFrameSplitAnywhereWaitsForItsRest)
{
    // The frame has 23 bytes: 4 of length, 1 of type, 4 of data length, 13 of data and the
    // last-piece flag. A split at 10 therefore leaves one data byte in the first part, and a split
    // at 22 holds back only the flag.
    const QByteArray frame = framePacket(PacketVersionResponse(QByteArray("archive piece"), true));
    // Inside the header, right after it, and inside the body.
    for (int split : { 1, 3, 4, 5, 10, frame.size() - 1 }) {
        SCOPED_TRACE(split);
        FrameReader reader;
        reader.append(frame.left(split));
        EXPECT_EQ(reader.next().kind, FrameReader::Kind::NeedMore);
        // Asking too early must not consume anything, or the rest appended below would no longer
        // complete the frame.
        EXPECT_EQ(reader.buffered(), split);
        reader.append(frame.mid(split));
        const auto result = reader.next();
        ASSERT_EQ(result.kind, FrameReader::Kind::Message);
        EXPECT_EQ(static_cast<const PacketVersionResponse&>(*result.packet).data, QByteArray("archive piece"));
    }
}

TEST(FrameReader, AMalformedBodyIsDroppedAndTheNextFrameStillParsed)
{
    SyslogCapture capture;
    FrameReader reader;
    // Both lengths match their bodies, 1 + 12 and 1 + 3 bytes, so only the content is bad. That is
    // why the reader can still find where the next frame begins.
    reader.append(header(13) + hex("05 00000002 00000000 00000002"));
    reader.append(header(4) + hex("63 010203"));
    reader.append(framePacket(PacketListResponse({ VersionNumber(1, 2, 3, 4) })));
    EXPECT_EQ(reader.next().kind, FrameReader::Kind::Dropped);
    EXPECT_EQ(reader.next().kind, FrameReader::Kind::Dropped);
    const auto list = reader.next();
    ASSERT_EQ(list.kind, FrameReader::Kind::Message);
    EXPECT_EQ(static_cast<const PacketListResponse&>(*list.packet).versions, QList<VersionNumber>{ VersionNumber(1, 2, 3, 4) });
}

TEST(FrameReader, HostileLengthsAreProtocolErrorsAndNeverWaitedFor)
{
    // The lengths are 64-bit so that the cap plus one can stand beside the 32-bit limits; header()
    // narrows them again. The reader has to report the length as signed, so ffffffff comes back as
    // -1.
    for (const qint64 length : { qint64(0), qint64(-1), qint64(INT32_MIN), kMaxFrameBody + 1, qint64(INT32_MAX) }) {
        SCOPED_TRACE(length);
        FrameReader reader;
        reader.append(header(qint32(length)) + hex("05 00000002"));
        const auto result = reader.next();
        EXPECT_EQ(result.kind, FrameReader::Kind::BadLength);
        EXPECT_EQ(result.length, length);
    }
    // The cap itself is a length the reader waits for.
    FrameReader reader;
    reader.append(header(qint32(kMaxFrameBody)) + hex("06"));
    EXPECT_EQ(reader.next().kind, FrameReader::Kind::NeedMore);
}

} // namespace
