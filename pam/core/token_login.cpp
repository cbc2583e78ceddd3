#include "token_login.h"

#include "module_exceptions.h"
#include "module_log.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace {

// Which tokens a transaction of this module is logged in to now, process
// wide. users counts the transactions holding or waiting for the token, so
// that an entry lives only while someone needs it.
struct SlotUse
{
    unsigned users = 0;
    bool held = false;
};

class LoginRegistry
{
public:
    static LoginRegistry& instance()
    {
        static LoginRegistry registry;
        return registry;
    }

    void acquire(const pam_handle_t* pamh, CK_SLOT_ID slot)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        SlotUse& use = m_slots[slot];
        ++use.users;
        if (use.held) {
            moduleLog(pamh, LOG_DEBUG, "Ожидание окончания работы другого входа с электронным ключом в слоте %lx", slot);
            m_released.wait(lock, [&] { return !use.held; });
        }
        use.held = true;
    }

    void release(CK_SLOT_ID slot)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = m_slots.find(slot);
            if (it == m_slots.end()) {
                return;
            }
            it->second.held = false;
            if (--it->second.users == 0) {
                m_slots.erase(it);
            }
        }
        m_released.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    // std::map keeps the references of waiting transactions valid while
    // other slots come and go.
    std::map<CK_SLOT_ID, SlotUse> m_slots;
};

} // namespace

TokenLogin::TokenLogin(const pam_handle_t* pamh, CK_SLOT_ID slot, CK_SESSION_HANDLE session, const SecretString& pin)
    : m_slot(slot)
    , m_session(session)
{
    LoginRegistry::instance().acquire(pamh, slot);
    // The library takes the PIN as a non-const pointer but only reads it.
    CK_UTF8CHAR_PTR bytes = reinterpret_cast<CK_UTF8CHAR_PTR>(const_cast<char*>(pin.data()));
    const CK_RV rv = C_Login(session, CKU_USER, bytes, pin.size());
    if (rv == CKR_OK || rv == CKR_USER_ALREADY_LOGGED_IN) {
        m_loggedInHere = rv == CKR_OK;
        return;
    }
    LoginRegistry::instance().release(slot);
    if (rv == CKR_PIN_INCORRECT) {
        throw IncorrectPINException();
    }
    QZ_THROW_TOKEN("C_Login()", rv);
}

TokenLogin::~TokenLogin()
{
    if (m_loggedInHere) {
        C_Logout(m_session);
    }
    LoginRegistry::instance().release(m_slot);
}
