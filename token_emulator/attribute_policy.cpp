/*
 * Decides which attributes a PKCS #11 object of each class may have, who sets them and which
 * values they take. Two static tables, built on first use and not changed afterwards, drive it:
 * one gives each attribute type its value kind, the other gives each class its rules. A creation
 * template passes through the rules, the value checks and the checks of its class, and is then
 * completed with defaults. A change to an existing object is judged against the same rules and the
 * object's present state. Outcomes are PKCS #11 return codes, and storing the result is left to
 * the caller.
 */
#include "attribute_policy.h"

#include "qz_pkcs11_ext.h"

#include <openssl/x509.h>

#include <cstring>
#include <map>
#include <set>

namespace qzemu {

namespace {

// Each type named in a class rule needs an entry here, because caller() and library() dereference
// the lookup without a test. A new attribute is therefore added here before it is used in a rule.
const std::map<CK_ATTRIBUTE_TYPE, ValueKind>& kinds()
{
    static const std::map<CK_ATTRIBUTE_TYPE, ValueKind> table = {
        {CKA_CLASS, ValueKind::Ulong}, {CKA_TOKEN, ValueKind::Bool}, {CKA_PRIVATE, ValueKind::Bool},
        {CKA_MODIFIABLE, ValueKind::Bool}, {CKA_LABEL, ValueKind::Bytes}, {CKA_APPLICATION, ValueKind::Bytes},
        {CKA_OBJECT_ID, ValueKind::Bytes}, {CKA_VALUE, ValueKind::Bytes},
        {CKA_CERTIFICATE_TYPE, ValueKind::Ulong}, {CKA_CERTIFICATE_CATEGORY, ValueKind::Ulong},
        {CKA_TRUSTED, ValueKind::Bool}, {CKA_SUBJECT, ValueKind::Bytes}, {CKA_ISSUER, ValueKind::Bytes},
        {CKA_SERIAL_NUMBER, ValueKind::Bytes}, {CKA_ID, ValueKind::Bytes}, {CKA_START_DATE, ValueKind::Bytes},
        {CKA_END_DATE, ValueKind::Bytes}, {CKA_KEY_TYPE, ValueKind::Ulong}, {CKA_DERIVE, ValueKind::Bool},
        {CKA_LOCAL, ValueKind::Bool}, {CKA_KEY_GEN_MECHANISM, ValueKind::Ulong}, {CKA_ENCRYPT, ValueKind::Bool},
        {CKA_VERIFY, ValueKind::Bool}, {CKA_VERIFY_RECOVER, ValueKind::Bool}, {CKA_WRAP, ValueKind::Bool},
        {CKA_DECRYPT, ValueKind::Bool}, {CKA_SIGN, ValueKind::Bool}, {CKA_SIGN_RECOVER, ValueKind::Bool},
        {CKA_UNWRAP, ValueKind::Bool}, {CKA_SENSITIVE, ValueKind::Bool}, {CKA_EXTRACTABLE, ValueKind::Bool},
        {CKA_ALWAYS_SENSITIVE, ValueKind::Bool}, {CKA_NEVER_EXTRACTABLE, ValueKind::Bool},
        {CKA_ALWAYS_AUTHENTICATE, ValueKind::Bool}, {CKA_MODULUS, ValueKind::Bytes},
        {CKA_MODULUS_BITS, ValueKind::Ulong}, {CKA_PUBLIC_EXPONENT, ValueKind::Bytes},
        {CKA_PRIVATE_EXPONENT, ValueKind::Bytes}, {CKA_PRIME_1, ValueKind::Bytes}, {CKA_PRIME_2, ValueKind::Bytes},
        {CKA_EXPONENT_1, ValueKind::Bytes}, {CKA_EXPONENT_2, ValueKind::Bytes}, {CKA_COEFFICIENT, ValueKind::Bytes},
        {CKA_GOSTR3410_PARAMS, ValueKind::Bytes}, {CKA_GOSTR3411_PARAMS, ValueKind::Bytes},
        {CKA_DV_USER_NAME, ValueKind::Bytes}, {CKA_DV_DOMAIN, ValueKind::Bytes}, {CKA_DV_FLAG, ValueKind::Bool},
        {CKA_DV_PASSWORD_TYPE, ValueKind::PasswordType}, {CKA_DV_CREATED_DATE, ValueKind::ProfileDate},
        {CKA_DV_MODIFIED_DATE, ValueKind::ProfileDate}, {CKA_DV_PROFILE_ID, ValueKind::ProfileId},
    };
    return table;
}

using RuleList = std::vector<AttributeRule>;

// Rule for an attribute the caller may put in a template; writable says whether it may also be
// changed once the object exists.
AttributeRule caller(CK_ATTRIBUTE_TYPE t, bool required, bool writable)
{
    return {t, *AttributePolicy::kindOf(t), required, writable, Origin::Caller};
}

// Rule for an attribute the caller can never set: buildObject refuses it by its origin and
// checkChange because it is not writable, both with CKR_ATTRIBUTE_READ_ONLY.
AttributeRule library(CK_ATTRIBUTE_TYPE t)
{
    return {t, *AttributePolicy::kindOf(t), false, false, Origin::Library};
}

// Every class list starts from these five. The class must be given, and the label is the only one
// of them that can change later.
RuleList commonRules()
{
    return {caller(CKA_CLASS, true, false), caller(CKA_TOKEN, false, false), caller(CKA_PRIVATE, false, false),
            caller(CKA_MODIFIABLE, false, false), caller(CKA_LABEL, false, true)};
}

// The part that public and private keys share. buildObject turns key classes away before it looks
// at any rule, so for keys these lists serve rule(), checkChange and addDefaults.
RuleList keyRules()
{
    RuleList r = commonRules();
    for (CK_ATTRIBUTE_TYPE t : {CKA_ID, CKA_START_DATE, CKA_END_DATE, CKA_SUBJECT})
        r.push_back(caller(t, false, true));
    r.push_back(caller(CKA_DERIVE, false, true));
    r.push_back(caller(CKA_KEY_TYPE, false, false));
    r.push_back(library(CKA_LOCAL));
    r.push_back(library(CKA_KEY_GEN_MECHANISM));
    r.push_back(caller(CKA_GOSTR3410_PARAMS, false, false));
    r.push_back(caller(CKA_GOSTR3411_PARAMS, false, false));
    return r;
}

// The table also defines which classes exist: a class without an entry is refused by buildObject.
// Since it stays unchanged after the lambda has filled it, rule() can return pointers into its
// lists.
const std::map<CK_OBJECT_CLASS, RuleList>& classRules()
{
    static const std::map<CK_OBJECT_CLASS, RuleList> table = [] {
        std::map<CK_OBJECT_CLASS, RuleList> t;
        RuleList data = commonRules();
        for (CK_ATTRIBUTE_TYPE a : {CKA_APPLICATION, CKA_OBJECT_ID, CKA_VALUE})
            data.push_back(caller(a, false, true));
        t[CKO_DATA] = data;

        RuleList cert = commonRules();
        // Type and value are required and fixed, so the certificate inside an object cannot be
        // exchanged, while the descriptive attributes below stay editable.
        cert.push_back(caller(CKA_CERTIFICATE_TYPE, true, false));
        cert.push_back(caller(CKA_VALUE, true, false));
        cert.push_back(caller(CKA_TRUSTED, false, false));
        cert.push_back(caller(CKA_CERTIFICATE_CATEGORY, false, false));
        for (CK_ATTRIBUTE_TYPE a : {CKA_SUBJECT, CKA_ID, CKA_ISSUER, CKA_SERIAL_NUMBER, CKA_START_DATE, CKA_END_DATE})
            cert.push_back(caller(a, false, true));
        t[CKO_CERTIFICATE] = cert;

        RuleList pub = keyRules();
        for (CK_ATTRIBUTE_TYPE a : {CKA_ENCRYPT, CKA_VERIFY, CKA_VERIFY_RECOVER, CKA_WRAP})
            pub.push_back(caller(a, false, true));
        pub.push_back(caller(CKA_TRUSTED, false, false));
        // Modulus size and public exponent are the caller's to give, but the modulus itself is the
        // library's. In the private key list the public exponent belongs to the library as well.
        pub.push_back(caller(CKA_MODULUS_BITS, false, false));
        pub.push_back(caller(CKA_PUBLIC_EXPONENT, false, false));
        pub.push_back(library(CKA_MODULUS));
        pub.push_back(library(CKA_VALUE));
        t[CKO_PUBLIC_KEY] = pub;

        RuleList priv = keyRules();
        for (CK_ATTRIBUTE_TYPE a : {CKA_DECRYPT, CKA_SIGN, CKA_SIGN_RECOVER, CKA_UNWRAP})
            priv.push_back(caller(a, false, true));
        // Only the safe direction is allowed; checkChange enforces it.
        priv.push_back(caller(CKA_SENSITIVE, false, true));
        priv.push_back(caller(CKA_EXTRACTABLE, false, true));
        priv.push_back(caller(CKA_ALWAYS_AUTHENTICATE, false, false));
        // Key material and the two history flags come from the library alone, so no caller can
        // claim, for example, that a key was never extractable.
        for (CK_ATTRIBUTE_TYPE a : {CKA_ALWAYS_SENSITIVE, CKA_NEVER_EXTRACTABLE, CKA_MODULUS, CKA_PUBLIC_EXPONENT,
                                    CKA_VALUE, CKA_PRIVATE_EXPONENT, CKA_PRIME_1, CKA_PRIME_2, CKA_EXPONENT_1,
                                    CKA_EXPONENT_2, CKA_COEFFICIENT})
            priv.push_back(library(a));
        t[CKO_PRIVATE_KEY] = priv;

        // All seven profile attributes must be given. The flag, the creation date and the profile
        // ID then stay fixed, while names, password type and modification date may change.
        RuleList profile = commonRules();
        profile.push_back(caller(CKA_DV_USER_NAME, true, true));
        profile.push_back(caller(CKA_DV_DOMAIN, true, true));
        profile.push_back(caller(CKA_DV_FLAG, true, false));
        profile.push_back(caller(CKA_DV_PASSWORD_TYPE, true, true));
        profile.push_back(caller(CKA_DV_CREATED_DATE, true, false));
        profile.push_back(caller(CKA_DV_MODIFIED_DATE, true, true));
        profile.push_back(caller(CKA_DV_PROFILE_ID, true, false));
        t[CKO_DV_PROFILE] = profile;
        return t;
    }();
    return table;
}

// The value must already be known to hold sizeof(CK_ULONG) bytes, since nothing is checked here.
// Copying the bytes avoids any demand on their alignment.
CK_ULONG readUlong(const Bytes& value)
{
    CK_ULONG v = 0;
    std::memcpy(&v, value.data(), sizeof v);
    return v;
}

// The value is the raw bytes of the structure, so its size has to match exactly before it is
// copied. Each field is then tested against its own range; second 60 is accepted, as a leap second
// needs it.
CK_RV checkProfileDate(const Bytes& value)
{
    if (value.size() != sizeof(QZ_PROFILE_DATE))
        return CKR_ATTRIBUTE_VALUE_INVALID;
    QZ_PROFILE_DATE d;
    std::memcpy(&d, value.data(), sizeof d);
    const bool ok = d.year >= 1970 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31
                    && d.hour >= 0 && d.hour <= 23 && d.minute >= 0 && d.minute <= 59 && d.second >= 0
                    && d.second <= 60;
    return ok ? CKR_OK : CKR_ATTRIBUTE_VALUE_INVALID;
}

// Accepts an ID in braces with hyphens at 9, 14, 19 and 24, which leaves groups of 8, 4, 4 and 4
// digits before the last one. Upper-case digits are refused, so an ID has only one spelling. The
// size is tested first, which keeps front() and back() away from an empty value.
CK_RV checkProfileId(const Bytes& value)
{
    if (value.size() != QZ_PROFILE_ID_LENGTH || value.front() != '{' || value.back() != '}')
        return CKR_ATTRIBUTE_VALUE_INVALID;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        const char c = value[i];
        const bool hyphen = i == 9 || i == 14 || i == 19 || i == 24;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (hyphen ? c != '-' : !hex)
            return CKR_ATTRIBUTE_VALUE_INVALID;
    }
    return CKR_OK;
}

// d2i_X509 moves p past what it has parsed, so comparing p with the end of the value also refuses
// a good certificate followed by extra bytes. X509_free accepts the null pointer of a failed
// parse.
bool isDerCertificate(const Bytes& value)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(value.data());
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(value.size()));
    const bool whole = cert && p == reinterpret_cast<const unsigned char*>(value.data()) + value.size();
    X509_free(cert);
    return whole;
}

