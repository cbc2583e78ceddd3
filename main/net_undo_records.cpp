/*
 * Keeps notes on disk of what set-up added to shared stores, so that removal can tell the
 * product's additions from what was there before. The SSSD CA file has a JSON record with flags
 * and certificate digests, while the p11-kit proxy has a marker file whose mere presence is the
 * answer. Both writers create the directory first and then write atomically with mode 0600. The
 * digest function supplies the values kept in the JSON record.
 */
#include "net_undo_records.h"

#include "atomic_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace {

const char kRecordDir[] = "/usr/local/etc/qzdrovak";
const char kFileExistedKey[] = "fileExisted";
const char kDigestsKey[] = "certificates";
const char kLineBreakKey[] = "addedLineBreak";

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

bool ensureRecordDir(QString& error)
{
    // mkpath also succeeds when the directory is already there, so repeated set-ups pass.
    if (QDir().mkpath(QLatin1String(kRecordDir)))
        return true;
    error = QStringLiteral("cannot create %1").arg(QLatin1String(kRecordDir));
    return false;
}

} // namespace

QString sssdCaRecordPath()
{
    return QLatin1String(kRecordDir) + QStringLiteral("/sssd_auth_ca_db.added.json");
}

QString p11KitProxyMarkerPath()
{
    return QLatin1String(kRecordDir) + QStringLiteral("/p11-kit-proxy.added");
}

// On false the caller's record is left untouched, so its earlier or default values still hold.
// Text that is not valid JSON gives a null document and ends at the isObject test.
bool loadSssdCaRecord(SssdCaRecord& record)
{
    QFile file(sssdCaRecordPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    // A missing key reads as true, which treats the CA file as older than the product.
    record.fileExisted = object.value(QLatin1String(kFileExistedKey)).toBool(true);
    record.addedLineBreak = object.value(QLatin1String(kLineBreakKey)).toBool(false);
    record.digests.clear();
    const QJsonArray digests = object.value(QLatin1String(kDigestsKey)).toArray();
    for (const QJsonValue& digest : digests)
        record.digests << digest.toString();
    return true;
}

// Replaces the whole record, so a caller that wants to add digests must load the old ones first.
bool saveSssdCaRecord(const SssdCaRecord& record, QString& error)
{
    if (!ensureRecordDir(error))
        return false;
    QJsonObject object;
    object.insert(QLatin1String(kFileExistedKey), record.fileExisted);
    object.insert(QLatin1String(kDigestsKey), QJsonArray::fromStringList(record.digests));
    object.insert(QLatin1String(kLineBreakKey), record.addedLineBreak);
    AtomicWriteOptions options;
    options.newFileMode = 0600;
    return writeFileAtomically(sssdCaRecordPath(), QJsonDocument(object).toJson(), options, &error);
}

bool removeSssdCaRecord()
{
    return QFile::remove(sssdCaRecordPath());
}

bool writeP11KitProxyMarker(QString& error)
{
    if (!ensureRecordDir(error))
        return false;
    AtomicWriteOptions options;
    options.newFileMode = 0600;
    return writeFileAtomically(p11KitProxyMarkerPath(), QByteArrayLiteral("p11-kit-proxy\n"), options, &error);
}

bool hasP11KitProxyMarker()
{
    return QFileInfo::exists(p11KitProxyMarkerPath());
}

bool removeP11KitProxyMarker()
{
    return QFile::remove(p11KitProxyMarkerPath());
}

QString certificateDigest(const QByteArray& pem)
{
    // The PEM reader wants the header at the start of a line.
    const int begin = pem.indexOf("-----BEGIN CERTIFICATE-----");
    if (begin < 0)
        return QString();
    // The memory BIO reads this buffer without copying it, so the buffer must outlive the BIO;
    // being declared first, it is destroyed last.
    const QByteArray text = pem.mid(begin);
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(text.constData(), text.size()));
    if (!bio)
        return QString();
    std::unique_ptr<X509, X509Free> certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!certificate)
        return QString();
    // With a null target i2d_X509 only reports the encoded length, which sizes the buffer for the
    // second call.
    const int length = i2d_X509(certificate.get(), nullptr);
    if (length <= 0)
        return QString();
    QByteArray der(length, '\0');
    // i2d_X509 moves the pointer it is given past the written bytes, so it gets a separate
    // variable and the array is hashed from its start.
    auto* out = reinterpret_cast<unsigned char*>(der.data());
    if (i2d_X509(certificate.get(), &out) != length)
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex());
}
