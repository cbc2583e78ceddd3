/*
 * Opens a PKCS #11 session and logs the user in, then undoes these steps in reverse order on
 * destruction; any refused step becomes an exception.
 */
#include "host_token_login.h"

#include <qz_pkcs11_ext.h>

#include <stdexcept>

namespace {

void check(CK_RV rv, const char* call)
{
    if (rv != CKR_OK) {
        throw std::runtime_error(std::string(call) + " failed: " + std::to_string(rv));
    }
}

} // namespace

HostTokenLogin::HostTokenLogin(CK_SLOT_ID slot, const std::string& pin)
{
    check(C_Initialize(nullptr), "C_Initialize");
    try {
        check(C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &m_session),
              "C_OpenSession");
        // C_Login takes a pointer to non-const bytes, hence the copy.
        std::string bytes = pin;
        check(C_Login(m_session, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(bytes.data()), bytes.size()), "C_Login");
    } catch (...) {
        // The destructor does not run when a constructor throws, so the initialised library is
        // released here.
        C_Finalize(nullptr);
        throw;
    }
}

HostTokenLogin::~HostTokenLogin()
{
    C_Logout(m_session);
    C_CloseSession(m_session);
    C_Finalize(nullptr);
}

bool HostTokenLogin::loggedIn() const
{
    CK_SESSION_INFO info {};
    return C_GetSessionInfo(m_session, &info) == CKR_OK
        && (info.state == CKS_RW_USER_FUNCTIONS || info.state == CKS_RO_USER_FUNCTIONS);
}
