/*
 * Matches a certificate on a token by fingerprint, signs data with the key of the same id and
 * verifies the result with that certificate. A successful search leaves the id and DER bytes in
 * members; getKeys turns the id into key handles, signData uses the private one, and
 * verifySignature parses the DER. The slot type ties the steps together, choosing the signing
 * mechanism, the digest and whether the GOST engine is needed. It must therefore be set before
 * initGostEngine, and the engine loaded before verification. Verification runs in the process, or
 * through the openssl command when the digest is missing on one particular system.
 */
#include "qz_auth_pki.h"

#include "module_exceptions.h"
#include "module_log.h"
#include "object_search.h"
#include "openssl_command_verifier.h"
#include "openssl_ptr.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/random.h>

namespace {

const char kAstraVersionFile[] = "/etc/astra_version";
const char kAstra16Marker[] = "1.6";
const CK_ULONG kGostSignatureSize = 64;
// 256 bytes fit the signature of a 2048-bit RSA key; for a longer key C_Sign reports a too small
// buffer and signData throws.
const CK_ULONG kRsaSignatureSize = 256;

struct SigningKind
{
    CK_MECHANISM_TYPE mechanism;
    CK_ULONG bufferSize;
};

// These mechanisms hash and sign in one step, so signData passes the raw data. Each must pair with
// the digest digestForSlotType returns for the same type (SlotTypePro: SHA-1 here and there), or
// valid signatures fail to verify; change both together.
SigningKind signingKindOf(TokenSlotType type)
{
    switch (type) {
    case SlotTypeGost2012:
        return { CKM_QZ_GOSTR3410_12_256_WITH_GOSTR3411_12_256, kGostSignatureSize };
    case SlotTypeGost2001:
        return { CKM_GOSTR3410_WITH_GOSTR3411, kGostSignatureSize };
    case SlotTypeLumen:
        return { CKM_SHA256_RSA_PKCS, kRsaSignatureSize };
    case SlotTypePro:
        return { CKM_SHA1_RSA_PKCS, kRsaSignatureSize };
    default:
        throw UnimplementedException();
    }
}

bool isGost(TokenSlotType type)
{
    return type == SlotTypeGost2012 || type == SlotTypeGost2001;
}

// The first handle a search for the template finds, 0 when none.
CK_OBJECT_HANDLE findOne(CK_SESSION_HANDLE session, CK_ATTRIBUTE* attributes, CK_ULONG count)
{
    const std::vector<CK_OBJECT_HANDLE> found = findObjects(session, attributes, count, 1);
    return found.empty() ? 0 : found.front();
}

} // namespace

QZAuthPKI::QZAuthPKI(const pam_handle_t* pamh)
    : BaseQZWorker(pamh)
{
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS
                            | OPENSSL_INIT_LOAD_CONFIG | OPENSSL_INIT_ENGINE_DYNAMIC,
                        nullptr);
}

bool QZAuthPKI::readCertificateObject(CK_OBJECT_HANDLE handle, std::string& id, std::string& value) const
{
    // The values come in the order the attributes are asked for: id first, then the DER
    // certificate.
    const std::vector<std::string> values = readObjectAttributes(session(), handle, { CKA_ID, CKA_VALUE });
    if (values[0].empty() || values[1].empty()) {
        // A certificate without an id (a CA certificate put there by other
        // software) has no key pair; it must not hide the user's one.
        moduleLog(pamh(), LOG_WARNING, "В %lx слоте пропущен сертификат без идентификатора или значения", slotId());
        return false;
    }
    id = values[0];
    value = values[1];
    return true;
}

