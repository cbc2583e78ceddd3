/*
 * Checks certificate decoding from whole files down to single ASN.1 values. Table-driven tests
 * read generated fixtures and compare the fields with known values and the fingerprints with those
 * printed by the openssl command. Smaller tests build times, strings and names in memory to reach
 * edge cases that no fixture covers. Failures are checked through their return value and through
 * the system log, so a SyslogCapture has to be alive before the call whose message is expected.
 * The tests share the fixture directory and otherwise keep their own state, so their order does
 * not matter.
 */
#include "cert_fixtures.h"

#include "cert_info.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/asn1.h>
#include <openssl/x509.h>

#include <memory>
#include <syslog.h>

namespace {

// One fixture with the values expected from it. The table is built before any test runs, so it
// holds bare names and the paths are resolved in the test body.
struct FileCase {
    const char* file;
    // Serves twice: as the expected result of the detection and as the format handed to the
    // readers.
    int detected;          // what detectCertificateFileFormat reports
    const char* sha1Of;    // fixture whose fingerprint the openssl command printed
    const char* commonName;
    const char* organization;
    const char* issuerCommonName;
    const char* domain;
    const char* altName;
    const char* serial;
    bool isCA;
};

// GoogleTest finds this overload through the type's namespace and shows the file name in its
// output; otherwise it would dump the bytes of the structure.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.file;
}

class CertificateFileTest : public ::testing::TestWithParam<FileCase>
{
protected:
    // Stops each case before its body, so a failed generation is reported as such and not as wrong
    // fields.
    void SetUp() override { ASSERT_FALSE(certFixtureDir().isEmpty()) << "fixture generation failed"; }
};

// The same bytes go through each entry point: detection, full decoding, the fingerprint and both
// CA checks. They have to agree on one fixture, whether it is PEM or DER.
TEST_P(CertificateFileTest, DecodesFieldsAsTheOpensslCommandSeesThem)
{
    const FileCase& c = GetParam();
    const QString path = certFixture(QString::fromUtf8(c.file));
    const int format = c.detected;

    EXPECT_EQ(detectCertificateFileFormat(path), c.detected);

    CertificateInfo record;
    // Fatal, because the field checks below would only repeat one failed read many times.
    ASSERT_TRUE(readCertificateFile(record, path, true, format));
    EXPECT_EQ(record.subjectAttribute(dnAttributeNames::commonName), QString::fromUtf8(c.commonName));
    EXPECT_EQ(record.subjectAttribute(dnAttributeNames::organizationName), QString::fromUtf8(c.organization));
    EXPECT_EQ(record.issuerAttribute(dnAttributeNames::commonName), QString::fromUtf8(c.issuerCommonName));
    EXPECT_EQ(record.domain, QString::fromUtf8(c.domain));
    EXPECT_EQ(record.altName, QString::fromUtf8(c.altName));
    EXPECT_EQ(record.serial, QString::fromLatin1(c.serial));
    EXPECT_EQ(record.isCA, c.isCA);
    EXPECT_EQ(record.version, QStringLiteral("3"));
    // secsTo compares instants and would not notice a wrong time specification, so it is checked
    // separately.
    EXPECT_EQ(record.notBefore.timeSpec(), Qt::UTC);
    // Every fixture is made with -days 3650.
    EXPECT_EQ(record.notBefore.secsTo(record.notAfter), 3650LL * 86400);
    // The difference above would not notice both dates being shifted together, so the start has to
    // lie within a day of now. Fixtures must therefore be freshly generated.
    EXPECT_LE(std::llabs(record.notBefore.secsTo(QDateTime::currentDateTimeUtc())), 86400LL);

    const QString sha1 = expectedSha1(QString::fromUtf8(c.sha1Of));
    // SHA-1 has 20 bytes, hence 40 hex digits. The check keeps an empty expected value from
    // matching an empty result.
    ASSERT_EQ(sha1.size(), 40);
    EXPECT_EQ(QString::fromLatin1(record.sha1.toHex().toUpper()), sha1);
    EXPECT_EQ(certificateSha1(path, format), sha1);
    EXPECT_EQ(isCaCertificateFile(path, format), c.isCA);
    // This variant takes PEM only: root.pem gives true, while root.der holds a CA certificate as
    // well and still gives false.
    EXPECT_EQ(isCaPemCertificateFile(path), c.isCA && format == PemCertificate);
}

