/*
 * Answers the general, slot and token-information calls of a PKCS#11 library from a shared store,
 * and supplies the checks that session and slot calls run first. A call takes mutex_, begin checks
 * the process and has the store look at its file, a planned fault may then replace the result, and
 * only after that does the body read reader, token and model. Sessions and logins belong to the
 * process and are tied to a token by slot and generation, so a changed generation makes them
 * stale. Changes to a stored token pass through changeToken. resetState, run by initialise,
 * finalise and a forked child, drops the process state and bumps epoch_, which ends a wait in
 * progress.
 */
#include "emulator.h"

#include "openssl_crypto.h"
#include "qzemu_call_hook.h"
#include "store_codec.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

namespace qzemu {

namespace {

// The hook and its context, set by a test before the calls it watches.
std::atomic<qzemu_call_hook> g_callHook{nullptr};
// Loaded separately from the hook, so the setter stores it first.
std::atomic<void*> g_callHookContext{nullptr};

const char* const kManufacturer = "Pellmar Labs";
// Upper bound, give or take scheduling, on how late a blocked wait notices a reader change or a
// finalise.
constexpr auto kEventPoll = std::chrono::milliseconds(20);

// These three run around fork() on the forking thread: the lock taken here is released once in the
// parent and once in the child.
void atforkPrepare()
{
    Emulator::instance().lockForFork();
}
void atforkParent()
{
    Emulator::instance().unlockAfterFork(false);
}
void atforkChild()
{
    Emulator::instance().unlockAfterFork(true);
}

// One row of the mechanism table; the list call uses the type, the info call the rest.
struct MechanismEntry {
    CK_MECHANISM_TYPE type;
    CK_MECHANISM_INFO info;
};

// Built from the model on each call, so the list and the per-mechanism info cannot disagree. A
// model without keys gives an empty list, and the GOST kinds share one fixed key size of 256.
std::vector<MechanismEntry> mechanismsOf(const TokenModel& model)
{
    std::vector<MechanismEntry> out;
    if (model.keys == KeyKind::Rsa) {
        out.push_back({CKM_RSA_PKCS_KEY_PAIR_GEN,
                       {model.minRsaBits, model.maxRsaBits, CKF_HW | CKF_GENERATE_KEY_PAIR}});
        for (CK_MECHANISM_TYPE m : model.signMechanisms)
            out.push_back({m, {model.minRsaBits, model.maxRsaBits, CKF_HW | CKF_SIGN}});
    } else if (model.keys != KeyKind::None) {
        out.push_back({CKM_GOSTR3410_KEY_PAIR_GEN, {256, 256, CKF_HW | CKF_GENERATE_KEY_PAIR}});
        for (CK_MECHANISM_TYPE m : model.signMechanisms)
            out.push_back({m, {256, 256, CKF_HW | CKF_SIGN}});
    }
    return out;
}

// Adds the PIN state flags for one user; the caller passes that user's flag constants. With a
// limit of 10, remaining 10 adds nothing, 4 adds countLow, 1 adds finalTry and countLow, 0 adds
// locked and countLow.
void pinFlags(const PinState& pin, CK_FLAGS countLow, CK_FLAGS finalTry, CK_FLAGS locked, CK_FLAGS& flags)
{
    // An empty PIN means none is set, so its counter says nothing.
    if (pin.pin.empty())
        return;
    if (pin.remaining == 0)
        flags |= locked;
    else if (pin.remaining == 1)
        flags |= finalTry;
    if (pin.remaining < pin.limit)
        flags |= countLow;
}

} // namespace

// Text longer than the field is cut at the byte, and no terminating zero is written, as PKCS#11
// text fields have none. A 5-byte text in a 16-byte field leaves 11 trailing blanks.
void padField(CK_UTF8CHAR* field, size_t size, const std::string& text)
{
    std::memset(field, ' ', size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}

// Built on the first call; C++ makes that construction happen once even when threads race for it.
Emulator& Emulator::instance()
{
    static Emulator emulator;
    return emulator;
}

Emulator::Emulator() : crypto_(std::make_unique<OpenSslCrypto>())
{
    // Registered here because the constructor runs once per process image; registering in
    // initialize would stack another set of handlers at each C_Initialize, and the second prepare
    // would deadlock on mutex_.
    pthread_atfork(atforkPrepare, atforkParent, atforkChild);
}

// Waits for a call in progress to leave the lock, so the child's copy of the state is not caught
// half changed and its mutex is not held by a thread that does not exist there.
void Emulator::lockForFork()
{
    mutex_.lock();
}

// The child drops the inherited sessions, logins and key cache before unlocking; the parent
// carries on unchanged.
void Emulator::unlockAfterFork(bool child)
{
    if (child)
        resetState();
    mutex_.unlock();
}

// Needs mutex_ held, or no other user yet. buffers_ and the handle counters are left alone, so
// handle numbers do not start again after a finalise and old handles do not come to mean new
// sessions.
void Emulator::resetState()
{
    initialized_ = false;
    sessions_.clear();
    logins_.clear();
    seenGenerations_.clear();
    sessionObjects_.clear();
    crypto_->forgetKeys();
    // Tells a waiter that its initialisation has ended, even if a new one has begun before it
    // wakes.
    ++epoch_;
}

// Needs mutex_ held. A null function skips fault injection; beginSlot and beginSession pass it
// because they inject later, once the slot is known.
CK_RV Emulator::begin(const char* function)
{
    // The process check covers a child whose inherited flag still says initialised.
    if (!initialized_ || ::getpid() != pid_)
        return CKR_CRYPTOKI_NOT_INITIALIZED;
    try {
        // Has the store look at its file, so the cached() reads that follow see what other
        // processes wrote.
        store_->current();
    } catch (const StoreCorrupt&) {
        return CKR_GENERAL_ERROR;
    } catch (const std::system_error&) {
        return CKR_GENERAL_ERROR;
    }
    return function ? injectedFault(function, std::nullopt) : CKR_OK;
}

// The slot is checked before the fault, so a call with a bad slot does not use up a fault's
// counters. On success ctx.token and ctx.model stay null for an empty slot when needToken is
// false.
CK_RV Emulator::beginSlot(const char* function, CK_SLOT_ID slot, SlotContext& ctx, bool needToken)
{
    CK_RV rv = begin(nullptr);
    if (rv != CKR_OK)
        return rv;
    ctx.reader = store_->cached().reader(slot);
    if (!ctx.reader)
        return CKR_SLOT_ID_INVALID;
    rv = injectedFault(function, slot);
    if (rv != CKR_OK)
        return rv;
    ctx.reader = store_->cached().reader(slot); // a fault counter write may have changed the store
    if (!ctx.reader)
        return CKR_SLOT_ID_INVALID;
    if (ctx.reader->tokenPresent && ctx.reader->token) {
        ctx.token = &*ctx.reader->token;
        ctx.model = &tokenModel(ctx.token->model);
    } else if (needToken) {
        return CKR_TOKEN_NOT_PRESENT;
    }
    return CKR_OK;
}

// Fills ctx only from what the store holds after fault injection, since a counter write there may
// replace the cached data that the pointers would refer to.
CK_RV Emulator::beginSession(const char* function, CK_SESSION_HANDLE handle, Context& ctx)
{
    CK_RV rv = begin(nullptr);
    if (rv != CKR_OK)
        return rv;
    auto it = sessions_.find(handle);
    if (it == sessions_.end())
        return CKR_SESSION_HANDLE_INVALID;
    ctx.session = &it->second;
    rv = injectedFault(function, ctx.session->slot);
    if (rv != CKR_OK)
        return rv;
    const StoredReader* reader = store_->cached().reader(ctx.session->slot);
    // A token that was taken out and put back has another generation: the old session gets
    // CKR_DEVICE_REMOVED although a token is present.
    if (!reader || !reader->tokenPresent || !reader->token || reader->generation != ctx.session->generation)
        return CKR_DEVICE_REMOVED;
    ctx.token = &*reader->token;
    ctx.model = &tokenModel(ctx.token->model);
    return CKR_OK;
}

// Looks up the first planned fault for the function and slot, and returns its code or CKR_OK.
// Counters live in the store, so processes sharing it use up the same faults.
CK_RV Emulator::injectedFault(const char* function, std::optional<CK_SLOT_ID> slot)
{
    // The prologue has just looked at the file: no faults, nothing to do.
    if (store_->cached().faults.empty())
        return CKR_OK;
    CK_RV rv = CKR_OK;
    try {
        store_->update([&](StoreData& data) {
            for (auto it = data.faults.begin(); it != data.faults.end(); ++it) {
                // A fault without a slot matches any slot; one with a slot cannot strike calls
                // that give none, such as C_GetInfo.
                if (it->function != function || (it->slot && (!slot || *it->slot != *slot)))
                    continue;
                // With skip 2 the first two matching calls pass and the third is struck. The
                // search stops here, so a later fault for the same function waits its turn.
                if (it->skip > 0) {
                    --it->skip;
                    return true;
                }
                rv = it->rv;
                // A marker rather than a result: the call must run normally, and endCall ends the
                // process afterwards.
                if (rv == kFaultKillAfterCall) {
                    killAfterCall_ = true;
                    rv = CKR_OK;
                }
                // A times of 0 never counts down, so that fault stays. Erasing invalidates the
                // iterator, which is harmless only because the lambda returns at once.
                if (it->times > 0 && --it->times == 0)
                    data.faults.erase(it);
                return true;
            }
            return false; // nothing matched: leave the store alone
        });
    } catch (const std::exception&) {
        return CKR_GENERAL_ERROR;
    }
    return rv;
}

// Finds the token again inside the update, because another process may have swapped it since the
// prologue. The generation must be the one the caller saw.
CK_RV Emulator::changeToken(CK_SLOT_ID slot, unsigned long long generation, const TokenChange& change)
{
    CK_RV result = CKR_OK;
    try {
        store_->update([&](StoreData& data) {
            StoredReader* reader = data.reader(slot);
            if (!reader || !reader->tokenPresent || !reader->token || reader->generation != generation) {
                result = CKR_DEVICE_REMOVED;
                return false;
            }
            bool write = false;
            // Result and write flag are independent: a change can fail and still be saved, or
            // succeed without touching the store.
            result = change(*reader->token, write);
            return write;
        });
    } catch (const StoreCorrupt&) {
        return CKR_GENERAL_ERROR;
    } catch (const std::system_error&) {
        return CKR_DEVICE_ERROR;
    }
    return result;
}

CK_RV Emulator::initialize(CK_VOID_PTR args)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // An initialised flag inherited from another process does not count, so a child may initialise
    // afresh.
    if (initialized_ && ::getpid() == pid_)
        return CKR_CRYPTOKI_ALREADY_INITIALIZED;
    if (args) {
        const auto* a = static_cast<const CK_C_INITIALIZE_ARGS*>(args);
        if (a->pReserved)
            return CKR_ARGUMENTS_BAD;
        // The four mutex functions come together or not at all; giving two, for example, is a bad
        // argument.
        const int given = (a->CreateMutex != nullptr) + (a->DestroyMutex != nullptr) + (a->LockMutex != nullptr)
                          + (a->UnlockMutex != nullptr);
        if (given != 0 && given != 4)
            return CKR_ARGUMENTS_BAD;
        // With or without the caller's mutex functions the library locks
        // with the operating system's primitives, which the standard allows
        // when CKF_OS_LOCKING_OK is set; without it, using them is a promise
        // we cannot keep.
        if (given == 4 && !(a->flags & CKF_OS_LOCKING_OK))
            return CKR_CANT_LOCK;
    }
    resetState();
    store_ = std::make_unique<StoreFile>(StoreFile::defaultDirectory());
    pid_ = ::getpid();
    // Set before begin, which would otherwise refuse the call; undone below when the store cannot
    // be read or a fault strikes.
    initialized_ = true;
    CK_RV rv = begin("C_Initialize");
    if (rv != CKR_OK) {
        initialized_ = false;
        return rv;
    }
    // Readers known at this point are not news: waitForSlotEvent reports only generations that
    // differ from these.
    for (const StoredReader& r : store_->cached().readers)
        seenGenerations_[r.slotId] = r.generation;
    return CKR_OK;
}

CK_RV Emulator::finalize(CK_VOID_PTR reserved)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (reserved)
        return CKR_ARGUMENTS_BAD;
    if (!initialized_ || ::getpid() != pid_)
        return CKR_CRYPTOKI_NOT_INITIALIZED;
    resetState();
    return CKR_OK;
}

