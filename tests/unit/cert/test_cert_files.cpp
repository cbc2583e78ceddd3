#include "cert_fixtures.h"

#include "cert_info.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>
#include <syslog.h>

namespace {

QByteArray fixtureBytes(const QString& name)
{
    QFile file(certFixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The certificates of a file as OpenSSL re-encodes them, for comparing PEM
// texts that differ only in layout.
QString fingerprintOfPem(const QByteArray& pem)
{
    CertificateInfo record;
    return record.load(pem, true, PemCertificate) ? QString::fromLatin1(record.sha1.toHex().toUpper()) : QString();
}

QStringList fingerprints(const QList<QByteArray>& pems)
{
    QStringList result;
    for (const QByteArray& pem : pems)
        result << fingerprintOfPem(pem);
    return result;
}

QStringList expected(std::initializer_list<const char*> names)
{
    QStringList result;
    for (const char* name : names)
        result << expectedSha1(QString::fromLatin1(name));
    return result;
}

class CertificateFilesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(certFixtureDir().isEmpty()) << "fixture generation failed"; }
};

TEST_F(CertificateFilesTest, BundlesGiveEveryCertificateInOrderAndLeaveTheSourceAlone)
{
    for (const auto& bundle : {qMakePair(QStringLiteral("bundle.p7b.pem"), int(PemPkcs7)),
                               qMakePair(QStringLiteral("bundle.p7b.der"), int(DerPkcs7))}) {
        const QByteArray before = fixtureBytes(bundle.first);
        const QList<QByteArray> pems = buildChainFile(certFixture(bundle.first), bundle.second);
        EXPECT_EQ(fingerprints(pems), expected({"user", "inter", "root"})) << qPrintable(bundle.first);
        for (const QByteArray& pem : pems) {
            EXPECT_TRUE(pem.startsWith("-----BEGIN CERTIFICATE-----"));
            EXPECT_TRUE(pem.trimmed().endsWith("-----END CERTIFICATE-----"));
        }
        // The conversion works on a temporary copy.
        EXPECT_EQ(fixtureBytes(bundle.first), before);
    }
}

TEST_F(CertificateFilesTest, ChainFileRefusesOtherInput)
{
    {
        SyslogCapture capture;
        EXPECT_TRUE(buildChainFile(certFixture(QStringLiteral("user.pem")), PemCertificate).isEmpty());
        EXPECT_TRUE(wasLogged(capture, LOG_WARNING, QStringLiteral("Файл не является цепочкой сертификатов")));
    }
    {
        SyslogCapture capture;
        EXPECT_TRUE(buildChainFile(QString(), PemPkcs7).isEmpty());
        EXPECT_TRUE(wasLogged(capture, LOG_WARNING, QStringLiteral("Не корректный путь к файлу ()")));
    }
    {
        const QString missing = certFixture(QStringLiteral("missing.p7b"));
        SyslogCapture capture;
        EXPECT_TRUE(buildChainFile(missing, PemPkcs7).isEmpty());
        EXPECT_TRUE(wasLogged(capture, LOG_WARNING, QStringLiteral("Не удалось открыть файл: %1").arg(missing)));
    }
    {
        // A DER bundle announced as PEM: the tool refuses it.
        SyslogCapture capture;
        EXPECT_TRUE(buildChainFile(certFixture(QStringLiteral("bundle.p7b.der")), PemPkcs7).isEmpty());
        bool reported = false;
        for (const auto& record : capture.records())
            reported |= record.second.contains(QStringLiteral("Не удалось прочитать файл в формате PKCS7: (").toUtf8());
        EXPECT_TRUE(reported);
    }
}

struct ReadCase {
    const char* name;
    QStringList files;              // fixture names; "missing" does not exist
    QStringList expectedFrom;       // fixtures whose fingerprints come back, in order
    QStringList errorLines;         // "%1" is the path of the named fixture
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// "kind:fixture" to the message readCertificateFiles gives for it ("blockN"
// names the N-th PEM block as the one that is no certificate).
QString expectedErrorLine(const QString& spec)
{
    const QString kind = spec.section(QLatin1Char(':'), 0, 0);
    const QString file = certFixture(spec.section(QLatin1Char(':'), 1));
    if (kind == QLatin1String("unknown"))
        return QStringLiteral("Некорректный формат 4 сертификата %1").arg(file);
    if (kind == QLatin1String("open"))
        return QStringLiteral("Ошибка открытия файла %1. No such file or directory").arg(file);
    if (kind.startsWith(QLatin1String("block")))
        return QStringLiteral("Блок %1 файла %2 не является сертификатом").arg(kind.mid(5), file);
    return QStringLiteral("Не удалось прочитать сертификат: %1").arg(file);
}

class ReadFilesTest : public CertificateFilesTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadFilesTest, EveryFileIsCheckedAndFailuresAreNamed)
{
    const ReadCase& c = GetParam();
    QStringList paths;
    for (const QString& file : c.files)
        paths << certFixture(file);

