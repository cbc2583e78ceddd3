// What the store keeps: readers, the token each may hold with its objects,
// PINs and counters, and the injected faults. Plain values; StoreCodec turns
// them into the store file and back.
#pragma once

#include <p11-kit/pkcs11.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qzemu {

using Bytes = std::string; // raw bytes; std::string keeps comparison and copying simple

struct StoredAttribute {
    CK_ATTRIBUTE_TYPE type = 0;
    Bytes value;
};

struct StoredObject {
    CK_OBJECT_HANDLE handle = 0;
    std::vector<StoredAttribute> attributes; // in creation order
    Bytes keyData;                           // key material (PKCS#8 or SubjectPublicKeyInfo), never an attribute
    std::optional<Bytes> password;           // profile password (vendor call)

    const Bytes* find(CK_ATTRIBUTE_TYPE type) const;
    void set(CK_ATTRIBUTE_TYPE type, const Bytes& value);
    CK_ULONG ulong(CK_ATTRIBUTE_TYPE type, CK_ULONG fallback) const;
    bool flag(CK_ATTRIBUTE_TYPE type, bool fallback) const;
    CK_ULONG memorySize() const;
};

// A token's objects by handle. Handles only grow, so the handle order is the
// order of creation. Objects are replaced whole, never changed in place, so
// that the table keeps the memory they take and the handles a change touched
// (what the store appends to its journal) without scanning.
class ObjectTable {
public:
    using Map = std::map<CK_OBJECT_HANDLE, StoredObject>;

    const StoredObject* find(CK_OBJECT_HANDLE handle) const;
    // Adds the object or replaces the one with its handle.
    void put(StoredObject object);
    bool erase(CK_OBJECT_HANDLE handle);
    void clear();

    const Map& all() const { return objects_; }
    size_t size() const { return objects_.size(); }
    bool empty() const { return objects_.empty(); }
    CK_ULONG memory() const { return memory_; }

    // What changed since the last call: whether the table was emptied first,
    // then the handles added, replaced or erased.
    struct Changes {
        bool cleared = false;
        std::vector<CK_OBJECT_HANDLE> touched;
    };
    Changes takeChanges();

private:
    Map objects_;
    CK_ULONG memory_ = 0;
    Changes changes_;
};

struct PinState {
    Bytes pin;              // empty: not set
    CK_ULONG limit = 10;
    CK_ULONG remaining = 10;
};

struct StoredToken {
    std::string serial;      // upper-case hexadecimal, at most 16 characters
    std::string model;       // CK_TOKEN_INFO model
    std::string modelNumber; // reader properties model number
    Bytes label;             // at most 32 bytes, without the blank padding
    bool initialized = true;
    PinState so;
    PinState user;
    CK_ULONG totalMemory = 65536;
    CK_ULONG usedMemory = 0; // memory taken by what the emulator does not model
    Bytes personalisation;   // the 179-byte personalisation record
    CK_OBJECT_HANDLE nextHandle = 1;
    ObjectTable objects;

    CK_ULONG freeMemory() const;
};

struct StoredReader {
    CK_SLOT_ID slotId = 0;
    std::string name;
    unsigned long long generation = 0; // changes on every insertion and removal
    bool tokenPresent = false;
    std::optional<StoredToken> token;
};

// A fault's rv that lets the call go through and then kills the calling
// process with SIGKILL: a crash right after the call's change reached the
// store, as a power cut or an OOM kill would leave it.
constexpr CK_RV kFaultKillAfterCall = 0xDEADDEADUL;

struct StoredFault {
    std::string function;     // "C_Login", "QZ_DV_ReadPassword", ...
    CK_RV rv = 0;
    std::optional<CK_SLOT_ID> slot;
    unsigned long skip = 0;   // calls that pass before the fault strikes
    long times = -1;          // strikes left; -1 for ever
};

struct StoreData {
    unsigned long long sequence = 0; // bumped by every write
    std::vector<StoredReader> readers;
    std::vector<StoredFault> faults;

    StoredReader* reader(CK_SLOT_ID slotId);
    const StoredReader* reader(CK_SLOT_ID slotId) const;
};

} // namespace qzemu
