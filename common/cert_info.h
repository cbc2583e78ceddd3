#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <openssl/types.h>

// Encodings of a certificate file; the codes are shared with callers that
// store or pass them as plain integers.
enum CertificateFileFormat {
    DerCertificate = 0,
    PemCertificate = 1,
    DerPkcs7 = 2,
    PemPkcs7 = 3,
    UnknownFormat = 4,
};

// Keys of the subject and issuer maps that callers look up.
namespace dnAttributeNames {
extern const QString countryName;
extern const QString stateOrProvinceName;
extern const QString localityName;
extern const QString organizationName;
extern const QString organizationalUnitName;
extern const QString commonName;
extern const QString emailAddress;
} // namespace dnAttributeNames

// One certificate read from a token or a file.
struct CertificateInfo {
    QString id;
    QString label;
    QDateTime notBefore;
    QDateTime notAfter;
    QString extraText1;
    QString extraText2;
    QString domain;
    QString serial;
    QString version;
    QString altName;
    QByteArray raw;
    bool isCA = false;
    QByteArray sha1;
    QMap<QString, QString> subject;
    QMap<QString, QString> issuer;

    // Keeps the bytes and, when parse is set, decodes them (format 0 DER,
    // 1 PEM) into the fields. On failure the fields set so far stay filled.
    bool load(const QByteArray& bytes, bool parse, int format);

    QString subjectAttribute(const QString& longName) const;
    QString issuerAttribute(const QString& longName) const;
    void setSubjectAttribute(const QString& longName, const QString& value);
    void setIssuerAttribute(const QString& longName, const QString& value);
};

Q_DECLARE_METATYPE(CertificateInfo)

QString certificateDescription(const CertificateInfo& certificate, const QString& separator);
QString describePemCertificate(const QByteArray& pem, const QString& separator);

QDateTime parseAsn1TimeString(const QString& text);
QDateTime asn1TimeToDateTime(const ASN1_TIME* time);
QString asn1StringToQString(const ASN1_STRING* value, bool escapeNewlines);
QString oidToText(const ASN1_OBJECT* object, int noName);
QMap<QString, QString> x509NameToMap(const X509_NAME* name);
QString domainFromDn(const X509_NAME* name);

int detectCertificateFileFormat(const QString& path);
bool isCaCertificateFile(const QString& path, int format);
bool isCaPemCertificateFile(const QString& path);
bool verifyCertificateChain(const QByteArray& pemCertificate, const QString& chainPath);
QList<QByteArray> pkcs7ToPemList(const QString& path);
QList<QByteArray> buildChainFile(const QString& path, int format);
QList<QByteArray> readCertificateFiles(const QStringList& paths, QString& error);
QString certificateSha1(const QString& path, int format);
bool readCertificateFile(CertificateInfo& certificate, const QString& path, bool parse, int format);
bool saveCertificateFile(const CertificateInfo& certificate, const QString& path);
// Stores, for every local account with a bound certificate file, its SHA-1
// fingerprint under the user name in the bound-certificate cache.
void fillAuthLocalCache();

// The names the configurator's controllers and console jobs use.
inline int readCertificateAnyFormat(const QString& path)
{
    return detectCertificateFileFormat(path);
}
inline bool openCertificateFile(const QString& path, int format)
{
    return isCaCertificateFile(path, format);
}
inline bool readX509FromFile(const QString& path)
{
    return isCaPemCertificateFile(path);
}
inline QList<QByteArray> readCertificateOfFormat(const QStringList& paths, QString& error)
{
    return readCertificateFiles(paths, error);
}
inline void refreshAuthLocalCache()
{
    fillAuthLocalCache();
}
