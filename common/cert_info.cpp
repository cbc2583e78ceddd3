/*
 * Turns X.509 certificates from bytes or files into records, readable text and SHA-1 fingerprints,
 * and breaks PEM and PKCS#7 files into single PEM certificates. In-process decoding goes through
 * OpenSSL, which is prepared first and whose error queue is emptied afterwards; PKCS#7 contents
 * are extracted by the openssl program through a temporary file. When several files are read, the
 * format of each is detected by trial and decides which of these ways it takes. The fingerprint
 * code also serves the cache of bound certificates, whose files arrive through BoundFileReader.
 */
#include "cert_info.h"

#include "bound_file_reader.h"
#include "busy_events.h"
#include "commondata.h"
#include "gost_engine.h"
#include "logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QObject>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace dnAttributeNames {
// These are OpenSSL's long names, the same text oidToText produces with noName 0, and so the keys
// of the subject and issuer maps. Another spelling, such as "CN", finds nothing there.
const QString countryName = QStringLiteral("countryName");
const QString stateOrProvinceName = QStringLiteral("stateOrProvinceName");
const QString localityName = QStringLiteral("localityName");
const QString organizationName = QStringLiteral("organizationName");
const QString organizationalUnitName = QStringLiteral("organizationalUnitName");
const QString commonName = QStringLiteral("commonName");
const QString emailAddress = QStringLiteral("emailAddress");
} // namespace dnAttributeNames

namespace {

// The free function is part of the type, so the deleter holds no state and a pointer cannot be
// paired with the wrong function at run time.
template <typename T, void (*Free)(T*)>
struct OpensslDeleter {
    void operator()(T* p) const { Free(p); }
};

using X509Ptr = std::unique_ptr<X509, OpensslDeleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, OpensslDeleter<BIO, BIO_free_all>>;
using Pkcs7Ptr = std::unique_ptr<PKCS7, OpensslDeleter<PKCS7, PKCS7_free>>;
using StorePtr = std::unique_ptr<X509_STORE, OpensslDeleter<X509_STORE, X509_STORE_free>>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, OpensslDeleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, OpensslDeleter<BIGNUM, BN_free>>;
using GeneralNamesPtr = std::unique_ptr<GENERAL_NAMES, OpensslDeleter<GENERAL_NAMES, GENERAL_NAMES_free>>;
using GeneralizedTimePtr =
    std::unique_ptr<ASN1_GENERALIZEDTIME, OpensslDeleter<ASN1_GENERALIZEDTIME, ASN1_GENERALIZEDTIME_free>>;

// OPENSSL_free is a macro, not a function, so it cannot be an argument of OpensslDeleter and needs
// a deleter of its own.
struct OpensslStringDeleter {
    void operator()(char* p) const { OPENSSL_free(p); }
};
using OpensslStringPtr = std::unique_ptr<char, OpensslStringDeleter>;

// Decoding failures leave entries in OpenSSL's per-thread error queue that
// nobody reads; clear them so a later, unrelated check does not see them.
class ErrorQueueGuard
{
public:
    ErrorQueueGuard() = default;
    ErrorQueueGuard(const ErrorQueueGuard&) = delete;
    ErrorQueueGuard& operator=(const ErrorQueueGuard&) = delete;
    // Empties the whole queue of this thread, including entries that were there before the guard
    // was made.
    ~ErrorQueueGuard() { ERR_clear_error(); }
};

// Must run before decoding or a digest lookup by name. It may be called again and again:
// OPENSSL_init_crypto does its work once per process.
void prepareOpenssl()
{
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
    ensureGostEngine();
}

// The BIO reads the array's memory in place and makes no copy, so bytes must outlive the returned
// BIO.
BioPtr memoryBio(const QByteArray& bytes)
{
    return BioPtr(BIO_new_mem_buf(bytes.constData(), bytes.size()));
}

BioPtr openFileBio(const QString& path)
{
    return BioPtr(BIO_new_file(QFile::encodeName(path).constData(), "rb"));
}

// Gives the first certificate in the stream, skipping text and blocks of other types before it.
// Blocks after it stay unread, so for a file with several certificates the first one stands for
// the file.
X509Ptr readPem(BIO* bio)
{
    return X509Ptr(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
}

X509Ptr readDer(BIO* bio)
{
    return X509Ptr(d2i_X509_bio(bio, nullptr));
}

// format 0 DER, 1 PEM; anything else decodes nothing.
X509Ptr decodeCertificate(const QByteArray& bytes, int format)
{
    prepareOpenssl();
    // Clears the queue on every return below; the caller learns of a failure from the null pointer
    // alone.
    const ErrorQueueGuard clearErrors;
    if (format != DerCertificate && format != PemCertificate)
        return nullptr;
    const BioPtr bio = memoryBio(bytes);
    if (!bio)
        return nullptr;
    return format == DerCertificate ? readDer(bio.get()) : readPem(bio.get());
}

// An unreadable file and an empty one look the same to the caller; sha1OfCertificateBytes reports
// both as a failed read.
QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray upToFirstZero(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

// Makes a copy, so the result may outlive the certificate. The length comes from the ASN.1 value,
// which keeps embedded NUL bytes; value must not be null.
QByteArray asn1Bytes(const ASN1_STRING* value)
{
    return QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)), ASN1_STRING_length(value));
}

