#pragma once

#include "owned_fd.h"

#include <QByteArray>
#include <QString>

// The downloaded archive, or the plain stream written of it for tar, being
// written: created fresh (never through a link, never an existing file),
// appended to piece by piece. A failed write is reported with the file's name and the system's
// reason, so that a full disk says so.
class ArchiveFile
{
public:
    // Creates path for writing; isOpen() tells whether it worked and
    // error() why not.
    explicit ArchiveFile(const QString& path);

    bool isOpen() const { return m_fd.isOpen(); }
    QString path() const { return m_path; }
    qint64 size() const { return m_size; }
    // The reason of the last failure.
    QString error() const { return m_error; }

    // Appends every byte of data; false (with error()) on a failed write.
    bool append(const QByteArray& data);
    // Makes the written bytes durable and closes the file; false with error().
    bool finish();

private:
    bool failWithErrno();

    QString m_path;
    OwnedFd m_fd;
    qint64 m_size = 0;
    QString m_error;
};
