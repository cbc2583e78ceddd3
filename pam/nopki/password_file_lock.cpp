/*
 * Takes the system password-file lock on construction and releases it on destruction only if it
 * was taken; failure is logged, not thrown, so callers must check locked().
 */
#include "password_file_lock.h"

#include "module_log.h"

#include <shadow.h>

PasswordFileLock::PasswordFileLock(const pam_handle_t* pamh, std::string fileName)
    : m_pamh(pamh)
    , m_fileName(std::move(fileName))
    , m_locked(lckpwdf() == 0)
{
    if (!m_locked) {
        moduleLog(m_pamh, LOG_ERR, "Не удалось заблокировать %s файл", m_fileName.c_str());
    }
}

PasswordFileLock::~PasswordFileLock()
{
    if (m_locked && ulckpwdf() != 0) {
        moduleLog(m_pamh, LOG_ERR, "Не удалось разблокировать %s файл", m_fileName.c_str());
    }
}
