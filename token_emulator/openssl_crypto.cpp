/*
 * Generates RSA and GOST key pairs, signs data, builds certificate requests and certificates, and
 * supplies random bytes, all through OpenSSL. Keys travel as DER strings and are decoded to
 * EVP_PKEY when needed: signing goes through a cache of decoded private keys, while requests and
 * certificates decode their key pair afresh and check that the halves match. GOST work depends on
 * the engine, which is loaded before any key is decoded. Most OpenSSL objects sit in owning
 * pointers, so early error returns release them. The define must precede the OpenSSL headers,
 * because the ENGINE interface is deprecated in OpenSSL 3.
 */
#define OPENSSL_SUPPRESS_DEPRECATED

#include "openssl_crypto.h"

#include "gost_engine.h"
#include "qz_pkcs11_ext.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/engine.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace qzemu {

namespace {

// Carries the OpenSSL free function as a template argument, so an Owned pointer needs no stored
// deleter. unique_ptr does not call it for null, so a failed allocation can be wrapped and tested
// afterwards.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

using PKey = Owned<EVP_PKEY, EVP_PKEY_free>;
using PKeyCtx = Owned<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using MdCtx = Owned<EVP_MD_CTX, EVP_MD_CTX_free>;
using Req = Owned<X509_REQ, X509_REQ_free>;
using Cert = Owned<X509, X509_free>;
using Name = Owned<X509_NAME, X509_NAME_free>;
using BigNum = Owned<BIGNUM, BN_free>;
using Ext = Owned<X509_EXTENSION, X509_EXTENSION_free>;
using AsnObject = Owned<ASN1_OBJECT, ASN1_OBJECT_free>;
using Octets = Owned<ASN1_OCTET_STRING, ASN1_OCTET_STRING_free>;

const unsigned char* bytesOf(const Bytes& b)
{
    return reinterpret_cast<const unsigned char*>(b.data());
}

Bytes encodePrivate(EVP_PKEY* key)
{
    unsigned char* der = nullptr;
    // Given a null pointer, the i2d functions allocate the buffer themselves, and it must be
    // released here after copying. Failure gives an empty string, which the generators test for.
    const int n = i2d_PrivateKey(key, &der);
    if (n <= 0)
        return Bytes();
    Bytes out(reinterpret_cast<char*>(der), static_cast<size_t>(n));
    // Wipes the buffer before freeing it, as it holds the private key; encodePublic can do with a
    // plain free.
    OPENSSL_clear_free(der, static_cast<size_t>(n));
    return out;
}

Bytes encodePublic(EVP_PKEY* key)
{
    unsigned char* der = nullptr;
    const int n = i2d_PUBKEY(key, &der);
    if (n <= 0)
        return Bytes();
    Bytes out(reinterpret_cast<char*>(der), static_cast<size_t>(n));
    OPENSSL_free(der);
    return out;
}

PKey decodePrivate(const Bytes& der)
{
    GostEngine::get(); // GOST key encodings resolve through the engine
    // The d2i functions advance the pointer they are given, so they get a local one. Input that
    // does not decode gives a null PKey.
    const unsigned char* p = bytesOf(der);
    return PKey(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size())));
}

PKey decodePublic(const Bytes& der)
{
    GostEngine::get();
    const unsigned char* p = bytesOf(der);
    return PKey(d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())));
}

