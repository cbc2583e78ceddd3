/*
 * Keeps copies of a profile's password as private data objects on the token, found again by a
 * fixed application name and the profile's key as label. All methods go through find(), so the
 * attributes in its pattern must stay equal to those that keep() writes, or existing copies are no
 * longer seen. A failed token call raises an exception and ends the method at that point.
 */
#include "previous_password.h"

#include "module_exceptions.h"

namespace {

const char kApplication[] = "qz-tf-auth previous password";
// Upper limit on the handles that one find() returns, and so on the copies that one read() or
// forget() handles.
const CK_ULONG kMaxCopies = 16;

} // namespace

PreviousPassword::PreviousPassword(CK_SESSION_HANDLE session, std::string profileKey)
    : m_session(session)
    , m_key(std::move(profileKey))
{
}

std::vector<CK_OBJECT_HANDLE> PreviousPassword::find() const
{
    CK_OBJECT_CLASS dataClass = CKO_DATA;
    CK_BBOOL yes = CK_TRUE;
    CK_ATTRIBUTE pattern[] = {
        { CKA_CLASS, &dataClass, sizeof(dataClass) },
        { CKA_TOKEN, &yes, sizeof(yes) },
        { CKA_APPLICATION, const_cast<char*>(kApplication), sizeof(kApplication) - 1 },
        { CKA_LABEL, const_cast<char*>(m_key.data()), m_key.size() },
    };
    CK_RV rv = C_FindObjectsInit(m_session, pattern, sizeof(pattern) / sizeof(pattern[0]));
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("C_FindObjectsInit()", rv);
    }
    std::vector<CK_OBJECT_HANDLE> handles(kMaxCopies);
    CK_ULONG count = 0;
    rv = C_FindObjects(m_session, handles.data(), handles.size(), &count);
    // The search is closed before its result is checked; left open after an error, it would make
    // the next C_FindObjectsInit on this session fail.
    const CK_RV finalRv = C_FindObjectsFinal(m_session);
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("C_FindObjects()", rv);
    }
    if (finalRv != CKR_OK) {
        QZ_THROW_TOKEN("C_FindObjectsFinal()", finalRv);
    }
    handles.resize(count);
    return handles;
}

std::vector<SecretString> PreviousPassword::read() const
{
    std::vector<SecretString> passwords;
    for (const CK_OBJECT_HANDLE copy : find()) {
        // With a null buffer the first call only reports the length; the second fills a buffer of
        // that size, which is then cut to the length actually returned.
        CK_ATTRIBUTE value = { CKA_VALUE, nullptr, 0 };
        CK_RV rv = C_GetAttributeValue(m_session, copy, &value, 1);
        if (rv != CKR_OK) {
            QZ_THROW_TOKEN("C_GetAttributeValue() previous password size", rv);
        }
        SecretString bytes = SecretString::ofSize(value.ulValueLen);
        value.pValue = bytes.writableData();
        rv = C_GetAttributeValue(m_session, copy, &value, 1);
        if (rv != CKR_OK) {
            QZ_THROW_TOKEN("C_GetAttributeValue() previous password", rv);
        }
        bytes.truncate(value.ulValueLen);
        passwords.push_back(std::move(bytes));
    }
    return passwords;
}

void PreviousPassword::keep(const SecretString& password) const
{
    // Listed before the new object exists, since a later search would return it too and the loop
    // below would destroy it. If creation fails, the earlier copies are still there; if a removal
    // fails, the new copy stays beside the remaining old ones.
    const std::vector<CK_OBJECT_HANDLE> earlier = find();
    CK_OBJECT_CLASS dataClass = CKO_DATA;
    CK_BBOOL yes = CK_TRUE;
    CK_BBOOL no = CK_FALSE;
    CK_ATTRIBUTE object[] = {
        { CKA_CLASS, &dataClass, sizeof(dataClass) },
        { CKA_TOKEN, &yes, sizeof(yes) },
        { CKA_PRIVATE, &yes, sizeof(yes) },
        { CKA_MODIFIABLE, &no, sizeof(no) },
        { CKA_APPLICATION, const_cast<char*>(kApplication), sizeof(kApplication) - 1 },
        { CKA_LABEL, const_cast<char*>(m_key.data()), m_key.size() },
        { CKA_VALUE, const_cast<char*>(password.data()), password.size() },
    };
    CK_OBJECT_HANDLE created = 0;
    const CK_RV rv = C_CreateObject(m_session, object, sizeof(object) / sizeof(object[0]), &created);
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("C_CreateObject() previous password", rv);
    }
    for (const CK_OBJECT_HANDLE old : earlier) {
        const CK_RV destroyed = C_DestroyObject(m_session, old);
        if (destroyed != CKR_OK) {
            QZ_THROW_TOKEN("C_DestroyObject() previous password", destroyed);
        }
    }
}

void PreviousPassword::forget() const
{
    for (const CK_OBJECT_HANDLE copy : find()) {
        const CK_RV rv = C_DestroyObject(m_session, copy);
        if (rv != CKR_OK) {
            QZ_THROW_TOKEN("C_DestroyObject() previous password", rv);
        }
    }
}
