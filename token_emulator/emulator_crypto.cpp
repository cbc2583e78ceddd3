// Key pairs, signatures, random numbers, requests and certificates.
#include "emulator.h"

#include "attribute_policy.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace qzemu {

namespace {

// The length is passed explicitly because the value has a zero byte inside; a plain C-string
// conversion would stop there and keep one byte of three.
const Bytes kRsaExponent("\x01\x00\x01", 3);
// Both values serve two purposes: checkKeyRequest() compares a template's CKA_GOSTR3411_PARAMS
// with them byte for byte, and keyObject() fills them in when the template has none. Gost2001
// takes this one, the other non-RSA kinds the next.
const Bytes kGost3411_94Params("\x06\x07\x2a\x85\x03\x02\x02\x1e\x01", 9);
const Bytes kGost3411_12_256Params("\x06\x08\x2a\x85\x03\x07\x01\x01\x02\x02", 10);

// Copies one half's template into owned attributes and stops at the first entry that breaks a
// rule. The class picks the rule set, so an attribute accepted for the public half can be refused
// for the private one. On failure out may hold the entries read so far, so callers must use it
// only after CKR_OK.
CK_RV readKeyTemplate(CK_ATTRIBUTE_PTR tmpl, CK_ULONG count, CK_OBJECT_CLASS cls, std::vector<StoredAttribute>& out)
{
    if (!tmpl && count)
        return CKR_ARGUMENTS_BAD;
    out.clear();
    for (CK_ULONG i = 0; i < count; ++i) {
        // A null pointer is accepted only with length zero, which gives an attribute that is
        // present but empty.
        if (!tmpl[i].pValue && tmpl[i].ulValueLen)
            return CKR_ARGUMENTS_BAD;
        StoredAttribute a{tmpl[i].type, Bytes(static_cast<const char*>(tmpl[i].pValue), tmpl[i].ulValueLen)};
        const AttributeRule* rule = AttributePolicy::rule(cls, a.type);
        if (!rule)
            return CKR_ATTRIBUTE_TYPE_INVALID;
        // Attributes the library sets itself are refused here. keyObject() depends on this,
        // because it never overwrites a value that came from the template.
        if (rule->origin == Origin::Library)
            return CKR_ATTRIBUTE_READ_ONLY;
        const CK_RV rv = AttributePolicy::checkValue(a.type, a.value);
        if (rv != CKR_OK)
            return rv;
        // A type may occur once only, even with equal values. valueOr() returns the first match,
        // so a second entry would otherwise be stored without having been checked.
        if (std::any_of(out.begin(), out.end(), [&](const StoredAttribute& o) { return o.type == a.type; }))
            return CKR_TEMPLATE_INCONSISTENT;
        out.push_back(std::move(a));
    }
    return CKR_OK;
}

// The attribute's value, or the fallback when the template leaves it out.
Bytes valueOr(const std::vector<StoredAttribute>& attrs, CK_ATTRIBUTE_TYPE type, const Bytes& fallback)
{
    for (const StoredAttribute& a : attrs) {
        if (a.type == type)
            return a.value;
    }
    return fallback;
}

// Tells a missing attribute from one given with an empty value, which valueOr() cannot do when its
// fallback is empty.
bool has(const std::vector<StoredAttribute>& attrs, CK_ATTRIBUTE_TYPE type)
{
    return std::any_of(attrs.begin(), attrs.end(), [&](const StoredAttribute& a) { return a.type == type; });
}

// Reads a number stored in the machine's own byte order. It copies at most sizeof v bytes over a
// zeroed variable, so an empty value gives 0.
CK_ULONG ulongOf(const Bytes& value)
{
    CK_ULONG v = 0;
    std::memcpy(&v, value.data(), std::min(value.size(), sizeof v));
    return v;
}

// Checks what the caller asked of the key pair against what the token makes.
CK_RV checkKeyRequest(const TokenModel& model, CK_MECHANISM_TYPE mechanism, const std::vector<StoredAttribute>& pub,
                      const std::vector<StoredAttribute>& priv)
{
    // A model has one kind of key and so one generation mechanism. KeyKind::None also falls into
    // the GOST branch here, which is why the next test names it separately.
    const CK_MECHANISM_TYPE expected
        = model.keys == KeyKind::Rsa ? CKM_RSA_PKCS_KEY_PAIR_GEN : CKM_GOSTR3410_KEY_PAIR_GEN;
    if (model.keys == KeyKind::None || mechanism != expected)
        return CKR_MECHANISM_INVALID;
    // The fallback equals the required value, so a missing attribute passes and only a
    // contradicting one is refused. The key type, privacy and hash parameter tests below work the
    // same way.
    if (valueOr(pub, CKA_CLASS, ulongBytes(CKO_PUBLIC_KEY)) != ulongBytes(CKO_PUBLIC_KEY)
        || valueOr(priv, CKA_CLASS, ulongBytes(CKO_PRIVATE_KEY)) != ulongBytes(CKO_PRIVATE_KEY))
        return CKR_TEMPLATE_INCONSISTENT;
    const CK_KEY_TYPE keyType = model.keys == KeyKind::Rsa ? CKK_RSA : CKK_GOSTR3410;
    if (valueOr(pub, CKA_KEY_TYPE, ulongBytes(keyType)) != ulongBytes(keyType)
        || valueOr(priv, CKA_KEY_TYPE, ulongBytes(keyType)) != ulongBytes(keyType))
        return CKR_TEMPLATE_INCONSISTENT;
    // Private keys stay private, sensitive and inside the token.
    if (valueOr(priv, CKA_PRIVATE, boolBytes(true)) != boolBytes(true)
        || valueOr(priv, CKA_SENSITIVE, boolBytes(true)) != boolBytes(true)
        || valueOr(priv, CKA_EXTRACTABLE, boolBytes(false)) != boolBytes(false))
        return CKR_TEMPLATE_INCONSISTENT;
    // Both halves must live in the same place, and a missing CKA_TOKEN counts as false. A public
    // template with true and a private one without the attribute are therefore refused.
    // generateKeyPair() relies on this and reads the flag from the public half alone.
    if (valueOr(pub, CKA_TOKEN, boolBytes(false)) != valueOr(priv, CKA_TOKEN, boolBytes(false)))
        return CKR_TEMPLATE_INCONSISTENT;
    if (model.keys == KeyKind::Rsa) {
        if (!has(pub, CKA_MODULUS_BITS))
            return CKR_TEMPLATE_INCOMPLETE;
        const CK_ULONG bits = ulongOf(valueOr(pub, CKA_MODULUS_BITS, Bytes()));
        // The size must lie within the model's limits, both included, and be whole bytes: 1020
        // leaves a remainder of 4 and is refused whatever the limits are.
        if (bits < model.minRsaBits || bits > model.maxRsaBits || bits % 8)
            return CKR_KEY_SIZE_RANGE;
        if (valueOr(pub, CKA_PUBLIC_EXPONENT, kRsaExponent) != kRsaExponent)
            return CKR_ATTRIBUTE_VALUE_INVALID; // the token makes 65537 only
        return has(pub, CKA_GOSTR3410_PARAMS) || has(priv, CKA_GOSTR3410_PARAMS) ? CKR_TEMPLATE_INCONSISTENT
                                                                                 : CKR_OK;
    }
    // The public template must name the curve parameters, since there is no default for them. The
    // private one may leave them out or repeat the same bytes.
    if (!has(pub, CKA_GOSTR3410_PARAMS))
        return CKR_TEMPLATE_INCOMPLETE;
    const Bytes params = valueOr(pub, CKA_GOSTR3410_PARAMS, Bytes());
    if (valueOr(priv, CKA_GOSTR3410_PARAMS, params) != params)
        return CKR_TEMPLATE_INCONSISTENT;
    const Bytes& hashParams = model.keys == KeyKind::Gost2001 ? kGost3411_94Params : kGost3411_12_256Params;
    if (valueOr(pub, CKA_GOSTR3411_PARAMS, hashParams) != hashParams
        || valueOr(priv, CKA_GOSTR3411_PARAMS, hashParams) != hashParams)
        return CKR_ATTRIBUTE_VALUE_INVALID;
    // RSA attributes have no place in a GOST request, just as GOST parameters are refused in an
    // RSA one above.
    return has(pub, CKA_MODULUS_BITS) || has(pub, CKA_PUBLIC_EXPONENT) ? CKR_TEMPLATE_INCONSISTENT : CKR_OK;
}

// The stored object of one half of the pair: the caller's attributes, then
// the ones the token sets itself.
StoredObject keyObject(CK_OBJECT_CLASS cls, const TokenModel& model, CK_MECHANISM_TYPE mechanism,
                       const std::vector<StoredAttribute>& given, const std::vector<StoredAttribute>& derived,
                       const Bytes& keyData)
{
    StoredObject o;
    o.attributes = given;
    o.keyData = keyData;
    // Adds a value only if the type is not there yet, so the order of the calls is the order of
    // precedence: the caller's attributes, then the fixed ones, then the derived ones. Moving a
    // call up or down can change which value wins.
    auto add = [&](CK_ATTRIBUTE_TYPE type, const Bytes& value) {
        if (!o.find(type))
            o.attributes.push_back({type, value});
    };
    add(CKA_CLASS, ulongBytes(cls));
    add(CKA_KEY_TYPE, ulongBytes(model.keys == KeyKind::Rsa ? CKK_RSA : CKK_GOSTR3410));
    add(CKA_ID, Bytes());
    add(CKA_LOCAL, boolBytes(true));
    add(CKA_KEY_GEN_MECHANISM, ulongBytes(mechanism));
    if (model.keys != KeyKind::Rsa) {
        add(CKA_GOSTR3411_PARAMS, model.keys == KeyKind::Gost2001 ? kGost3411_94Params : kGost3411_12_256Params);
        const Bytes* params = nullptr;
        // The loop runs to the end, so the last entry of this type wins, while add() would keep
        // the first. This matters to the private half, whose template may omit the parameters; the
        // public template has been checked to hold them.
        for (const StoredAttribute& a : derived)
            params = a.type == CKA_GOSTR3410_PARAMS ? &a.value : params;
        if (params)
            add(CKA_GOSTR3410_PARAMS, *params);
    }
    // These are again only filled in where missing. A CKA_SIGN value accepted from the template
    // stays as given, and signatureKey() later decides by it.
    if (cls == CKO_PRIVATE_KEY) {
        add(CKA_SIGN, boolBytes(true));
        add(CKA_SENSITIVE, boolBytes(true));
        add(CKA_EXTRACTABLE, boolBytes(false));
        add(CKA_ALWAYS_SENSITIVE, boolBytes(true));
        add(CKA_NEVER_EXTRACTABLE, boolBytes(true));
    } else {
        add(CKA_VERIFY, boolBytes(true));
    }
    for (const StoredAttribute& a : derived)
        add(a.type, a.value);
    // Runs last, on a list that already holds the caller's, the fixed and the derived attributes.
    AttributePolicy::addDefaults(cls, o.attributes);
    return o;
}

} // namespace