// Serial numbers are expected as upper-case hex without a leading zero, as "A" for inter.der. The
// bmp and utf8 rows expect identical Cyrillic text, and dns_only expects an empty alternative name
// although its other fields are filled.
INSTANTIATE_TEST_SUITE_P(Fixtures, CertificateFileTest,
    ::testing::Values(
        FileCase{"root.pem", PemCertificate, "root", "Drovak Test Root", "Drovak Test", "Drovak Test Root", "", "", "1", true},
        FileCase{"root.der", DerCertificate, "root", "Drovak Test Root", "Drovak Test", "Drovak Test Root", "", "", "1", true},
        FileCase{"inter.der", DerCertificate, "inter", "Drovak Test Intermediate", "Drovak Test", "Drovak Test Root", "", "", "A", true},
        FileCase{"user.pem", PemCertificate, "user", "user1", "Example Org", "Drovak Test Intermediate", "example.com",
                 "user1@EXAMPLE.COM", "1A2B3C", false},
        FileCase{"user.der", DerCertificate, "user", "user1", "Example Org", "Drovak Test Intermediate", "example.com",
                 "user1@EXAMPLE.COM", "1A2B3C", false},
        FileCase{"uri_last.pem", PemCertificate, "uri_last", "user1", "Example Org", "Drovak Test Intermediate", "example.com",
                 "http://example.com/u", "77", false},
        FileCase{"upn_last.pem", PemCertificate, "upn_last", "user1", "Example Org", "Drovak Test Intermediate", "example.com",
                 "upn@EXAMPLE.COM", "77", false},
        FileCase{"dns_only.pem", PemCertificate, "dns_only", "user1", "Example Org", "Drovak Test Intermediate", "example.com",
                 "", "77", false},
        FileCase{"gost.pem", PemCertificate, "gost", "Gost User", "Gost Org", "Gost User", "", "", "4D", true},
        FileCase{"gost.der", DerCertificate, "gost", "Gost User", "Gost Org", "Gost User", "", "", "4D", true},
        FileCase{"bmp.pem", PemCertificate, "bmp", "Иван Петров", "Организация", "Иван Петров", "", "", "5", false},
        FileCase{"utf8.pem", PemCertificate, "utf8", "Иван Петров", "Организация", "Иван Петров", "", "", "5", false}));

// The subject map has one value for each attribute name, so a repeated attribute overwrites the
// earlier one.
TEST(CertificateSubject, RepeatedAttributeKeepsTheLastValueAndAllNamesAreKeyed)
{
    ASSERT_FALSE(certFixtureDir().isEmpty());
    CertificateInfo record;
    ASSERT_TRUE(readCertificateFile(record, certFixture(QStringLiteral("user.pem")), true, PemCertificate));
    EXPECT_EQ(record.subjectAttribute(dnAttributeNames::organizationalUnitName), QStringLiteral("second"));
    EXPECT_EQ(record.subjectAttribute(dnAttributeNames::emailAddress), QStringLiteral("user1@example.com"));
    // The subject has two domain components, com and then example. The map keeps the last, while
    // the domain field joins both into example.com.
    EXPECT_EQ(record.subject.value(QStringLiteral("domainComponent")), QStringLiteral("example"));
    EXPECT_EQ(record.issuerAttribute(dnAttributeNames::organizationName), QStringLiteral("Drovak Test"));
    // An attribute the certificate lacks reads as an empty string.
    EXPECT_TRUE(record.subjectAttribute(dnAttributeNames::countryName).isEmpty());
}

// With parsing off, load accepts any bytes and stores them raw. It clears altName but leaves the
// other fields, so a reused record can hold old values next to new bytes.
TEST(CertificateLoad, WithoutParsingOnlyBytesAndAltNameChange)
{
    CertificateInfo record;
    record.serial = QStringLiteral("77");
    record.altName = QStringLiteral("old");
    record.subject.insert(QStringLiteral("commonName"), QStringLiteral("kept"));
    // The bytes are no DER at all, and true still comes back: without parsing the format is not
    // checked.
    EXPECT_TRUE(record.load(QByteArray("not a certificate"), false, DerCertificate));
    EXPECT_EQ(record.raw, QByteArray("not a certificate"));
    EXPECT_TRUE(record.altName.isEmpty());
    EXPECT_EQ(record.serial, QStringLiteral("77"));
    EXPECT_EQ(record.subjectAttribute(dnAttributeNames::commonName), QStringLiteral("kept"));
}