QString serialText(const X509* cert)
{
    const BignumPtr number(ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr));
    if (!number)
        return {};
    const OpensslStringPtr hex(BN_bn2hex(number.get()));
    if (!hex)
        return {};
    // BN_bn2hex prints whole bytes ("0A"); the record keeps the number
    // without padding ("A"), as the lists show it.
    QString text = QString::fromLatin1(hex.get());
    // Index of the first digit, which follows the minus sign of a negative number.
    const int digits = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // The size test keeps the last digit: "-0A" becomes "-A", while a serial number of zero stays
    // "0".
    while (text.size() > digits + 1 && text.at(digits) == QLatin1Char('0'))
        text.remove(digits, 1);
    return text;
}

QByteArray sha1Digest(const X509* cert)
{
    // Sized for the longest digest OpenSSL supports; length then tells how many bytes were filled,
    // 20 for SHA-1.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const EVP_MD* sha1 = EVP_get_digestbyname("sha1");
    if (sha1 == nullptr || X509_digest(cert, sha1, digest, &length) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length));
}

// A URI, or an otherName holding a UTF8String (such as a user principal
// name); the last such entry of the extension wins.
QString alternativeName(const X509* cert)
{
    // Decoded into a new structure that is owned here. The result is null when the extension is
    // absent or cannot be decoded, and the name is then empty.
    const GeneralNamesPtr names(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
    QString result;
    if (!names)
        return result;
    for (int i = 0; i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
        // Points into names and is not owned; it stays null for other kinds of entry, such as DNS
        // names and mail addresses, which are passed over.
        const ASN1_STRING* text = nullptr;
        if (name->type == GEN_URI)
            text = name->d.uniformResourceIdentifier;
        else if (name->type == GEN_OTHERNAME && name->d.otherName->value != nullptr
                 && name->d.otherName->value->type == V_ASN1_UTF8STRING)
            text = name->d.otherName->value->value.utf8string;
        if (text != nullptr)
            result = QString::fromUtf8(upToFirstZero(asn1Bytes(text)));
    }
    return result;
}

QString bmpStringToQString(const QByteArray& bytes)
{
    QString text;
    // Two bytes make one character; an odd byte at the end is ignored.
    const int units = bytes.size() / 2;
    text.reserve(units);
    for (int i = 0; i < units; ++i) {
        // The high byte comes first: 0x04 0x10 gives U+0410. Without the unsigned casts a byte
        // from 0x80 up would be sign-extended and spoil the other half.
        const auto high = static_cast<unsigned char>(bytes.at(2 * i));
        const auto low = static_cast<unsigned char>(bytes.at(2 * i + 1));
        text.append(QChar(static_cast<char16_t>((high << 8) | low)));
    }
    return text;
}

// A message written with "%s" placeholders, filled in order. Values are
// inserted verbatim, so a "%s" inside a file name stays as it is.
QString fillPrintfStyle(const QString& text, const QStringList& values)
{
    QString result;
    int from = 0;
    for (const QString& value : values) {
        // The search runs in the template and resumes behind the last placeholder, never in
        // inserted text: "'%s': %s" with "a%s" and "b" gives "'a%s': b". Values without a
        // placeholder are dropped, and placeholders without a value remain as they are.
        const int at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        result += text.mid(from, at - from) + value;
        from = at + 2;
    }
    return result + text.mid(from);
}

// Messages of readCertificateFiles: each failure adds one line to what the
// caller gets.
void appendError(QString& error, const QString& message)
{
    if (!error.isEmpty())
        error += QLatin1Char('\n');
    error += message;
}

// The blocks of a PEM file, each checked to be a certificate: a block of
// anything else between the markers refuses the whole file, named by its
// number in refusal, so it never counts as one more root.
QList<QByteArray> pemCertificates(const QString& path, const QByteArray& bytes, QString& refusal)
{
    const QList<QByteArray> blocks = splitPemChain(bytes);
    for (int i = 0; i < blocks.size(); ++i) {
        if (!decodeCertificate(blocks.at(i), PemCertificate)) {
            // Blocks are counted from 1 for the reader of the message. The path is inserted last,
            // so a percent sign in a file name is not taken for a placeholder.
            refusal = QObject::tr("Блок %1 файла %2 не является сертификатом").arg(i + 1).arg(path);
            return {};
        }
    }
    return blocks;
}

// The PEM certificates of one file of a detected format; empty when it
// yields none, and then refusal says why when the file holds something that
// is not a certificate.
QList<QByteArray> certificatesOfFile(const QString& path, const QByteArray& bytes, int format, QString& refusal)
{
    QList<QByteArray> certificates;
    switch (format) {
    case PemCertificate:
        certificates = pemCertificates(path, bytes, refusal);
        break;
    case DerPkcs7:
    case PemPkcs7:
        // Works from the path and not from bytes, because the file is opened anew there or handed
        // to the openssl program.
        certificates = buildChainFile(path, format);
        break;
    case DerCertificate: {
        // Loading with parse set proves that the bytes decode before they are converted. If they
        // do not, the list stays empty without a refusal, and readCertificateFiles reports the
        // file with its general message.
        CertificateInfo certificate;
        if (certificate.load(bytes, true, DerCertificate))
            certificates << derToPem(certificate.raw);
        break;
    }
    default:
        break;
    }
    // readCertificateFiles tests only whether the list is empty, so an empty entry left here would
    // pass for a certificate.
    certificates.removeAll(QByteArray());
    return certificates;
}

} // namespace