// Makes a key pair in three stages: check the whole request, let crypto_ produce the key material,
// then store both halves. The cheap refusals come first, so no key is generated for a request that
// the templates, the session or the login rule out. Each half ends up as a StoredObject with its
// attributes and the matching part of the material as keyData.
CK_RV Emulator::generateKeyPair(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                                CK_ATTRIBUTE_PTR publicTemplate, CK_ULONG publicCount,
                                CK_ATTRIBUTE_PTR privateTemplate, CK_ULONG privateCount,
                                CK_OBJECT_HANDLE_PTR publicKey, CK_OBJECT_HANDLE_PTR privateKey)
{
    return inSession("C_GenerateKeyPair", session, [&](Context& ctx) -> CK_RV {
        CK_RV rv = CKR_OK;
        if (!mechanism || !publicKey || !privateKey)
            return CKR_ARGUMENTS_BAD;
        // Neither generation mechanism takes a parameter here; sizes and curve parameters come
        // from the templates.
        if (mechanism->pParameter || mechanism->ulParameterLen)
            return CKR_MECHANISM_PARAM_INVALID;
        std::vector<StoredAttribute> pub, priv;
        rv = readKeyTemplate(publicTemplate, publicCount, CKO_PUBLIC_KEY, pub);
        if (rv == CKR_OK)
            rv = readKeyTemplate(privateTemplate, privateCount, CKO_PRIVATE_KEY, priv);
        if (rv == CKR_OK)
            rv = checkKeyRequest(*ctx.model, mechanism->mechanism, pub, priv);
        if (rv != CKR_OK)
            return rv;
        // Looking at the public half is enough, because checkKeyRequest() has made sure that both
        // templates agree on CKA_TOKEN.
        const bool onToken = valueOr(pub, CKA_TOKEN, boolBytes(false)) == boolBytes(true);
        // The pair includes a private key, so the last argument is true and the user must be
        // logged in, even for session objects.
        rv = checkObjectWrite(ctx, onToken, true);
        if (rv != CKR_OK)
            return rv;
        KeyPairMaterial material;
        std::vector<StoredAttribute> publicDerived, privateDerived;
        if (ctx.model->keys == KeyKind::Rsa) {
            const CK_ULONG bits = ulongOf(valueOr(pub, CKA_MODULUS_BITS, Bytes()));
            rv = crypto_->generateRsa(bits, material);
        } else {
            const Bytes params = valueOr(pub, CKA_GOSTR3410_PARAMS, Bytes());
            rv = crypto_->generateGost(ctx.model->keys, params, material);
            // The parameters come from the public template and go to both halves, so that a
            // private template without them still yields a key that carries them.
            publicDerived.push_back({CKA_GOSTR3410_PARAMS, params});
            privateDerived.push_back({CKA_GOSTR3410_PARAMS, params});
        }
        if (rv != CKR_OK)
            return rv;
        publicDerived.insert(publicDerived.end(), material.publicAttributes.begin(), material.publicAttributes.end());
        privateDerived.insert(privateDerived.end(), material.privateAttributes.begin(),
                              material.privateAttributes.end());
        StoredObject publicObject
            = keyObject(CKO_PUBLIC_KEY, *ctx.model, mechanism->mechanism, pub, publicDerived, material.publicKey);
        StoredObject privateObject
            = keyObject(CKO_PRIVATE_KEY, *ctx.model, mechanism->mechanism, priv, privateDerived, material.privateKey);
        // Session objects go through storeNewObject() one by one; no token memory is counted for
        // them.
        if (!onToken) {
            storeNewObject(ctx, std::move(publicObject), false, *publicKey);
            return storeNewObject(ctx, std::move(privateObject), false, *privateKey);
        }
        CK_OBJECT_HANDLE pubHandle = 0, privHandle = 0;
        // Both halves are stored in one token change instead of two storeNewObject() calls, so a
        // lack of memory leaves neither behind. The sum is what counts: with 1000 bytes free,
        // halves of 300 and 800 would each fit alone, but 1100 is refused.
        rv = changeToken(ctx.session->slot, ctx.session->generation, [&](StoredToken& t, bool& write) {
            if (publicObject.memorySize() + privateObject.memorySize() > t.freeMemory())
                return CKR_DEVICE_MEMORY;
            // The halves take consecutive handles from the token's own counter: if nextHandle is
            // 7, the public key gets 7, the private key 8, and 9 is left for the next object.
            publicObject.handle = pubHandle = t.nextHandle++;
            privateObject.handle = privHandle = t.nextHandle++;
            t.objects.put(publicObject);
            t.objects.put(privateObject);
            write = true;
            return CKR_OK;
        });
        // The caller's handles are written only once the token change has succeeded, so a failure
        // leaves them untouched.
        if (rv == CKR_OK) {
            *publicKey = pubHandle;
            *privateKey = privHandle;
        }
        return rv;
    });
}

