/*
 * Creates, changes and uses signing identities on a token through PKCS#11 and the library's own
 * request and certificate calls. Every public operation that touches the token opens its own
 * Session, does all its work there and finalises the library on the way out, so such calls must
 * not be nested. The model name picks the key type, the key parameters and the signing mechanism,
 * and generateKeyPair() and signMechanism() have to agree on that choice. Failed calls are thrown
 * as std::runtime_error, and unwinding then closes the session.
 */
#include "certificate_writer.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

const Bytes kGostKeyParams = { 0x06, 0x07, 0x2A, 0x85, 0x03, 0x02, 0x02, 0x23, 0x01 };
const Bytes kGost2012HashParams = { 0x06, 0x08, 0x2A, 0x85, 0x03, 0x07, 0x01, 0x01, 0x02, 0x02 };
const Bytes kGost2001HashParams = { 0x06, 0x07, 0x2A, 0x85, 0x03, 0x02, 0x02, 0x1E, 0x01 };
const Bytes kRsaExponent = { 0x01, 0x00, 0x01 };

void check(CK_RV rv, const char* call)
{
    if (rv != CKR_OK) {
        throw std::runtime_error(std::string(call) + " failed: " + std::to_string(rv));
    }
}

// The model string is matched exactly. A model that neither this nor isGost() knows is handled as
// RSA, with no error.
bool isGost2012(const std::string& model)
{
    return model == "Orvane GOST 2.0";
}

bool isGost(const std::string& model)
{
    return isGost2012(model) || model == "Stellon GOST";
}

// One logged-in read/write session with the library initialised for it.
class Session
{
public:
    // The PIN is taken by value because C_Login wants a non-const pointer to it.
    Session(CK_SLOT_ID slot, std::string pin)
    {
        check(C_Initialize(nullptr), "C_Initialize");
        try {
            check(C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &m_handle),
                  "C_OpenSession");
            check(C_Login(m_handle, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(&pin[0]), pin.size()), "C_Login");
        } catch (...) {
            // The destructor does not run when the constructor throws, so the library is finalised
            // here; otherwise the next Session would find it still initialised. C_Finalize also
            // ends a session that was already open.
            C_Finalize(nullptr);
            throw;
        }
    }
    ~Session()
    {
        // The results are ignored, since a destructor must not throw; the order undoes the
        // constructor's steps from last to first.
        C_Logout(m_handle);
        C_CloseSession(m_handle);
        C_Finalize(nullptr);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    CK_SESSION_HANDLE handle() const { return m_handle; }

private:
    CK_SESSION_HANDLE m_handle = 0;
};

CK_ATTRIBUTE attribute(CK_ATTRIBUTE_TYPE type, const void* value, std::size_t size)
{
    return CK_ATTRIBUTE { type, const_cast<void*>(value), size };
}

// Takes fixed-size values such as CK_BBOOL by their object bytes. Strings and Bytes go to the
// overloads below, which win as non-templates; sizeof would give the size of the container object,
// not of its data.
template <typename T>
CK_ATTRIBUTE attribute(CK_ATTRIBUTE_TYPE type, const T& value)
{
    return attribute(type, &value, sizeof(value));
}

CK_ATTRIBUTE attribute(CK_ATTRIBUTE_TYPE type, const std::string& value)
{
    return attribute(type, value.data(), value.size());
}
// An attribute only points at its value: a temporary would be gone before
// the token reads it.
CK_ATTRIBUTE attribute(CK_ATTRIBUTE_TYPE type, std::string&& value) = delete;

CK_ATTRIBUTE attribute(CK_ATTRIBUTE_TYPE type, const Bytes& value)
{
    return attribute(type, value.data(), value.size());
}

// Attributes keep addresses, so even plain constants have to be named objects that outlive the
// PKCS#11 call.
const CK_BBOOL kTrue = CK_TRUE;
const CK_BBOOL kFalse = CK_FALSE;
const CK_OBJECT_CLASS kPrivateClass = CKO_PRIVATE_KEY;
const CK_OBJECT_CLASS kPublicClass = CKO_PUBLIC_KEY;
const CK_OBJECT_CLASS kCertificateClass = CKO_CERTIFICATE;
const CK_CERTIFICATE_TYPE kX509 = CKC_X_509;
const CK_ULONG kModulusBits = 2048;

