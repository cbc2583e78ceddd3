/*
 * Finds objects on a token and reads their attributes through PKCS#11, turning failed calls into
 * TokenException. The listing functions fill a template and pass it to findObjects, which runs one
 * ObjectSearch from start to finish. The handles it returns can then go to readObjectAttributes on
 * the same session. A session holds one active search at a time, so each search is ended before
 * its handles are returned.
 */
#include "object_search.h"

#include "module_exceptions.h"

ObjectSearch::ObjectSearch(CK_SESSION_HANDLE session, CK_ATTRIBUTE* attributes, CK_ULONG count)
    : m_session(session)
{
    const CK_RV rv = C_FindObjectsInit(m_session, attributes, count);
    // Throwing here skips the destructor, so a search that never started is not ended.
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("C_FindObjectsInit()", rv);
    }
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
    // Trims the vector to the handles actually delivered, never past its allocated size; no match
    // gives an empty vector.
    handles.resize(found < maxCount ? found : maxCount);
    return handles;
}

void ObjectSearch::finish()
{
    // Cleared before the call, so that if it fails the destructor does not end the search a second
    // time during unwinding.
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
    // Ending explicitly reports a failure that the destructor would have to swallow.
    search.finish();
    return handles;
}

std::vector<CK_OBJECT_HANDLE> findProfileObjects(CK_SESSION_HANDLE session)
{
    CK_OBJECT_CLASS profileClass = CKO_DV_PROFILE;
    CK_BBOOL onToken = CK_TRUE;
    // The template points at the locals above, which must live until the search has run.
    CK_ATTRIBUTE search[] = {
        { CKA_CLASS, &profileClass, sizeof(profileClass) },
        { CKA_TOKEN, &onToken, sizeof(onToken) },
    };
    return findObjects(session, search, 2, kMaxProfileObjects);
}

std::vector<CK_OBJECT_HANDLE> findCertificateObjects(CK_SESSION_HANDLE session)
{
    CK_OBJECT_CLASS certificateClass = CKO_CERTIFICATE;
    CK_CERTIFICATE_TYPE certificateType = CKC_X_509;
    CK_BBOOL onToken = CK_TRUE;
    CK_ATTRIBUTE search[] = {
        { CKA_CLASS, &certificateClass, sizeof(certificateClass) },
        { CKA_CERTIFICATE_TYPE, &certificateType, sizeof(certificateType) },
        { CKA_TOKEN, &onToken, sizeof(onToken) },
    };
    return findObjects(session, search, 3, kMaxCertificateObjects);
}

std::vector<std::string> readObjectAttributes(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                                              const std::vector<CK_ATTRIBUTE_TYPE>& types)
{
    // Refused before the library is called; the exception then carries return value 0.
    if (session == static_cast<CK_SESSION_HANDLE>(-1) || types.empty()) {
        QZ_THROW_TOKEN("Incorrect attribute", 0);
    }
    std::vector<CK_ATTRIBUTE> attributes;
    for (const CK_ATTRIBUTE_TYPE type : types) {
        // A null value pointer asks the library for the length alone.
        attributes.push_back({ type, nullptr, 0 });
    }
    CK_RV rv = C_GetAttributeValue(session, object, attributes.data(), attributes.size());
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("C_GetAttributeValue()", rv);
    }
    std::vector<std::string> values(attributes.size());
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const CK_ULONG size = attributes[i].ulValueLen;
        // Such an attribute keeps its null pointer and gets length 0, so the second call has no
        // buffer to write to.
        if (size == 0 || size == CK_UNAVAILABLE_INFORMATION) {
            attributes[i].ulValueLen = 0;
            continue;
        }
        // Sized before its address is taken; the strings must not be resized again until the
        // second call has filled them.
        values[i].resize(size);
        attributes[i].pValue = &values[i][0];
    }
    rv = C_GetAttributeValue(session, object, attributes.data(), attributes.size());
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("C_GetAttributeValue()", rv);
    }
    // The second call may report fewer bytes than the first: a buffer of 20 with 16 written is cut
    // to 16.
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        values[i].resize(attributes[i].pValue != nullptr ? attributes[i].ulValueLen : 0);
    }
    return values;
}
