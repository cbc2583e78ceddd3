// Objects: creation, destruction, attributes and searches.
#include "emulator.h"

#include "attribute_policy.h"

#include <algorithm>
#include <cstring>

namespace qzemu {

namespace {

// Copies a template without applying attribute rules; createObject(), setAttributeValue() and
// findObjectsInit() each apply their own afterwards. Order and duplicates are kept as given.
CK_RV readTemplate(CK_ATTRIBUTE_PTR tmpl, CK_ULONG count, std::vector<StoredAttribute>& out)
{
    if (!tmpl && count)
        return CKR_ARGUMENTS_BAD;
    out.clear();
    for (CK_ULONG i = 0; i < count; ++i) {
        if (!tmpl[i].pValue && tmpl[i].ulValueLen)
            return CKR_ARGUMENTS_BAD;
        // This marker is what getAttributeValue() writes for a value it cannot give. A template
        // reused after such a call may still carry it, and it must not be taken for a byte count.
        if (tmpl[i].ulValueLen == CK_UNAVAILABLE_INFORMATION)
            return CKR_ARGUMENTS_BAD;
        out.push_back({tmpl[i].type, Bytes(static_cast<const char*>(tmpl[i].pValue), tmpl[i].ulValueLen)});
    }
    return CKR_OK;
}

// All search attributes must be there with exactly equal bytes. An empty search matches every
// object, and a missing attribute never matches, not even an empty value.
bool matches(const StoredObject& object, const std::vector<StoredAttribute>& search)
{
    for (const StoredAttribute& a : search) {
        const Bytes* value = object.find(a.type);
        if (!value || *value != a.value)
            return false;
    }
    return true;
}

} // namespace

// Finds an object the session may see, first on the token, then among the session objects. Most
// other methods reach objects through it, so an object hidden from the user looks the same as one
// that does not exist. The result points into the store and is no copy, so it must not be used
// after the object is removed. onToken is written only when an object is found.
const StoredObject* Emulator::visibleObject(const Context& ctx, CK_OBJECT_HANDLE handle, bool* onToken) const
{
    const bool user = loggedIn(ctx.session->slot, ctx.session->generation) == CKU_USER;
    const StoredObject* found = ctx.token->objects.find(handle);
    bool token = true;
    if (!found) {
        auto it = sessionObjects_.find(handle);
        // A session object counts only for the slot and generation it was made in; a leftover from
        // an earlier generation is treated as absent.
        if (it != sessionObjects_.end() && it->second.slot == ctx.session->slot
            && it->second.generation == ctx.session->generation) {
            found = &it->second.object;
            token = false;
        }
    }
    // An object without CKA_PRIVATE counts as private, so it stays hidden until the user has
    // logged in.
    if (!found || (found->flag(CKA_PRIVATE, true) && !user))
        return nullptr;
    if (onToken)
        *onToken = token;
    return found;
}

// Lists objects under the same visibility rule as visibleObject(), token objects before session
// objects. The two must stay in step, or a search would collect handles that findObjects() then
// drops.
std::vector<const StoredObject*> Emulator::visibleObjects(const Context& ctx) const
{
    const bool user = loggedIn(ctx.session->slot, ctx.session->generation) == CKU_USER;
    auto visible = [user](const StoredObject& o) { return user || !o.flag(CKA_PRIVATE, true); };
    std::vector<const StoredObject*> out;
    out.reserve(ctx.token->objects.size());
    for (const auto& [handle, o] : ctx.token->objects.all()) {
        (void)handle;
        if (visible(o))
            out.push_back(&o);
    }
    for (const auto& [handle, so] : sessionObjects_) {
        (void)handle;
        if (so.slot == ctx.session->slot && so.generation == ctx.session->generation && visible(so.object))
            out.push_back(&so.object);
    }
    return out;
}

// Applies to creating, changing and destroying alike. Session objects may be written in a
// read-only session; private ones need the user's login wherever they live. For a private token
// object in a read-only session without login, the read-only error comes first.
CK_RV Emulator::checkObjectWrite(const Context& ctx, bool onToken, bool isPrivate) const
{
    const std::optional<CK_USER_TYPE> user = loggedIn(ctx.session->slot, ctx.session->generation);
    if (onToken && !(ctx.session->flags & CKF_RW_SESSION))
        return CKR_SESSION_READ_ONLY;
    if (isPrivate && user != CKU_USER)
        return CKR_USER_NOT_LOGGED_IN;
    return CKR_OK;
}

CK_RV Emulator::storeNewObject(const Context& ctx, StoredObject object, bool onToken, CK_OBJECT_HANDLE& handle)
{
    if (!onToken) {
        // Session objects have their own counter. visibleObject() searches the token first, so its
        // handles must not overlap with the token's.
        handle = nextSessionObject_++;
        object.handle = handle;
        sessionObjects_[handle] = SessionObject{ctx.session->handle, ctx.session->slot, ctx.session->generation,
                                                std::move(object)};
        return CKR_OK;
    }
    // The handle is set inside the change, before its outcome is known, so callers should rely on
    // it only after CKR_OK.
    return changeToken(ctx.session->slot, ctx.session->generation, [&](StoredToken& t, bool& write) {
        if (object.memorySize() > t.freeMemory())
            return CKR_DEVICE_MEMORY;
        object.handle = t.nextHandle++;
        handle = object.handle;
        t.objects.put(std::move(object));
        write = true;
        return CKR_OK;
    });
}

// The policy turns the template into a full attribute list first, because the write check depends
// on the finished object's CKA_TOKEN and CKA_PRIVATE.
CK_RV Emulator::createObject(CK_SESSION_HANDLE session, CK_ATTRIBUTE_PTR tmpl, CK_ULONG count,
                             CK_OBJECT_HANDLE_PTR object)
{
    return inSession("C_CreateObject", session, [&](Context& ctx) -> CK_RV {
        CK_RV rv = CKR_OK;
        if (!object)
            return CKR_ARGUMENTS_BAD;
        std::vector<StoredAttribute> given;
        rv = readTemplate(tmpl, count, given);
        if (rv != CKR_OK)
            return rv;
        StoredObject created;
        rv = AttributePolicy::buildObject(given, created.attributes);
        if (rv != CKR_OK)
            return rv;
        const bool onToken = created.flag(CKA_TOKEN, false);
        rv = checkObjectWrite(ctx, onToken, created.flag(CKA_PRIVATE, true));
        if (rv != CKR_OK)
            return rv;
        // A local handle keeps the caller's variable untouched if storing fails.
        CK_OBJECT_HANDLE handle = 0;
        rv = storeNewObject(ctx, std::move(created), onToken, handle);
        if (rv == CKR_OK)
            *object = handle;
        return rv;
    });
}

// Visibility is tested before the right to write, so a hidden private object is reported as an
// invalid handle, not as a missing login.
CK_RV Emulator::destroyObject(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object)
{
    return inSession("C_DestroyObject", session, [&](Context& ctx) -> CK_RV {
        CK_RV rv = CKR_OK;
        bool onToken = false;
        const StoredObject* found = visibleObject(ctx, object, &onToken);
        if (!found)
            return CKR_OBJECT_HANDLE_INVALID;
        rv = checkObjectWrite(ctx, onToken, found->flag(CKA_PRIVATE, true));
        if (rv != CKR_OK)
            return rv;
        if (!onToken) {
            sessionObjects_.erase(object);
            return CKR_OK;
        }
        return changeToken(ctx.session->slot, ctx.session->generation, [&](StoredToken& t, bool& write) {
            if (!t.objects.erase(object))
                return CKR_OBJECT_HANDLE_INVALID; // removed by another process meanwhile
            write = true;
            return CKR_OK;
        });
    });
}

// Reports the same measure that is compared with the token's free memory when an object is stored.
CK_RV Emulator::getObjectSize(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ULONG_PTR size)
{
    return inSession("C_GetObjectSize", session, [&](Context& ctx) -> CK_RV {
        if (!size)
            return CKR_ARGUMENTS_BAD;
        const StoredObject* found = visibleObject(ctx, object);
        if (!found)
            return CKR_OBJECT_HANDLE_INVALID;
        *size = found->memorySize();
        return CKR_OK;
    });
}

// Answers each template entry on its own and goes on after a failure, so the caller gets all
// values that can be read. The return code is that of the last failing entry: a sensitive
// attribute followed by a short buffer gives CKR_BUFFER_TOO_SMALL.
CK_RV Emulator::getAttributeValue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_PTR tmpl,
                                  CK_ULONG count)
{
    return inSession("C_GetAttributeValue", session, [&](Context& ctx) -> CK_RV {
        if (!tmpl && count)
            return CKR_ARGUMENTS_BAD;
        const StoredObject* found = visibleObject(ctx, object);
        if (!found)
            return CKR_OBJECT_HANDLE_INVALID;
        CK_RV result = CKR_OK;
        for (CK_ULONG i = 0; i < count; ++i) {
            CK_ATTRIBUTE& a = tmpl[i];
            const Bytes* value = found->find(a.type);
            // Tested before anything else, so that a length query on a sensitive attribute does
            // not reveal its size.
            if (AttributePolicy::isSensitive(*found, a.type)) {
                a.ulValueLen = CK_UNAVAILABLE_INFORMATION;
                result = CKR_ATTRIBUTE_SENSITIVE;
            } else if (!value) {
                a.ulValueLen = CK_UNAVAILABLE_INFORMATION;
                result = CKR_ATTRIBUTE_TYPE_INVALID;
            } else if (!a.pValue) {
                a.ulValueLen = value->size();
            } else if (a.ulValueLen < value->size()) {
                a.ulValueLen = CK_UNAVAILABLE_INFORMATION;
                result = CKR_BUFFER_TOO_SMALL;
            } else {
                // The buffer may be larger than needed: for a 4-byte value in a 10-byte buffer, 4
                // bytes are written and the length becomes 4.
                std::memcpy(a.pValue, value->data(), value->size());
                a.ulValueLen = value->size();
            }
        }
        return result;
    });
}

