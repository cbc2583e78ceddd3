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

const StoredObject* ObjectTable::find(CK_OBJECT_HANDLE handle) const
{
    const auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : &it->second;
}

void ObjectTable::put(StoredObject object)
{
    const CK_OBJECT_HANDLE handle = object.handle;
    memory_ += object.memorySize();
    auto [it, added] = objects_.try_emplace(handle);
    if (!added)
        memory_ -= it->second.memorySize();
    it->second = std::move(object);
    changes_.touched.push_back(handle);
}

bool ObjectTable::erase(CK_OBJECT_HANDLE handle)
{
    const auto it = objects_.find(handle);
    if (it == objects_.end())
        return false;
    memory_ -= it->second.memorySize();
    objects_.erase(it);
    changes_.touched.push_back(handle);
    return true;
}

void ObjectTable::clear()
{
    objects_.clear();
    memory_ = 0;
    changes_ = Changes{true, {}};
}

ObjectTable::Changes ObjectTable::takeChanges()
{
    Changes out = std::move(changes_);
    changes_ = Changes();
    return out;
}

CK_ULONG StoredToken::freeMemory() const
{
    const CK_ULONG used = usedMemory + objects.memory();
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