// Three ways to fail: bytes that are no certificate, PEM text announced as DER, and a good PEM
// certificate announced as a PKCS7 bundle, which load does not decode.
TEST(CertificateLoad, UndecodableBytesOrFormatAreRefused)
{
    ASSERT_FALSE(certFixtureDir().isEmpty());
    QFile pem(certFixture(QStringLiteral("user.pem")));
    ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
    const QByteArray pemBytes = pem.readAll();
    const struct {
        QByteArray bytes;
        int format;
    } cases[] = {{QByteArray("garbage"), DerCertificate}, {pemBytes, DerCertificate}, {pemBytes, DerPkcs7}};
    for (const auto& c : cases) {
        // Capture and record are new for each case, so a message or field from the case before
        // cannot satisfy the checks.
        SyslogCapture capture;
        CertificateInfo record;
        EXPECT_FALSE(record.load(c.bytes, true, c.format));
        EXPECT_TRUE(wasLogged(capture, LOG_WARNING, QStringLiteral("Сертификат не определен ")));
        EXPECT_TRUE(record.subject.isEmpty());
        // The raw bytes are stored even when decoding fails, so a filled raw field does not mean
        // that the record is valid.
        EXPECT_EQ(record.raw, c.bytes);
    }
}

TEST(Asn1Time, ParsesGeneralizedTimeAsUtc)
{
    // Read as year 2025, month 01, day 02, then 03:04:05, with Z for UTC.
    EXPECT_EQ(parseAsn1TimeString(QStringLiteral("20250102030405Z")),
              QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC));
    // No well-defined expiration: shown as the date it names, not as 1970.
    EXPECT_EQ(parseAsn1TimeString(QStringLiteral("99991231235959Z")),
              QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    // In order: empty, one digit short, no Z, month 13, hour 25, and a letter in the year. Each
    // gives an invalid date, not a corrected one.
    for (const char* bad : {"", "2025010203040Z", "20250102030405", "20251302030405Z", "20250102250405Z", "x0250102030405Z"})
        EXPECT_FALSE(parseAsn1TimeString(QString::fromLatin1(bad)).isValid()) << bad;
}

// A two-digit year splits at 50: "50" means 1950 and "49" means 2049. The third text has four year
// digits and is taken as it stands.
TEST(Asn1Time, ConvertsUtcTimeYearsAndNull)
{
    const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    // A null time gives 1970-01-01 and not an invalid date, unlike unreadable text in
    // parseAsn1TimeString.
    EXPECT_EQ(asn1TimeToDateTime(nullptr), epoch);
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"500101000000Z", QDateTime(QDate(1950, 1, 1), QTime(0, 0), Qt::UTC)},
        {"491231235959Z", QDateTime(QDate(2049, 12, 31), QTime(23, 59, 59), Qt::UTC)},
        {"99991231235959Z", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC)},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> time(ASN1_TIME_new(), ASN1_TIME_free);
        // OpenSSL picks the type from the text: the 13-character forms become UTCTime, the
        // 15-character one GeneralizedTime. Both conversion paths are thus covered.
        ASSERT_EQ(ASN1_TIME_set_string(time.get(), c.text), 1) << c.text;
        EXPECT_EQ(asn1TimeToDateTime(time.get()), c.expected) << c.text;
    }
}

using Asn1StringPtr = std::unique_ptr<ASN1_STRING, decltype(&ASN1_STRING_free)>;

// The caller owns the result through the smart pointer. ASN1_STRING_set copies the bytes with an
// explicit length, so embedded NUL bytes survive and the QByteArray may go away.
Asn1StringPtr makeString(int type, const QByteArray& bytes)
{
    Asn1StringPtr value(ASN1_STRING_type_new(type), ASN1_STRING_free);
    ASN1_STRING_set(value.get(), bytes.constData(), bytes.size());
    return value;
}