// The fingerprint must be non-empty upper-case hexadecimal, as hexText writes it, since it is
// compared as text. An empty one would equal the result derFingerprint gives when it cannot hash.
bool QZAuthPKI::findCertificate(const std::string& fingerprint, std::chrono::milliseconds patience)
{
    if (session() == 0) {
        openSession();
    }
    // Forget an earlier match first, so that a failed search does not leave another token's
    // certificate behind for getKeys or verifySignature.
    m_certificateId.clear();
    m_certificate.clear();
    // The hold lasts until the method returns, covering both the search and the attribute reads.
    const TokenHold turn = holdToken(patience);
    m_handles = findCertificateObjects(session());

    for (const CK_OBJECT_HANDLE handle : m_handles) {
        std::string id;
        std::string value;
        if (!readCertificateObject(handle, id, value)) {
            continue;
        }
        // The stored bytes are hashed as they are: parsing every certificate
        // on the token only to hash its encoding again costs more than the
        // rest of the search.
        const std::string candidate = derFingerprint(value);
        moduleLog(pamh(), LOG_DEBUG, "В %lx слоте найден сертификат с fingerprint %s", slotId(), candidate.c_str());
        if (candidate == fingerprint) {
            m_certificateId = id;
            m_certificate = value;
            return true;
        }
    }
    return false;
}

bool QZAuthPKI::findTokenWithCertificate(const std::string& fingerprint)
{
    return searchAllTokens("сертификата", [&](std::chrono::milliseconds patience) {
        if (!findCertificate(fingerprint, patience)) {
            return false;
        }
        // Type and label are taken from the token just matched. PKCS #11 pads these fixed-size
        // fields with blanks and does not end them with a NUL, hence the explicit sizes.
        const CK_TOKEN_INFO info = getTokenInfo(slotId());
        setSlotTypeFromModel(rtrim(info.model, sizeof(info.model)));
        m_tokenLabel = rtrim(info.label, sizeof(info.label));
        return true;
    });
}

// Call after a successful certificate search, which supplies the id, and after login, since
// private objects are visible only to a logged-in session. A key that is not found leaves its
// handle at 0.
void QZAuthPKI::getKeys()
{
    CK_BBOOL yes = CK_TRUE;
    // CK_ATTRIBUTE takes non-const pointers, so the search works on a copy of the id.
    std::string id = m_certificateId;
    CK_ATTRIBUTE privateSearch[] = {
        { CKA_TOKEN, &yes, sizeof(yes) },
        { CKA_ID, &id[0], id.size() },
        { CKA_PRIVATE, &yes, sizeof(yes) },
        { CKA_SIGN, &yes, sizeof(yes) },
    };
    m_privateKey = findOne(session(), privateSearch, 4);
    CK_ATTRIBUTE publicSearch[] = {
        { CKA_TOKEN, &yes, sizeof(yes) },
        { CKA_ID, &id[0], id.size() },
        { CKA_VERIFY, &yes, sizeof(yes) },
    };
    m_publicKey = findOne(session(), publicSearch, 3);
}

std::string QZAuthPKI::randomizer(std::size_t count)
{
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        // getrandom may deliver fewer bytes than asked: if 20 of 32 arrive, the next call asks for
        // 12 at offset 20. An interrupted call is repeated.
        const ssize_t n = ::getrandom(&bytes[done], count - done, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw std::runtime_error("Не удалось получить случайные данные для подписи");
        }
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

std::string QZAuthPKI::signData(const std::string& data) const
{
    const SigningKind kind = signingKindOf(slotType());
    CK_MECHANISM mechanism = { kind.mechanism, nullptr, 0 };
    CK_RV rv = C_SignInit(session(), &mechanism, m_privateKey);
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("C_SignInit()", rv);
    }
    std::string input = data;
    std::string signature(kind.bufferSize, '\0');
    // Goes in as the buffer's capacity and comes back as the number of bytes the token wrote.
    CK_ULONG length = kind.bufferSize;
    rv = C_Sign(session(), reinterpret_cast<CK_BYTE_PTR>(&input[0]), input.size(),
                reinterpret_cast<CK_BYTE_PTR>(&signature[0]), &length);
    if (rv != CKR_OK) {
        QZ_THROW_TOKEN("C_Sign()", rv);
    }
    // Only what the token wrote is the signature.
    signature.resize(length < kind.bufferSize ? length : kind.bufferSize);
    return signature;
}

