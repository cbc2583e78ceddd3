/*
 * Does the token work of one PAM call over PKCS#11, with the chosen slot and the open session kept
 * as state between the steps. A slot has to be selected before openSession and a session opened
 * before login; a session handle of 0 means that none is open. searchAllTokens runs a caller's
 * look over the tokens present, leaving the visit to each one to lookAtToken. Failed library
 * queries and a failed open are raised as exceptions, which lookAtToken logs so that the search
 * can go on.
 */
#include "base_qz_worker.h"

#include "module_exceptions.h"
#include "module_log.h"

#include <locale>
#include <map>
#include <stdexcept>

namespace {

TokenSlotType slotTypeOf(const std::string& model)
{
    static const std::map<std::string, TokenSlotType> types = {
        { "Orvane GOST 2.0", SlotTypeGost2012 },
        { "Stellon GOST", SlotTypeGost2001 },
        { "Orvane Lumen", SlotTypeLumen },
        { "PRO", SlotTypePro },
        { "Orvane DS", SlotTypeDataStore },
    };
    // The match is exact, so the model must come without its padding: "PRO" is known, "PRO " is
    // unsupported.
    const auto it = types.find(model);
    return it == types.end() ? SlotTypeUnsupported : it->second;
}

bool matchesOrEmpty(const std::string& wanted, const std::string& actual)
{
    return wanted.empty() || wanted == actual;
}

} // namespace

BaseQZWorker::BaseQZWorker(const pam_handle_t* pamh)
    : m_pamh(pamh)
{
}

BaseQZWorker::~BaseQZWorker()
{
    // Members are destroyed after this body, so the session is closed while m_library still holds
    // the library in use.
    if (m_session != 0) {
        closeSession();
    }
}

bool BaseQZWorker::findApplet(const std::string& serial, const std::string& model)
{
    m_slotId = 0;
    if (serial.empty() && model.empty()) {
        moduleLog(m_pamh, LOG_WARNING, "Вызван поиск апплета, но не указан ни серийный номер, ни модель");
    }
    const std::vector<CK_SLOT_ID> slots = getSlotIds();
    // A lone token is selected before it is compared. If it then fails to match, the result is
    // false and m_slotType keeps its earlier value.
    if (slots.size() == 1) {
        m_slotId = slots.front();
    }
    for (const CK_SLOT_ID slot : slots) {
        const CK_TOKEN_INFO info = getTokenInfo(slot);
        const std::string tokenSerial = rtrim(info.serialNumber, sizeof(info.serialNumber));
        const std::string tokenModel = rtrim(info.model, sizeof(info.model));
        moduleLog(m_pamh, LOG_DEBUG, "В %lx %lu слоте обнаружен электронный ключ '%s', серийный номер '%s'", slot, slot,
                  escapedForLog(tokenModel).c_str(), escapedForLog(tokenSerial).c_str());
        if (matchesOrEmpty(serial, tokenSerial) && matchesOrEmpty(model, tokenModel)) {
            m_slotId = slot;
            // Throws for a model missing from the table, so a matching token of unknown kind ends
            // the search with an exception, with m_slotId already set.
            setSlotTypeFromModel(tokenModel);
            return true;
        }
    }
    return false;
}

void BaseQZWorker::setSlotTypeFromModel(const std::string& model)
{
    m_slotType = slotTypeOf(model);
    if (m_slotType == SlotTypeUnsupported) {
        moduleLog(m_pamh, LOG_ERR, "Ошибка определение типа электронного ключа по модели '%s'",
                  escapedForLog(model).c_str());
        throw UnimplementedTokenException();
    }
}

void BaseQZWorker::openSession()
{
    const CK_RV rv = C_OpenSession(m_slotId, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &m_session);
    if (rv != CKR_OK) {
        // Restores the mark for "no session", which the destructor and lookAtToken test before
        // closing.
        m_session = 0;
        QZ_THROW_TOKEN("C_OpenSession()", rv);
    }
}

void BaseQZWorker::closeSession()
{
    // The login was made on this session, so it has to end while the session is still open.
    m_login.reset();
    C_CloseSession(m_session);
    m_session = 0;
}

void BaseQZWorker::login(const SecretString& pin)
{
    if (pin.empty()) {
        throw std::invalid_argument("PIN-код не задан!");
    }
    // Releases the old login first; the assignment alone would build the new one while the old
    // still existed.
    m_login.reset();
    m_login = std::make_unique<TokenLogin>(m_pamh, m_slotId, m_session, pin, this);
}

