/*
 * Runs a PKCS#11 object search as a scope: the constructor starts it, find() takes one batch, and
 * finish(), or else the destructor, ends it. findObjects() does these steps in order.
 */
#include "object_search.h"

#include "module_exceptions.h"

ObjectSearch::ObjectSearch(CK_SESSION_HANDLE session, CK_ATTRIBUTE* attributes, CK_ULONG count)
    : m_session(session)
{
    const CK_RV rv = C_FindObjectsInit(m_session, attributes, count);
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("C_FindObjectsInit()", rv);
    }
    // A constructor that throws gets no destructor call, so only a started search is ever ended.
    m_active = true;
}

ObjectSearch::~ObjectSearch()
{
    if (m_active) {
        C_FindObjectsFinal(m_session);
    }
}

std::vector<CK_OBJECT_HANDLE> ObjectSearch::find(CK_ULONG maxCount)
{
    std::vector<CK_OBJECT_HANDLE> handles(maxCount);
    CK_ULONG found = 0;
    const CK_RV rv = C_FindObjects(m_session, handles.data(), maxCount, &found);
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("C_FindObjects()", rv);
    }
    // With maxCount 10 and 3 found, the ten slots shrink to three.
    handles.resize(found < maxCount ? found : maxCount);
    return handles;
}

void ObjectSearch::finish()
{
    // Cleared before the call, so a throw below cannot make the destructor end the search twice.
    m_active = false;
    const CK_RV rv = C_FindObjectsFinal(m_session);
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("C_FindObjectsFinal()", rv);
    }
}

std::vector<CK_OBJECT_HANDLE> findObjects(CK_SESSION_HANDLE session, CK_ATTRIBUTE* attributes, CK_ULONG count,
                                          CK_ULONG maxCount)
{
    ObjectSearch search(session, attributes, count);
    std::vector<CK_OBJECT_HANDLE> handles = search.find(maxCount);
    search.finish();
    return handles;
}