CK_RV Emulator::getInfo(CK_INFO_PTR info)
{
    std::lock_guard<std::mutex> lock(mutex_);
    CK_RV rv = begin("C_GetInfo");
    if (rv != CKR_OK)
        return rv;
    if (!info)
        return CKR_ARGUMENTS_BAD;
    std::memset(info, 0, sizeof *info);
    info->cryptokiVersion = {2, 40};
    padField(info->manufacturerID, sizeof info->manufacturerID, kManufacturer);
    padField(info->libraryDescription, sizeof info->libraryDescription, "Orvane PKCS#11 token emulator");
    info->libraryVersion = {2, 0};
    return CKR_OK;
}

// A null list asks for the count alone. With three slots and room for two, *count becomes 3,
// nothing is copied and CKR_BUFFER_TOO_SMALL is returned.
CK_RV Emulator::getSlotList(CK_BBOOL tokenPresent, CK_SLOT_ID_PTR list, CK_ULONG_PTR count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    CK_RV rv = begin("C_GetSlotList");
    if (rv != CKR_OK)
        return rv;
    if (!count)
        return CKR_ARGUMENTS_BAD;
    std::vector<CK_SLOT_ID> slots;
    for (const StoredReader& r : store_->cached().readers) {
        if (!tokenPresent || (r.tokenPresent && r.token))
            slots.push_back(r.slotId);
    }
    if (!list) {
        *count = slots.size();
        return CKR_OK;
    }
    if (*count < slots.size()) {
        *count = slots.size();
        return CKR_BUFFER_TOO_SMALL;
    }
    std::copy(slots.begin(), slots.end(), list);
    *count = slots.size();
    return CKR_OK;
}