// Stores the bytes first and then fills the fields in order, leaving at the first missing part.
// After false, raw already holds the new bytes while fields that were not reached keep their
// former values, so the record must not be taken as a whole. Without parse nothing is decoded,
// format is ignored and the result is true.
bool CertificateInfo::load(const QByteArray& bytes, bool parse, int format)
{
    raw = bytes;
    altName.clear();
    if (!parse)
        return true;

    const X509Ptr cert = decodeCertificate(bytes, format);
    if (!cert) {
        log(LogWarning, QObject::tr("Сертификат не определен "));
        return false;
    }
    serial = serialText(cert.get());
    // The encoding counts versions from zero: a version 3 certificate holds 2 and is shown as "3".
    version = QString::number(X509_get_version(cert.get()) + 1);
    // X509_check_ca has several nonzero answers for different kinds of evidence, among them a
    // self-signed version 1 certificate that has no CA extension; all of them count as a CA here.
    isCA = X509_check_ca(cert.get()) != 0;

    const X509_NAME* subjectName = X509_get_subject_name(cert.get());
    if (subjectName == nullptr) {
        log(LogWarning, QObject::tr("Не найден субъект в сертификате "));
        return false;
    }
    subject = x509NameToMap(subjectName);
    domain = domainFromDn(subjectName);

    const X509_NAME* issuerName = X509_get_issuer_name(cert.get());
    if (issuerName == nullptr) {
        log(LogWarning, QObject::tr("Не найден владелец в сертификате "));
        return false;
    }
    issuer = x509NameToMap(issuerName);

    const ASN1_TIME* start = X509_get0_notBefore(cert.get());
    const ASN1_TIME* end = X509_get0_notAfter(cert.get());
    if (start == nullptr || end == nullptr) {
        log(LogWarning, QObject::tr("Не удалось определить срок сертификата "));
        return false;
    }
    notBefore = asn1TimeToDateTime(start);
    notAfter = asn1TimeToDateTime(end);

    // An empty digest means the calculation failed. That does not fail the load, so code that
    // depends on the fingerprint has to check its size.
    const QByteArray digest = sha1Digest(cert.get());
    if (digest.size() == 20)
        sha1 = digest;

    altName = alternativeName(cert.get());
    // The guard inside decodeCertificate ended with that call; this removes what the later steps,
    // such as decoding the extension, may have added.
    ERR_clear_error();
    return true;
}

