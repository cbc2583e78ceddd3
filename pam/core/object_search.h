#pragma once

#include <qz_pkcs11_ext.h>

#include <string>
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

// The most objects one listing of a token sees, for the modules alike.
const CK_ULONG kMaxProfileObjects = 1000;
const CK_ULONG kMaxCertificateObjects = 128;

// The logon profiles and the X.509 certificates kept on the token.
std::vector<CK_OBJECT_HANDLE> findProfileObjects(CK_SESSION_HANDLE session);
std::vector<CK_OBJECT_HANDLE> findCertificateObjects(CK_SESSION_HANDLE session);

// The values of an object's attributes in the order of the types, read in
// the standard's two calls (sizes, then values); an attribute the object
// holds empty or not at all reads as empty. Throws TokenException.
std::vector<std::string> readObjectAttributes(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                                              const std::vector<CK_ATTRIBUTE_TYPE>& types);
