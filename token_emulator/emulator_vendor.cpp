// The token maker's calls: profile passwords, label, personalisation,
// PIN counters and reader properties.
#include "emulator.h"

#include <cstring>

namespace qzemu {

namespace {

// Accepts null, so callers can pass the result of visibleObject straight in and treat a missing
// object and one of another class alike.
bool isProfile(const StoredObject* o)
{
    return o && o->ulong(CKA_CLASS, CKO_DATA) == CKO_DV_PROFILE;
}

// Copies a reader property string the way QZ_GetReaderPropertiesEx hands it out.
CK_RV copyProperty(const std::string& value, CK_CHAR_PTR buffer, CK_ULONG& length)
{
    // For a value of 3 bytes: a null buffer sets length to 3 and succeeds, a length of 2 becomes 3
    // with CKR_BUFFER_TOO_SMALL, and a length of 8 copies 3 bytes and becomes 3. No terminating
    // zero is added.
    if (!buffer) {
        length = value.size();
        return CKR_OK;
    }
    if (length < value.size()) {
        length = value.size();
        return CKR_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, value.data(), value.size());
    length = value.size();
    return CKR_OK;
}

} // namespace

// Stores or replaces the password attached to a profile object. It needs a read-write session and
// a user login, and the profile must lie on the token, since the change is made through
// changeToken.
CK_RV Emulator::writePassword(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE profile, const CK_BYTE* password,
                              CK_ULONG length)
{
    return inSession("QZ_DV_WritePassword", session, [&](Context& ctx) -> CK_RV {
        if (!password && length)
            return CKR_ARGUMENTS_BAD;
        if (length > kMaxPasswordLength)
            return CKR_DATA_LEN_RANGE;
        if (!(ctx.session->flags & CKF_RW_SESSION))
            return CKR_SESSION_READ_ONLY;
        if (loggedIn(ctx.session->slot, ctx.session->generation) != CKU_USER)
            return CKR_USER_NOT_LOGGED_IN;
        bool onToken = false;
        if (!isProfile(visibleObject(ctx, profile, &onToken)) || !onToken)
            return CKR_OBJECT_HANDLE_INVALID;
        const Bytes value(reinterpret_cast<const char*>(password), length);
        return changeToken(ctx.session->slot, ctx.session->generation, [&](StoredToken& t, bool& write) {
            // Looked up again in the token that changeToken passes in; the object checked above
            // came from ctx and is not the one to modify.
            const StoredObject* target = t.objects.find(profile);
            if (!target)
                return CKR_OBJECT_HANDLE_INVALID;
            // Only growth has to fit in free memory. Going from 10 to 25 bytes needs 15 free,
            // while a shorter password passes. Comparing before subtracting keeps the unsigned
            // difference from wrapping.
            const CK_ULONG old = target->password ? target->password->size() : 0;
            if (value.size() > old && value.size() - old > t.freeMemory())
                return CKR_DEVICE_MEMORY;
            // The stored object is const here, so a changed copy is put back in its place.
            StoredObject changed = *target;
            // A zero-length password is stored as present but empty. readPassword then returns
            // length 0, whereas a profile without one gives CKR_DATA_INVALID.
            changed.password = value;
            t.objects.put(std::move(changed));
            write = true;
            return CKR_OK;
        });
    });
}

// Follows the usual two-step pattern: a null password buffer asks for the size, a second call
// fetches the bytes. A read-only session is enough, and the profile need not be on the token.
CK_RV Emulator::readPassword(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE profile, CK_BYTE_PTR password,
                             CK_ULONG_PTR length)
{
    return inSession("QZ_DV_ReadPassword", session, [&](Context& ctx) -> CK_RV {
        if (!length)
            return CKR_ARGUMENTS_BAD;
        if (loggedIn(ctx.session->slot, ctx.session->generation) != CKU_USER)
            return CKR_USER_NOT_LOGGED_IN;
        const StoredObject* found = visibleObject(ctx, profile);
        if (!isProfile(found))
            return CKR_OBJECT_HANDLE_INVALID;
        if (!found->password)
            return CKR_DATA_INVALID;
        const Bytes& stored = *found->password;
        if (!password) {
            *length = stored.size();
            return CKR_OK;
        }
        // The needed size is written back with the error, so the caller can enlarge the buffer and
        // repeat the call.
        if (*length < stored.size()) {
            *length = stored.size();
            return CKR_BUFFER_TOO_SMALL;
        }
        std::memcpy(password, stored.data(), stored.size());
        *length = stored.size();
        return CKR_OK;
    });
}

// Works on a slot rather than a session, so the security officer must already be logged in through
// some session on it.
CK_RV Emulator::setLabel(CK_SLOT_ID slot, const CK_UTF8CHAR* label, CK_ULONG length)
{
    return inSlot("QZ_SetLabel", slot, [&](SlotContext& ctx) -> CK_RV {
        if (!label && length)
            return CKR_ARGUMENTS_BAD;
        if (loggedIn(slot, ctx.reader->generation) != CKU_SO)
            return CKR_USER_NOT_LOGGED_IN;
        // Trailing blanks are trimmed before the length check, so 40 bytes ending in 10 blanks
        // count as 30 and are accepted. Null with length 0, or nothing but blanks, clears the
        // label.
        Bytes text(reinterpret_cast<const char*>(label), length);
        const size_t end = text.find_last_not_of(' ');
        text = end == Bytes::npos ? Bytes() : text.substr(0, end + 1);
        if (text.size() > kMaxLabelLength)
            return CKR_ARGUMENTS_BAD; // the label field holds 32 bytes
        return changeToken(slot, ctx.reader->generation, [&](StoredToken& t, bool& write) {
            t.label = text;
            write = true;
            return CKR_OK;
        });
    });
}

CK_RV Emulator::getComplexity(CK_SLOT_ID slot, QZ_PERSONALISATION_RECORD* record)
{
    return inSlot("QZ_PKI_GetComplexity", slot, [&](SlotContext& ctx) -> CK_RV {
        if (!ctx.model->hasComplexity)
            return CKR_FUNCTION_NOT_SUPPORTED;
        if (!record)
            return CKR_ARGUMENTS_BAD;
        // The copy below reads a whole record, so a personalisation of any other size is refused
        // rather than read past its end.
        if (ctx.token->personalisation.size() != sizeof *record)
            return CKR_GENERAL_ERROR;
        std::memcpy(record, ctx.token->personalisation.data(), sizeof *record);
        return CKR_OK;
    });
}

CK_RV Emulator::setComplexity(CK_SLOT_ID slot, const QZ_PERSONALISATION_RECORD* record)
{
    return inSlot("QZ_PKI_SetComplexity", slot, [&](SlotContext& ctx) -> CK_RV {
        if (!ctx.model->hasComplexity)
            return CKR_FUNCTION_NOT_SUPPORTED;
        if (!record)
            return CKR_ARGUMENTS_BAD;
        // A record not read from the token first (or damaged) is refused.
        if (record->tag != QZ_PERSONALISATION_TAG || record->version != QZ_PERSONALISATION_VERSION
            || record->userPinAttempts == 0 || record->soPinAttempts == 0)
            return CKR_ARGUMENTS_BAD;
        const Bytes value(reinterpret_cast<const char*>(record), sizeof *record);
        return changeToken(slot, ctx.reader->generation, [&](StoredToken& t, bool& write) {
            // Stores the record alone. The PIN limits and counters in use stay as they are until
            // formatToken next takes the limits from it.
            t.personalisation = value;
            write = true;
            return CKR_OK;
        });
    });
}

// Refills the user's attempt counter and leaves the PIN unchanged, unlike initPin, which replaces
// the PIN as well.
CK_RV Emulator::unlockUserPin(CK_SLOT_ID slot)
{
    return inSlot("QZ_PKI_UnlockUserPIN", slot, [&](SlotContext& ctx) -> CK_RV {
        if (!ctx.model->hasUnlock)
            return CKR_FUNCTION_NOT_SUPPORTED;
        if (loggedIn(slot, ctx.reader->generation) != CKU_SO)
            return CKR_USER_NOT_LOGGED_IN;
        // Without a user PIN there is nothing to unlock; initPin has to set one first.
        if (ctx.token->user.pin.empty())
            return CKR_USER_PIN_NOT_INITIALIZED;
        return changeToken(slot, ctx.reader->generation, [&](StoredToken& t, bool& write) {
            t.user.remaining = t.user.limit;
            write = true;
            return CKR_OK;
        });
    });
}

CK_RV Emulator::readPkiCounters(CK_SLOT_ID slot, CK_USER_TYPE user, QZ_PKI_PIN_COUNTERS* counters)
{
    return inSlot("QZ_PKI_ReadPinCounters", slot, [&](SlotContext& ctx) -> CK_RV {
        // Each of the three counter calls answers for one CounterKind, and a model has a single
        // kind, so at most one of them works on a given token.
        if (ctx.model->counters != CounterKind::Pki)
            return CKR_FUNCTION_NOT_SUPPORTED;
        if (user != CKU_USER && user != CKU_SO)
            return CKR_USER_TYPE_INVALID;
        if (!counters)
            return CKR_ARGUMENTS_BAD;
        // Reading changes nothing, so the state is taken from ctx.token without going through
        // changeToken.
        const PinState& pin = user == CKU_SO ? ctx.token->so : ctx.token->user;
        std::memset(counters, 0, sizeof *counters);
        counters->remaining = pin.remaining;
        counters->limit = pin.limit;
        return CKR_OK;
    });
}

CK_RV Emulator::readCt1Counters(CK_SLOT_ID slot, QZ_CT1_PIN_COUNTERS* counters)
{
    return inSlot("QZ_CT1_ReadPinCounters", slot, [&](SlotContext& ctx) -> CK_RV {
        if (ctx.model->counters != CounterKind::Ct1)
            return CKR_FUNCTION_NOT_SUPPORTED;
        if (!counters)
            return CKR_ARGUMENTS_BAD;
        // This structure has one limit field and it carries the user's. The security officer's
        // limit can differ, as formatToken sets the two separately.
        counters->limit = ctx.token->user.limit;
        counters->userRemaining = ctx.token->user.remaining;
        counters->soRemaining = ctx.token->so.remaining;
        return CKR_OK;
    });
}

CK_RV Emulator::readDsCounters(CK_SLOT_ID slot, QZ_DS_PIN_COUNTERS* counters)
{
    return inSlot("QZ_DS_ReadPinCounters", slot, [&](SlotContext& ctx) -> CK_RV {
        if (ctx.model->counters != CounterKind::Ds)
            return CKR_FUNCTION_NOT_SUPPORTED;
        if (!counters)
            return CKR_ARGUMENTS_BAD;
        counters->userLimit = ctx.token->user.limit;
        counters->userRemaining = ctx.token->user.remaining;
        counters->soLimit = ctx.token->so.limit;
        counters->soRemaining = ctx.token->so.remaining;
        return CKR_OK;
    });
}

// Finds its reader by name, not by slot, and therefore takes the lock and calls begin itself
// instead of going through inSlot.
CK_RV Emulator::readerProperties(const char* readerName, CK_LONG index, QZ_READER_PROPERTIES* properties)
{
    std::lock_guard<std::mutex> lock(mutex_);
    CK_RV rv = begin(nullptr);
    if (rv != CKR_OK)
        return rv;
    if (!readerName || !properties || index != QZ_READER_BY_NAME)
        return CKR_ARGUMENTS_BAD;
    const StoredReader* reader = nullptr;
    // The loop runs to the end, so if two readers share a name the last one is used.
    for (const StoredReader& r : store_->cached().readers)
        reader = r.name == readerName ? &r : reader;
    if (!reader)
        return CKR_SLOT_ID_INVALID;
    // Kept by value because the reader is looked up afresh after injectedFault; the pointer found
    // above is not relied on across that call.
    const CK_SLOT_ID slot = reader->slotId;
    rv = injectedFault("QZ_GetReaderPropertiesEx", slot);
    if (rv != CKR_OK)
        return rv;
    reader = store_->cached().reader(slot);
    if (!reader || !reader->tokenPresent || !reader->token)
        return CKR_TOKEN_NOT_PRESENT;
    const StoredToken& t = *reader->token;
    properties->totalMemory = t.totalMemory;
    // Both strings are handled before either result is judged, so one call reports both lengths.
    // If the model buffer is too small but the serial fits, the serial is still copied and the
    // model's error is returned.
    const CK_RV model = copyProperty(t.modelNumber, properties->pModelNumber, properties->ulModelNumberLength);
    const CK_RV serial = copyProperty(t.serial, properties->pSerialNumber, properties->ulSerialNumberLength);
    return model != CKR_OK ? model : serial;
}

} // namespace qzemu
