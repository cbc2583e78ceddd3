#pragma once

#include <string>

// A directory only root can enter (mode 0700, fresh name from mkdtemp),
// removed with its files on destruction. Files in it are created anew and
// never through a link, so nothing another user planted is read or written.
class PrivateTempDir
{
public:
    // Throws TokenException when the directory cannot be made.
    explicit PrivateTempDir(const std::string& prefix);
    ~PrivateTempDir();
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    const std::string& path() const { return m_path; }

    // Creates the file <name> with the bytes (mode 0600); its path. Throws
    // TokenException with the message on failure.
    std::string writeFile(const std::string& name, const std::string& bytes, const char* failureMessage) const;

private:
    std::string m_path;
};

// Creates path anew (O_EXCL, O_NOFOLLOW, mode 0600) and writes the bytes; an
// old file there is removed first. False when it could not be written.
bool writeNewFile(const std::string& path, const std::string& bytes);
