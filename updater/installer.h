#pragma once

#include "tar_listing.h"

#include <QString>
#include <QStringList>

#include <memory>

class DownloadArea;
class GroupProcess;
class PlainTarWriter;

// Bounds on what an archive may unpack to. An archive is refused before it
// is unpacked when its listing exceeds them or the disk lacks the room: a
// few megabytes of compressed zeros must not fill the disk root works on.
// While it unpacks, no file may grow past maxBytes.
struct UnpackLimits {
    // Sized for a real distribution with its libraries and room to spare.
    static constexpr qint64 kDefaultMaxBytes = 2LL * 1024 * 1024 * 1024;
    static constexpr qint64 kDefaultMaxEntries = 100000;

    qint64 maxBytes = kDefaultMaxBytes;
    qint64 maxEntries = kDefaultMaxEntries;
};

// Unpacks the downloaded archive into the area's unpack folder (through a
// plain tar stream the listing writes of the members it approved) and runs its
// install.sh there, answering its question with "y". Only the script's exit
// status counts; of its output only the tail is kept for the failure text.
// Each step runs in a process group of its own, ended when the step is
// stopped or the installer goes.
class Installer
{
public:
    Installer(const DownloadArea& area, UnpackLimits limits);
    ~Installer();

    // An empty text on success, otherwise the failure text for the caller
    // to report.
    QString run();
    // Ends the step in progress; run() then returns its failure text.
    void stop();

private:
    // How the checked script is started.
    struct ScriptLaunch {
        QString unfit; // why it is not run; empty when it is
        QString program;
        QStringList arguments;
    };

    // Bytes and files (inodes) on the area's disk.
    struct Room {
        qint64 bytes = 0;
        qint64 files = 0;
    };

    QString checkListing();
    QString checkFreeSpace(const Room& needed) const;
    // Free room on the area's disk; bytes -1 when it cannot be known, files
    // -1 when the file system counts no inodes.
    Room freeSpace() const;
    // Empty when needed room and the reserve fit in the available room.
    QString checkRoom(const Room& needed, const Room& available) const;
    // What the members listed so far take, the stream they are written in
    // aside.
    Room listedRoom() const;
    QString unpack();
    ScriptLaunch checkScript() const;
    QString runScript();
    void takeListing(const QByteArray& output);
    void takeMember(const TarListing::Member& member);
    void takeData(const char* data, qint64 size);
    // Refuses the archive for failure, when there is one; whether it did.
    bool refuseOnFailure(const QString& failure);

    const DownloadArea& m_area;
    const UnpackLimits m_limits;
    GroupProcess* m_current = nullptr; // the step running, while it runs
    bool m_stopped = false;
    // The listing as it streams in.
    TarListing m_listing;
    std::unique_ptr<PlainTarWriter> m_plain; // while the listing writes it
    qint64 m_listedDataBytes = 0; // in whole blocks
    qint64 m_listedEntries = 0;   // files and folders
    Room m_freeAtListing;         // before the plain stream took any
};
