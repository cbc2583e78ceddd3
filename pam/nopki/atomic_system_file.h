#pragma once

#include <security/pam_modules.h>

#include <functional>
#include <string>

// A system file such as /etc/shadow or /etc/group that is only ever
// replaced whole: the new content goes to an unnamed temporary file in the
// same directory with the original's owner, mode and SELinux context, every
// write is checked, the data is flushed to disk, and the file is named only
// to be renamed over the original. Temporary files of ours that a killed
// process left with a name are removed before the next replacement, so the
// caller holds the password-file lock around replace(). A crash or a full file system leaves either the old or
// the new file, never a short one. Like the system's account tools it keeps
// the previous content as a backup under the name followed by "-".
class AtomicSystemFile
{
public:
    // Logs through pamh.
    AtomicSystemFile(const pam_handle_t* pamh, std::string path);

    const std::string& path() const { return m_path; }

    // The whole content; false with a reason when it cannot be read.
    bool read(std::string& content, std::string& error) const;
    // Saves previous as the backup, then content as the file. False with a
    // reason when anything failed; the file is then as it was.
    bool replace(const std::string& previous, const std::string& content, std::string& error) const;

    // Runs when a temporary file is complete, flushed and named, just before
    // its rename; answering false abandons the replacement there, as a crash
    // would. For tests of that window.
    void setBeforeRename(std::function<bool(const std::string& target)> hook) { m_beforeRename = std::move(hook); }

private:
    const pam_handle_t* m_pamh;
    std::string m_path;
    std::function<bool(const std::string&)> m_beforeRename;
};