CK_RV Emulator::getSlotInfo(CK_SLOT_ID slot, CK_SLOT_INFO_PTR info)
{
    // needToken is false, so an empty slot still answers, without CKF_TOKEN_PRESENT.
    return inSlot("C_GetSlotInfo", slot, false, [&](SlotContext& ctx) -> CK_RV {
        if (!info)
            return CKR_ARGUMENTS_BAD;
        std::memset(info, 0, sizeof *info);
        padField(info->slotDescription, sizeof info->slotDescription, ctx.reader->name);
        padField(info->manufacturerID, sizeof info->manufacturerID, kManufacturer);
        info->flags = CKF_REMOVABLE_DEVICE | CKF_HW_SLOT | (ctx.token ? CKF_TOKEN_PRESENT : 0);
        info->hardwareVersion = {1, 0};
        info->firmwareVersion = {1, 0};
        return CKR_OK;
    });
}

CK_RV Emulator::getTokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO_PTR info)
{
    return inSlot("C_GetTokenInfo", slot, [&](SlotContext& ctx) -> CK_RV {
        if (!info)
            return CKR_ARGUMENTS_BAD;
        const StoredToken& t = *ctx.token;
        std::memset(info, 0, sizeof *info);
        padField(info->label, sizeof info->label, t.label);
        padField(info->manufacturerID, sizeof info->manufacturerID, kManufacturer);
        padField(info->model, sizeof info->model, t.model);
        padField(info->serialNumber, sizeof info->serialNumber, t.serial);
        CK_FLAGS flags = CKF_RNG | CKF_LOGIN_REQUIRED;
        if (t.initialized)
            flags |= CKF_TOKEN_INITIALIZED;
        if (!t.user.pin.empty())
            flags |= CKF_USER_PIN_INITIALIZED;
        pinFlags(t.user, CKF_USER_PIN_COUNT_LOW, CKF_USER_PIN_FINAL_TRY, CKF_USER_PIN_LOCKED, flags);
        pinFlags(t.so, CKF_SO_PIN_COUNT_LOW, CKF_SO_PIN_FINAL_TRY, CKF_SO_PIN_LOCKED, flags);
        info->flags = flags;
        info->ulMaxSessionCount = kMaxSessionsPerToken;
        // Counts this process's sessions only, and only those opened on the present insertion.
        info->ulSessionCount = sessionCount(slot, ctx.reader->generation, false);
        info->ulMaxRwSessionCount = kMaxSessionsPerToken;
        info->ulRwSessionCount = sessionCount(slot, ctx.reader->generation, true);
        info->ulMaxPinLen = ctx.model->maxPin;
        info->ulMinPinLen = ctx.model->minPin;
        // Public and private objects draw on one memory, so both pairs report the same figures.
        info->ulTotalPublicMemory = t.totalMemory;
        info->ulFreePublicMemory = t.freeMemory();
        info->ulTotalPrivateMemory = t.totalMemory;
        info->ulFreePrivateMemory = t.freeMemory();
        info->hardwareVersion = {1, 0};
        info->firmwareVersion = {2, 0};
        // Blank rather than zero; CKF_CLOCK_ON_TOKEN is not set, so the field carries no time.
        std::memset(info->utcTime, ' ', sizeof info->utcTime);
        return CKR_OK;
    });
}

