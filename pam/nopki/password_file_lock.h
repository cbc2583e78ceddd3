#pragma once

#include <security/pam_modules.h>

#include <string>

// The system's password-file lock (lckpwdf), which the account tools also
// take, held for the life of the object.
class PasswordFileLock
{
public:
    // fileName only names the file in the log lines, logged through pamh.
    PasswordFileLock(const pam_handle_t* pamh, std::string fileName);
    ~PasswordFileLock();
    PasswordFileLock(const PasswordFileLock&) = delete;
    PasswordFileLock& operator=(const PasswordFileLock&) = delete;

    bool locked() const { return m_locked; }

private:
    const pam_handle_t* m_pamh;
    std::string m_fileName;
    bool m_locked = false;
};
