#include "token_login.h"

#include "module_exceptions.h"
#include "module_log.h"

TokenLogin::TokenLogin(const pam_handle_t* pamh, CK_SLOT_ID slot, CK_SESSION_HANDLE session, const SecretString& pin,
                       const void* owner)
    : m_hold(pamh, slot, owner)
    , m_session(session)
{
    // The library takes the PIN as a non-const pointer but only reads it.
    CK_UTF8CHAR_PTR bytes = reinterpret_cast<CK_UTF8CHAR_PTR>(const_cast<char*>(pin.data()));
    const CK_RV rv = C_Login(session, CKU_USER, bytes, pin.size());
    if (rv == CKR_OK) {
        m_loggedInHere = true;
        return;
    }
    if (rv == CKR_PIN_INCORRECT) {
        throw IncorrectPINException();
    }
    if (rv == CKR_USER_ALREADY_LOGGED_IN) {
        // The login is someone else's in this process (the host's, or another
        // component's): the token answered without looking at this PIN, so
        // taking it as a login would let any PIN through. It is refused, and
        // the login stays its owner's.
        moduleLog(pamh, LOG_ERR,
                  "Электронный ключ в слоте %lx уже авторизован этим процессом: PIN-код не может быть проверен, "
                  "вход отклонен",
                  slot);
    }
    QZ_THROW_TOKEN("C_Login()", rv);
}

TokenLogin::~TokenLogin()
{
    if (m_loggedInHere) {
        C_Logout(m_session);
    }
}