// A name the certificate does not have gives an empty string, the same as an attribute with an
// empty value.
QString CertificateInfo::subjectAttribute(const QString& longName) const
{
    return subject.value(longName);
}

QString CertificateInfo::issuerAttribute(const QString& longName) const
{
    return issuer.value(longName);
}

void CertificateInfo::setSubjectAttribute(const QString& longName, const QString& value)
{
    subject.insert(longName, value);
}

void CertificateInfo::setIssuerAttribute(const QString& longName, const QString& value)
{
    issuer.insert(longName, value);
}

// Items without a value are left out together with their label, so the number of lines varies. The
// labels are padded to one width to line the values up.
QString certificateDescription(const CertificateInfo& certificate, const QString& separator)
{
    const QList<QPair<const char*, QString>> items = {
        {"subject     :", certificate.subjectAttribute(dnAttributeNames::commonName)},
        {"subject org :", certificate.subjectAttribute(dnAttributeNames::organizationName)},
        {"issuer      :", certificate.issuerAttribute(dnAttributeNames::commonName)},
        {"issuer org  :", certificate.issuerAttribute(dnAttributeNames::organizationName)},
        {"domain      :", certificate.domain},
        {"serial      :", certificate.serial},
        {"alt. name   :", certificate.altName},
    };
    QStringList lines;
    for (const auto& item : items) {
        if (!item.second.isEmpty())
            lines << QStringLiteral("%1 %2").arg(QLatin1String(item.first), item.second);
    }
    return lines.join(separator);
}

QString describePemCertificate(const QByteArray& pem, const QString& separator)
{
    CertificateInfo certificate;
    // The result is not tested: fields that load did not reach stay empty in this fresh record,
    // and certificateDescription leaves empty items out.
    certificate.load(pem, true, PemCertificate);
    return certificateDescription(certificate, separator);
}