// Returns the first match, or null when the type is absent. The pointer refers into the vector and
// is good only until the vector changes.
const Bytes* findIn(const std::vector<StoredAttribute>& attributes, CK_ATTRIBUTE_TYPE type)
{
    for (const StoredAttribute& a : attributes) {
        if (a.type == type)
            return &a.value;
    }
    return nullptr;
}

} // namespace

// Uses the machine's own width and byte order, the same form that readUlong takes apart.
Bytes ulongBytes(CK_ULONG value)
{
    return Bytes(reinterpret_cast<const char*>(&value), sizeof value);
}

Bytes boolBytes(bool value)
{
    return Bytes(1, value ? '\1' : '\0');
}

const ValueKind* AttributePolicy::kindOf(CK_ATTRIBUTE_TYPE type)
{
    auto it = kinds().find(type);
    return it == kinds().end() ? nullptr : &it->second;
}

// Null means either an unknown class or an attribute the class does not have; buildObject and
// checkChange answer both with CKR_ATTRIBUTE_TYPE_INVALID.
const AttributeRule* AttributePolicy::rule(CK_OBJECT_CLASS cls, CK_ATTRIBUTE_TYPE type)
{
    auto it = classRules().find(cls);
    if (it == classRules().end())
        return nullptr;
    for (const AttributeRule& r : it->second) {
        if (r.type == type)
            return &r;
    }
    return nullptr;
}

