#pragma once

#include <qz_pkcs11_ext.h>

#include "secret_string.h"
#include "token_library.h"
#include "token_login.h"

#include <security/pam_modules.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Token kinds, told apart by the model label of the token.
enum TokenSlotType {
    SlotTypeGost2012 = 0,
    SlotTypeGost2001 = 1,
    SlotTypeLumen = 2,
    SlotTypePro = 3,
    SlotTypeDataStore = 4,
    SlotTypeUnsupported = 5,
};

// The token work of one PAM entry-point call: uses the PKCS#11 library,
// chooses a slot, opens a session and logs in, logging through the call's
// PAM handle. Lives on the stack of the entry point; its destruction closes
// the session and ends its use of the library.
class BaseQZWorker
{
public:
    explicit BaseQZWorker(const pam_handle_t* pamh);
    ~BaseQZWorker();
    BaseQZWorker(const BaseQZWorker&) = delete;
    BaseQZWorker& operator=(const BaseQZWorker&) = delete;

    // The handle of the transaction this work belongs to.
    const pam_handle_t* pamh() const { return m_pamh; }

    CK_SLOT_ID slotId() const { return m_slotId; }
    TokenSlotType slotType() const { return m_slotType; }
    CK_SESSION_HANDLE session() const { return m_session; }

    // Selects the first token whose serial and model match (empty matches
    // all). With exactly one token present that slot stays selected even
    // when it does not match.
    bool findApplet(const std::string& serial, const std::string& model);
    void setSlotTypeFromModel(const std::string& model);

    void openSession();
    // Ends this worker's login, when it made one, and closes the session. A
    // session only searched in is closed without a logout, which would end
    // the login of another transaction on the same token.
    void closeSession();
    // Logs in on the open session; see TokenLogin for how two transactions
    // on one token take turns.
    void login(const SecretString& pin);
    // This worker's turn at the selected token, for a search (TokenHold).
    TokenHold holdToken(std::chrono::milliseconds patience = TokenHold::kPatience) const
    {
        return TokenHold(m_pamh, m_slotId, this, patience);
    }

    std::vector<CK_SLOT_ID> getSlotIds() const;
    CK_TOKEN_INFO getTokenInfo(CK_SLOT_ID slot) const;
    std::string getTokenLabel() const;
    // The serial number of the selected token.
    std::string getTokenSerial() const;

    // Exactly n bytes with trailing white space (classic locale) removed.
    static std::string rtrim(const unsigned char* bytes, std::size_t n);

protected:
    void setSlotId(CK_SLOT_ID slot) { m_slotId = slot; }

    // Looks at every token present, in slot order, until look (run with the
    // slot selected and a session open on it, given how long to wait for
    // the token's hold) finds what it seeks; the slot and session then stay.
    // A token held by another transaction is passed over after a glance and
    // looked at again, with the full patience, only when no other token had
    // it: a person's typing on one token must not hold a logon whose profile
    // is on another. A failure on one token is logged ("Ошибка поиска <what>
    // на токене ...") and the search goes on. Raises TokenBusyException when
    // nothing was found and a token stayed busy.
    using TokenLook = std::function<bool(std::chrono::milliseconds patience)>;
    bool searchAllTokens(const char* what, const TokenLook& look);

private:
    enum class LookResult { Found, Absent, Busy };
    LookResult lookAtToken(CK_SLOT_ID slot, const char* what, const TokenLook& look,
                           std::chrono::milliseconds patience);

    const pam_handle_t* m_pamh;
    TokenLibraryUse m_library;
    CK_SLOT_ID m_slotId = 0;
    TokenSlotType m_slotType = SlotTypeUnsupported;
    CK_SESSION_HANDLE m_session = 0;
    std::unique_ptr<TokenLogin> m_login;
};