// Decides whether a key may sign with a mechanism, for signInit() directly and for requests and
// certificates through signingPair(). The order of the tests fixes which error the caller sees
// when several apply. After CKR_OK the object points to the stored key and the mechanism is known
// not to be null.
CK_RV Emulator::signatureKey(const Context& ctx, CK_MECHANISM_PTR mechanism, CK_OBJECT_HANDLE key,
                             const StoredObject*& object) const
{
    if (!mechanism)
        return CKR_ARGUMENTS_BAD;
    const std::vector<CK_MECHANISM_TYPE>& allowed = ctx.model->signMechanisms;
    if (std::find(allowed.begin(), allowed.end(), mechanism->mechanism) == allowed.end())
        return CKR_MECHANISM_INVALID;
    if (mechanism->pParameter || mechanism->ulParameterLen)
        return CKR_MECHANISM_PARAM_INVALID;
    // Without the user's login a private key is not there at all.
    object = visibleObject(ctx, key);
    // The fallback CKO_DATA makes an object without a class fail the test, and a public key is
    // refused with the same code as an unknown handle.
    if (!object || object->ulong(CKA_CLASS, CKO_DATA) != CKO_PRIVATE_KEY)
        return CKR_KEY_HANDLE_INVALID;
    // visibleObject() hides only objects whose CKA_PRIVATE is true or missing. A private key
    // stored with that flag false is found without a login and is stopped here.
    if (loggedIn(ctx.session->slot, ctx.session->generation) != CKU_USER)
        return CKR_USER_NOT_LOGGED_IN;
    if (!object->flag(CKA_SIGN, false))
        return CKR_KEY_FUNCTION_NOT_PERMITTED;
    // The three RSA mechanisms are listed by name and everything else counts as GOST. An RSA
    // mechanism added to a model's signMechanisms must be added here too, or RSA keys would be
    // refused with it.
    const CK_KEY_TYPE expected = mechanism->mechanism == CKM_SHA1_RSA_PKCS || mechanism->mechanism == CKM_SHA256_RSA_PKCS
                                         || mechanism->mechanism == CKM_RSA_PKCS
                                     ? CKK_RSA
                                     : CKK_GOSTR3410;
    // A key without a type falls back to CKK_VENDOR_DEFINED, which equals neither expected type,
    // so it is refused.
    return object->ulong(CKA_KEY_TYPE, CKK_VENDOR_DEFINED) == expected ? CKR_OK : CKR_KEY_TYPE_INCONSISTENT;
}