// Checks the form of a value without regard to the object's class. Plain byte values pass at any
// length, even empty, so a rule such as a non-empty user name has to be enforced by the callers.
CK_RV AttributePolicy::checkValue(CK_ATTRIBUTE_TYPE type, const Bytes& value)
{
    const ValueKind* kind = kindOf(type);
    if (!kind)
        return CKR_ATTRIBUTE_TYPE_INVALID;
    switch (*kind) {
    case ValueKind::Ulong:
        return value.size() == sizeof(CK_ULONG) ? CKR_OK : CKR_ATTRIBUTE_VALUE_INVALID;
    case ValueKind::Bool:
        return value.size() == 1 && (value[0] == 0 || value[0] == 1) ? CKR_OK : CKR_ATTRIBUTE_VALUE_INVALID;
    case ValueKind::PasswordType: {
        if (value.size() != sizeof(CK_ULONG))
            return CKR_ATTRIBUTE_VALUE_INVALID;
        const CK_ULONG v = readUlong(value);
        return v == QZ_PASSWORD_TYPE_MANUAL || v == QZ_PASSWORD_TYPE_AUTO ? CKR_OK : CKR_ATTRIBUTE_VALUE_INVALID;
    }
    case ValueKind::ProfileDate:
        return checkProfileDate(value);
    case ValueKind::ProfileId:
        return checkProfileId(value);
    case ValueKind::Bytes:
        return CKR_OK;
    }
    // A value kind without a case of its own above would end here and be refused.
    return CKR_ATTRIBUTE_VALUE_INVALID;
}

