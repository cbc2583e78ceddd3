// Which attributes each object class takes, their value form, and what may
// change after creation. Strict on sizes so that a caller's CK_ULONG or
// CK_BBOOL size bug surfaces instead of being read leniently.
#pragma once

#include "store_data.h"

#include <p11-kit/pkcs11.h>

#include <vector>

namespace qzemu {

enum class ValueKind { Ulong, Bool, Bytes, ProfileDate, ProfileId, PasswordType };

enum class Origin {
    Caller,   // may be given in a template
    Library,  // set by the library only (CKA_LOCAL, CKA_KEY_GEN_MECHANISM, ...)
};

struct AttributeRule {
    CK_ATTRIBUTE_TYPE type;
    ValueKind kind;
    bool required;   // on C_CreateObject
    bool writable;   // by C_SetAttributeValue
    Origin origin;
};

class AttributePolicy {
public:
    // Form of a known attribute type whatever the class; nullptr when unknown.
    static const ValueKind* kindOf(CK_ATTRIBUTE_TYPE type);

    // Rule of the attribute for the class; nullptr when the class does not take it.
    static const AttributeRule* rule(CK_OBJECT_CLASS cls, CK_ATTRIBUTE_TYPE type);

    // Checks the value's form (size, range, format) for its kind.
    static CK_RV checkValue(CK_ATTRIBUTE_TYPE type, const Bytes& value);

    // Attributes a search template may hold with a wrong size: none of the
    // fixed-size kinds.
    static CK_RV checkSearchValue(CK_ATTRIBUTE_TYPE type, const Bytes& value);

    // Validates a C_CreateObject template and builds the object's attributes
    // (template order, then defaults).
    static CK_RV buildObject(const std::vector<StoredAttribute>& attributes, std::vector<StoredAttribute>& out);

    // Validates a C_SetAttributeValue change on an existing object.
    static CK_RV checkChange(const StoredObject& object, const StoredAttribute& change);

    // Whether the value of the attribute must never leave the token.
    static bool isSensitive(const StoredObject& object, CK_ATTRIBUTE_TYPE type);

    // Fills in attributes the caller left out (CKA_TOKEN, CKA_PRIVATE, ...).
    static void addDefaults(CK_OBJECT_CLASS cls, std::vector<StoredAttribute>& attributes);
};

Bytes ulongBytes(CK_ULONG value);
Bytes boolBytes(bool value);

} // namespace qzemu