QDateTime parseAsn1TimeString(const QString& text)
{
    // Parsed piecewise rather than with QDateTime::fromString, which reads
    // the digits as local time first and loses instants that fall into a
    // local daylight-saving gap. "99991231235959Z" (no well-defined
    // expiration) is a valid date and is shown as such.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{8})(\\d{6})Z$"));
    // "20250131120000Z" splits into "20250131" and "120000" and gives 31 January 2025, 12:00:00
    // UTC. Fractions of a second or an offset in place of Z do not match and give an invalid
    // QDateTime.
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(match.captured(2), QStringLiteral("HHmmss"));
    // The pattern checks digits only; "20250230120000Z" matches it but names no real day and is
    // turned away here.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

// A null or unconvertible time gives the start of 1970, whereas converted text that cannot be
// parsed gives an invalid QDateTime; a caller looking for bad dates has to consider both.
QDateTime asn1TimeToDateTime(const ASN1_TIME* time)
{
    const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    if (time == nullptr)
        return epoch;
    // Certificates may store a time with a two-digit year. The conversion brings both forms to
    // four digits, the one form parseAsn1TimeString accepts: "250131120000Z" becomes
    // "20250131120000Z", and years from 50 up fall into the 1900s.
    const GeneralizedTimePtr generalized(ASN1_TIME_to_generalizedtime(time, nullptr));
    if (!generalized) {
        ERR_clear_error();
        return epoch;
    }
    return parseAsn1TimeString(QString::fromLatin1(asn1Bytes(generalized.get())));
}

QString asn1StringToQString(const ASN1_STRING* value, bool escapeNewlines)
{
    if (value == nullptr)
        return {};
    const QByteArray bytes = asn1Bytes(value);
    QString text;
    // Every conversion is given the length: Qt 5's conversions of a whole
    // QByteArray stop at the first NUL byte, which an ASN.1 string may hold.
    switch (ASN1_STRING_type(value)) {
    case V_ASN1_BMPSTRING:
        text = bmpStringToQString(bytes);
        break;
    case V_ASN1_UTF8STRING:
        text = QString::fromUtf8(bytes.constData(), bytes.size());
        break;
    // T61 text is read in the local encoding, so the same certificate can look different under
    // another locale.
    case V_ASN1_T61STRING:
        text = QString::fromLocal8Bit(bytes.constData(), bytes.size());
        break;
    // Covers PrintableString and IA5String among others, whose ASCII characters are the same in
    // Latin-1.
    default:
        text = QString::fromLatin1(bytes.constData(), bytes.size());
        break;
    }
    // A line break becomes three characters, backslash, n, backslash, which keeps the value on one
    // line.
    if (escapeNewlines)
        text.replace(QLatin1Char('\n'), QStringLiteral("\\n\\"));
    return text;
}

// With noName 0 a known identifier gives its name and an unknown one its dotted number; with 1 it
// is always the number. Text longer than the buffer is cut, still ending in a NUL.
QString oidToText(const ASN1_OBJECT* object, int noName)
{
    char buffer[512] = {};
    if (object == nullptr || OBJ_obj2txt(buffer, sizeof buffer, object, noName) < 0)
        return {};
    return QString::fromLatin1(buffer);
}

QMap<QString, QString> x509NameToMap(const X509_NAME* name)
{
    QMap<QString, QString> map;
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        // A repeated attribute replaces the earlier one: of two organizationalUnitName entries the
        // last remains. The order of the entries is lost too, which is why domainFromDn walks the
        // name itself.
        map.insert(oidToText(X509_NAME_ENTRY_get_object(entry), 0),
                   asn1StringToQString(X509_NAME_ENTRY_get_data(entry), false));
    }
    return map;
}

QString domainFromDn(const X509_NAME* name)
{
    QStringList parts;
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        const QString value = asn1StringToQString(X509_NAME_ENTRY_get_data(entry), true);
        // Names list domain components from the top level down, so each is put in front: "com"
        // followed by "example" gives "example.com". A name without such components gives an empty
        // string.
        if (oidToText(X509_NAME_ENTRY_get_object(entry), 0) == QLatin1String("domainComponent"))
            parts.prepend(value);
    }
    return parts.join(QLatin1Char('.'));
}

// Tries the decoders one after another and takes the first that succeeds; the file's extension
// plays no part. A file that cannot be opened gives UnknownFormat without the warning logged for
// unrecognised content.
int detectCertificateFileFormat(const QString& path)
{
    prepareOpenssl();
    const ErrorQueueGuard clearErrors;
    const BioPtr bio = openFileBio(path);
    if (!bio)
        return UnknownFormat;

    // Looks for a certificate block anywhere in the file, so a file with both a certificate and a
    // PKCS#7 block counts as PemCertificate.
    if (readPem(bio.get()))
        return PemCertificate;
    // Each failed attempt has moved the read position; without going back to the start the next
    // decoder would miss the beginning of the file.
    BIO_reset(bio.get());
    if (readDer(bio.get()))
        return DerCertificate;
    BIO_reset(bio.get());
    if (Pkcs7Ptr(PEM_read_bio_PKCS7(bio.get(), nullptr, nullptr, nullptr)))
        return PemPkcs7;
    BIO_reset(bio.get());
    if (Pkcs7Ptr(d2i_PKCS7_bio(bio.get(), nullptr)))
        return DerPkcs7;

    log(LogWarning, QObject::tr("Не поддерживаемый тип сертификата или выбранный файл вообще не является сертификатом"));
    return UnknownFormat;
}