// Looser than checkValue, as a search stores nothing: only the sizes of numbers and flags are
// checked. A flag byte of 2 or a misshapen profile date passes here, though checkValue would
// refuse it.
CK_RV AttributePolicy::checkSearchValue(CK_ATTRIBUTE_TYPE type, const Bytes& value)
{
    const ValueKind* kind = kindOf(type);
    if (!kind)
        return CKR_OK; // an unknown type simply matches nothing
    if ((*kind == ValueKind::Ulong || *kind == ValueKind::PasswordType) && value.size() != sizeof(CK_ULONG))
        return CKR_ATTRIBUTE_VALUE_INVALID;
    if (*kind == ValueKind::Bool && value.size() != 1)
        return CKR_ATTRIBUTE_VALUE_INVALID;
    return CKR_OK;
}

// Fills gaps only; an attribute already in the list keeps its value, so calling it twice adds
// nothing more.
void AttributePolicy::addDefaults(CK_OBJECT_CLASS cls, std::vector<StoredAttribute>& attributes)
{
    auto add = [&](CK_ATTRIBUTE_TYPE type, const Bytes& value) {
        if (!findIn(attributes, type))
            attributes.push_back({type, value});
    };
    // These must come before the key loop below, which gives false to every flag still missing. In
    // the other order a private key would end up with CKA_PRIVATE and CKA_MODIFIABLE false.
    add(CKA_TOKEN, boolBytes(false));
    add(CKA_PRIVATE, boolBytes(cls == CKO_PRIVATE_KEY));
    add(CKA_MODIFIABLE, boolBytes(true));
    add(CKA_LABEL, Bytes());
    if (cls == CKO_CERTIFICATE) {
        add(CKA_ID, Bytes());
        add(CKA_TRUSTED, boolBytes(false));
        add(CKA_CERTIFICATE_CATEGORY, ulongBytes(0));
    }
    if (cls == CKO_PUBLIC_KEY || cls == CKO_PRIVATE_KEY) {
        // Every usage flag and date a key takes reads back, false or empty
        // unless given, as on a real token.
        for (const AttributeRule& r : classRules().at(cls)) {
            if (r.kind == ValueKind::Bool)
                add(r.type, boolBytes(false));
        }
        for (CK_ATTRIBUTE_TYPE t : {CKA_ID, CKA_SUBJECT, CKA_START_DATE, CKA_END_DATE})
            add(t, Bytes());
    }
}