// Say slots 0, 1 and 2 are present and 0 is busy. If 1 has what is sought, the first pass returns
// true without waiting for 0. If neither 1 nor 2 has it, 0 alone is looked at again with full
// patience, and the exception tells "could not look" apart from "not there".
bool BaseQZWorker::searchAllTokens(const char* what, const TokenLook& look)
{
    std::vector<CK_SLOT_ID> busy;
    for (const CK_SLOT_ID slot : getSlotIds()) {
        const LookResult result = lookAtToken(slot, what, look, TokenHold::kGlance);
        if (result == LookResult::Found) {
            return true;
        }
        if (result == LookResult::Busy) {
            busy.push_back(slot);
        }
    }
    bool stillBusy = false;
    for (const CK_SLOT_ID slot : busy) {
        const LookResult result = lookAtToken(slot, what, look, TokenHold::kPatience);
        if (result == LookResult::Found) {
            return true;
        }
        stillBusy = stillBusy || result == LookResult::Busy;
    }
    if (stillBusy) {
        throw TokenBusyException();
    }
    return false;
}

BaseQZWorker::LookResult BaseQZWorker::lookAtToken(CK_SLOT_ID slot, const char* what, const TokenLook& look,
                                                   std::chrono::milliseconds patience)
{
    setSlotId(slot);
    LookResult result = LookResult::Absent;
    try {
        openSession();
        if (look(patience)) {
            return LookResult::Found;
        }
    } catch (const TokenBusyException&) {
        // Only a busy token earns a second look; one that fails in another way counts as Absent
        // and is not retried.
        result = LookResult::Busy;
    } catch (const std::exception& e) {
        moduleLog(m_pamh, LOG_ERR, "Ошибка поиска %s на токене в слоте %lx. %s", what, slot, e.what());
    } catch (...) {
        moduleLog(m_pamh, LOG_ERR, "Ошибка поиска %s на токене в слоте %lx", what, slot);
    }
    // The session must go before the next slot's openSession overwrites its handle; when
    // openSession itself failed there is none to close.
    if (m_session != 0) {
        closeSession();
    }
    return result;
}

std::vector<CK_SLOT_ID> BaseQZWorker::getSlotIds() const
{
    CK_ULONG count = 0;
    // The first call, without a buffer, only asks for the number of slots holding a token; the
    // second fills the list. If a token is added in between, the buffer is too small and the
    // second call's error is thrown.
    CK_RV rv = C_GetSlotList(CK_TRUE, nullptr, &count);
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("C_GetSlotList()", rv);
    }
    std::vector<CK_SLOT_ID> slots(count);
    if (count > 0) {
        rv = C_GetSlotList(CK_TRUE, slots.data(), &count);
        if (rv != CKR_OK) {
            QZ_THROW_TOKEN("C_GetSlotList()", rv);
        }
        // A token pulled between the two calls shortens the list.
        slots.resize(count);
    }
    return slots;
}

CK_TOKEN_INFO BaseQZWorker::getTokenInfo(CK_SLOT_ID slot) const
{
    CK_TOKEN_INFO info {};
    const CK_RV rv = C_GetTokenInfo(slot, &info);
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("C_GetTokenInfo()", rv);
    }
    return info;
}

std::string BaseQZWorker::getTokenLabel() const
{
    const CK_TOKEN_INFO info = getTokenInfo(m_slotId);
    return rtrim(info.label, sizeof(info.label));
}

std::string BaseQZWorker::getTokenSerial() const
{
    const CK_TOKEN_INFO info = getTokenInfo(m_slotId);
    return rtrim(info.serialNumber, sizeof(info.serialNumber));
}

std::string BaseQZWorker::rtrim(const unsigned char* bytes, std::size_t n)
{
    // PKCS#11 pads these fields with blanks and does not end them with NUL, hence the explicit
    // length. A 16-byte model of "PRO" and 13 blanks becomes "PRO"; an all-blank field becomes
    // empty.
    std::string text(reinterpret_cast<const char*>(bytes), n);
    const std::locale& classic = std::locale::classic();
    while (!text.empty() && std::isspace(text.back(), classic)) {
        text.pop_back();
    }
    return text;
}