    QString error = QStringLiteral("untouched");
    if (!c.errorLines.isEmpty())
        error.clear();
    const QList<QByteArray> pems = readCertificateFiles(paths, error);

    QStringList wanted;
    for (const QString& name : c.expectedFrom)
        wanted << expectedSha1(name);
    EXPECT_EQ(fingerprints(pems), wanted);

    if (c.errorLines.isEmpty()) {
        EXPECT_EQ(error, QStringLiteral("untouched"));
    } else {
        QStringList lines;
        for (const QString& line : c.errorLines)
            lines << expectedErrorLine(line);
        EXPECT_EQ(error, lines.join(QLatin1Char('\n')));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReadFilesTest,
    ::testing::Values(
        ReadCase{"all_formats", {"user.der", "chain.pem", "bundle.p7b.der", "bundle.p7b.pem", "gost.der"},
                 {"user", "inter", "root", "user", "inter", "root", "user", "inter", "root", "gost"}, {}},
        ReadCase{"unknown_after_valid", {"user.pem", "notcert.txt"}, {"user"}, {"unknown:notcert.txt"}},
        ReadCase{"missing_in_the_middle", {"root.pem", "missing.pem", "inter.der"}, {"root", "inter"},
                 {"open:missing.pem"}},
        ReadCase{"several_failures", {"notcert.txt", "root.der", "missing.pem"}, {"root"},
                 {"unknown:notcert.txt", "open:missing.pem"}},
        // A file that yields nothing is reported even after a good one.
        ReadCase{"truncated_bundle_after_valid", {"user.pem", "broken_chain.pem"}, {"user"},
                 {"empty:broken_chain.pem"}},
        ReadCase{"truncated_bundle_alone", {"broken_chain.pem"}, {}, {"empty:broken_chain.pem"}},
        // Markers around anything but a certificate refuse the whole file,
        // naming the block, however many real certificates come before it.
        ReadCase{"garbage_block_after_a_root", {"root_then_garbage.pem"}, {}, {"block2:root_then_garbage.pem"}},
        ReadCase{"garbage_block_after_a_chain", {"user.pem", "chain_then_garbage.pem", "inter.der"},
                 {"user", "inter"}, {"block3:chain_then_garbage.pem"}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// What OpenSSL's own PEM reader finds in a file: the SHA-1 of each block
// that is a certificate it decodes, and the number (from 1) of the first
// block that is not, 0 when there is none.
struct OpensslBlocks {
    QStringList sha1s;
    int firstOther = 0;
};

OpensslBlocks opensslBlocks(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(bytes.constData(), bytes.size()), &BIO_free);
    OpensslBlocks found;
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    for (int number = 1; PEM_read_bio(bio.get(), &name, &header, &data, &length) == 1; ++number) {
        const unsigned char* cursor = data;
        X509* certificate = std::strcmp(name, PEM_STRING_X509) == 0 ? d2i_X509(nullptr, &cursor, length) : nullptr;
        if (certificate) {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int size = 0;
            X509_digest(certificate, EVP_sha1(), digest, &size);
            found.sha1s << QString::fromLatin1(QByteArray(reinterpret_cast<char*>(digest), int(size)).toHex().toUpper());
            X509_free(certificate);
        } else if (found.firstOther == 0) {
            found.firstOther = number;
        }
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(data);
    }
    ERR_clear_error();
    return found;
}

// The same PEM files through our reader and OpenSSL's: a file is taken, with
// the certificates OpenSSL finds, exactly when OpenSSL finds nothing else in
// it; a block of any other kind (a key, in either form, a request, a public
// key, or garbage between certificate markers) refuses the whole file with
// the block's number, wherever it stands.
TEST_F(CertificateFilesTest, PemFilesAreTakenExactlyWhenOpensslFindsOnlyCertificates)
{
    for (const char* name : {"root.pem", "chain.pem", "root_then_garbage.pem", "chain_then_garbage.pem",
                             "root_then_key.pem", "root_then_rsa_key.pem", "root_then_request.pem",
                             "root_then_public_key.pem", "key_then_chain.pem"}) {
        const QString path = certFixture(QLatin1String(name));
        const OpensslBlocks byOpenssl = opensslBlocks(path);
        ASSERT_FALSE(byOpenssl.sha1s.isEmpty()) << name << ": every fixture holds a certificate";
        QString error;
        const QStringList taken = fingerprints(readCertificateFiles({path}, error));
        const QStringList wanted = byOpenssl.firstOther == 0 ? byOpenssl.sha1s : QStringList();
        const QString refusal = byOpenssl.firstOther == 0
                                    ? QString()
                                    : QStringLiteral("Блок %1 файла %2 не является сертификатом").arg(byOpenssl.firstOther).arg(path);
        EXPECT_EQ(taken.join(' ').toStdString(), wanted.join(' ').toStdString()) << name;
        EXPECT_EQ(error.toStdString(), refusal.toStdString()) << name;
    }
}

} // namespace
