#pragma once

#include <QString>

// The folder one run downloads and unpacks in: made fresh with mkdtemp
// (mode 0700, a name nobody could have prepared) inside a base folder that
// must be a real directory owned by root or by us, and removed with its
// contents when the run ends. A fixed folder in a world-writable place would
// let any local user redirect root's writes or swap the install script.
class DownloadArea
{
public:
    // Throws DVException when the base is unfit or the folder cannot be made.
    explicit DownloadArea(const QString& baseDir);
    ~DownloadArea();
    DownloadArea(const DownloadArea&) = delete;
    DownloadArea& operator=(const DownloadArea&) = delete;

    QString path() const { return m_path; }
    QString archivePath() const;
    // The plain tar stream the client writes of the archive for tar.
    QString plainArchivePath() const;
    QString unpackDir() const;
    QString installScript() const;

    // Makes the empty unpack folder; false when it cannot.
    bool makeUnpackDir() const;

private:
    QString m_path;
};
