#pragma once

#include "archive_file.h"
#include "tar_listing.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// Writes the members the walk approved as a plain ustar stream of the
// client's own, the only stream tar is given: octal numbers only, no
// extended, long-name, long-link or sparse headers, no setuid, setgid or
// sticky bit, root as the owner, and the members' data copied through as
// the walk passes it. Whatever odd headers the downloaded archive held, and
// however a tar version reads them, tar sees none of them. A member the
// plain format cannot carry is refused, never shortened.
// Names are written in one plain spelling ("a/b", no "./", no empty steps,
// no trailing slash), so that each name tar makes is known: the members'
// and the folders tar makes by itself for the members' paths, which cost a
// file on the disk just as well. Two members that land on one name are
// refused (a folder on a folder aside), and so is a member whose path goes
// through one that is no folder.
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

    // The files and folders tar makes of the stream written so far: the
    // members, and the folders on their paths no member made.
    qint64 entries() const { return m_written.size(); }

private:
    QString addFolders(const QByteArray& path, const TarListing::Member& member);
    QString writeFailure() const;
    QString append(const QByteArray& bytes);
    QString flush();

    ArchiveFile m_file;
    QByteArray m_pending; // written in large pieces, not per pipe read
    qint64 m_dataLeft = 0; // of the member last added
    qint64 m_padding = 0;  // after its data
    // Every name tar makes of the stream, in its plain spelling, and whether
    // it is a folder.
    QHash<QByteArray, bool> m_written;
};
