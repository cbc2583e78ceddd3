#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What the network logon set-up added to stores that others share (SSSD's
// CA file, the NSS database's module list), so that removal takes away only
// the product's own additions.

// SSSD's CA file: whether it existed before the product first wrote to it,
// and the digests (certificateDigest) of the certificates it appended.
struct SssdCaRecord {
    bool fileExisted = true;
    QStringList digests;
    // The file did not end in a line break, so one was added before the
    // first certificate; removal takes it away again.
    bool addedLineBreak = false;
};

QString sssdCaRecordPath();
// False when there is no record (or it cannot be read).
bool loadSssdCaRecord(SssdCaRecord& record);
// Written atomically; false with the reason in error.
bool saveSssdCaRecord(const SssdCaRecord& record, QString& error);
bool removeSssdCaRecord();

// Left when the product registered p11-kit's proxy in the NSS database.
QString p11KitProxyMarkerPath();
bool writeP11KitProxyMarker(QString& error);
bool hasP11KitProxyMarker();
bool removeP11KitProxyMarker();

// SHA-256 of the DER form of a PEM certificate, in lower-case hex; the same
// certificate gives the same digest whatever its line ends or wrapping.
// Empty when the text holds no readable certificate.
QString certificateDigest(const QByteArray& pem);
