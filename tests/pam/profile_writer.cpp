/*
 * Creates profile objects on a token over a single PKCS#11 session. writeProfiles opens a
 * WriterSession, which initialises the library and logs in, calls write once per profile, and lets
 * the destructor log out and finalise. A call that fails while opening or writing goes through
 * check and ends as an exception, after which the library is finalised too.
 */
#include "profile_writer.h"

#include <ctime>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

void check(CK_RV rv, const char* call)
{
    if (rv != CKR_OK) {
        throw std::runtime_error(std::string(call) + " failed: " + std::to_string(rv));
    }
}

QZ_PROFILE_DATE now()
{
    const std::time_t t = std::time(nullptr);
    std::tm local {};
    localtime_r(&t, &local);
    // tm_year counts from 1900 and tm_mon from 0, so March 2024 arrives as 124 and 2 and leaves as
    // 2024 and 3.
    return QZ_PROFILE_DATE { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                             local.tm_hour,       local.tm_min,     local.tm_sec };
}

// Gives 38 characters: two braces, 32 random hex digits and four dashes. The generator is static,
// so it is seeded once and successive calls continue one sequence.
std::string newProfileId()
{
    static std::mt19937_64 random { std::random_device {}() };
    const char* hex = "0123456789abcdef";
    std::string id = "{";
    for (int group : { 8, 4, 4, 4, 12 }) {
        if (id.size() > 1) {
            id += '-';
        }
        for (int i = 0; i < group; ++i) {
            id += hex[random() % 16];
        }
    }
    return id + "}";
}

// One logged-in read/write session, with the library initialised for it.
class WriterSession
{
public:
    WriterSession(CK_SLOT_ID slot, const std::string& pin)
    {
        check(C_Initialize(nullptr), "C_Initialize");
        // A constructor that throws gets no destructor call, so the library is finalised here.
        // C_Initialize stays outside the try, as its failure leaves nothing to undo.
        try {
            check(C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &m_session),
                  "C_OpenSession");
            std::string p = pin;
            check(C_Login(m_session, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(&p[0]), p.size()), "C_Login");
        } catch (...) {
            C_Finalize(nullptr);
            throw;
        }
    }
    ~WriterSession()
    {
        C_Logout(m_session);
        C_CloseSession(m_session);
        C_Finalize(nullptr);
    }
    WriterSession(const WriterSession&) = delete;
    WriterSession& operator=(const WriterSession&) = delete;

    void write(const ProfileSpec& spec)
    {
        CK_OBJECT_CLASS profileClass = CKO_DV_PROFILE;
        CK_BBOOL yes = CK_TRUE;
        CK_BBOOL no = CK_FALSE;
        CK_ULONG type = spec.passwordType;
        QZ_PROFILE_DATE date = now();
        std::string user = spec.user;
        std::string domain = spec.domain;
        std::string id = newProfileId();
        // The attributes point into the locals above, which must live until C_CreateObject
        // returns; an empty name goes in as null with length 0.
        CK_ATTRIBUTE attributes[] = {
            { CKA_CLASS, &profileClass, sizeof(profileClass) },
            { CKA_TOKEN, &yes, sizeof(yes) },
            { CKA_DV_USER_NAME, user.empty() ? nullptr : &user[0], user.size() },
            { CKA_DV_DOMAIN, domain.empty() ? nullptr : &domain[0], domain.size() },
            { CKA_DV_FLAG, &no, sizeof(no) },
            { CKA_DV_PASSWORD_TYPE, &type, sizeof(type) },
            { CKA_DV_CREATED_DATE, &date, sizeof(date) },
            { CKA_DV_MODIFIED_DATE, &date, sizeof(date) },
            { CKA_DV_PROFILE_ID, &id[0], id.size() },
        };
        CK_OBJECT_HANDLE object = 0;
        // The 9 must match the number of rows in the array.
        check(C_CreateObject(m_session, attributes, 9, &object), "C_CreateObject");
        check(QZ_DV_WritePassword(m_session, object, reinterpret_cast<const CK_BYTE*>(spec.password.data()),
                                  spec.password.size()),
              "QZ_DV_WritePassword");
    }

private:
    CK_SESSION_HANDLE m_session = 0;
};

} // namespace

void writeProfiles(CK_SLOT_ID slot, const std::string& pin, const ProfileSpec& spec, int count)
{
    WriterSession session(slot, pin);
    for (int i = 0; i < count; ++i) {
        session.write(spec);
    }
}