Bytes bignumBytes(const BIGNUM* bn)
{
    // Big-endian without leading zeros: an exponent of 65537 becomes the three bytes 01 00 01.
    Bytes out(static_cast<size_t>(BN_num_bytes(bn)), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

// The digest a signing mechanism hashes with, and whether it fits the key.
const EVP_MD* digestFor(CK_MECHANISM_TYPE mechanism, int keyType)
{
    // May be null when the engine is not available. The GOST cases then give nullptr, while the
    // RSA ones work without it.
    ENGINE* gost = GostEngine::get();
    switch (mechanism) {
    case CKM_SHA256_RSA_PKCS:
        // A mechanism that does not suit the key, such as this one with a GOST key, gives nullptr,
        // which the callers report as CKR_KEY_TYPE_INCONSISTENT.
        return keyType == EVP_PKEY_RSA ? EVP_sha256() : nullptr;
    case CKM_SHA1_RSA_PKCS:
        return keyType == EVP_PKEY_RSA ? EVP_sha1() : nullptr;
    case CKM_GOSTR3410_WITH_GOSTR3411:
        return gost && keyType == NID_id_GostR3410_2001 ? ENGINE_get_digest(gost, NID_id_GostR3411_94) : nullptr;
    case CKM_QZ_GOSTR3410_12_256_WITH_GOSTR3411_12_256:
        return gost && keyType == NID_id_GostR3410_2012_256 ? ENGINE_get_digest(gost, NID_id_GostR3411_2012_256)
                                                            : nullptr;
    default:
        return nullptr;
    }
}

// PKCS #1 v1.5 signature of data as given (a DigestInfo the caller made).
CK_RV signRaw(EVP_PKEY* key, const Bytes& data, Bytes& signature)
{
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
        return CKR_KEY_TYPE_INCONSISTENT;
    // The padding takes at least 11 bytes of the modulus.
    const int size = EVP_PKEY_get_size(key);
    // A 2048-bit key has a size of 256 and takes at most 245 bytes. The test for less than 11
    // comes first because the unsigned subtraction would otherwise wrap to a huge limit.
    if (size < 11 || data.size() > static_cast<size_t>(size) - 11)
        return CKR_DATA_LEN_RANGE;
    PKeyCtx ctx(EVP_PKEY_CTX_new(key, nullptr));
    size_t length = static_cast<size_t>(size);
    signature.assign(length, '\0');
    // No digest is set on the context, so OpenSSL pads the data as it stands and adds no
    // DigestInfo of its own.
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0
        || EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytesOf(data),
                         data.size())
               <= 0)
        return CKR_FUNCTION_FAILED;
    // EVP_PKEY_sign takes the buffer size in length and leaves the number of bytes written there.
    signature.resize(length);
    return CKR_OK;
}

// Appends the pairs in the order given, so the caller decides the order of the name. A field
// outside the list fails the call even if its value is empty; a known field with an empty value is
// left out.
CK_RV fillNames(X509_NAME* name, const NamePairs& pairs)
{
    static const char* const allowed[] = {"CN", "C", "ST", "L", "O", "OU", "emailAddress"};
    for (const auto& [field, value] : pairs) {
        bool known = false;
        for (const char* a : allowed)
            known = known || field == a;
        if (!known)
            return CKR_ARGUMENTS_BAD;
        if (value.empty())
            continue;
        // The first -1 lets OpenSSL measure the string, the second appends at the end, and the 0
        // starts a new name component. A repeated field such as OU therefore gives separate
        // entries.
        if (!X509_NAME_add_entry_by_txt(name, field.c_str(), MBSTRING_UTF8,
                                        reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0))
            return CKR_ARGUMENTS_BAD; // e.g. a country code that is not two letters
    }
    return CKR_OK;
}

// Common start of makeRequest and makeCertificate. On success priv and pub own their keys, while
// md points to a digest the caller must not free.
CK_RV keysFor(const Bytes& privateKey, const Bytes& publicKey, CK_MECHANISM_TYPE mechanism, PKey& priv, PKey& pub,
              const EVP_MD*& md)
{
    priv = decodePrivate(privateKey);
    pub = decodePublic(publicKey);
    if (!priv || !pub)
        return CKR_GENERAL_ERROR;
    // Compares the public parts. Only 1 means equal; 0 and the negative results for differing
    // types or unsupported comparison are all refused.
    if (EVP_PKEY_eq(priv.get(), pub.get()) != 1)
        return CKR_KEY_HANDLE_INVALID;
    md = digestFor(mechanism, EVP_PKEY_get_base_id(priv.get()));
    return md ? CKR_OK : CKR_KEY_TYPE_INCONSISTENT;
}

bool addExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    Ext ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    // X509_add_ext stores a copy, so ext is still released on return.
    return ext && X509_add_ext(cert, ext.get(), -1);
}

