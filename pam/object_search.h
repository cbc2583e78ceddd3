#pragma once

#include <qz_pkcs11_ext.h>

#include <vector>

// One C_FindObjectsInit .. C_FindObjectsFinal search on a session. A search
// left by an exception is still ended, so the session stays usable.
class ObjectSearch
{
public:
    ObjectSearch(CK_SESSION_HANDLE session, CK_ATTRIBUTE* attributes, CK_ULONG count);
    ~ObjectSearch();
    ObjectSearch(const ObjectSearch&) = delete;
    ObjectSearch& operator=(const ObjectSearch&) = delete;

    // Up to maxCount handles in one C_FindObjects call.
    std::vector<CK_OBJECT_HANDLE> find(CK_ULONG maxCount);
    void finish();

private:
    CK_SESSION_HANDLE m_session;
    bool m_active = false;
};

// Every handle of one search for the template, at most maxCount of them.
std::vector<CK_OBJECT_HANDLE> findObjects(CK_SESSION_HANDLE session, CK_ATTRIBUTE* attributes, CK_ULONG count,
                                          CK_ULONG maxCount);