// Applies all changes or none: every check is done before the first attribute is touched.
CK_RV Emulator::setAttributeValue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_PTR tmpl,
                                  CK_ULONG count)
{
    return inSession("C_SetAttributeValue", session, [&](Context& ctx) -> CK_RV {
        CK_RV rv = CKR_OK;
        std::vector<StoredAttribute> changes;
        rv = readTemplate(tmpl, count, changes);
        if (rv != CKR_OK)
            return rv;
        bool onToken = false;
        const StoredObject* found = visibleObject(ctx, object, &onToken);
        if (!found)
            return CKR_OBJECT_HANDLE_INVALID;
        rv = checkObjectWrite(ctx, onToken, found->flag(CKA_PRIVATE, true));
        if (rv != CKR_OK)
            return rv;
        if (!found->flag(CKA_MODIFIABLE, true))
            return CKR_ACTION_PROHIBITED;
        for (const StoredAttribute& change : changes) {
            // Each change is judged against the object as it is stored now, not as earlier entries
            // of the same template would leave it.
            rv = AttributePolicy::checkChange(*found, change);
            if (rv != CKR_OK)
                return rv;
        }
        auto apply = [&](StoredObject& target) {
            for (const StoredAttribute& change : changes)
                target.set(change.type, change.value);
        };
        if (!onToken) {
            // visibleObject() has just found this handle among the session objects, so at() does
            // not throw.
            apply(sessionObjects_.at(object).object);
            return CKR_OK;
        }
        return changeToken(ctx.session->slot, ctx.session->generation, [&](StoredToken& t, bool& write) {
            // Looked up again in the token state that changeToken() passes in, where the object
            // may be gone by now.
            const StoredObject* target = t.objects.find(object);
            if (!target)
                return CKR_OBJECT_HANDLE_INVALID;
            // Works on a copy, so that a lack of memory leaves the stored object as it was.
            StoredObject changed = *target;
            apply(changed);
            // Only growth needs free memory. From 300 to 340 bytes it is 40; from 340 to 300 it is
            // 0, where the plain unsigned difference would wrap to a huge number.
            const CK_ULONG growth = changed.memorySize() > target->memorySize()
                                        ? changed.memorySize() - target->memorySize()
                                        : 0;
            if (growth > t.freeMemory())
                return CKR_DEVICE_MEMORY;
            t.objects.put(std::move(changed));
            write = true;
            return CKR_OK;
        });
    });
}