bool validSerial(const std::string& serial)
{
    // Digits alone are accepted, which rules out signs and hexadecimal: "007" passes, while "-5",
    // "1F" and "000" do not.
    if (serial.empty() || serial.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return serial.find_first_not_of('0') != std::string::npos; // must be positive
}

Bytes derOf(X509_REQ* req)
{
    unsigned char* der = nullptr;
    const int n = i2d_X509_REQ(req, &der);
    // On failure der is still null, which OPENSSL_free accepts, so one path serves both outcomes.
    Bytes out = n > 0 ? Bytes(reinterpret_cast<char*>(der), static_cast<size_t>(n)) : Bytes();
    OPENSSL_free(der);
    return out;
}

Bytes derOf(X509* cert)
{
    unsigned char* der = nullptr;
    const int n = i2d_X509(cert, &der);
    Bytes out = n > 0 ? Bytes(reinterpret_cast<char*>(der), static_cast<size_t>(n)) : Bytes();
    OPENSSL_free(der);
    return out;
}

// The 64-byte public value of a GOST key as CKA_VALUE shows it (the content
// of the octet string inside the SubjectPublicKeyInfo).
Bytes gostPublicValue(EVP_PKEY* key)
{
    Owned<X509_PUBKEY, X509_PUBKEY_free> spki(nullptr);
    X509_PUBKEY* raw = nullptr;
    if (!X509_PUBKEY_set(&raw, key))
        return Bytes();
    spki.reset(raw);
    const unsigned char* bits = nullptr;
    int bitsLength = 0;
    if (!X509_PUBKEY_get0_param(nullptr, &bits, &bitsLength, nullptr, spki.get()))
        return Bytes();
    // bits points into spki, which must stay alive until this decoding has copied the content. For
    // a 64-byte value the input is 66 bytes: tag 04, length 40 in hexadecimal, then the value.
    Octets octets(d2i_ASN1_OCTET_STRING(nullptr, &bits, bitsLength));
    if (!octets)
        return Bytes();
    return Bytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(octets.get())),
                 static_cast<size_t>(ASN1_STRING_length(octets.get())));
}

} // namespace

CK_RV OpenSslCrypto::generateRsa(CK_ULONG bits, KeyPairMaterial& out)
{
    // No public exponent is set, so OpenSSL uses its default of 65537.
    PKeyCtx ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), static_cast<int>(bits)) <= 0
        || EVP_PKEY_keygen(ctx.get(), &raw) <= 0)
        return CKR_FUNCTION_FAILED;
    PKey key(raw);
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    // Each call allocates a new number that is owned from here on. The results are not tested one
    // by one, because a failed call leaves its pointer null and the check below catches it.
    EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_N, &n);
    EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_E, &e);
    BigNum modulus(n), exponent(e);
    if (!modulus || !exponent)
        return CKR_FUNCTION_FAILED;
    out.privateKey = encodePrivate(key.get());
    out.publicKey = encodePublic(key.get());
    out.publicAttributes = {{CKA_MODULUS, bignumBytes(modulus.get())},
                            {CKA_PUBLIC_EXPONENT, bignumBytes(exponent.get())}};
    // The private key object also shows the modulus and public exponent, which are public values.
    out.privateAttributes = out.publicAttributes;
    return out.privateKey.empty() || out.publicKey.empty() ? CKR_FUNCTION_FAILED : CKR_OK;
}

// paramSet is the DER encoding of an object identifier naming the curve parameters. A missing
// engine is reported as a device error, a parameter set that is malformed or refused by the engine
// as a bad attribute value.
CK_RV OpenSslCrypto::generateGost(KeyKind kind, const Bytes& paramSet, KeyPairMaterial& out)
{
    ENGINE* gost = GostEngine::get();
    if (!gost)
        return CKR_DEVICE_ERROR;
    const unsigned char* p = bytesOf(paramSet);
    AsnObject oid(d2i_ASN1_OBJECT(nullptr, &p, static_cast<long>(paramSet.size())));
    // The pointer must have reached the end of the input; bytes left over after the identifier are
    // refused.
    if (!oid || p != bytesOf(paramSet) + paramSet.size())
        return CKR_ATTRIBUTE_VALUE_INVALID;
    char oidText[80];
    // The final 1 asks for the dotted numeric form, so the text does not depend on OpenSSL having
    // a name for the identifier.
    if (OBJ_obj2txt(oidText, sizeof oidText, oid.get(), 1) <= 0)
        return CKR_ATTRIBUTE_VALUE_INVALID;
    // Any kind other than Gost2001 is treated as the 2012 algorithm with 256-bit keys.
    const int type = kind == KeyKind::Gost2001 ? NID_id_GostR3410_2001 : NID_id_GostR3410_2012_256;
    PKeyCtx ctx(EVP_PKEY_CTX_new_id(type, gost));
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0)
        return CKR_DEVICE_ERROR;
    if (EVP_PKEY_CTX_ctrl_str(ctx.get(), "paramset", oidText) <= 0)
        return CKR_ATTRIBUTE_VALUE_INVALID;
    EVP_PKEY* raw = nullptr;
    if (EVP_PKEY_keygen(ctx.get(), &raw) <= 0)
        return CKR_FUNCTION_FAILED;
    PKey key(raw);
    out.privateKey = encodePrivate(key.get());
    out.publicKey = encodePublic(key.get());
    const Bytes value = gostPublicValue(key.get());
    // A 256-bit GOST public key is two 32-byte coordinates, hence 64 bytes.
    if (out.privateKey.empty() || out.publicKey.empty() || value.size() != 64)
        return CKR_FUNCTION_FAILED;
    out.publicAttributes = {{CKA_VALUE, value}};
    // Emptied explicitly, since out may still hold attributes from an earlier use.
    out.privateAttributes.clear();
    return CKR_OK;
}

