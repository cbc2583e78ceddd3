/*
 * Checks how an operating system release is recognised and how four-part version numbers are
 * parsed, ordered and streamed. Detection runs against a root directory passed in, so the tests
 * use temporary trees or stored fixtures and never read the host's own release files. Both stream
 * tests write through streamOut, compare the exact bytes and read them back, which fixes the wire
 * form as well as the round trip.
 */
#include "os_version.h"
#include "version_number.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

namespace {

// The stream writes straight into the returned array, so write must put everything into the stream
// it is given before it returns.
QByteArray streamOut(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    write(out);
    return bytes;
}

TEST(OsVersionStream, RoundTripAndOutOfRange)
{
    const QByteArray four = streamOut([](QDataStream& s) { s << OsVersion::Astra212; });
    // The value travels as a single byte, and Astra212 is 4. Renumbering the enum would change the
    // wire form.
    EXPECT_EQ(four, QByteArray("\x04", 1));

    struct Case { QByteArray wire; OsVersion expected; };
    // 0x07 is a known value, Ubuntu, while 0x08 and 0xFF are read as Unknown rather than kept as
    // raw numbers.
    for (const Case& c : { Case { four, OsVersion::Astra212 }, Case { QByteArray("\xFF", 1), OsVersion::Unknown },
             Case { QByteArray("\x08", 1), OsVersion::Unknown }, Case { QByteArray("\x07", 1), OsVersion::Ubuntu } }) {
        QDataStream in(c.wire);
        // Alt8 is none of the expected results, so a read that leaves v untouched fails.
        OsVersion v = OsVersion::Alt8;
        in >> v;
        EXPECT_EQ(v, c.expected) << c.wire.toHex().constData();
    }
}

TEST(OsVersionText, Lookups)
{
    EXPECT_EQ(osVersionToString(OsVersion::Alt9), QStringLiteral("alt9"));
    EXPECT_EQ(osVersionToString(static_cast<OsVersion>(8)), QStringLiteral("unknown"));
    EXPECT_EQ(osVersionToString(OsVersion::Unknown), QStringLiteral("unknown"));
    EXPECT_EQ(osVersionFromString(QStringLiteral("al2.12")), OsVersion::Astra212);
    // osVersionFromString matches the whole text, so one trailing space is enough to miss;
    // osVersionFromText, below, finds a name inside longer text.
    EXPECT_EQ(osVersionFromString(QStringLiteral("al2.12 ")), OsVersion::Unknown);
    EXPECT_EQ(osVersionFromString(QStringLiteral("unknown")), OsVersion::Unknown);
    EXPECT_EQ(osVersionFromText(QStringLiteral("release alt9 x86_64")), OsVersion::Alt9);
    // Both names occur and "ubuntu" comes first, yet RedOs72 is the result, so position in the
    // text does not decide.
    EXPECT_EQ(osVersionFromText(QStringLiteral("ubuntu then ro7.2")), OsVersion::RedOs72);
    EXPECT_EQ(osVersionFromText(QStringLiteral("Ubuntu")), OsVersion::Unknown);
}

struct DetectCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;
    OsVersion expected;
};

class DetectOsVersionTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectOsVersionTest, FromReleaseFiles)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath(QStringLiteral("etc"));
    // Each path starts with a slash and is appended to the temporary root. The file closes at the
    // end of each pass, so its text is on disk before detection reads it.
    for (const auto& [path, text] : GetParam().files) {
        QFile f(root.path() + QLatin1String(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    EXPECT_EQ(detectOsVersionIn(root.path()), GetParam().expected);
}

// A release file that is present but not recognised does not end the search: RED OS 7.1 falls
// through to os-release and gives Ubuntu. When astra_version holds both names, "smolensk" wins
// over "orel".
INSTANTIATE_TEST_SUITE_P(Releases, DetectOsVersionTest,
    ::testing::Values(
        DetectCase { "RedOs72", { { "/etc/redos-release", "RED OS release MUROM (7.2) DESKTOP" } }, OsVersion::RedOs72 },
        DetectCase { "RedOs73", { { "/etc/redos-release", "RED OS release MUROM  (7.3)" } }, OsVersion::RedOs73 },
        DetectCase { "RedOs71FallsThrough", { { "/etc/redos-release", "RED OS MUROM (7.1)" }, { "/etc/os-release", "NAME=Ubuntu" } }, OsVersion::Ubuntu },
        DetectCase { "AstraBothNames", { { "/etc/astra_version", "smolensk orel" } }, OsVersion::Astra16 },
        DetectCase { "AstraOrel", { { "/etc/astra_version", "CE 2.12.40 (orel)" } }, OsVersion::Astra212 },
        DetectCase { "Alt9", { { "/etc/altlinux-release", "ALT Workstation K 9.1 (Hypericum)" } }, OsVersion::Alt9 },
        DetectCase { "Alt8", { { "/etc/altlinux-release", "ALT Linux 8 SP Workstation" } }, OsVersion::Alt8 },
        DetectCase { "UbuntuIsCaseSensitive", { { "/etc/os-release", "ID=ubuntu" } }, OsVersion::Unknown },
        DetectCase { "NothingAtAll", {}, OsVersion::Unknown }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OsVersionFixtures, EveryDistroFixtureDetects)
{
    const QString fixtures = QStringLiteral(DV_FIXTURES_DIR "/distros/");
    EXPECT_EQ(detectOsVersionIn(fixtures + "redos72"), OsVersion::RedOs72);
    EXPECT_EQ(detectOsVersionIn(fixtures + "redos73"), OsVersion::RedOs73);
    EXPECT_EQ(detectOsVersionIn(fixtures + "astra"), OsVersion::Astra16);
    EXPECT_EQ(detectOsVersionIn(fixtures + "astra-orel"), OsVersion::Astra212);
    EXPECT_EQ(detectOsVersionIn(fixtures + "alt"), OsVersion::Alt9);
    EXPECT_EQ(detectOsVersionIn(fixtures + "ubuntu"), OsVersion::Ubuntu);
    // These two trees must give Unknown and not be taken for one of the recognised systems.
    EXPECT_EQ(detectOsVersionIn(fixtures + "rosa"), OsVersion::Unknown);
    EXPECT_EQ(detectOsVersionIn(fixtures + "osnova"), OsVersion::Unknown);
}

struct ParseCase {
    const char* text;
    bool ok;
    int parts[4];
};

class VersionParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(VersionParseTest, FromString)
{
    VersionNumber v(9, 9, 9, 9);
    EXPECT_EQ(v.fromString(QString::fromUtf8(GetParam().text)), GetParam().ok);
    const int* p = GetParam().parts;
    EXPECT_EQ(v, VersionNumber(p[0], p[1], p[2], p[3]));
}

// Text around the number is allowed, and a fifth part is ignored: "1.2.3.4.5" gives 1.2.3.4. Fewer
// than four parts fail. A part too large for int becomes 0 while the parse still succeeds.
INSTANTIATE_TEST_SUITE_P(Texts, VersionParseTest,
    ::testing::Values(
        ParseCase { "v2.0.1.81 is the latest", true, { 2, 0, 1, 81 } },
        ParseCase { "2.0.1", false, { -1, -1, -1, -1 } },
        ParseCase { "", false, { -1, -1, -1, -1 } },
        ParseCase { "1.2.3.4.5", true, { 1, 2, 3, 4 } },
        ParseCase { "99999999999.1.2.3", true, { 0, 1, 2, 3 } }));

TEST(VersionCompare, OrderAndInvalid)
{
    const VersionNumber a(2, 0, 1, 81), b(2, 0, 2, 0), invalid;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a < a);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(invalid < a);
    EXPECT_FALSE(a < invalid);
    EXPECT_FALSE(invalid < invalid);
    EXPECT_FALSE(invalid > a);
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(invalid.isValid());
    EXPECT_EQ(a.toString(), QStringLiteral("2.0.1.81"));
}

TEST(VersionStream, WireFormAndRoundTrip)
{
    const VersionNumber v(2, 0, 1, 81);
    const QByteArray wire = streamOut([&](QDataStream& s) { s << v; });
    // Four big-endian 32-bit integers, 16 bytes in all; the last part, 81, is 0x51.
    EXPECT_EQ(wire.toHex(), QByteArray("00000002000000000000000100000051"));
    QDataStream in(wire);
    VersionNumber back;
    in >> back;
    EXPECT_EQ(back, v);
}

} // namespace