// Returns the public key first and the private key second. Both halves are stored on the token
// with id as their CKA_ID, by which sign() and replaceKeys() find them again.
std::pair<CK_OBJECT_HANDLE, CK_OBJECT_HANDLE> generateKeyPair(const Session& session, const std::string& model,
                                                              const std::string& id)
{
    const std::string label = id;
    std::vector<CK_ATTRIBUTE> privateTemplate = {
        attribute(CKA_CLASS, kPrivateClass), attribute(CKA_TOKEN, kTrue),   attribute(CKA_ID, id),
        attribute(CKA_LABEL, label),         attribute(CKA_PRIVATE, kTrue), attribute(CKA_SIGN, kTrue),
        attribute(CKA_SENSITIVE, kTrue),
    };
    std::vector<CK_ATTRIBUTE> publicTemplate = {
        attribute(CKA_CLASS, kPublicClass), attribute(CKA_TOKEN, kTrue),    attribute(CKA_ID, id),
        attribute(CKA_LABEL, label),        attribute(CKA_PRIVATE, kFalse), attribute(CKA_VERIFY, kTrue),
    };
    // RSA is the starting choice. GOST models swap the mechanism and add parameter sets in place
    // of the modulus size and exponent: the key parameters go on both halves, the hash parameters
    // on the public one only, so "Stellon GOST" gets kGost2001HashParams there.
    CK_MECHANISM mechanism = { CKM_RSA_PKCS_KEY_PAIR_GEN, nullptr, 0 };
    if (isGost(model)) {
        mechanism.mechanism = CKM_GOSTR3410_KEY_PAIR_GEN;
        privateTemplate.push_back(attribute(CKA_GOSTR3410_PARAMS, kGostKeyParams));
        publicTemplate.push_back(attribute(CKA_GOSTR3410_PARAMS, kGostKeyParams));
        publicTemplate.push_back(
            attribute(CKA_GOSTR3411_PARAMS, isGost2012(model) ? kGost2012HashParams : kGost2001HashParams));
    } else {
        publicTemplate.push_back(attribute(CKA_MODULUS_BITS, kModulusBits));
        publicTemplate.push_back(attribute(CKA_PUBLIC_EXPONENT, kRsaExponent));
    }
    CK_OBJECT_HANDLE publicKey = 0;
    CK_OBJECT_HANDLE privateKey = 0;
    check(C_GenerateKeyPair(session.handle(), &mechanism, publicTemplate.data(), publicTemplate.size(),
                            privateTemplate.data(), privateTemplate.size(), &publicKey, &privateKey),
          "C_GenerateKeyPair");
    return { publicKey, privateKey };
}

// Copies a buffer of the library's request and certificate calls and
// releases it.
std::string takeBuffer(CK_BYTE_PTR buffer, CK_ULONG length)
{
    // Copied before the release, since the buffer must not be read after freeBuffer().
    const std::string bytes(reinterpret_cast<const char*>(buffer), length);
    check(freeBuffer(buffer), "freeBuffer");
    return bytes;
}

std::vector<CK_OBJECT_HANDLE> objectsWith(const Session& session, std::vector<CK_ATTRIBUTE> search)
{
    check(C_FindObjectsInit(session.handle(), search.data(), search.size()), "C_FindObjectsInit");
    // The single call below returns at most 64 handles; found then trims the vector to the real
    // count, so no match gives an empty vector.
    std::vector<CK_OBJECT_HANDLE> handles(64);
    CK_ULONG found = 0;
    const CK_RV rv = C_FindObjects(session.handle(), handles.data(), handles.size(), &found);
    // The search is ended before rv is checked, so a failed C_FindObjects does not leave it active
    // on the session.
    C_FindObjectsFinal(session.handle());
    check(rv, "C_FindObjects");
    handles.resize(found);
    return handles;
}

void destroyAll(const Session& session, const std::vector<CK_OBJECT_HANDLE>& handles)
{
    for (const CK_OBJECT_HANDLE handle : handles) {
        check(C_DestroyObject(session.handle(), handle), "C_DestroyObject");
    }
}

} // namespace

CertificateWriter::CertificateWriter(CK_SLOT_ID slot, std::string pin, std::string model)
    : m_slot(slot)
    , m_pin(std::move(pin))
    , m_model(std::move(model))
{
}

CK_MECHANISM_TYPE CertificateWriter::signMechanism() const
{
    // The narrower test has to come first, because isGost() is true for this model too.
    if (isGost2012(m_model)) {
        return CKM_QZ_GOSTR3410_12_256_WITH_GOSTR3411_12_256;
    }
    if (isGost(m_model)) {
        return CKM_GOSTR3410_WITH_GOSTR3411;
    }
    return m_model == "PRO" ? CKM_SHA1_RSA_PKCS : CKM_SHA256_RSA_PKCS;
}