// Returns a borrowed key that the cache owns. It must not be freed, and it is valid until
// forgetKeys or until a later call for a new key empties the full cache, so use it at once and do
// not store it.
EVP_PKEY* OpenSslCrypto::privateKey(const Bytes& der)
{
    constexpr size_t kMaxKept = 64;
    const auto found = keys_.find(der);
    if (found != keys_.end())
        return found->second.get();
    PKey key = decodePrivate(der);
    if (!key)
        return nullptr;
    // The whole cache is dropped rather than one entry: with 64 keys held, a 65th different one
    // clears them and is then stored alone. This runs after decoding, so a bad key does not cost
    // the cached ones.
    if (keys_.size() >= kMaxKept)
        keys_.clear();
    // Taken before release, because key no longer holds the pointer once ownership has moved into
    // the map.
    EVP_PKEY* raw = key.get();
    keys_.emplace(der, std::unique_ptr<EVP_PKEY, KeyFree>(key.release()));
    return raw;
}

// Frees the decoded private keys, which makes every pointer handed out by privateKey invalid. Keys
// needed again are simply decoded anew.
void OpenSslCrypto::forgetKeys()
{
    keys_.clear();
}

CK_RV OpenSslCrypto::signatureLength(const Bytes& privateKey, CK_ULONG& length)
{
    EVP_PKEY* key = this->privateKey(privateKey);
    if (!key)
        return CKR_GENERAL_ERROR;
    const int size = EVP_PKEY_get_size(key);
    if (size <= 0)
        return CKR_GENERAL_ERROR;
    // The GOST engine reports the DER-wrapped maximum; PKCS#11 signatures are r and s only.
    const int base = EVP_PKEY_get_base_id(key);
    // A 2048-bit RSA key gives 256, a GOST key 64 for two 32-byte numbers.
    length = base == NID_id_GostR3410_2001 || base == NID_id_GostR3410_2012_256 ? 64 : static_cast<CK_ULONG>(size);
    return CKR_OK;
}

CK_RV OpenSslCrypto::sign(const Bytes& privateKey, CK_MECHANISM_TYPE mechanism, const Bytes& data, Bytes& signature)
{
    EVP_PKEY* key = this->privateKey(privateKey);
    if (!key)
        return CKR_GENERAL_ERROR;
    // The one mechanism whose data is signed as given; for the others the data is hashed here with
    // the digest that digestFor picks.
    if (mechanism == CKM_RSA_PKCS)
        return signRaw(key, data, signature);
    const EVP_MD* md = digestFor(mechanism, EVP_PKEY_get_base_id(key));
    if (!md)
        return CKR_KEY_TYPE_INCONSISTENT;
    MdCtx ctx(EVP_MD_CTX_new());
    size_t length = 0;
    // Signing takes two calls: with a null buffer the first gives the largest possible length, and
    // the second writes the signature and sets the actual length, to which the string is then cut.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, md, nullptr, key) <= 0
        || EVP_DigestSign(ctx.get(), nullptr, &length, bytesOf(data), data.size()) <= 0)
        return CKR_FUNCTION_FAILED;
    signature.assign(length, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytesOf(data),
                       data.size())
        <= 0)
        return CKR_FUNCTION_FAILED;
    signature.resize(length);
    return CKR_OK;
}

