#pragma once

#include <functional>
#include <string>

// A system file such as /etc/shadow or /etc/group that is only ever
// replaced whole: the new content goes to a temporary file in the same
// directory with the original's owner, mode and SELinux context, every write
// is checked, the data is flushed to disk and the temporary file is renamed
// over the original. A crash or a full file system leaves either the old or
// the new file, never a short one. Like the system's account tools it keeps
// the previous content as a backup under the name followed by "-".
class AtomicSystemFile
{
public:
    explicit AtomicSystemFile(std::string path);

    const std::string& path() const { return m_path; }

    // The whole content; false with a reason when it cannot be read.
    bool read(std::string& content, std::string& error) const;
    // Saves previous as the backup, then content as the file. False with a
    // reason when anything failed; the file is then as it was.
    bool replace(const std::string& previous, const std::string& content, std::string& error) const;

    // Runs when a temporary file is complete and flushed, just before its
    // rename; answering false abandons the replacement there, as a crash
    // would. For tests of that window.
    void setBeforeRename(std::function<bool(const std::string& target)> hook) { m_beforeRename = std::move(hook); }

private:
    std::string m_path;
    std::function<bool(const std::string&)> m_beforeRename;
};