// The class is settled first because it selects the rules for everything else. out is written only
// after all checks have passed, so a refused template leaves it as it was.
CK_RV AttributePolicy::buildObject(const std::vector<StoredAttribute>& attributes, std::vector<StoredAttribute>& out)
{
    const Bytes* clsValue = findIn(attributes, CKA_CLASS);
    if (!clsValue)
        return CKR_TEMPLATE_INCOMPLETE;
    if (clsValue->size() != sizeof(CK_ULONG))
        return CKR_ATTRIBUTE_VALUE_INVALID;
    const CK_OBJECT_CLASS cls = readUlong(*clsValue);
    if (cls == CKO_PUBLIC_KEY || cls == CKO_PRIVATE_KEY)
        return CKR_TEMPLATE_INCONSISTENT; // keys are made on the token only
    if (classRules().find(cls) == classRules().end())
        return CKR_ATTRIBUTE_VALUE_INVALID;

    // Serves twice: a failed insert reveals a duplicate, and the finished set shows which required
    // attributes are missing.
    std::set<CK_ATTRIBUTE_TYPE> seen;
    for (const StoredAttribute& a : attributes) {
        const AttributeRule* r = rule(cls, a.type);
        if (!r)
            return CKR_ATTRIBUTE_TYPE_INVALID;
        if (r->origin == Origin::Library)
            return CKR_ATTRIBUTE_READ_ONLY;
        if (!seen.insert(a.type).second)
            return CKR_TEMPLATE_INCONSISTENT;
        // The size checks made here are what allow the class checks further down to read the
        // certificate type and the token flag directly.
        const CK_RV rv = checkValue(a.type, a.value);
        if (rv != CKR_OK)
            return rv;
    }
    for (const AttributeRule& r : classRules().at(cls)) {
        if (r.required && !seen.count(r.type))
            return CKR_TEMPLATE_INCOMPLETE;
    }
    if (cls == CKO_CERTIFICATE) {
        // Both lookups are dereferenced without a test because the certificate rules require these
        // attributes, and the loop above has confirmed they are present.
        if (readUlong(*findIn(attributes, CKA_CERTIFICATE_TYPE)) != CKC_X_509)
            return CKR_ATTRIBUTE_VALUE_INVALID;
        if (!isDerCertificate(*findIn(attributes, CKA_VALUE)))
            return CKR_ATTRIBUTE_VALUE_INVALID;
    }
    if (cls == CKO_DV_PROFILE) {
        // A profile lives on the token; a session profile would vanish unseen.
        const Bytes* token = findIn(attributes, CKA_TOKEN);
        // The caller must say true outright: a missing CKA_TOKEN would be filled in as false by
        // addDefaults.
        if (!token || (*token)[0] != 1)
            return CKR_TEMPLATE_INCONSISTENT;
        if (findIn(attributes, CKA_DV_USER_NAME)->empty() || findIn(attributes, CKA_DV_DOMAIN)->empty())
            return CKR_ATTRIBUTE_VALUE_INVALID;
    }
    out = attributes;
    addDefaults(cls, out);
    return CKR_OK;
}

