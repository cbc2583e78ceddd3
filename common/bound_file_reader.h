#pragma once

#include "owned_fd.h"

#include <string>
#include <vector>

#include <sys/types.h>

// Reads a user's bound certificate file, HOME/.eid/authorized_certificates,
// as root does both at logon (the certificate module) and in the
// configurator. The folder and the file are the user's, who may have put
// anything at their names: a link to a root-only file, a FIFO that never
// delivers, a device that never ends, a huge file. So .eid is opened without
// following a link and must be a directory, the file is opened without
// following a link and without blocking, and only a regular file of at most
// kMaxSize bytes is read; both must belong to the user or root and be
// writable by no one else, as the SSH server demands of authorized_keys.
// Nothing is read before those checks pass. Plain C++ and POSIX: the PAM
// modules, which carry no Qt, use it as well.
class BoundFileReader
{
public:
    enum class Status { Opened, Missing, Refused };

    // The file holds one PEM certificate; anything much larger is not one.
    static constexpr long kMaxSize = 256 * 1024;

    // Opens and checks the file below home; owner is the uid that may own
    // the folder and the file besides root.
    BoundFileReader(const std::string& home, uid_t owner);

    Status status() const { return m_status; }
    // What was refused (.eid or the file), or the file's path.
    const std::string& path() const { return m_path; }
    // Why it was refused (a short Russian text for the logs); empty otherwise.
    const std::string& reason() const { return m_reason; }
    // The file's bytes when it was opened, at most the size it had when it
    // was checked; empty otherwise.
    std::vector<char> read() const;

private:
    // These set the status, path, reason and size as they go: those members
    // come before m_file, which is initialised with their result.
    OwnedFd openChecked(const std::string& home, uid_t owner);
    OwnedFd openEidDirectory(const std::string& home, uid_t owner);
    OwnedFd openFile(int eidFd, uid_t owner);
    void refuse(const std::string& path, const std::string& reason);

    Status m_status = Status::Missing;
    std::string m_path;
    std::string m_reason;
    long m_size = 0;
    OwnedFd m_file;
};