CK_RV Emulator::getMechanismList(CK_SLOT_ID slot, CK_MECHANISM_TYPE_PTR list, CK_ULONG_PTR count)
{
    return inSlot("C_GetMechanismList", slot, [&](SlotContext& ctx) -> CK_RV {
        if (!count)
            return CKR_ARGUMENTS_BAD;
        const std::vector<MechanismEntry> mechanisms = mechanismsOf(*ctx.model);
        if (!list) {
            *count = mechanisms.size();
            return CKR_OK;
        }
        if (*count < mechanisms.size()) {
            *count = mechanisms.size();
            return CKR_BUFFER_TOO_SMALL;
        }
        for (size_t i = 0; i < mechanisms.size(); ++i)
            list[i] = mechanisms[i].type;
        *count = mechanisms.size();
        return CKR_OK;
    });
}

CK_RV Emulator::getMechanismInfo(CK_SLOT_ID slot, CK_MECHANISM_TYPE type, CK_MECHANISM_INFO_PTR info)
{
    return inSlot("C_GetMechanismInfo", slot, [&](SlotContext& ctx) -> CK_RV {
        if (!info)
            return CKR_ARGUMENTS_BAD;
        for (const MechanismEntry& m : mechanismsOf(*ctx.model)) {
            if (m.type == type) {
                *info = m.info;
                return CKR_OK;
            }
        }
        return CKR_MECHANISM_INVALID;
    });
}

