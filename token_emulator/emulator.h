// The per-process side of the emulated token library: initialisation,
// sessions, login state, operations in progress and library buffers, over the
// shared store. Every public call takes the one process lock, so the library
// is safe from any number of threads whatever C_Initialize is given.
#pragma once

#include "crypto_backend.h"
#include "qz_pkcs11_ext.h"
#include "store_data.h"
#include "store_file.h"
#include "token_model.h"

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qzemu {

// One object per process carries the library's state. Calls on a session or slot go through
// inSession or inSlot, which run the hook, lock, prologue, body and endCall in that order. The
// private helpers expect mutex_ to be held already; it is not recursive, so a body must not call a
// public method that locks it.
class Emulator {
public:
    // The only way to get the object, as the constructor is private.
    static Emulator& instance();

    // General
    CK_RV initialize(CK_VOID_PTR args);
    // Refuses a non-null argument. Waits in progress return CKR_CRYPTOKI_NOT_INITIALIZED at their
    // next look.
    CK_RV finalize(CK_VOID_PTR reserved);
    CK_RV getInfo(CK_INFO_PTR info);

    // Slots and tokens
    CK_RV getSlotList(CK_BBOOL tokenPresent, CK_SLOT_ID_PTR list, CK_ULONG_PTR count);
    // Works on an empty slot, unlike the token and mechanism queries below.
    CK_RV getSlotInfo(CK_SLOT_ID slot, CK_SLOT_INFO_PTR info);
    CK_RV getTokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO_PTR info);
    CK_RV getMechanismList(CK_SLOT_ID slot, CK_MECHANISM_TYPE_PTR list, CK_ULONG_PTR count);
    CK_RV getMechanismInfo(CK_SLOT_ID slot, CK_MECHANISM_TYPE type, CK_MECHANISM_INFO_PTR info);
    // The flag CKF_DONT_BLOCK gives CKR_NO_EVENT at once when no reader has changed.
    CK_RV waitForSlotEvent(CK_FLAGS flags, CK_SLOT_ID_PTR slot, CK_VOID_PTR reserved);
    CK_RV initToken(CK_SLOT_ID slot, CK_UTF8CHAR_PTR pin, CK_ULONG pinLength, CK_UTF8CHAR_PTR label);

    // Sessions, login and PINs
    CK_RV openSession(CK_SLOT_ID slot, CK_FLAGS flags, CK_SESSION_HANDLE_PTR session);
    CK_RV closeSession(CK_SESSION_HANDLE session);
    CK_RV closeAllSessions(CK_SLOT_ID slot);
    CK_RV getSessionInfo(CK_SESSION_HANDLE session, CK_SESSION_INFO_PTR info);
    CK_RV login(CK_SESSION_HANDLE session, CK_USER_TYPE user, CK_UTF8CHAR_PTR pin, CK_ULONG pinLength);
    CK_RV logout(CK_SESSION_HANDLE session);
    CK_RV initPin(CK_SESSION_HANDLE session, CK_UTF8CHAR_PTR pin, CK_ULONG pinLength);
    CK_RV setPin(CK_SESSION_HANDLE session, CK_UTF8CHAR_PTR oldPin, CK_ULONG oldLength, CK_UTF8CHAR_PTR newPin,
                 CK_ULONG newLength);

    // Objects
    CK_RV createObject(CK_SESSION_HANDLE session, CK_ATTRIBUTE_PTR tmpl, CK_ULONG count, CK_OBJECT_HANDLE_PTR object);
    CK_RV destroyObject(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object);
    CK_RV getObjectSize(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ULONG_PTR size);
    CK_RV getAttributeValue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_PTR tmpl, CK_ULONG count);
    CK_RV setAttributeValue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_PTR tmpl, CK_ULONG count);
    CK_RV findObjectsInit(CK_SESSION_HANDLE session, CK_ATTRIBUTE_PTR tmpl, CK_ULONG count);
    CK_RV findObjects(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE_PTR objects, CK_ULONG max, CK_ULONG_PTR found);
    CK_RV findObjectsFinal(CK_SESSION_HANDLE session);

    // Keys and signatures
    CK_RV generateKeyPair(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism, CK_ATTRIBUTE_PTR publicTemplate,
                          CK_ULONG publicCount, CK_ATTRIBUTE_PTR privateTemplate, CK_ULONG privateCount,
                          CK_OBJECT_HANDLE_PTR publicKey, CK_OBJECT_HANDLE_PTR privateKey);
    CK_RV signInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism, CK_OBJECT_HANDLE key);
    CK_RV sign(CK_SESSION_HANDLE session, CK_BYTE_PTR data, CK_ULONG dataLength, CK_BYTE_PTR signature,
               CK_ULONG_PTR signatureLength);
    CK_RV signUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR part, CK_ULONG partLength);
    CK_RV signFinal(CK_SESSION_HANDLE session, CK_BYTE_PTR signature, CK_ULONG_PTR signatureLength);
    CK_RV generateRandom(CK_SESSION_HANDLE session, CK_BYTE_PTR out, CK_ULONG length);
    CK_RV seedRandom(CK_SESSION_HANDLE session, CK_BYTE_PTR seed, CK_ULONG length);

    // Vendor calls
    CK_RV writePassword(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE profile, const CK_BYTE* password,
                        CK_ULONG length);
    CK_RV readPassword(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE profile, CK_BYTE_PTR password,
                       CK_ULONG_PTR length);
    CK_RV setLabel(CK_SLOT_ID slot, const CK_UTF8CHAR* label, CK_ULONG length);
    CK_RV getComplexity(CK_SLOT_ID slot, QZ_PERSONALISATION_RECORD* record);
    CK_RV setComplexity(CK_SLOT_ID slot, const QZ_PERSONALISATION_RECORD* record);
    CK_RV kt2InitToken(CK_SLOT_ID slot, const CK_UTF8CHAR* pin, CK_ULONG pinLength, const CK_UTF8CHAR* label);
    CK_RV unlockUserPin(CK_SLOT_ID slot);
    CK_RV readPkiCounters(CK_SLOT_ID slot, CK_USER_TYPE user, QZ_PKI_PIN_COUNTERS* counters);
    CK_RV readCt1Counters(CK_SLOT_ID slot, QZ_CT1_PIN_COUNTERS* counters);
    CK_RV readDsCounters(CK_SLOT_ID slot, QZ_DS_PIN_COUNTERS* counters);
    CK_RV readerProperties(const char* readerName, CK_LONG index, QZ_READER_PROPERTIES* properties);
    CK_RV createRequest(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE publicKey, const char* const* subject,
                        CK_ULONG subjectCount, CK_BYTE_PTR* request, CK_ULONG_PTR requestLength,
                        CK_OBJECT_HANDLE privateKey, const char* const* attributes, CK_ULONG attributeCount,
                        const char* const* extensions, CK_ULONG extensionCount, CK_MECHANISM_PTR mechanism);
    CK_RV createCertificate(CK_SESSION_HANDLE session, const CK_BYTE* request, CK_ULONG requestLength,
                            CK_OBJECT_HANDLE privateKey, CK_OBJECT_HANDLE publicKey, const char* serial,
                            const char* const* issuer, CK_ULONG issuerCount, CK_ULONG days,
                            CK_BYTE_PTR* certificate, CK_ULONG_PTR certificateLength, CK_MECHANISM_PTR mechanism);
    CK_RV freeBuffer(CK_BYTE_PTR buffer);

    // fork() support: the child starts uninitialised.
    void lockForFork();
    // Call with the lock taken by lockForFork; true also clears the process state before
    // unlocking.
    void unlockAfterFork(bool child);