// BMP strings take two bytes per character, high byte first: 04 18 is U+0418. A lone last byte is
// dropped, so 00 41 00 gives "A" and 04 alone gives nothing. In the IA5 row the byte E9 is read as
// Latin-1.
TEST(Asn1String, DecodesByType)
{
    const struct {
        int type;
        QByteArray bytes;
        bool escape;
        QString expected;
    } cases[] = {
        {V_ASN1_BMPSTRING, QByteArray::fromHex("00410042"), false, QStringLiteral("AB")},
        {V_ASN1_BMPSTRING, QByteArray::fromHex("004100"), false, QStringLiteral("A")},
        {V_ASN1_BMPSTRING, QByteArray::fromHex("04"), false, QString()},
        {V_ASN1_BMPSTRING, QByteArray::fromHex("0418"), false, QStringLiteral("И")},
        {V_ASN1_UTF8STRING, QStringLiteral("Иван").toUtf8(), false, QStringLiteral("Иван")},
        {V_ASN1_IA5STRING, QByteArray("caf\xe9"), false, QStringLiteral("café")},
        {V_ASN1_PRINTABLESTRING, QByteArray("a\nb"), false, QStringLiteral("a\nb")},
        {V_ASN1_PRINTABLESTRING, QByteArray("a\nb\n"), true, QStringLiteral("a\\n\\b\\n\\")},
        // Every byte counts, NUL bytes included.
        {V_ASN1_UTF8STRING, QByteArray("ab\0cd", 5), false, QString::fromUtf8("ab\0cd", 5)},
        {V_ASN1_IA5STRING, QByteArray("\0x", 2), false, QString::fromLatin1("\0x", 2)},
        {V_ASN1_T61STRING, QByteArray("t\0", 2), false, QString::fromLatin1("t\0", 2)},
    };
    for (const auto& c : cases) {
        const Asn1StringPtr value = makeString(c.type, c.bytes);
        // The hex form identifies the failing case even where its bytes cannot be printed.
        EXPECT_EQ(asn1StringToQString(value.get(), c.escape), c.expected) << c.bytes.toHex().constData();
    }
    // A null string gives empty text, with no need for callers to check first.
    EXPECT_TRUE(asn1StringToQString(nullptr, true).isEmpty());
}

using NamePtr = std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)>;

// Builds a name whose entries keep the order of the list; a key may be a short name such as DC or
// a dotted number.
NamePtr makeName(const QList<QPair<const char*, QString>>& entries)
{
    NamePtr name(X509_NAME_new(), X509_NAME_free);
    for (const auto& entry : entries) {
        // Held in a variable because the call below takes a pointer into it, which has to stay
        // valid until OpenSSL has copied the text.
        const QByteArray value = entry.second.toUtf8();
        // Position -1 appends at the end and set 0 gives each entry a component of its own, so
        // repeated attributes stay separate.
        X509_NAME_add_entry_by_txt(name.get(), entry.first, MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(value.constData()), value.size(), -1, 0);
    }
    return name;
}

// Components are joined with dots from the last to the first and other attributes are skipped:
// DC=x, DC=y, CN=host gives y.x.
TEST(DistinguishedName, DomainFromComponentsLastFirst)
{
    EXPECT_EQ(domainFromDn(makeName({{"DC", "x"}, {"DC", "y"}, {"CN", "host"}}).get()), QStringLiteral("y.x"));
    EXPECT_EQ(domainFromDn(makeName({{"CN", "host"}, {"O", "org"}}).get()), QString());
    // A line feed inside a component comes out in the escaped form, so the domain stays on one
    // line.
    EXPECT_EQ(domainFromDn(makeName({{"DC", "a\nb"}, {"DC", "corp"}}).get()), QStringLiteral("corp.a\\n\\b"));
}

// An attribute without a name known to OpenSSL is keyed by its number, so it is not lost.
TEST(DistinguishedName, MapKeysAreLongNamesOrDottedNumbers)
{
    const NamePtr name = makeName({{"CN", "first"}, {"1.2.3.4.5", "unnamed"}, {"CN", "second"}, {"C", "RU"}});
    const QMap<QString, QString> map = x509NameToMap(name.get());
    EXPECT_EQ(map.value(QStringLiteral("commonName")), QStringLiteral("second"));
    EXPECT_EQ(map.value(QStringLiteral("1.2.3.4.5")), QStringLiteral("unnamed"));
    EXPECT_EQ(map.value(QStringLiteral("countryName")), QStringLiteral("RU"));
    // Four entries give three keys, because the second CN replaced the first.
    EXPECT_EQ(map.size(), 3);
}

