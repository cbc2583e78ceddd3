// Sessions, login state and PIN management.
#include "emulator.h"

#include <cstring>

namespace qzemu {

namespace {

// PINs are counted strings, so a zero byte inside one is kept. A null pin must come with length 0,
// which yields an empty string; the callers refuse a null pin with any other length first.
Bytes pinBytes(CK_UTF8CHAR_PTR pin, CK_ULONG length)
{
    return Bytes(reinterpret_cast<const char*>(pin), length);
}

// Checks a PIN against its stored state, counting a failure on the token.
CK_RV verifyPin(PinState& state, const Bytes& given, bool& write)
{
    // Tested before the comparison, so a locked PIN is refused even when the right value is given,
    // and the unsigned-style countdown below cannot go past zero.
    if (state.remaining == 0)
        return CKR_PIN_LOCKED;
    if (given != state.pin) {
        // The state changes although the call fails, so write is set along with the error to ask
        // changeToken to keep the lower count. With a limit of 10, three wrong PINs leave 7; a
        // right one then puts it back to 10.
        --state.remaining;
        write = true;
        return CKR_PIN_INCORRECT;
    }
    // A right PIN on a full counter changes nothing, so write stays as it was and no store is
    // requested.
    if (state.remaining != state.limit) {
        state.remaining = state.limit;
        write = true;
    }
    return CKR_OK;
}

} // namespace

// Adds a session bound to the slot and to the reader's current generation. Later calls compare
// that generation, so login state and session counts belong to one token insertion and not just to
// the slot.
CK_RV Emulator::openSession(CK_SLOT_ID slot, CK_FLAGS flags, CK_SESSION_HANDLE_PTR session)
{
    return inSlot("C_OpenSession", slot, [&](SlotContext& ctx) -> CK_RV {
        if (!(flags & CKF_SERIAL_SESSION))
            return CKR_SESSION_PARALLEL_NOT_SUPPORTED;
        if (!session)
            return CKR_ARGUMENTS_BAD;
        if (!ctx.token->initialized)
            return CKR_TOKEN_NOT_RECOGNIZED;
        const unsigned long long generation = ctx.reader->generation;
        // Counterpart of the check in login: the security officer may not be logged in while a
        // read-only session exists. An empty optional compares unequal to CKU_SO, so having nobody
        // logged in passes.
        if (!(flags & CKF_RW_SESSION) && loggedIn(slot, generation) == CKU_SO)
            return CKR_SESSION_READ_WRITE_SO_EXISTS;
        if (sessionCount(slot, generation, false) >= kMaxSessionsPerToken)
            return CKR_SESSION_COUNT;
        Session s;
        s.handle = nextSession_++;
        s.slot = slot;
        s.generation = generation;
        // Other bits the caller passed are dropped here, because getSessionInfo hands these flags
        // back as they are.
        s.flags = flags & (CKF_SERIAL_SESSION | CKF_RW_SESSION);
        sessions_[s.handle] = s;
        *session = s.handle;
        return CKR_OK;
    });
}

// Removes a session with the session objects it owns. An unknown handle is ignored. The caller
// must hold the mutex, as closeSession does.
void Emulator::forgetSession(CK_SESSION_HANDLE handle)
{
    auto it = sessions_.find(handle);
    if (it == sessions_.end())
        return;
    // Copied out before the erase, since the iterator is invalid afterwards and both values are
    // still needed for the count below.
    const CK_SLOT_ID slot = it->second.slot;
    const unsigned long long generation = it->second.generation;
    sessions_.erase(it);
    for (auto o = sessionObjects_.begin(); o != sessionObjects_.end();) {
        o = o->second.owner == handle ? sessionObjects_.erase(o) : std::next(o);
    }
    // Login state is the application's, shared by its sessions: it ends
    // with the last of them.
    if (sessionCount(slot, generation, false) == 0)
        logins_.erase(slot);
}

CK_RV Emulator::closeSession(CK_SESSION_HANDLE session)
{
    callHook("C_CloseSession");
    std::lock_guard<std::mutex> lock(mutex_);
    Context ctx;
    CK_RV rv = beginSession("C_CloseSession", session, ctx);
    // A session whose token has gone is forgotten too. The caller still sees CKR_DEVICE_REMOVED,
    // but the handle and its objects do not linger.
    if (rv == CKR_OK || rv == CKR_DEVICE_REMOVED)
        forgetSession(session);
    return rv;
}

CK_RV Emulator::closeAllSessions(CK_SLOT_ID slot)
{
    return inSlot("C_CloseAllSessions", slot, false, [&](SlotContext&) -> CK_RV {
        // The handles are gathered first because forgetSession erases from sessions_, which would
        // invalidate the iterator of a loop running over it.
        std::vector<CK_SESSION_HANDLE> handles;
        for (const auto& [handle, s] : sessions_) {
            if (s.slot == slot)
                handles.push_back(handle);
        }
        for (CK_SESSION_HANDLE h : handles)
            forgetSession(h);
        logins_.erase(slot);
        return CKR_OK;
    });
}

CK_RV Emulator::getSessionInfo(CK_SESSION_HANDLE session, CK_SESSION_INFO_PTR info)
{
    return inSession("C_GetSessionInfo", session, [&](Context& ctx) -> CK_RV {
        if (!info)
            return CKR_ARGUMENTS_BAD;
        // Together with the login state this picks one of five session states. There is no
        // read-only security officer state to report, because openSession and login both refuse
        // that mix.
        const bool rw = ctx.session->flags & CKF_RW_SESSION;
        const std::optional<CK_USER_TYPE> user = loggedIn(ctx.session->slot, ctx.session->generation);
        std::memset(info, 0, sizeof *info);
        info->slotID = ctx.session->slot;
        info->flags = ctx.session->flags;
        if (!user)
            info->state = rw ? CKS_RW_PUBLIC_SESSION : CKS_RO_PUBLIC_SESSION;
        else if (*user == CKU_SO)
            info->state = CKS_RW_SO_FUNCTIONS;
        else
            info->state = rw ? CKS_RW_USER_FUNCTIONS : CKS_RO_USER_FUNCTIONS;
        return CKR_OK;
    });
}

// Checks the request against the sessions and current login first, and tries the PIN last, so a
// call refused for another reason costs no attempt.
CK_RV Emulator::login(CK_SESSION_HANDLE session, CK_USER_TYPE user, CK_UTF8CHAR_PTR pin, CK_ULONG pinLength)
{
    return inSession("C_Login", session, [&](Context& ctx) -> CK_RV {
        CK_RV rv = CKR_OK;
        if (user != CKU_SO && user != CKU_USER)
            return CKR_USER_TYPE_INVALID;
        if (!pin && pinLength)
            return CKR_ARGUMENTS_BAD;
        const CK_SLOT_ID slot = ctx.session->slot;
        const unsigned long long generation = ctx.session->generation;
        // The two counts are all sessions and the read-write ones. With three sessions of which
        // two are read-write, 3 differs from 2 and the security officer is refused.
        if (user == CKU_SO && sessionCount(slot, generation, false) != sessionCount(slot, generation, true))
            return CKR_SESSION_READ_ONLY_EXISTS;
        if (const std::optional<CK_USER_TYPE> current = loggedIn(slot, generation))
            return *current == user ? CKR_USER_ALREADY_LOGGED_IN : CKR_USER_ANOTHER_ALREADY_LOGGED_IN;
        // An empty stored user PIN means none has been set. Without this check an empty PIN from
        // the caller would equal it and log the user in.
        if (user == CKU_USER && ctx.token->user.pin.empty())
            return CKR_USER_PIN_NOT_INITIALIZED;
        const Bytes given = pinBytes(pin, pinLength);
        // The check runs on the token handed in by changeToken, not on ctx.token, because a failed
        // attempt has to alter the stored counter.
        rv = changeToken(slot, generation, [&](StoredToken& t, bool& write) {
            return verifyPin(user == CKU_SO ? t.so : t.user, given, write);
        });
        // Recorded after changeToken has succeeded, so a failure there leaves nobody logged in.
        // The generation ties the login to this insertion of the token.
        if (rv == CKR_OK)
            logins_[slot] = Login{generation, user};
        return rv;
    });
}

CK_RV Emulator::logout(CK_SESSION_HANDLE session)
{
    return inSession("C_Logout", session, [&](Context& ctx) -> CK_RV {
        if (!loggedIn(ctx.session->slot, ctx.session->generation))
            return CKR_USER_NOT_LOGGED_IN;
        // Login is shared by the slot's sessions, so logging out through one of them logs out the
        // others and ends their running sign and find operations as well.
        logins_.erase(ctx.session->slot);
        for (auto& [handle, s] : sessions_) {
            (void)handle;
            if (s.slot == ctx.session->slot) {
                s.signActive = false;
                s.findActive = false;
            }
        }
        return CKR_OK;
    });
}

// Sets the user PIN on behalf of the security officer without asking for the old one. It serves
// both for the first PIN after formatToken and for replacing a forgotten one.
CK_RV Emulator::initPin(CK_SESSION_HANDLE session, CK_UTF8CHAR_PTR pin, CK_ULONG pinLength)
{
    return inSession("C_InitPIN", session, [&](Context& ctx) -> CK_RV {
        CK_RV rv = CKR_OK;
        if (!(ctx.session->flags & CKF_RW_SESSION))
            return CKR_SESSION_READ_ONLY;
        if (loggedIn(ctx.session->slot, ctx.session->generation) != CKU_SO)
            return CKR_USER_NOT_LOGGED_IN;
        if (!pin && pinLength)
            return CKR_ARGUMENTS_BAD;
        rv = checkPinLength(*ctx.model, pinLength);
        if (rv != CKR_OK)
            return rv;
        const Bytes newPin = pinBytes(pin, pinLength);
        return changeToken(ctx.session->slot, ctx.session->generation, [&](StoredToken& t, bool& write) {
            t.user.pin = newPin;
            // Refilling the counter also unlocks a user PIN that had run down to zero.
            t.user.remaining = t.user.limit;
            write = true;
            return CKR_OK;
        });
    });
}

CK_RV Emulator::setPin(CK_SESSION_HANDLE session, CK_UTF8CHAR_PTR oldPin, CK_ULONG oldLength, CK_UTF8CHAR_PTR newPin,
                       CK_ULONG newLength)
{
    return inSession("C_SetPIN", session, [&](Context& ctx) -> CK_RV {
        if ((!oldPin && oldLength) || (!newPin && newLength))
            return CKR_ARGUMENTS_BAD;
        if (!(ctx.session->flags & CKF_RW_SESSION))
            return CKR_SESSION_READ_ONLY;
        // The security officer changes his own PIN; otherwise it is the user's.
        const bool so = loggedIn(ctx.session->slot, ctx.session->generation) == CKU_SO;
        if (!so && ctx.token->user.pin.empty())
            return CKR_USER_PIN_NOT_INITIALIZED;
        const Bytes current = pinBytes(oldPin, oldLength);
        const Bytes next = pinBytes(newPin, newLength);
        return changeToken(ctx.session->slot, ctx.session->generation, [&](StoredToken& t, bool& write) {
            PinState& state = so ? t.so : t.user;
            // A wrong old PIN uses up an attempt from the same counter as login, and can lock the
            // PIN.
            CK_RV check = verifyPin(state, current, write);
            if (check != CKR_OK)
                return check;
            // Checked after the old PIN, so a wrong old PIN is reported first. If the length is
            // refused, write may already be set by verifyPin: the refilled counter is then kept
            // while the PIN stays the same.
            check = checkPinLength(*ctx.model, next.size());
            if (check != CKR_OK)
                return check;
            state.pin = next;
            write = true;
            return CKR_OK;
        });
    });
}

// Returns a token to its freshly initialised state: objects gone, new label, given security
// officer PIN, no user PIN. The personalisation record itself survives. The caller sets write and
// checks any PIN beforehand.
CK_RV Emulator::formatToken(StoredToken& token, const Bytes& soPin, const Bytes& label)
{
    token.objects.clear();
    token.label = label;
    token.so.pin = soPin;
    token.user.pin.clear();
    // The record supplies the attempt limits when it has its exact size; otherwise the earlier
    // limits stay.
    if (token.personalisation.size() == QZ_PERSONALISATION_RECORD_SIZE) {
        const auto* record = reinterpret_cast<const QZ_PERSONALISATION_RECORD*>(token.personalisation.data());
        token.user.limit = record->userPinAttempts;
        token.so.limit = record->soPinAttempts;
    }
    // Must follow the limits above. A record with 5 user attempts gives a limit of 5 and 5
    // remaining; in the other order the counter would start from the old limit.
    token.user.remaining = token.user.limit;
    token.so.remaining = token.so.limit;
    token.initialized = true;
    return CKR_OK;
}

namespace {

// The 32-byte label field without its blank padding.
Bytes labelField(const CK_UTF8CHAR* label)
{
    // Reads the full field whatever it holds, so the caller must supply kMaxLabelLength bytes; a
    // terminating zero does not end it. "AB" followed by 30 blanks has its last non-blank at index
    // 1 and becomes "AB"; a field of blanks becomes empty.
    Bytes text(reinterpret_cast<const char*>(label), kMaxLabelLength);
    const size_t end = text.find_last_not_of(' ');
    return end == Bytes::npos ? Bytes() : text.substr(0, end + 1);
}

} // namespace

CK_RV Emulator::initToken(CK_SLOT_ID slot, CK_UTF8CHAR_PTR pin, CK_ULONG pinLength, CK_UTF8CHAR_PTR label)
{
    return inSlot("C_InitToken", slot, [&](SlotContext& ctx) -> CK_RV {
        CK_RV rv = CKR_OK;
        if (!ctx.model->hasStandardInit)
            return CKR_FUNCTION_NOT_SUPPORTED;
        if ((!pin && pinLength) || !label)
            return CKR_ARGUMENTS_BAD;
        // Formatting removes the objects and PINs that open sessions rely on, so it is refused
        // while the slot has any.
        rv = slotWithoutSessions(slot, ctx.reader->generation);
        if (rv != CKR_OK)
            return rv;
        const Bytes given = pinBytes(pin, pinLength);
        const Bytes newLabel = labelField(label);
        return changeToken(slot, ctx.reader->generation, [&](StoredToken& t, bool& write) {
            // On a token that already has a security officer PIN, the given PIN must match it, and
            // a wrong one costs an attempt. Otherwise the given PIN becomes the security
            // officer's, so its length is checked instead.
            if (t.initialized && !t.so.pin.empty()) {
                const CK_RV check = verifyPin(t.so, given, write);
                if (check != CKR_OK)
                    return check;
            } else if (checkPinLength(*ctx.model, given.size()) != CKR_OK) {
                return CKR_PIN_LEN_RANGE;
            }
            write = true;
            return formatToken(t, given, newLabel);
        });
    });
}

// Differs from initToken in what pin means: here it is the new user PIN, and a null pin is refused
// even with length 0. The token is ready for a user login straight away, without initPin.
CK_RV Emulator::kt2InitToken(CK_SLOT_ID slot, const CK_UTF8CHAR* pin, CK_ULONG pinLength, const CK_UTF8CHAR* label)
{
    return inSlot("QZ_KT2_InitToken", slot, [&](SlotContext& ctx) -> CK_RV {
        CK_RV rv = CKR_OK;
        if (!ctx.model->hasKt2Init)
            return CKR_FUNCTION_NOT_SUPPORTED;
        if (!pin || !label)
            return CKR_ARGUMENTS_BAD;
        rv = slotWithoutSessions(slot, ctx.reader->generation);
        if (rv != CKR_OK)
            return rv;
        rv = checkPinLength(*ctx.model, pinLength);
        if (rv != CKR_OK)
            return rv;
        const Bytes userPin(reinterpret_cast<const char*>(pin), pinLength);
        const Bytes newLabel = labelField(label);
        return changeToken(slot, ctx.reader->generation, [&](StoredToken& t, bool& write) {
            const Bytes soPin = t.so.pin; // this kind keeps its security officer PIN
            formatToken(t, soPin, newLabel);
            // Has to come after formatToken, which clears the user PIN.
            t.user.pin = userPin;
            write = true;
            return CKR_OK;
        });
    });
}

} // namespace qzemu