private:
    // What the process keeps for one open session. A search and a signature have separate state,
    // since each runs over several calls and one may be under way during the other.
    struct Session {
        CK_SESSION_HANDLE handle = 0;
        CK_SLOT_ID slot = 0;
        unsigned long long generation = 0; // the token insertion the session belongs to
        // As in C_OpenSession; CKF_RW_SESSION decides whether the session counts as read-write.
        CK_FLAGS flags = 0;
        bool findActive = false;
        // Handles, not pointers: a store update between two calls may replace the objects
        // themselves.
        std::vector<CK_OBJECT_HANDLE> findResults;
        size_t findPosition = 0;
        bool signActive = false;
        CK_MECHANISM_TYPE signMechanism = 0;
        CK_OBJECT_HANDLE signKey = 0;
        // CryptoBackend::sign takes the whole message at once, so data given in parts has to be
        // held until the end.
        Bytes signData;
    };
    // Kept per slot, not per session, as PKCS#11 shares a login among an application's sessions
    // with a token. It counts only while generation matches the reader's.
    struct Login {
        unsigned long long generation = 0;
        CK_USER_TYPE user = CKU_USER;
    };
    // An object held in process memory and not in the store. It carries its owner session and the
    // token insertion, and is dropped by resetState.
    struct SessionObject {
        CK_SESSION_HANDLE owner = 0;
        CK_SLOT_ID slot = 0;
        unsigned long long generation = 0;
        StoredObject object;
    };
    // The session's call context: the session and its token as the store has it now.
    struct Context {
        // Points into sessions_; a map keeps its elements in place, so it holds until that session
        // is erased.
        Session* session = nullptr;
        // Points into the store's cached data and is read-only. Change the token through
        // changeToken, and do not rely on this pointer after an update.
        const StoredToken* token = nullptr;
        const TokenModel* model = nullptr;
    };
    struct SlotContext {
        // Set whenever the prologue succeeds; token and model may still be null when the call
        // accepts an empty slot.
        const StoredReader* reader = nullptr;
        const StoredToken* token = nullptr;
        const TokenModel* model = nullptr;
    };
    using TokenChange = std::function<CK_RV(StoredToken&, bool& write)>;

    Emulator();

    // Runs body under the process lock once the call's prologue passed.
    template <typename Body>
    CK_RV inSession(const char* function, CK_SESSION_HANDLE handle, Body&& body)
    {
        // Outside the lock, so a hook may block, or call the library itself, without holding up
        // other threads.
        callHook(function);
        std::unique_lock<std::mutex> lock(mutex_);
        Context ctx;
        // The body runs only on CKR_OK, so it can use the session, token and model without null
        // checks.
        CK_RV rv = beginSession(function, handle, ctx);
        if (rv == CKR_OK)
            rv = body(ctx);
        // Reached even when the prologue or body failed, or a kill set for this call would strike
        // a later one. When there is nothing to do the lock stays held until the return.
        endCall(lock);
        return rv;
    }
    template <typename Body>
    CK_RV inSlot(const char* function, CK_SLOT_ID slot, bool needToken, Body&& body)
    {
        callHook(function);
        std::unique_lock<std::mutex> lock(mutex_);
        SlotContext ctx;
        // With needToken false the body must test ctx.token before using it.
        CK_RV rv = beginSlot(function, slot, ctx, needToken);
        if (rv == CKR_OK)
            rv = body(ctx);
        endCall(lock);
        return rv;
    }
    template <typename Body>
    CK_RV inSlot(const char* function, CK_SLOT_ID slot, Body&& body)
    {
        // Most slot calls need a token; this form asks for one, and an empty slot then gives
        // CKR_TOKEN_NOT_PRESENT.
        return inSlot(function, slot, true, std::forward<Body>(body));
    }

    // The test hook of qzemu_call_hook.h, outside the lock.
    static void callHook(const char* function);
    // Carries out a kill-after-call fault that struck this call.
    void endCall(std::unique_lock<std::mutex>& lock);

    // Call prologues: initialised, store readable, fault injection.
    CK_RV begin(const char* function);
    // A failed prologue may leave ctx partly filled, so use it only after CKR_OK.
    CK_RV beginSlot(const char* function, CK_SLOT_ID slot, SlotContext& ctx, bool needToken = true);
    // An unknown handle is refused before fault injection and leaves the fault counters alone.
    CK_RV beginSession(const char* function, CK_SESSION_HANDLE handle, Context& ctx);
    // May write the store to count a fault down; take pointers into the cached data after it, not
    // before.
    CK_RV injectedFault(const char* function, std::optional<CK_SLOT_ID> slot);
    // The change sets write to have its edits saved; it starts as false. A missing or different
    // token gives CKR_DEVICE_REMOVED and the change is not run.
    CK_RV changeToken(CK_SLOT_ID slot, unsigned long long generation, const TokenChange& change);

    // Empty when nobody is logged in on this insertion of the token.
    std::optional<CK_USER_TYPE> loggedIn(CK_SLOT_ID slot, unsigned long long generation) const;
    // With rwOnly, sessions without CKF_RW_SESSION are left out.
    CK_ULONG sessionCount(CK_SLOT_ID slot, unsigned long long generation, bool rwOnly) const;
    void forgetSession(CK_SESSION_HANDLE handle);
    void resetState();

    // Objects visible to the session: token objects, then this process's session objects.
    const StoredObject* visibleObject(const Context& ctx, CK_OBJECT_HANDLE handle, bool* onToken = nullptr) const;
    std::vector<const StoredObject*> visibleObjects(const Context& ctx) const;
    CK_RV checkObjectWrite(const Context& ctx, bool onToken, bool isPrivate) const;
    CK_RV storeNewObject(const Context& ctx, StoredObject object, bool onToken, CK_OBJECT_HANDLE& handle);

    CK_RV checkPinLength(const TokenModel& model, CK_ULONG length) const;
    CK_RV signatureKey(const Context& ctx, CK_MECHANISM_PTR mechanism, CK_OBJECT_HANDLE key,
                       const StoredObject*& object) const;
    CK_RV finishSign(Context& ctx, CK_BYTE_PTR signature, CK_ULONG_PTR signatureLength);
    // The private key that signs with the mechanism and the public key of its pair.
    CK_RV signingPair(const Context& ctx, CK_MECHANISM_PTR mechanism, CK_OBJECT_HANDLE privateKey,
                      CK_OBJECT_HANDLE publicKey, const StoredObject*& priv, const StoredObject*& pub) const;
    CK_RV handOut(const Bytes& data, CK_BYTE_PTR* buffer, CK_ULONG_PTR length);
    CK_RV formatToken(StoredToken& token, const Bytes& soPin, const Bytes& label);
    CK_RV slotWithoutSessions(CK_SLOT_ID slot, unsigned long long generation) const;

    // Guards the members below. Mutable, so that a const method could lock it as well.
    mutable std::mutex mutex_;
    bool killAfterCall_ = false; // set by injectedFault under mutex_
    bool initialized_ = false;
    // The process that initialised; a mismatch with getpid() makes the library count as
    // uninitialised.
    pid_t pid_ = 0;
    unsigned long long epoch_ = 0; // bumped by C_Finalize to release waiting threads
    // Null until the first C_Initialize, which makes a new one each time; begin tests initialized_
    // before touching it. C_Finalize leaves the object in place.
    std::unique_ptr<StoreFile> store_;
    // Made once in the constructor and kept across initialisations; resetState only makes it
    // forget keys.
    std::unique_ptr<CryptoBackend> crypto_;
    std::map<CK_SESSION_HANDLE, Session> sessions_;
    // At most one login per slot; a stale entry is ignored by its generation.
    std::map<CK_SLOT_ID, Login> logins_;
    // The generation last reported or known for each reader; a reader missing here counts as an
    // event.
    std::map<CK_SLOT_ID, unsigned long long> seenGenerations_;
    std::map<CK_OBJECT_HANDLE, SessionObject> sessionObjects_;
    // The key is the buffer's address and the value owns the memory. resetState does not clear it,
    // so a finalise does not free these buffers.
    std::map<CK_BYTE*, std::unique_ptr<CK_BYTE[]>> buffers_;
    // Starts at 1 because 0 is CK_INVALID_HANDLE.
    CK_SESSION_HANDLE nextSession_ = 1;
    CK_OBJECT_HANDLE nextSessionObject_ = 0x40000001;
};

// Blank-padded copy into a fixed-size PKCS#11 text field.
void padField(CK_UTF8CHAR* field, size_t size, const std::string& text);

// Reported by C_GetTokenInfo as the limit for sessions in total and for read-write ones alike.
constexpr CK_ULONG kMaxSessionsPerToken = 16;
constexpr CK_ULONG kMaxPasswordLength = 256;
// In bytes, the size of the label field in CK_TOKEN_INFO.
constexpr CK_ULONG kMaxLabelLength = 32;

} // namespace qzemu