// Opens a signature operation, which sign() completes in one call or signUpdate() and signFinal()
// in several. A session holds one such operation at a time.
CK_RV Emulator::signInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism, CK_OBJECT_HANDLE key)
{
    return inSession("C_SignInit", session, [&](Context& ctx) -> CK_RV {
        CK_RV rv = CKR_OK;
        if (ctx.session->signActive)
            return CKR_OPERATION_ACTIVE;
        const StoredObject* object = nullptr;
        rv = signatureKey(ctx, mechanism, key, object);
        if (rv != CKR_OK)
            return rv;
        // The session is changed only after all checks have passed, so a refused key or mechanism
        // leaves no operation open.
        ctx.session->signActive = true;
        ctx.session->signMechanism = mechanism->mechanism;
        // The handle is kept, not the object pointer: the key can be destroyed or become invisible
        // between calls, so finishSign() looks it up again.
        ctx.session->signKey = key;
        // An operation that ended with an error can leave its data behind, and signUpdate() would
        // append to it.
        ctx.session->signData.clear();
        return CKR_OK;
    });
}

// Shared end of sign() and signFinal(), working on the data collected in signData. A length query
// and a buffer that is too small keep the operation open so the caller can try again. A vanished
// key, a failed length calculation and the signing itself, whether it succeeds or not, close it.
CK_RV Emulator::finishSign(Context& ctx, CK_BYTE_PTR signature, CK_ULONG_PTR signatureLength)
{
    Session& s = *ctx.session;
    const StoredObject* key = visibleObject(ctx, s.signKey);
    if (!key) {
        s.signActive = false;
        return CKR_KEY_HANDLE_INVALID;
    }
    CK_ULONG needed = 0;
    CK_RV rv = crypto_->signatureLength(key->keyData, needed);
    if (rv != CKR_OK) {
        s.signActive = false;
        return rv;
    }
    if (!signature) {
        *signatureLength = needed; // a length query keeps the operation going
        return CKR_OK;
    }
    // The needed size is reported with the error. If 256 bytes are needed and 128 offered, the
    // caller reads back 256 and can repeat the call with a larger buffer.
    if (*signatureLength < needed) {
        *signatureLength = needed;
        return CKR_BUFFER_TOO_SMALL;
    }
    Bytes out;
    rv = crypto_->sign(key->keyData, s.signMechanism, s.signData, out);
    // Closed before the result is looked at, so a failed signing cannot be continued.
    s.signActive = false;
    s.signData.clear();
    if (rv != CKR_OK)
        return rv;
    // The room was checked against needed, so this copy relies on sign() giving no more bytes than
    // signatureLength() announced.
    std::memcpy(signature, out.data(), out.size());
    *signatureLength = out.size();
    return CKR_OK;
}

