#pragma once

#include "qz_pkcs11_ext.h"

// Owns a bare PKCS#11 session opened for one short check and closes it on
// every way out, exceptions included.
class ScopedSession
{
public:
    ScopedSession() = default;
    ~ScopedSession()
    {
        if (m_handle != 0)
            C_CloseSession(m_handle);
    }
    ScopedSession(const ScopedSession&) = delete;
    ScopedSession& operator=(const ScopedSession&) = delete;

    CK_RV open(CK_SLOT_ID slotId)
    {
        CK_SESSION_HANDLE handle = 0;
        const CK_RV rv = C_OpenSession(slotId, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &handle);
        if (rv == CKR_OK)
            m_handle = handle;
        return rv;
    }
    CK_SESSION_HANDLE handle() const { return m_handle; }

private:
    CK_SESSION_HANDLE m_handle = 0;
};