TEST(Description, ListsOnlyPresentValuesInOrder)
{
    CertificateInfo only;
    only.setSubjectAttribute(dnAttributeNames::commonName, QStringLiteral("Ivan"));
    // The separator stands only between lines, so a single value ends without one.
    EXPECT_EQ(certificateDescription(only, QStringLiteral("|")), QStringLiteral("subject     : Ivan"));
    EXPECT_TRUE(certificateDescription(CertificateInfo(), QStringLiteral("|")).isEmpty());

    ASSERT_FALSE(certFixtureDir().isEmpty());
    QFile pem(certFixture(QStringLiteral("user.pem")));
    ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
    // The user certificate fills all seven lines, which fixes their order and the padding of the
    // labels.
    EXPECT_EQ(describePemCertificate(pem.readAll(), QStringLiteral("\n")),
              QStringLiteral("subject     : user1\n"
                             "subject org : Example Org\n"
                             "issuer      : Drovak Test Intermediate\n"
                             "issuer org  : Drovak Test\n"
                             "domain      : example.com\n"
                             "serial      : 1A2B3C\n"
                             "alt. name   : user1@EXAMPLE.COM"));
}

TEST(FileFormat, PkcsBundlesUnknownAndMissingFiles)
{
    ASSERT_FALSE(certFixtureDir().isEmpty());
    EXPECT_EQ(detectCertificateFileFormat(certFixture(QStringLiteral("bundle.p7b.pem"))), PemPkcs7);
    EXPECT_EQ(detectCertificateFileFormat(certFixture(QStringLiteral("bundle.p7b.der"))), DerPkcs7);

    const QString unsupported =
        QStringLiteral("Не поддерживаемый тип сертификата или выбранный файл вообще не является сертификатом");
    {
        SyslogCapture capture;
        // A missing file gives the same result as an unsupported one but logs nothing, so a caller
        // cannot tell them apart by the return value.
        EXPECT_EQ(detectCertificateFileFormat(certFixture(QStringLiteral("missing.pem"))), UnknownFormat);
        EXPECT_TRUE(capture.records().isEmpty());
    }
    // A second capture, started after the first has gone out of scope, so it holds only messages
    // of the call below.
    SyslogCapture capture;
    EXPECT_EQ(detectCertificateFileFormat(certFixture(QStringLiteral("notcert.txt"))), UnknownFormat);
    EXPECT_TRUE(wasLogged(capture, LOG_WARNING, unsupported));
}

// A file that cannot be opened counts as not being a CA, so false alone does not prove that a
// certificate was read.
TEST(CaCheck, UnopenableFileIsLogged)
{
    SyslogCapture capture;
    EXPECT_FALSE(isCaCertificateFile(QStringLiteral("/nonexistent/ca.pem"), PemCertificate));
    EXPECT_TRUE(wasLogged(capture, LOG_WARNING, QStringLiteral("Не удалось открыть сертификат")));
    EXPECT_FALSE(isCaPemCertificateFile(QStringLiteral("/nonexistent/ca.pem")));
}

// Two failures with different messages: content that does not decode in the given format is
// reported with its path, while an empty or missing file is reported as unreadable.
TEST(Fingerprint, WrongFormatAndEmptyFile)
{
    ASSERT_FALSE(certFixtureDir().isEmpty());
    const QString pem = certFixture(QStringLiteral("user.pem"));
    {
        SyslogCapture capture;
        EXPECT_TRUE(certificateSha1(pem, DerCertificate).isEmpty());
        EXPECT_TRUE(wasLogged(capture, LOG_WARNING, QStringLiteral("Не удалось прочитать сертификат %1").arg(pem)));
    }
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.pem"));
    // The temporary QFile closes at the end of the statement and leaves a file of zero bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    for (const QString& path : {empty, dir.filePath(QStringLiteral("missing.pem"))}) {
        SyslogCapture capture;
        EXPECT_TRUE(certificateSha1(path, PemCertificate).isEmpty());
        EXPECT_TRUE(wasLogged(capture, LOG_WARNING, QStringLiteral("Не удалось прочитать файл с сертификатом!")));
    }
}

