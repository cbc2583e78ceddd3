#pragma once

#include "archive_file.h"
#include "tar_listing.h"

#include <QByteArray>
#include <QString>

// Writes the members the walk approved as a plain ustar stream of the
// client's own, the only stream tar is given: octal numbers only, no
// extended, long-name, long-link or sparse headers, no setuid, setgid or
// sticky bit, root as the owner, and the members' data copied through as
// the walk passes it. Whatever odd headers the downloaded archive held, and
// however a tar version reads them, tar sees none of them. A member the
// plain format cannot carry is refused, never shortened.
class PlainTarWriter
{
public:
    // Creates the stream's file at path (never through a link, never an
    // existing file).
    explicit PlainTarWriter(const QString& path);

    // Each returns an empty text when done, otherwise why not: the file
    // could not be written, or the member cannot be carried.
    QString addMember(const TarListing::Member& member);
    // The data of the member last added, in pieces; its padding is added
    // once the last byte of it is.
    QString addData(const char* data, qint64 size);
    // The end blocks; the stream is then whole.
    QString finish();

private:
    QString writeFailure() const;
    QString append(const QByteArray& bytes);
    QString flush();

    ArchiveFile m_file;
    QByteArray m_pending; // written in large pieces, not per pipe read
    qint64 m_dataLeft = 0; // of the member last added
    qint64 m_padding = 0;  // after its data
};