// Only judges the change and leaves the object untouched. The object's present flags are needed
// because some changes are allowed in one direction only.
CK_RV AttributePolicy::checkChange(const StoredObject& object, const StoredAttribute& change)
{
    const CK_OBJECT_CLASS cls = object.ulong(CKA_CLASS, CKO_VENDOR_DEFINED);
    const AttributeRule* r = rule(cls, change.type);
    if (!r)
        return CKR_ATTRIBUTE_TYPE_INVALID;
    if (!r->writable)
        return CKR_ATTRIBUTE_READ_ONLY;
    const CK_RV rv = checkValue(change.type, change.value);
    if (rv != CKR_OK)
        return rv;
    // CKA_SENSITIVE may go from false to true but not back; writing the value it already has
    // passes.
    if (change.type == CKA_SENSITIVE && change.value[0] == 0 && object.flag(CKA_SENSITIVE, false))
        return CKR_ATTRIBUTE_READ_ONLY;
    // The mirror case: once false, CKA_EXTRACTABLE cannot become true again. An object without the
    // attribute counts as extractable, so setting true is then accepted.
    if (change.type == CKA_EXTRACTABLE && change.value[0] == 1 && !object.flag(CKA_EXTRACTABLE, true))
        return CKR_ATTRIBUTE_READ_ONLY;
    if ((change.type == CKA_DV_USER_NAME || change.type == CKA_DV_DOMAIN) && change.value.empty())
        return CKR_ATTRIBUTE_VALUE_INVALID;
    return CKR_OK;
}

// Looks at class and type alone and not at the key's CKA_SENSITIVE or CKA_EXTRACTABLE flags.
// CKA_VALUE is secret in a private key but not in a certificate or public key, hence the class
// test first. The modulus and public exponent are not listed, as they are public.
bool AttributePolicy::isSensitive(const StoredObject& object, CK_ATTRIBUTE_TYPE type)
{
    if (object.ulong(CKA_CLASS, CKO_VENDOR_DEFINED) != CKO_PRIVATE_KEY)
        return false;
    switch (type) {
    case CKA_VALUE:
    case CKA_PRIVATE_EXPONENT:
    case CKA_PRIME_1:
    case CKA_PRIME_2:
    case CKA_EXPONENT_1:
    case CKA_EXPONENT_2:
    case CKA_COEFFICIENT:
        return true;
    default:
        return false;
    }
}

} // namespace qzemu