bool isCaCertificateFile(const QString& path, int format)
{
    prepareOpenssl();
    const ErrorQueueGuard clearErrors;
    const BioPtr bio = openFileBio(path);
    if (!bio) {
        log(LogWarning, QObject::tr("Не удалось открыть сертификат"));
        return false;
    }
    // Formats other than PemCertificate are read as DER, so a PKCS#7 file gives false. Only the
    // first certificate of a PEM file is judged.
    const X509Ptr cert = format == PemCertificate ? readPem(bio.get()) : readDer(bio.get());
    return cert && X509_check_ca(cert.get()) != 0;
}

// Takes PEM only and writes nothing to the log itself, so a file that is missing or of another
// format simply gives false.
bool isCaPemCertificateFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const X509Ptr cert = decodeCertificate(file.readAll(), PemCertificate);
    return cert && X509_check_ca(cert.get()) != 0;
}

// Succeeds only if OpenSSL can build a path from the certificate to a root within the file at
// chainPath. Failure to read the certificate, to load that file or to set up the check gives false
// as well, with a warning of its own in the log.
bool verifyCertificateChain(const QByteArray& pemCertificate, const QString& chainPath)
{
    prepareOpenssl();
    const ErrorQueueGuard clearErrors;
    const StorePtr store(X509_STORE_new());
    // Declared after the store, so it is released before the store it refers to.
    const StoreCtxPtr context(X509_STORE_CTX_new());

    const X509Ptr cert = decodeCertificate(upToFirstZero(pemCertificate), PemCertificate);
    if (!cert) {
        log(LogWarning, QObject::tr("Не удалось прочитать сертификат"));
        return false;
    }
    // Everything loaded here becomes trusted, so the contents of chainPath decide the outcome of
    // the check.
    if (!store || X509_STORE_load_file(store.get(), QFile::encodeName(chainPath).constData()) != 1) {
        log(LogWarning, QObject::tr("Не удалось прочитать цепочку сертификатов: %1").arg(chainPath));
        return false;
    }
    // The last argument would be a list of further untrusted certificates. None is given, so
    // intermediate certificates have to be in the chain file along with the root.
    if (!context || X509_STORE_CTX_init(context.get(), store.get(), cert.get(), nullptr) != 1) {
        log(LogWarning, QObject::tr("Не удалось проинициализировать цепочку сертификатов"));
        return false;
    }
    // The function can also return a negative value for an internal error, so the result is
    // compared with 1 and not merely tested for being nonzero.
    if (X509_verify_cert(context.get()) == 1) {
        log(LogInfo, QObject::tr("Цепочка сертификатов успешно верифицирована"));
        return true;
    }
    log(LogWarning, QObject::tr("Не удалось верифицировать цепочку сертификатов"));
    return false;
}

namespace {

// The SHA-1 fingerprint of one certificate's bytes, as certificateSha1 gives
// it; path only names the file in the log.
QString sha1OfCertificateBytes(const QByteArray& bytes, int format, const QString& path)
{
    if (bytes.isEmpty()) {
        log(LogWarning, QObject::tr("Не удалось прочитать файл с сертификатом!"));
        return {};
    }
    const X509Ptr cert = decodeCertificate(bytes, format);
    if (!cert) {
        log(LogWarning, QObject::tr("Не удалось прочитать сертификат %1").arg(path));
        return {};
    }
    QString hex;
    const QByteArray digest = sha1Digest(cert.get());
    // Two digits for each byte, 40 for a whole fingerprint. The cast keeps 0xFF as "FF"; as a
    // negative char it would print "FFFFFFFF". A failed digest has no bytes and gives an empty
    // string.
    for (const char byte : digest)
        hex += QString::asprintf("%02X", static_cast<unsigned char>(byte));
    return hex;
}

} // namespace

QString certificateSha1(const QString& path, int format)
{
    return sha1OfCertificateBytes(readWholeFile(path), format, path);
}