CK_RV OpenSslCrypto::makeRequest(const Bytes& privateKey, const Bytes& publicKey, CK_MECHANISM_TYPE mechanism,
                                 const NamePairs& subject, Bytes& der)
{
    PKey priv, pub;
    const EVP_MD* md = nullptr;
    CK_RV rv = keysFor(privateKey, publicKey, mechanism, priv, pub, md);
    if (rv != CKR_OK)
        return rv;
    Req req(X509_REQ_new());
    Name name(X509_NAME_new());
    if (!req || !name)
        return CKR_HOST_MEMORY;
    rv = fillNames(name.get(), subject);
    if (rv != CKR_OK)
        return rv;
    // Version 0 is how a version 1 request is encoded. Signing comes last because the signature
    // covers the subject and the key; name and pub are still released here, as the request does
    // not take them over.
    if (!X509_REQ_set_version(req.get(), 0) || !X509_REQ_set_subject_name(req.get(), name.get())
        || !X509_REQ_set_pubkey(req.get(), pub.get()) || X509_REQ_sign(req.get(), priv.get(), md) <= 0)
        return CKR_FUNCTION_FAILED;
    der = derOf(req.get());
    return der.empty() ? CKR_FUNCTION_FAILED : CKR_OK;
}

// Issues an end-entity certificate for a request, signed with the given key pair. The request must
// carry that same public key, so the certificate is signed by the very key it certifies, though
// the issuer name is the caller's choice.
CK_RV OpenSslCrypto::makeCertificate(const Bytes& privateKey, const Bytes& publicKey, CK_MECHANISM_TYPE mechanism,
                                     const Bytes& request, const std::string& serial, const NamePairs& issuer,
                                     CK_ULONG days, Bytes& der)
{
    PKey priv, pub;
    const EVP_MD* md = nullptr;
    CK_RV rv = keysFor(privateKey, publicKey, mechanism, priv, pub, md);
    if (rv != CKR_OK)
        return rv;
    const unsigned char* p = bytesOf(request);
    Req req(d2i_X509_REQ(nullptr, &p, static_cast<long>(request.size())));
    // The request must fill its input exactly; trailing bytes are refused.
    if (!req || p != bytesOf(request) + request.size())
        return CKR_ARGUMENTS_BAD;
    EVP_PKEY* requestKey = X509_REQ_get0_pubkey(req.get());
    // The request's own signature shows that whoever made it held the matching private key.
    // requestKey is borrowed from req and must not be freed.
    if (!requestKey || X509_REQ_verify(req.get(), requestKey) != 1)
        return CKR_SIGNATURE_INVALID;
    if (EVP_PKEY_eq(requestKey, pub.get()) != 1)
        return CKR_KEY_HANDLE_INVALID;
    if (!validSerial(serial))
        return CKR_ARGUMENTS_BAD;
    BIGNUM* rawSerial = nullptr;
    // With a null pointer BN_dec2bn allocates the number, which serialNumber then owns.
    if (!BN_dec2bn(&rawSerial, serial.c_str()))
        return CKR_ARGUMENTS_BAD;
    BigNum serialNumber(rawSerial);
    Name issuerName(X509_NAME_new());
    Cert cert(X509_new());
    if (!issuerName || !cert)
        return CKR_HOST_MEMORY;
    rv = fillNames(issuerName.get(), issuer);
    if (rv != CKR_OK)
        return rv;
    // Version 2 encodes X.509 v3, which the extensions require. The chain stops at the first
    // failure, and signing stands last because it covers everything set before it. With days at
    // 365, validity runs from now to 365 days from now.
    const bool built = X509_set_version(cert.get(), 2)
                       && BN_to_ASN1_INTEGER(serialNumber.get(), X509_get_serialNumber(cert.get()))
                       && X509_set_subject_name(cert.get(), X509_REQ_get_subject_name(req.get()))
                       && X509_set_issuer_name(cert.get(), issuerName.get())
                       && X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0)
                       && X509_time_adj_ex(X509_getm_notAfter(cert.get()), static_cast<int>(days), 0, nullptr)
                       && X509_set_pubkey(cert.get(), requestKey)
                       && addExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE")
                       && addExtension(cert.get(), NID_key_usage, "critical,digitalSignature")
                       && X509_sign(cert.get(), priv.get(), md) > 0;
    if (!built)
        return CKR_FUNCTION_FAILED;
    der = derOf(cert.get());
    return der.empty() ? CKR_FUNCTION_FAILED : CKR_OK;
}

CK_RV OpenSslCrypto::random(unsigned char* out, size_t length)
{
    // RAND_bytes reports success as 1 alone; its failure values include -1, so testing for
    // non-zero would not do.
    return RAND_bytes(out, static_cast<int>(length)) == 1 ? CKR_OK : CKR_FUNCTION_FAILED;
}

} // namespace qzemu