// Polls the store instead of being notified, and reports one slot per call; further changes wait
// for the next call.
CK_RV Emulator::waitForSlotEvent(CK_FLAGS flags, CK_SLOT_ID_PTR slot, CK_VOID_PTR reserved)
{
    callHook("C_WaitForSlotEvent");
    std::unique_lock<std::mutex> lock(mutex_);
    // Arguments are judged before begin runs, so the uninitialised case has to be picked out by
    // hand.
    if (reserved || !slot)
        return initialized_ ? CKR_ARGUMENTS_BAD : CKR_CRYPTOKI_NOT_INITIALIZED;
    const unsigned long long epoch = epoch_;
    for (;;) {
        // Checked before begin: a finalise followed by a new initialise during the sleep would
        // pass begin's test.
        if (epoch != epoch_)
            return CKR_CRYPTOKI_NOT_INITIALIZED; // finalised while waiting
        // Runs on each round, so a fault's skip counts looks at the store here, not calls: skip 2
        // strikes on the third look.
        CK_RV rv = begin("C_WaitForSlotEvent");
        if (rv != CKR_OK)
            return rv;
        for (const StoredReader& r : store_->cached().readers) {
            auto seen = seenGenerations_.find(r.slotId);
            if (seen == seenGenerations_.end() || seen->second != r.generation) {
                // Recorded before returning, or the next call would report the same change again.
                seenGenerations_[r.slotId] = r.generation;
                *slot = r.slotId;
                return CKR_OK;
            }
        }
        if (flags & CKF_DONT_BLOCK)
            return CKR_NO_EVENT;
        // Released for the sleep so that other calls, C_Finalize among them, can get in.
        lock.unlock();
        // Tells a test that the wait has looked, found nothing and blocks.
        callHook(QZEMU_HOOK_WAIT_BLOCKED);
        std::this_thread::sleep_for(kEventPoll);
        lock.lock();
    }
}