CK_RV Emulator::sign(CK_SESSION_HANDLE session, CK_BYTE_PTR data, CK_ULONG dataLength, CK_BYTE_PTR signature,
                     CK_ULONG_PTR signatureLength)
{
    return inSession("C_Sign", session, [&](Context& ctx) -> CK_RV {
        if (!ctx.session->signActive)
            return CKR_OPERATION_NOT_INITIALIZED;
        // Unlike a short buffer, bad arguments end the operation, and the caller has to start
        // again with signInit().
        if ((!data && dataLength) || !signatureLength) {
            ctx.session->signActive = false;
            return CKR_ARGUMENTS_BAD;
        }
        // The data replaces the buffer instead of being appended. A length query with 20 bytes
        // followed by the real call with the same 20 therefore signs 20 bytes, not 40.
        ctx.session->signData.assign(reinterpret_cast<const char*>(data), dataLength);
        return finishSign(ctx, signature, signatureLength);
    });
}

// Collects the data in the session; nothing is passed to crypto_ before signFinal(). Parts of 10
// and 5 bytes leave 15 in signData, so memory use grows with the total length.
CK_RV Emulator::signUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR part, CK_ULONG partLength)
{
    return inSession("C_SignUpdate", session, [&](Context& ctx) -> CK_RV {
        if (!ctx.session->signActive)
            return CKR_OPERATION_NOT_INITIALIZED;
        if (!part && partLength) {
            ctx.session->signActive = false;
            return CKR_ARGUMENTS_BAD;
        }
        // Raw PKCS #1 v1.5 signs the one block it is given.
        if (ctx.session->signMechanism == CKM_RSA_PKCS) {
            ctx.session->signActive = false;
            return CKR_FUNCTION_NOT_SUPPORTED;
        }
        ctx.session->signData.append(reinterpret_cast<const char*>(part), partLength);
        return CKR_OK;
    });
}