bool readCertificateFile(CertificateInfo& certificate, const QString& path, bool parse, int format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log(LogWarning, QObject::tr("Не удалось открыть файл сертификата %1. %2").arg(file.fileName(), file.errorString()));
        log(LogWarning, QObject::tr("Ошибка чтения файла сертификата %1").arg(file.fileName()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // With parse false this only stores the bytes, so the success logged below then says nothing
    // about the content.
    if (!certificate.load(bytes, parse, format)) {
        log(LogWarning, QObject::tr("Ошибка чтения файла сертификата %1").arg(file.fileName()));
        return false;
    }
    log(LogInfo, QObject::tr("Чтение сертификата %1 [Успех]").arg(file.fileName()));
    return true;
}

bool saveCertificateFile(const CertificateInfo& certificate, const QString& path)
{
    // Writes raw unchanged, so the file gets whatever encoding the record holds, DER or PEM.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        log(LogError, QObject::tr("Не удалось сохранить файл сертификата ") + file.fileName());
        return false;
    }
    // A short write (full disk) must not be reported as a saved file.
    const bool written = file.write(certificate.raw) == certificate.raw.size() && file.flush();
    file.close();
    if (!written) {
        log(LogError, QObject::tr("Не удалось сохранить файл сертификата ") + file.fileName());
        return false;
    }
    log(LogInfo, QObject::tr("Сохранение сертификата ") + file.fileName() + QStringLiteral(" [Успех]"));
    return true;
}

// Overwrites the file at path: the tool gets the same name for input and output. Callers must
// therefore pass a scratch copy, as buildChainFile does, and it must be PEM because no input
// format is given.
QList<QByteArray> pkcs7ToPemList(const QString& path)
{
    const CommandResult printed = runOpenssl({QStringLiteral("pkcs7"), QStringLiteral("-in"), path,
                                              QStringLiteral("-print_certs"), QStringLiteral("-out"), path});
    if (printed.exitCode != 0) {
        log(LogWarning, QObject::tr("Не удалось прочитать файл в формате PKCS7: (%1)").arg(printed.output));
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log(LogWarning, QObject::tr("Не удалось открыть файл: %1").arg(path));
        return {};
    }
    // The tool prints subject and issuer lines before each block; only the
    // blocks are kept.
    QList<QByteArray> certificates;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        if (!line.contains(QLatin1String("-----BEGIN CERTIFICATE")))
            continue;
        QString block = line;
        // Collects lines with their line breaks up to and including the END line; the outer loop
        // then goes on behind the block.
        while (!block.contains(QLatin1String("-----END CERTIFICATE")) && !file.atEnd())
            block += QString::fromUtf8(file.readLine());
        certificates << block.toLocal8Bit();
    }
    return certificates;
}

// Returns the certificates of a PKCS#7 file as PEM blocks, leaving the file itself unchanged. Both
// formats are first brought into a temporary PEM file, which pkcs7ToPemList may overwrite; other
// formats give an empty list.
QList<QByteArray> buildChainFile(const QString& path, int format)
{
    if (path.isEmpty()) {
        log(LogWarning, QObject::tr("Не корректный путь к файлу (%1)").arg(path));
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log(LogWarning, QObject::tr("Не удалось открыть файл: %1").arg(path));
        return {};
    }
    const QByteArray bytes = file.readAll();
    file.close();

    // The name has no placeholder, so Qt appends a random suffix to it. The object removes the
    // file when the function returns.
    QTemporaryFile chain(QDir::tempPath() + QStringLiteral("/tmpChain.pem"));
    if (!chain.open()) {
        log(LogWarning, QObject::tr("Не удалось создать временный файл для хранения цепочки сертификатов"));
        return {};
    }
    if (format == PemPkcs7) {
        // Copied rather than passed on directly because pkcs7ToPemList writes its output over its
        // input. The flush makes the bytes visible to the openssl process.
        const bool written = chain.write(bytes) == bytes.size() && chain.flush();
        if (!written) {
            log(LogWarning, QObject::tr("Не удалось записать временный файл для хранения цепочки сертификатов"));
            return {};
        }
        // Closing does not delete the temporary file; it exists until chain is destroyed, after
        // the list has been built.
        chain.close();
        return pkcs7ToPemList(chain.fileName());
    }
    if (format == DerPkcs7) {
        // The tool reads the original by its path and writes PEM into the temporary file, since
        // pkcs7ToPemList can only take PEM.
        const CommandResult converted =
            runOpenssl({QStringLiteral("pkcs7"), QStringLiteral("-in"), path, QStringLiteral("-inform"),
                        QStringLiteral("DER"), QStringLiteral("-outform"), QStringLiteral("PEM"),
                        QStringLiteral("-out"), chain.fileName()});
        if (converted.exitCode != 0) {
            log(LogWarning, QObject::tr("Не удалось прочитать файл в формате PKCS7: (%1)").arg(converted.output));
            return {};
        }
        chain.close();
        return pkcs7ToPemList(chain.fileName());
    }
    log(LogWarning, QObject::tr("Файл не является цепочкой сертификатов"));
    return {};
}

