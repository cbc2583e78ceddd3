#pragma once

#include <qz_pkcs11_ext.h>

#include "secret_string.h"

#include <security/pam_modules.h>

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

// The token work of one PAM entry-point call: initialises the PKCS#11
// library, chooses a slot, opens a session and logs in. Lives on the stack of
// the entry point; its destruction closes the session and finalises the
// library when it was the one that initialised it.
class BaseQZWorker
{
public:
    BaseQZWorker();
    ~BaseQZWorker();
    BaseQZWorker(const BaseQZWorker&) = delete;
    BaseQZWorker& operator=(const BaseQZWorker&) = delete;

    // The handle the modules log through; each entry point sets it first.
    static void setPamh(pam_handle_t* pamh);
    static pam_handle_t* pamh();

    CK_SLOT_ID slotId() const { return m_slotId; }
    TokenSlotType slotType() const { return m_slotType; }
    CK_SESSION_HANDLE session() const { return m_session; }

    // Selects the first token whose serial and model match (empty matches
    // all). With exactly one token present that slot stays selected even
    // when it does not match.
    bool findApplet(const std::string& serial, const std::string& model);
    void setSlotTypeFromModel(const std::string& model);

    void openSession();
    void closeSession();
    void login(const SecretString& pin);

    std::vector<CK_SLOT_ID> getSlotIds() const;
    CK_TOKEN_INFO getTokenInfo(CK_SLOT_ID slot) const;
    std::string getTokenLabel() const;

    // Exactly n bytes with trailing white space (classic locale) removed.
    static std::string rtrim(const unsigned char* bytes, std::size_t n);

protected:
    void setSlotId(CK_SLOT_ID slot) { m_slotId = slot; }

private:
    static pam_handle_t* s_pamh;

    CK_SLOT_ID m_slotId = 0;
    TokenSlotType m_slotType = SlotTypeUnsupported;
    CK_SESSION_HANDLE m_session = 0;
    bool m_ownsInitialization = false;
};