// Signs what signUpdate() has collected, or empty data if there was no update. The data stays in
// the session through a length query, so a second call needs no new updates.
CK_RV Emulator::signFinal(CK_SESSION_HANDLE session, CK_BYTE_PTR signature, CK_ULONG_PTR signatureLength)
{
    return inSession("C_SignFinal", session, [&](Context& ctx) -> CK_RV {
        if (!ctx.session->signActive)
            return CKR_OPERATION_NOT_INITIALIZED;
        if (!signatureLength) {
            ctx.session->signActive = false;
            return CKR_ARGUMENTS_BAD;
        }
        return finishSign(ctx, signature, signatureLength);
    });
}

CK_RV Emulator::generateRandom(CK_SESSION_HANDLE session, CK_BYTE_PTR out, CK_ULONG length)
{
    return inSession("C_GenerateRandom", session, [&](Context&) -> CK_RV {
        if (!out && length)
            return CKR_ARGUMENTS_BAD;
        // A length of zero succeeds without asking crypto_, and out may then be null.
        return length ? crypto_->random(out, length) : CKR_OK;
    });
}

CK_RV Emulator::seedRandom(CK_SESSION_HANDLE session, CK_BYTE_PTR seed, CK_ULONG length)
{
    return inSession("C_SeedRandom", session, [&](Context&) -> CK_RV {
        if (!seed && length)
            return CKR_ARGUMENTS_BAD;
        // The arguments are checked first, so a null seed with a length is reported as such and
        // any other call gets this refusal.
        return CKR_RANDOM_SEED_NOT_SUPPORTED;
    });
}