// The result can hold certificates while error holds text, so a caller has to look at both.
// Messages are added to error, which is not cleared first.
QList<QByteArray> readCertificateFiles(const QStringList& paths, QString& error)
{
    // Every file is read; one that yields nothing is skipped and named in
    // the error text, so a partial result never passes for a complete one.
    QList<QByteArray> result;
    for (const QString& path : paths) {
        // Lets the window repaint between files, as reading many of them or running openssl can
        // take a while.
        processEventsWhileBusy();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            log(LogInfo, fillPrintfStyle(QObject::tr("Не удалось открыть файл для чтения '%s': %s"),
                                         {file.fileName(), file.errorString()}));
            appendError(error, QObject::tr("Ошибка открытия файла %1. %2").arg(path, file.errorString()));
            continue;
        }
        const int format = detectCertificateFileFormat(path);
        if (format == UnknownFormat) {
            const QString message = QObject::tr("Некорректный формат %1 сертификата %2").arg(format).arg(path);
            log(LogWarning, message);
            appendError(error, message);
            continue;
        }
        QString refusal;
        const QList<QByteArray> certificates = certificatesOfFile(path, file.readAll(), format, refusal);
        file.close();
        // Tested before the empty list: a refused file yields no certificates either and would
        // otherwise get the less exact message below.
        if (!refusal.isEmpty()) {
            log(LogWarning, refusal);
            appendError(error, refusal);
            continue;
        }
        if (certificates.isEmpty()) {
            appendError(error, QObject::tr("Не удалось прочитать сертификат: %1").arg(path));
            continue;
        }
        result += certificates;
    }
    return result;
}

void fillAuthLocalCache()
{
    // Root reads every user's file here: through the checked reader only, so
    // a link, a FIFO or a huge file a user put there is refused unread.
    const std::unique_ptr<QSettings> cache = openAuthLocalCache();
    for (const UserInfo& user : localUsers()) {
        // Opening and checking happen in this constructor; the descriptor is closed at the end of
        // each pass of the loop.
        const BoundFileReader file(QFile::encodeName(user.home).toStdString(), static_cast<uid_t>(user.uid));
        if (file.status() == BoundFileReader::Status::Missing)
            continue;
        const QString path = QFile::decodeName(QByteArray::fromStdString(file.path()));
        // Stays empty for a refused file and is stored that way below, so the refusal also
        // replaces a fingerprint cached earlier.
        QString fingerprint;
        if (file.status() == BoundFileReader::Status::Refused) {
            log(LogWarning, QObject::tr("Файл привязанного сертификата %1 не принят: %2")
                                .arg(path, QString::fromStdString(file.reason())));
        } else {
            const std::vector<char> bytes = file.read();
            // The digest is taken from the bytes already read, so the user's path is not opened a
            // second time without the checks. The size fits an int, since the reader accepts at
            // most 262144 bytes.
            fingerprint = sha1OfCertificateBytes(QByteArray(bytes.data(), static_cast<int>(bytes.size())),
                                                 PemCertificate, path);
        }
        // A file that is there but holds no readable certificate: empty text.
        cache->setValue(user.name, fingerprint);
    }
    // Writes the entries of all users out together once the loop is done.
    cache->sync();
}
