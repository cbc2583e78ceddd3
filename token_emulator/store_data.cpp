#include "store_data.h"

#include <cstring>

namespace qzemu {

const Bytes* StoredObject::find(CK_ATTRIBUTE_TYPE type) const
{
    for (const StoredAttribute& a : attributes) {
        if (a.type == type)
            return &a.value;
    }
    return nullptr;
}

void StoredObject::set(CK_ATTRIBUTE_TYPE type, const Bytes& value)
{
    for (StoredAttribute& a : attributes) {
        if (a.type == type) {
            a.value = value;
            return;
        }
    }
    attributes.push_back({type, value});
}

CK_ULONG StoredObject::ulong(CK_ATTRIBUTE_TYPE type, CK_ULONG fallback) const
{
    const Bytes* v = find(type);
    if (!v || v->size() != sizeof(CK_ULONG))
        return fallback;
    CK_ULONG out = 0;
    std::memcpy(&out, v->data(), sizeof out);
    return out;
}

bool StoredObject::flag(CK_ATTRIBUTE_TYPE type, bool fallback) const
{
    const Bytes* v = find(type);
    if (!v || v->size() != 1)
        return fallback;
    return (*v)[0] != 0;
}

CK_ULONG StoredObject::memorySize() const
{
    // A token spends a small header per attribute besides the value itself.
    constexpr CK_ULONG perAttribute = 8;
    CK_ULONG size = 32 + keyData.size() + (password ? password->size() : 0);
    for (const StoredAttribute& a : attributes)
        size += perAttribute + a.value.size();
    return size;
}

StoredObject* StoredToken::object(CK_OBJECT_HANDLE handle)
{
    for (StoredObject& o : objects) {
        if (o.handle == handle)
            return &o;
    }
    return nullptr;
}

CK_ULONG StoredToken::freeMemory() const
{
    CK_ULONG used = usedMemory;
    for (const StoredObject& o : objects)
        used += o.memorySize();
    return used >= totalMemory ? 0 : totalMemory - used;
}

StoredReader* StoreData::reader(CK_SLOT_ID slotId)
{
    for (StoredReader& r : readers) {
        if (r.slotId == slotId)
            return &r;
    }
    return nullptr;
}

const StoredReader* StoreData::reader(CK_SLOT_ID slotId) const
{
    return const_cast<StoreData*>(this)->reader(slotId);
}

} // namespace qzemu