CK_RV Emulator::signingPair(const Context& ctx, CK_MECHANISM_PTR mechanism, CK_OBJECT_HANDLE privateKey,
                            CK_OBJECT_HANDLE publicKey, const StoredObject*& priv, const StoredObject*& pub) const
{
    // Requests and certificates are signed over their own digest.
    if (mechanism && mechanism->mechanism == CKM_RSA_PKCS)
        return CKR_MECHANISM_INVALID;
    // A null mechanism skips the test above without being read and is refused here. After CKR_OK
    // the callers can therefore use mechanism->mechanism without a test of their own.
    const CK_RV rv = signatureKey(ctx, mechanism, privateKey, priv);
    if (rv != CKR_OK)
        return rv;
    pub = visibleObject(ctx, publicKey);
    // The public key must carry key data, which generateKeyPair() fills in. An object made by
    // createObject() receives attributes only and cannot be used here.
    if (!pub || pub->ulong(CKA_CLASS, CKO_DATA) != CKO_PUBLIC_KEY || pub->keyData.empty())
        return CKR_KEY_HANDLE_INVALID;
    return CKR_OK;
}

// Gives the caller a copy of the data while buffers_ keeps ownership under the copy's address. The
// caller must return it through freeBuffer(), not release it with its own allocator.
CK_RV Emulator::handOut(const Bytes& data, CK_BYTE_PTR* buffer, CK_ULONG_PTR length)
{
    auto owned = std::make_unique<CK_BYTE[]>(data.size());
    std::memcpy(owned.get(), data.data(), data.size());
    *buffer = owned.get();
    *length = data.size();
    // std::move is only a cast, so owned.get() still gives the address for the key. The assignment
    // then moves the ownership, not the memory, and *buffer stays valid.
    buffers_[owned.get()] = std::move(owned);
    return CKR_OK;
}

namespace {

// Count is the number of strings, not of pairs: 4 strings make 2 pairs, and 3 are refused. A null
// list with count 0 gives no pairs. Entries are appended, so callers pass an empty list.
CK_RV readPairs(const char* const* list, CK_ULONG count, NamePairs& out)
{
    if ((!list && count) || count % 2)
        return CKR_ARGUMENTS_BAD;
    for (CK_ULONG i = 0; i < count; i += 2) {
        if (!list[i] || !list[i + 1])
            return CKR_ARGUMENTS_BAD;
        out.emplace_back(list[i], list[i + 1]);
    }
    return CKR_OK;
}

} // namespace