// Works in one session: key pair, request, certificate signed with the pair's private key,
// certificate object. A throw midway leaves what is already on the token, such as the key pair;
// destroyObjects() with the same id clears it.
std::string CertificateWriter::makeIdentity(const std::string& id, const std::string& commonName) const
{
    const Session session(m_slot, m_pin);
    const std::pair<CK_OBJECT_HANDLE, CK_OBJECT_HANDLE> keys = generateKeyPair(session, m_model, id);
    CK_MECHANISM mechanism = { signMechanism(), nullptr, 0 };
    // Names are flat lists of type and value, and the count passed is that of the strings: 4 here
    // for CN and O, 2 for the issuer's CN.
    const char* const subject[] = { "CN", commonName.c_str(), "O", "Drovak tests" };
    CK_BYTE_PTR buffer = nullptr;
    CK_ULONG length = 0;
    check(createCSREx(session.handle(), keys.first, subject, 4, &buffer, &length, keys.second, nullptr, 0, nullptr, 0,
                      &mechanism),
          "createCSREx");
    const std::string request = takeBuffer(buffer, length);
    const char* const issuer[] = { "CN", "Drovak test issuer" };
    check(genCertEx(session.handle(), reinterpret_cast<const CK_BYTE*>(request.data()), request.size(), keys.second,
                    keys.first, "4242", issuer, 2, 30, &buffer, &length, &mechanism),
          "genCertEx");
    // buffer and length can be reused here because takeBuffer() has already copied and released
    // the request.
    const std::string der = takeBuffer(buffer, length);
    const std::string issuerName = issuer[1];

    std::vector<CK_ATTRIBUTE> object = {
        attribute(CKA_CLASS, kCertificateClass), attribute(CKA_TOKEN, kTrue),
        attribute(CKA_CERTIFICATE_TYPE, kX509),  attribute(CKA_LABEL, id),
        attribute(CKA_VALUE, der),               attribute(CKA_SUBJECT, commonName),
        attribute(CKA_ID, id),                   attribute(CKA_ISSUER, issuerName),
    };
    CK_OBJECT_HANDLE handle = 0;
    check(C_CreateObject(session.handle(), object.data(), object.size(), &handle), "C_CreateObject");
    return der;
}

void CertificateWriter::importCertificate(const std::string& id, const std::string& der) const
{
    // der is stored as given and not compared with the keys on the token, so a test can place a
    // certificate that does not match them.
    const Session session(m_slot, m_pin);
    std::vector<CK_ATTRIBUTE> object = {
        attribute(CKA_CLASS, kCertificateClass), attribute(CKA_TOKEN, kTrue), attribute(CKA_CERTIFICATE_TYPE, kX509),
        attribute(CKA_LABEL, id),                attribute(CKA_VALUE, der),   attribute(CKA_ID, id),
    };
    CK_OBJECT_HANDLE handle = 0;
    check(C_CreateObject(session.handle(), object.data(), object.size(), &handle), "C_CreateObject");
}

void CertificateWriter::replaceKeys(const std::string& id) const
{
    const Session session(m_slot, m_pin);
    // Class and id together pick one half of the pair and spare the certificate, which no longer
    // matches once the new pair is made. An empty search result destroys nothing, so an id without
    // keys is no error.
    destroyAll(session, objectsWith(session, { attribute(CKA_CLASS, kPrivateClass), attribute(CKA_ID, id) }));
    destroyAll(session, objectsWith(session, { attribute(CKA_CLASS, kPublicClass), attribute(CKA_ID, id) }));
    generateKeyPair(session, m_model, id);
}

void CertificateWriter::destroyObjects(const std::string& id) const
{
    const Session session(m_slot, m_pin);
    // The pair and its certificate share the id, so one search without a class finds all three.
    destroyAll(session, objectsWith(session, { attribute(CKA_TOKEN, kTrue), attribute(CKA_ID, id) }));
}

std::string CertificateWriter::sign(const std::string& id, const std::string& data) const
{
    const Session session(m_slot, m_pin);
    const std::vector<CK_OBJECT_HANDLE> keys
        = objectsWith(session, { attribute(CKA_CLASS, kPrivateClass), attribute(CKA_ID, id) });
    // Both none and several are refused: with two private keys under one id, the signature could
    // come from either.
    if (keys.size() != 1) {
        throw std::runtime_error("no single private key with the id");
    }
    CK_MECHANISM mechanism = { signMechanism(), nullptr, 0 };
    check(C_SignInit(session.handle(), &mechanism, keys.front()), "C_SignInit");
    std::string input = data;
    CK_ULONG length = 0;
    // With a null output C_Sign only reports the length needed and leaves the operation active, so
    // the second call needs no new C_SignInit.
    check(C_Sign(session.handle(), reinterpret_cast<CK_BYTE_PTR>(&input[0]), input.size(), nullptr, &length),
          "C_Sign (length)");
    std::string signature(length, '\0');
    check(C_Sign(session.handle(), reinterpret_cast<CK_BYTE_PTR>(&input[0]), input.size(),
                 reinterpret_cast<CK_BYTE_PTR>(&signature[0]), &length),
          "C_Sign");
    // The first length may be larger than the signature; the second call sets the real size.
    signature.resize(length);
    return signature;
}

std::string pemOf(const std::string& der)
{
    // d2i_X509 advances the pointer it is given, so it gets a local one. It returns null for bytes
    // it cannot parse, which the check below turns into an exception.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<X509, decltype(&X509_free)> certificate(d2i_X509(nullptr, &p, der.size()), X509_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!certificate || !bio || PEM_write_bio_X509(bio.get(), certificate.get()) != 1) {
        throw std::runtime_error("cannot write the certificate as PEM");
    }
    char* text = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &text);
    // text points into memory the BIO owns, so the bytes are copied before bio is freed on return.
    return std::string(text, static_cast<std::size_t>(length));
}