// Runs the whole search at once and keeps the handles in the session. Objects created later do not
// appear in the results.
CK_RV Emulator::findObjectsInit(CK_SESSION_HANDLE session, CK_ATTRIBUTE_PTR tmpl, CK_ULONG count)
{
    return inSession("C_FindObjectsInit", session, [&](Context& ctx) -> CK_RV {
        CK_RV rv = CKR_OK;
        if (ctx.session->findActive)
            return CKR_OPERATION_ACTIVE;
        std::vector<StoredAttribute> search;
        rv = readTemplate(tmpl, count, search);
        if (rv != CKR_OK)
            return rv;
        for (const StoredAttribute& a : search) {
            rv = AttributePolicy::checkSearchValue(a.type, a.value);
            if (rv != CKR_OK)
                return rv;
        }
        ctx.session->findResults.clear();
        for (const StoredObject* o : visibleObjects(ctx)) {
            if (matches(*o, search))
                ctx.session->findResults.push_back(o->handle);
        }
        ctx.session->findPosition = 0;
        // Set only after every check has passed, so a refused template leaves no search open.
        ctx.session->findActive = true;
        return CKR_OK;
    });
}

// Hands out the stored handles in portions and remembers the position between calls. A result of
// zero for a max above zero means the end; the search stays active until findObjectsFinal().
CK_RV Emulator::findObjects(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE_PTR objects, CK_ULONG max,
                            CK_ULONG_PTR found)
{
    return inSession("C_FindObjects", session, [&](Context& ctx) -> CK_RV {
        if (!ctx.session->findActive)
            return CKR_OPERATION_NOT_INITIALIZED;
        if (!objects || !found)
            return CKR_ARGUMENTS_BAD;
        Session& s = *ctx.session;
        CK_ULONG n = 0;
        // Skipped handles advance the position but not the count. With results 5, 6, 7, object 6
        // destroyed and max 2, the call returns 5 and 7 and the position is 3.
        while (n < max && s.findPosition < s.findResults.size()) {
            const CK_OBJECT_HANDLE h = s.findResults[s.findPosition++];
            // An object destroyed since the search began is skipped.
            if (visibleObject(ctx, h))
                objects[n++] = h;
        }
        *found = n;
        return CKR_OK;
    });
}

// Must be called before the next findObjectsInit(), even when all results have been read, because
// findObjects() never ends the search itself.
CK_RV Emulator::findObjectsFinal(CK_SESSION_HANDLE session)
{
    return inSession("C_FindObjectsFinal", session, [&](Context& ctx) -> CK_RV {
        if (!ctx.session->findActive)
            return CKR_OPERATION_NOT_INITIALIZED;
        ctx.session->findActive = false;
        ctx.session->findResults.clear();
        return CKR_OK;
    });
}

} // namespace qzemu