// Builds a signed request for a key pair held by the emulator. The names and both keys are checked
// before crypto_ encodes anything, and the output pointers are written only on success. Here the
// public key comes before the private one, while signingPair() and createCertificate() take the
// private key first; both handles have the same type, so the compiler would not notice a swap.
CK_RV Emulator::createRequest(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE publicKey, const char* const* subject,
                              CK_ULONG subjectCount, CK_BYTE_PTR* request, CK_ULONG_PTR requestLength,
                              CK_OBJECT_HANDLE privateKey, const char* const* attributes, CK_ULONG attributeCount,
                              const char* const* extensions, CK_ULONG extensionCount, CK_MECHANISM_PTR mechanism)
{
    return inSession("createCSREx", session, [&](Context& ctx) -> CK_RV {
        CK_RV rv = CKR_OK;
        // Attributes and extensions are not supported: any pointer or count other than null and
        // zero is refused instead of being ignored.
        if (!request || !requestLength || attributes || attributeCount || extensions || extensionCount)
            return CKR_ARGUMENTS_BAD;
        NamePairs names;
        rv = readPairs(subject, subjectCount, names);
        if (rv != CKR_OK)
            return rv;
        const StoredObject* priv = nullptr;
        const StoredObject* pub = nullptr;
        rv = signingPair(ctx, mechanism, privateKey, publicKey, priv, pub);
        if (rv != CKR_OK)
            return rv;
        Bytes der;
        rv = crypto_->makeRequest(priv->keyData, pub->keyData, mechanism->mechanism, names, der);
        return rv == CKR_OK ? handOut(der, request, requestLength) : rv;
    });
}

// Takes the same path as createRequest(), with the encoded request, the serial and the validity as
// further input. The request is passed on as raw bytes, so its contents are left to
// makeCertificate().
CK_RV Emulator::createCertificate(CK_SESSION_HANDLE session, const CK_BYTE* request, CK_ULONG requestLength,
                                  CK_OBJECT_HANDLE privateKey, CK_OBJECT_HANDLE publicKey, const char* serial,
                                  const char* const* issuer, CK_ULONG issuerCount, CK_ULONG days,
                                  CK_BYTE_PTR* certificate, CK_ULONG_PTR certificateLength,
                                  CK_MECHANISM_PTR mechanism)
{
    // 100 years of 365 days. This limit is itself allowed; zero days are not.
    constexpr CK_ULONG kMaxDays = 36500;
    return inSession("genCertEx", session, [&](Context& ctx) -> CK_RV {
        CK_RV rv = CKR_OK;
        if (!request || !requestLength || !serial || !certificate || !certificateLength || days == 0 || days > kMaxDays)
            return CKR_ARGUMENTS_BAD;
        NamePairs names;
        rv = readPairs(issuer, issuerCount, names);
        if (rv != CKR_OK)
            return rv;
        const StoredObject* priv = nullptr;
        const StoredObject* pub = nullptr;
        rv = signingPair(ctx, mechanism, privateKey, publicKey, priv, pub);
        if (rv != CKR_OK)
            return rv;
        Bytes der;
        rv = crypto_->makeCertificate(priv->keyData, pub->keyData, mechanism->mechanism,
                                      Bytes(reinterpret_cast<const char*>(request), requestLength), serial, names, days,
                                      der);
        return rv == CKR_OK ? handOut(der, certificate, certificateLength) : rv;
    });
}

// Releases a buffer from handOut(). It has no session to go through, so it takes the mutex itself
// before touching buffers_.
CK_RV Emulator::freeBuffer(CK_BYTE_PTR buffer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Only addresses handed out and not yet returned are found, so a foreign pointer or a second
    // release is an error and no memory is touched.
    auto it = buffers_.find(buffer);
    if (!buffer || it == buffers_.end())
        return CKR_ARGUMENTS_BAD;
    // An armed fault strikes before the release, so the buffer stays held as
    // it would after a failing release. Buffers outlive C_Finalize; without
    // a store there is nothing armed.
    if (initialized_ && ::getpid() == pid_) {
        const CK_RV rv = begin("freeBuffer");
        if (rv != CKR_OK)
            return rv;
    }
    // Erasing the entry destroys its owning pointer and so frees the memory.
    buffers_.erase(it);
    return CKR_OK;
}

} // namespace qzemu