// Gives empty bytes when the fixture cannot be opened.
QByteArray fixtureBytes(const char* name)
{
    QFile file(certFixture(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The expected message and priority are part of the case, because the return value is the same
// false for an unreadable certificate, an unreadable chain and a failed verification.
struct ChainCase {
    const char* certificate;
    const char* chain;
    bool verified;
    const char* message;  // "%1" is the chain path
    int priority;
};

void PrintTo(const ChainCase& c, std::ostream* os)
{
    *os << c.certificate << " against " << c.chain;
}

class ChainTest : public ::testing::TestWithParam<ChainCase> {};

// The certificate is passed as bytes and the chain as a path, so the chain alone is read by the
// code under test.
TEST_P(ChainTest, VerifiesAgainstTheChainFileOnly)
{
    const ChainCase& c = GetParam();
    ASSERT_FALSE(certFixtureDir().isEmpty());
    const QString chainPath = certFixture(QString::fromLatin1(c.chain));
    SyslogCapture capture;
    EXPECT_EQ(verifyCertificateChain(fixtureBytes(c.certificate), chainPath), c.verified);
    QString message = QString::fromUtf8(c.message);
    // Only one row has a placeholder; calling arg on text without one makes Qt print a warning.
    if (message.contains(QLatin1String("%1")))
        message = message.arg(chainPath);
    EXPECT_TRUE(wasLogged(capture, c.priority, message));
}

// chain.pem holds the intermediate and the root, so user.pem verifies against it. root.pem alone
// lacks the issuer of user.pem and fails. gost.pem is self-signed and serves as its own chain. The
// DER row fails before verification, since the certificate has to be PEM.
INSTANTIATE_TEST_SUITE_P(Chains, ChainTest,
    ::testing::Values(
        ChainCase{"user.pem", "chain.pem", true, "Цепочка сертификатов успешно верифицирована", LOG_INFO},
        // GOST signatures verify only with the engine loaded before parsing.
        ChainCase{"gost.pem", "gost.pem", true, "Цепочка сертификатов успешно верифицирована", LOG_INFO},
        ChainCase{"user.pem", "root.pem", false, "Не удалось верифицировать цепочку сертификатов", LOG_WARNING},
        ChainCase{"user.pem", "stranger.pem", false, "Не удалось верифицировать цепочку сертификатов", LOG_WARNING},
        ChainCase{"user.pem", "missing.pem", false, "Не удалось прочитать цепочку сертификатов: %1", LOG_WARNING},
        ChainCase{"user.der", "chain.pem", false, "Не удалось прочитать сертификат", LOG_WARNING}));

// A missing file and a file that is no certificate give the same message, each with its own path.
TEST(CertificateFile, ReadFailureAndSaveRoundTrip)
{
    ASSERT_FALSE(certFixtureDir().isEmpty());
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.pem"));
    {
        SyslogCapture capture;
        CertificateInfo record;
        EXPECT_FALSE(readCertificateFile(record, missing, true, PemCertificate));
        EXPECT_TRUE(wasLogged(capture, LOG_WARNING, QStringLiteral("Ошибка чтения файла сертификата %1").arg(missing)));
    }
    {
        SyslogCapture capture;
        CertificateInfo record;
        EXPECT_FALSE(readCertificateFile(record, certFixture(QStringLiteral("notcert.txt")), true, PemCertificate));
        EXPECT_TRUE(wasLogged(capture, LOG_WARNING,
                              QStringLiteral("Ошибка чтения файла сертификата %1").arg(certFixture(QStringLiteral("notcert.txt")))));
    }

    CertificateInfo record;
    ASSERT_TRUE(readCertificateFile(record, certFixture(QStringLiteral("user.der")), true, DerCertificate));
    const QString copy = dir.filePath(QStringLiteral("copy.der"));
    // The saved file is read back as DER and must give the fingerprint of the original, so the
    // bytes were kept unchanged.
    EXPECT_TRUE(saveCertificateFile(record, copy));
    EXPECT_EQ(certificateSha1(copy, DerCertificate), expectedSha1(QStringLiteral("user")));

    SyslogCapture capture;
    // The parent directories do not exist and are not created. The test asks only that something
    // is logged, not for a certain text.
    EXPECT_FALSE(saveCertificateFile(record, dir.filePath(QStringLiteral("no/such/dir.der"))));
    EXPECT_FALSE(capture.records().isEmpty());
}

} // namespace