// A login made on an earlier insertion does not count, even while its entry is still in logins_.
std::optional<CK_USER_TYPE> Emulator::loggedIn(CK_SLOT_ID slot, unsigned long long generation) const
{
    auto it = logins_.find(slot);
    if (it == logins_.end() || it->second.generation != generation)
        return std::nullopt;
    return it->second.user;
}

CK_ULONG Emulator::sessionCount(CK_SLOT_ID slot, unsigned long long generation, bool rwOnly) const
{
    CK_ULONG n = 0;
    for (const auto& [handle, s] : sessions_) {
        (void)handle;
        if (s.slot == slot && s.generation == generation && (!rwOnly || (s.flags & CKF_RW_SESSION)))
            ++n;
    }
    return n;
}

// Sessions left from an earlier insertion do not block the slot, and other processes' sessions are
// not seen.
CK_RV Emulator::slotWithoutSessions(CK_SLOT_ID slot, unsigned long long generation) const
{
    return sessionCount(slot, generation, false) ? CKR_SESSION_EXISTS : CKR_OK;
}

// Both bounds are inclusive.
CK_RV Emulator::checkPinLength(const TokenModel& model, CK_ULONG length) const
{
    return length < model.minPin || length > model.maxPin ? CKR_PIN_LEN_RANGE : CKR_OK;
}

} // namespace qzemu

namespace qzemu {

// The flag is cleared as it is read, so it strikes one call. By now the body has run and its store
// changes are made; the process dies before the caller sees the result.
void Emulator::endCall(std::unique_lock<std::mutex>& lock)
{
    if (!std::exchange(killAfterCall_, false))
        return;
    lock.unlock();
    ::kill(::getpid(), SIGKILL);
}

void Emulator::callHook(const char* function)
{
    if (const qzemu_call_hook hook = g_callHook.load())
        hook(function, g_callHookContext.load());
}

} // namespace qzemu

// A null hook turns the calls off. The context is stored first, so a thread that loads the new
// hook cannot pair it with the context from before.
extern "C" void qzemu_set_call_hook(qzemu_call_hook hook, void* context)
{
    qzemu::g_callHookContext.store(context);
    qzemu::g_callHook.store(hook);
}