// Takes the GOST digest from the loaded engine, or by name from the library when no engine is
// loaded. The result may be null, which verifySignature has to handle.
const EVP_MD* QZAuthPKI::digestForSlotType() const
{
    switch (slotType()) {
    case SlotTypeGost2012:
        return m_gostEngine.engine() != nullptr ? m_gostEngine.digest(NID_id_GostR3411_2012_256)
                                                : EVP_get_digestbyname("md_gost12_256");
    case SlotTypeGost2001:
        return m_gostEngine.engine() != nullptr ? m_gostEngine.digest(NID_id_GostR3411_94)
                                                : EVP_get_digestbyname("md_gost94");
    case SlotTypeLumen:
        return EVP_sha256();
    case SlotTypePro:
        return EVP_sha1();
    default:
        throw UnimplementedException();
    }
}

bool QZAuthPKI::verifySignature(const std::string& data, const std::string& signature) const
{
    const EVP_MD* digest = digestForSlotType();
    // The external command is a fallback for one case only: a GOST 2012 token, no digest in the
    // process and a matching system version. A missing digest in other cases throws, so it is not
    // mistaken for a bad signature.
    if (digest == nullptr && slotType() == SlotTypeGost2012 && isAstra16()) {
        return OpenSslCommandVerifier::verify(pamh(), certificatePem(), data, signature);
    }
    if (digest == nullptr) {
        QZ_THROW_TOKEN("mdtype empty", static_cast<CK_RV>(-1));
    }
    return verifyInProcess(digest, data, signature);
}

bool QZAuthPKI::verifyInProcess(const EVP_MD* digest, const std::string& data, const std::string& signature) const
{
    // The key comes from the certificate matched by fingerprint, not from the token's public key
    // object, so the signature proves possession of the bound certificate's private key.
    const X509Ptr certificate = parseCertificate(m_certificate.data(), m_certificate.size(), true);
    if (!certificate) {
        QZ_THROW_TOKEN("x509", static_cast<CK_RV>(-1));
    }
    const EvpPkeyPtr key(X509_get_pubkey(certificate.get()));
    const EvpMdCtxPtr context(EVP_MD_CTX_new());
    if (!key || !context) {
        ERR_clear_error();
        QZ_THROW_TOKEN("X509_get_pubkey()", static_cast<CK_RV>(-1));
    }
    ENGINE* engine = isGost(slotType()) ? m_gostEngine.engine() : nullptr;
    // OpenSSL answers 1 for success and 0 or a negative value otherwise, so only 1 counts; a wrong
    // signature and an internal error both give false.
    const bool verified
        = EVP_DigestVerifyInit(context.get(), nullptr, digest, engine, key.get()) == 1
        && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(data.data()), data.size())
            == 1;
    // The error queue belongs to the thread; entries left here would surface in later OpenSSL
    // calls of the host process.
    ERR_clear_error();
    return verified;
}

std::string QZAuthPKI::certificatePem() const
{
    const X509Ptr certificate = parseCertificate(m_certificate.data(), m_certificate.size(), true);
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!certificate || !bio || PEM_write_bio_X509(bio.get(), certificate.get()) != 1) {
        QZ_THROW_TOKEN("Failed to write certificate to temp file", static_cast<CK_RV>(-1));
    }
    char* text = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &text);
    // The text belongs to the BIO and is copied before the BIO is freed.
    return std::string(text, static_cast<std::size_t>(length));
}

std::string QZAuthPKI::tokenLabel() const
{
    // The stored label is set only by the search over all tokens; a token named in the module
    // arguments is asked for its label here.
    return m_tokenLabel.empty() ? getTokenLabel() : m_tokenLabel;
}

std::string QZAuthPKI::initGostEngine()
{
    if (!isGost(slotType())) {
        return std::string();
    }
    // No exception leaves this method. The logon only logs the error text and goes on, as the
    // digest may still be available by name or through the command.
    try {
        return m_gostEngine.load();
    } catch (...) {
        return "Unexpected exception";
    }
}

bool QZAuthPKI::isAstra16()
{
    return isAstra16In(kAstraVersionFile);
}

bool QZAuthPKI::isAstra16In(const std::string& versionFile)
{
    std::ifstream file(versionFile, std::ios::binary);
    if (!file) {
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The marker may stand anywhere in the file; a file that cannot be opened counts as another
    // system.
    return text.find(kAstra16Marker) != std::string::npos;
}
