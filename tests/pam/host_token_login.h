#pragma once

#include <p11-kit/pkcs11.h>

#include <string>

// The test process's own login to a token, as a program holds it that logs
// in to the token itself and then runs a PAM logon in the same process: the
// library initialised, a session open and the user logged in, all undone
// again on destruction. A failed step throws std::runtime_error.
class HostTokenLogin
{
public:
    HostTokenLogin(CK_SLOT_ID slot, const std::string& pin);
    ~HostTokenLogin();
    HostTokenLogin(const HostTokenLogin&) = delete;
    HostTokenLogin& operator=(const HostTokenLogin&) = delete;

    // Whether the session is still in a user state: nothing in the logon
    // logged the host out.
    bool loggedIn() const;

private:
    CK_SESSION_HANDLE m_session = 0;
};
