// Key pairs, signatures, requests and certificates made on emulated tokens,
// checked with OpenSSL.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "emulator_fixture.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/engine.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

// Makes keys on emulated tokens through PKCS#11 and the vendor calls createCSREx, genCertEx and
// freeBuffer, and lets OpenSSL judge the results. A test first calls start(), which adds a token
// of some model, opens a session and logs in; generate, sign and certificate then work on that
// session. RSA public keys are rebuilt from token attributes, while a GOST key is taken from the
// certificate the token issued and used with a digest of the gost engine. Refused key templates
// and GOST signatures run as parameterized suites on the same fixture.
struct KeyPair {
    CK_OBJECT_HANDLE publicKey = 0;
    CK_OBJECT_HANDLE privateKey = 0;
};

// These go into key templates as raw bytes. Each is built with an explicit length, so the
// constructor does not depend on a terminator.
const std::string kGostParams("\x06\x07\x2a\x85\x03\x02\x02\x23\x01", 9);
const std::string kHash2012("\x06\x08\x2a\x85\x03\x07\x01\x01\x02\x02", 10);
const std::string kHash94("\x06\x07\x2a\x85\x03\x02\x02\x1e\x01", 9);

// Loads the engine once, on first use, and keeps it for the rest of the process. Returns null when
// OpenSSL cannot find it, so a caller has to check before using it.
ENGINE* gostEngine()
{
    static ENGINE* engine = [] {
        ENGINE* e = ENGINE_by_id("gost");
        // Making the engine the default for these methods lets ordinary EVP and X509 calls handle
        // GOST keys without being passed the engine.
        if (e && ENGINE_init(e))
            ENGINE_set_default(e, ENGINE_METHOD_PKEY_METHS | ENGINE_METHOD_PKEY_ASN1_METHS | ENGINE_METHOD_DIGESTS);
        return e;
    }();
    return engine;
}

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

// Compares with 1 because OpenSSL answers 0 for a mismatch and may answer a negative number for an
// error; both count as not verified. The context is made per call, so checks do not affect one
// another.
bool verify(EVP_PKEY* key, const EVP_MD* md, const std::string& data, const std::string& signature)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    return EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, key) == 1
           && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                               reinterpret_cast<const unsigned char*>(data.data()), data.size())
                  == 1;
}

class CryptoTest : public EmulatorTest {
protected:
    // Has to come before the other helpers, which use the slot and session set here. The model
    // decides which mechanisms the token offers, so tests choose it by the keys they need.
    void start(const std::string& model)
    {
        slot = store->addToken({"--model", model, "--total-memory", "1000000"});
        session = open(slot);
        // The private keys made later have CKA_PRIVATE set, so the user must be logged in to
        // create and use them.
        login(session, CKU_USER, kUserPin);
    }

    // The key pair as the configurator asks for it for the token kind.
    KeyPair generate(bool gost, const std::string& hashParams = "")
    {
        // CKA_EXTRACTABLE is left out here, and a test checks the value the token gives it.
        std::vector<Attr> priv = {Attr::ulong(CKA_CLASS, CKO_PRIVATE_KEY), Attr::flag(CKA_TOKEN, true),
                                  Attr::text(CKA_ID, "cert-1"), Attr::text(CKA_LABEL, "Ivanov"),
                                  Attr::flag(CKA_PRIVATE, true), Attr::flag(CKA_SIGN, true),
                                  Attr::flag(CKA_SENSITIVE, true)};
        std::vector<Attr> pub = {Attr::ulong(CKA_CLASS, CKO_PUBLIC_KEY), Attr::flag(CKA_TOKEN, true),
                                 Attr::text(CKA_ID, "cert-1"), Attr::text(CKA_LABEL, "Ivanov"),
                                 Attr::flag(CKA_PRIVATE, false), Attr::flag(CKA_VERIFY, true)};
        // The GOST key parameters go into both templates, the hash parameters into the public one
        // alone. For RSA hashParams is ignored.
        if (gost) {
            priv.push_back(Attr::text(CKA_GOSTR3410_PARAMS, kGostParams));
            pub.push_back(Attr::text(CKA_GOSTR3410_PARAMS, kGostParams));
            pub.push_back(Attr::text(CKA_GOSTR3411_PARAMS, hashParams));
        } else {
            // RSA gets a size and an exponent instead. The exponent needs its length of 3 because
            // of the zero byte in the middle.
            pub.push_back(Attr::ulong(CKA_MODULUS_BITS, 2048));
            pub.push_back(Attr::text(CKA_PUBLIC_EXPONENT, std::string("\x01\x00\x01", 3)));
        }
        CK_MECHANISM mechanism{gost ? CKM_GOSTR3410_KEY_PAIR_GEN : CKM_RSA_PKCS_KEY_PAIR_GEN, nullptr, 0};
        std::vector<CK_ATTRIBUTE> rawPub = rawTemplate(pub), rawPriv = rawTemplate(priv);
        KeyPair pair;
        // A refusal is recorded without ending the test, since this function returns a value; the
        // handles then normally remain 0.
        EXPECT_EQ(p11()->C_GenerateKeyPair(session, &mechanism, rawPub.data(), rawPub.size(), rawPriv.data(),
                                           rawPriv.size(), &pair.publicKey, &pair.privateKey),
                  CKR_OK);
        return pair;
    }

    // Signs in two calls: a null buffer asks for the length and leaves the operation active, the
    // second call delivers the signature and ends it. A 2048-bit RSA key yields 256 bytes, the
    // GOST keys here 64.
    std::string sign(CK_MECHANISM_TYPE type, CK_OBJECT_HANDLE key, const std::string& data)
    {
        CK_MECHANISM mechanism{type, nullptr, 0};
        EXPECT_EQ(p11()->C_SignInit(session, &mechanism, key), CKR_OK);
        CK_ULONG length = 0;
        // C_Sign takes a pointer to non-const bytes, so it works on a copy of the caller's data.
        std::string copy = data;
        auto in = reinterpret_cast<CK_BYTE_PTR>(copy.data());
        EXPECT_EQ(p11()->C_Sign(session, in, copy.size(), nullptr, &length), CKR_OK);
        std::string signature(length, '\0');
        EXPECT_EQ(p11()->C_Sign(session, in, copy.size(), reinterpret_cast<CK_BYTE_PTR>(signature.data()), &length),
                  CKR_OK);
        // The length query may answer with an upper bound, so the string is cut to what was really
        // written.
        signature.resize(length);
        return signature;
    }

    // Gives OpenSSL the key from the modulus and exponent read off the token, so a wrong attribute
    // makes the verification fail as well.
    PKey rsaPublicKey(CK_OBJECT_HANDLE key)
    {
        const std::string n = attribute(session, key, CKA_MODULUS);
        const std::string e = attribute(session, key, CKA_PUBLIC_EXPONENT);
        std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(),
                                                                            OSSL_PARAM_BLD_free);
        BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(n.data()), n.size(), nullptr);
        BIGNUM* be = BN_bin2bn(reinterpret_cast<const unsigned char*>(e.data()), e.size(), nullptr);
        OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, bn);
        OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, be);
        // bn and be have to live up to this call, because the builder holds pointers to them until
        // it makes the parameters.
        OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld.get());
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
        EVP_PKEY* key_ = nullptr;
        EVP_PKEY_fromdata_init(ctx);
        EVP_PKEY_fromdata(ctx, &key_, EVP_PKEY_PUBLIC_KEY, params);
        EVP_PKEY_CTX_free(ctx);
        OSSL_PARAM_free(params);
        BN_free(bn);
        BN_free(be);
        // If OpenSSL rejects the numbers, key_ is still null and the result is empty; the caller
        // asserts on it.
        return PKey(key_, EVP_PKEY_free);
    }

    // createCSREx, then genCertEx, each buffer released; the DER certificate.
    std::string certificate(const KeyPair& pair, CK_MECHANISM_TYPE type, const char* serialNumber)
    {
        // The vendor functions are looked up by name in the loaded module; decltype takes the
        // pointer type from the header's declaration, so the arguments are checked by the
        // compiler.
        auto csr = module().vendor<decltype(&createCSREx)>("createCSREx");
        auto gen = module().vendor<decltype(&genCertEx)>("genCertEx");
        auto release = module().vendor<decltype(&freeBuffer)>("freeBuffer");
        // Names and values alternate, and the call is given the number of strings, not of pairs: 7
        // pairs make 14 here, 6 make 12 for the issuer.
        const char* subject[] = {"CN", "Иванов И.И.", "C", "RU", "ST", "Moscow", "L", "Moscow",
                                 "O", "Org", "OU", "IT", "emailAddress", "ivanov@example.com"};
        const char* issuer[] = {"CN", "Local CA", "C", "RU", "ST", "Moscow", "L", "Moscow", "O", "Org", "OU", "IT"};
        CK_MECHANISM mechanism{type, nullptr, 0};
        CK_BYTE_PTR request = nullptr;
        CK_ULONG requestLength = 0;
        EXPECT_EQ(csr(session, pair.publicKey, subject, 14, &request, &requestLength, pair.privateKey, nullptr, 0,
                      nullptr, 0, &mechanism),
                  CKR_OK);
        // Copied before the release, because the buffer belongs to the module and genCertEx still
        // needs the request.
        const std::string req(reinterpret_cast<char*>(request), requestLength);
        EXPECT_EQ(release(request), CKR_OK);
        EXPECT_EQ(release(request), CKR_ARGUMENTS_BAD); // a second release is refused
        CK_BYTE_PTR cert = nullptr;
        CK_ULONG certLength = 0;
        // The 30 is the validity in days, which a test below measures. The same mechanism signs
        // the request and the certificate.
        EXPECT_EQ(gen(session, reinterpret_cast<const CK_BYTE*>(req.data()), req.size(), pair.privateKey,
                      pair.publicKey, serialNumber, issuer, 12, 30, &cert, &certLength, &mechanism),
                  CKR_OK);
        const std::string der(reinterpret_cast<char*>(cert), certLength);
        EXPECT_EQ(release(cert), CKR_OK);
        return der;
    }

    CK_SLOT_ID slot = 0;
    CK_SESSION_HANDLE session = 0;
};

// d2i_X509 moves the pointer it is given, so it gets a local one. Bytes that do not parse give an
// empty Cert, which callers assert on.
Cert parse(const std::string& der)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    return Cert(d2i_X509(nullptr, &p, der.size()), X509_free);
}

// The buffer starts zeroed, so a missing entry comes back as an empty string. The stored bytes are
// copied unconverted, so a UTF-8 name can be compared with a literal.
std::string nameEntry(X509_NAME* name, int nid)
{
    char text[256] = {};
    X509_NAME_get_text_by_NID(name, nid, text, sizeof text);
    return text;
}

TEST_F(CryptoTest, RsaKeysArePrivateSensitiveAndSignVerifiably)
{
    start("Orvane Lumen");
    const KeyPair pair = generate(false);
    EXPECT_EQ(attribute(session, pair.privateKey, CKA_ID), "cert-1");
    // 2048 bits divided by 8.
    EXPECT_EQ(attribute(session, pair.publicKey, CKA_MODULUS).size(), 256u);
    CK_ATTRIBUTE secret{CKA_PRIVATE_EXPONENT, nullptr, 0};
    EXPECT_EQ(p11()->C_GetAttributeValue(session, pair.privateKey, &secret, 1), CKR_ATTRIBUTE_SENSITIVE);
    EXPECT_EQ(attribute(session, pair.privateKey, CKA_EXTRACTABLE), std::string(1, '\0'));
    // CKA_SENSITIVE may be switched on but not off again, so setting it to false must be refused
    // even for the logged-in user.
    CK_BBOOL no = CK_FALSE;
    CK_ATTRIBUTE clear{CKA_SENSITIVE, &no, 1};
    EXPECT_EQ(p11()->C_SetAttributeValue(session, pair.privateKey, &clear, 1), CKR_ATTRIBUTE_READ_ONLY);

    PKey key = rsaPublicKey(pair.publicKey);
    ASSERT_TRUE(key);
    const std::string data(32, 'r');
    EXPECT_TRUE(verify(key.get(), EVP_sha256(), data, sign(CKM_SHA256_RSA_PKCS, pair.privateKey, data)));
    EXPECT_TRUE(verify(key.get(), EVP_sha1(), data, sign(CKM_SHA1_RSA_PKCS, pair.privateKey, data)));
    // The signature covers 32 bytes and is checked against 33. Without this case a check that
    // accepts everything would pass the two lines above.
    EXPECT_FALSE(verify(key.get(), EVP_sha256(), data + "x", sign(CKM_SHA256_RSA_PKCS, pair.privateKey, data)));

    ASSERT_EQ(p11()->C_Logout(session), CKR_OK);
    // Both halves carry "cert-1", so the list would hold two handles if the private key were still
    // visible.
    EXPECT_EQ(find(session, {Attr::text(CKA_ID, "cert-1")}), std::vector<CK_OBJECT_HANDLE>{pair.publicKey});
}

// The order of the steps counts: refused inits must leave nothing active, and an accepted one must
// block the next.
TEST_F(CryptoTest, SignRefusesWrongKeysMechanismsAndState)
{
    start("PRO");
    const KeyPair pair = generate(false);
    CK_MECHANISM gost{CKM_QZ_GOSTR3410_12_256_WITH_GOSTR3411_12_256, nullptr, 0};
    EXPECT_EQ(p11()->C_SignInit(session, &gost, pair.privateKey), CKR_MECHANISM_INVALID);
    CK_MECHANISM sha256{CKM_SHA256_RSA_PKCS, nullptr, 0};
    EXPECT_EQ(p11()->C_SignInit(session, &sha256, pair.publicKey), CKR_KEY_HANDLE_INVALID);
    CK_BYTE data[4] = {1, 2, 3, 4};
    CK_ULONG length = 0;
    // Both C_SignInit calls above were refused, so no operation may exist here. A null buffer
    // would otherwise be answered with a length and CKR_OK.
    EXPECT_EQ(p11()->C_Sign(session, data, 4, nullptr, &length), CKR_OPERATION_NOT_INITIALIZED);
    ASSERT_EQ(p11()->C_SignInit(session, &sha256, pair.privateKey), CKR_OK);
    EXPECT_EQ(p11()->C_SignInit(session, &sha256, pair.privateKey), CKR_OPERATION_ACTIVE);
    CK_BYTE small[8];
    length = sizeof small;
    // 8 bytes cannot hold the signature; the module reports the 256 it needs and keeps the
    // operation open for another try.
    EXPECT_EQ(p11()->C_Sign(session, data, 4, small, &length), CKR_BUFFER_TOO_SMALL);
    EXPECT_EQ(length, 256u);
    ASSERT_EQ(p11()->C_Logout(session), CKR_OK);
    // The short buffer did not end the signing operation, yet the code expected after logout is
    // the key's and not CKR_OPERATION_ACTIVE.
    EXPECT_EQ(p11()->C_SignInit(session, &sha256, pair.privateKey), CKR_KEY_HANDLE_INVALID);
}

// One change to an otherwise acceptable key request, and the code it must be refused with.
struct KeyRequest {
    const char* name;
    CK_ATTRIBUTE_TYPE type;
    // Raw attribute bytes, so that a case can also give a value of the wrong size.
    std::string value;
    bool onPrivate;
    CK_RV expected;
};

// CryptoTest is already a googletest fixture, so WithParamInterface is enough to add GetParam.
class KeyRequestTest : public CryptoTest, public ::testing::WithParamInterface<KeyRequest> {};

TEST_P(KeyRequestTest, IsRefused)
{
    const KeyRequest& c = GetParam();
    start("Orvane Lumen");
    // The starting point is meant to be acceptable, so the refusal can be put down to the one
    // attribute the case changes.
    std::vector<Attr> pub = {Attr::flag(CKA_TOKEN, true), Attr::ulong(CKA_MODULUS_BITS, 2048)};
    std::vector<Attr> priv = {Attr::flag(CKA_TOKEN, true)};
    std::vector<Attr>& target = c.onPrivate ? priv : pub;
    bool replaced = false;
    // An attribute already in the template is overwritten and a new one appended, so a type does
    // not appear twice. ModulusTooSmall replaces the 2048, while ModulusGiven adds CKA_MODULUS.
    for (Attr& a : target) {
        if (a.type == c.type) {
            a.value = c.value;
            replaced = true;
        }
    }
    if (!replaced)
        target.push_back({c.type, c.value});
    std::vector<CK_ATTRIBUTE> rawPub = rawTemplate(pub), rawPriv = rawTemplate(priv);
    CK_MECHANISM mechanism{CKM_RSA_PKCS_KEY_PAIR_GEN, nullptr, 0};
    CK_OBJECT_HANDLE a = 0, b = 0;
    EXPECT_EQ(p11()->C_GenerateKeyPair(session, &mechanism, rawPub.data(), rawPub.size(), rawPriv.data(),
                                       rawPriv.size(), &a, &b),
              c.expected);
    // An empty template matches every object the session can see, and the user is logged in, so a
    // half-made pair of either kind would show up.
    EXPECT_TRUE(find(session, {}).empty());
}

// Sizes are written as the bytes of a little-endian 64-bit CK_ULONG: 00 02 is 0x0200 = 512, and 00
// 10 is 0x1000 = 4096. ModulusBitsAsInt holds the acceptable 2048 in 4 bytes instead of 8, so its
// length alone must cause the refusal.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyRequestTest,
    ::testing::Values(
        KeyRequest{"ModulusTooSmall", CKA_MODULUS_BITS, std::string("\x00\x02\0\0\0\0\0\0", 8), false,
                   CKR_KEY_SIZE_RANGE},
        KeyRequest{"ModulusTooLarge", CKA_MODULUS_BITS, std::string("\x00\x10\0\0\0\0\0\0", 8), false,
                   CKR_KEY_SIZE_RANGE},
        KeyRequest{"ModulusBitsAsInt", CKA_MODULUS_BITS, std::string("\x00\x08\0\0", 4), false,
                   CKR_ATTRIBUTE_VALUE_INVALID},
        KeyRequest{"ExtractablePrivateKey", CKA_EXTRACTABLE, std::string(1, '\1'), true, CKR_TEMPLATE_INCONSISTENT},
        KeyRequest{"PublicPrivateKey", CKA_PRIVATE, std::string(1, '\0'), true, CKR_TEMPLATE_INCONSISTENT},
        KeyRequest{"ModulusGiven", CKA_MODULUS, std::string(256, '\1'), false, CKR_ATTRIBUTE_READ_ONLY},
        KeyRequest{"SessionPrivateHalf", CKA_TOKEN, std::string(1, '\0'), true, CKR_TEMPLATE_INCONSISTENT}),
    [](const ::testing::TestParamInfo<KeyRequest>& info) { return std::string(info.param.name); });

// The template names no modulus size, so the mechanism has to be refused before the template is
// examined. One template serves both halves for the same reason.
TEST_F(CryptoTest, StorageTokensMakeNoKeys)
{
    start("Orvane DS");
    std::vector<Attr> pub = {Attr::flag(CKA_TOKEN, true)};
    std::vector<CK_ATTRIBUTE> raw = rawTemplate(pub);
    CK_MECHANISM mechanism{CKM_RSA_PKCS_KEY_PAIR_GEN, nullptr, 0};
    CK_OBJECT_HANDLE a = 0, b = 0;
    EXPECT_EQ(p11()->C_GenerateKeyPair(session, &mechanism, raw.data(), raw.size(), raw.data(), raw.size(), &a, &b),
              CKR_MECHANISM_INVALID);
}

// The fields of a case belong together: the hash parameters, the mechanism and the digest must
// describe the same hash, or the engine's check would fail on a good signature.
struct GostCase {
    const char* model;
    std::string hashParams;
    CK_MECHANISM_TYPE mechanism;
    // An OpenSSL NID, used to fetch the digest from the engine.
    int digest;
};

class GostTest : public CryptoTest, public ::testing::WithParamInterface<GostCase> {};

// The signature is made before the certificate, but its key is read from the certificate. A pass
// therefore also shows that the certificate carries the public half of the signing key.
TEST_P(GostTest, SignaturesVerifyWithTheGostEngine)
{
    const GostCase& c = GetParam();
    ASSERT_NE(gostEngine(), nullptr);
    start(c.model);
    const KeyPair pair = generate(true, c.hashParams);
    // A 256-bit GOST public key is two coordinates of 32 bytes; the signature is likewise two
    // numbers of 32 bytes.
    EXPECT_EQ(attribute(session, pair.publicKey, CKA_VALUE).size(), 64u);
    const std::string data(32, 'g');
    const std::string signature = sign(c.mechanism, pair.privateKey, data);
    ASSERT_EQ(signature.size(), 64u);

    // The serial has 30 digits, more than a 64-bit integer can hold, which is why it travels as
    // decimal text.
    const std::string der = certificate(pair, c.mechanism, "123456789012345678901234567890");
    Cert cert = parse(der);
    ASSERT_TRUE(cert);
    EVP_PKEY* key = X509_get0_pubkey(cert.get());
    // Fetched from the engine by NID; a null result would mean that the engine lacks this digest.
    const EVP_MD* md = ENGINE_get_digest(gostEngine(), c.digest);
    ASSERT_NE(md, nullptr);
    EXPECT_TRUE(verify(key, md, data, signature));
    EXPECT_FALSE(verify(key, md, data + "x", signature));
    EXPECT_EQ(X509_verify(cert.get(), key), 1); // signed by the token key itself
}

INSTANTIATE_TEST_SUITE_P(Gost, GostTest,
                         ::testing::Values(GostCase{"Orvane GOST 2.0", kHash2012,
                                                    CKM_QZ_GOSTR3410_12_256_WITH_GOSTR3411_12_256,
                                                    NID_id_GostR3411_2012_256},
                                           GostCase{"Stellon GOST", kHash94, CKM_GOSTR3410_WITH_GOSTR3411,
                                                    NID_id_GostR3411_94}));

TEST_F(CryptoTest, CertificateCarriesRequestSubjectIssuerSerialAndUsage)
{
    start("Orvane Lumen");
    const KeyPair pair = generate(false);
    // 29 digits, again beyond 64 bits, so a serial squeezed through an integer type would come out
    // different.
    const char* serial = "98765432109876543210987654321";
    Cert cert = parse(certificate(pair, CKM_SHA256_RSA_PKCS, serial));
    ASSERT_TRUE(cert);
    // Counted from zero, so 2 is X.509 v3, the version that permits the key usage extension
    // checked below.
    EXPECT_EQ(X509_get_version(cert.get()), 2);
    EXPECT_EQ(nameEntry(X509_get_subject_name(cert.get()), NID_commonName), "Иванов И.И.");
    EXPECT_EQ(nameEntry(X509_get_subject_name(cert.get()), NID_pkcs9_emailAddress), "ivanov@example.com");
    EXPECT_EQ(nameEntry(X509_get_issuer_name(cert.get()), NID_commonName), "Local CA");
    // The serial is turned back into decimal for the comparison. Both the number and the text are
    // allocated by OpenSSL and freed here.
    BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert.get()), nullptr);
    char* decimal = BN_bn2dec(bn);
    EXPECT_STREQ(decimal, serial);
    OPENSSL_free(decimal);
    BN_free(bn);
    // 0 means that the certificate cannot act as a certificate authority.
    EXPECT_EQ(X509_check_ca(cert.get()), 0);
    // Compared for equality, so a further usage bit would fail the test.
    EXPECT_EQ(X509_get_key_usage(cert.get()), static_cast<uint32_t>(KU_DIGITAL_SIGNATURE));
    EXPECT_EQ(X509_get_signature_nid(cert.get()), NID_sha256WithRSAEncryption);
    // The issuer is named "Local CA", yet the token signed with the subject's own key, so the
    // certificate verifies against the key it carries.
    EXPECT_EQ(X509_verify(cert.get(), X509_get0_pubkey(cert.get())), 1);
    int days = 0, seconds = 0;
    ASSERT_EQ(ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(cert.get()), X509_get0_notAfter(cert.get())), 1);
    EXPECT_EQ(days, 30);

    // The certificate goes onto the token with the configurator's template.
    const std::vector<Attr> object = {Attr::ulong(CKA_CLASS, CKO_CERTIFICATE), Attr::flag(CKA_TOKEN, true),
                                      Attr::ulong(CKA_CERTIFICATE_TYPE, CKC_X_509), Attr::text(CKA_LABEL, "Ivanov"),
                                      Attr::text(CKA_VALUE, certificate(pair, CKM_SHA256_RSA_PKCS, "1")),
                                      Attr::text(CKA_SUBJECT, "Иванов И.И."), Attr::text(CKA_ID, "cert-1"),
                                      Attr::text(CKA_ISSUER, "Local CA")};
    // The stored certificate is a second one with serial "1". Its template has no CKA_PRIVATE, and
    // it must still be found after logout.
    const CK_OBJECT_HANDLE stored = create(session, object);
    ASSERT_EQ(p11()->C_Logout(session), CKR_OK);
    EXPECT_EQ(find(session, {Attr::ulong(CKA_CLASS, CKO_CERTIFICATE), Attr::ulong(CKA_CERTIFICATE_TYPE, CKC_X_509),
                             Attr::flag(CKA_TOKEN, true)}),
              std::vector<CK_OBJECT_HANDLE>{stored});
}

TEST_F(CryptoTest, RequestAndCertificateArgumentsAreChecked)
{
    start("Orvane Lumen");
    const KeyPair pair = generate(false);
    auto csr = module().vendor<decltype(&createCSREx)>("createCSREx");
    auto gen = module().vendor<decltype(&genCertEx)>("genCertEx");
    auto release = module().vendor<decltype(&freeBuffer)>("freeBuffer");
    CK_MECHANISM mechanism{CKM_SHA256_RSA_PKCS, nullptr, 0};
    CK_BYTE_PTR out = nullptr;
    CK_ULONG length = 0;
    // A name without a value: the count must be even.
    const char* odd[] = {"CN"};
    EXPECT_EQ(csr(session, pair.publicKey, odd, 1, &out, &length, pair.privateKey, nullptr, 0, nullptr, 0,
                  &mechanism),
              CKR_ARGUMENTS_BAD);
    // A country is a code of two letters, so one letter is refused although the pair is complete.
    const char* country[] = {"C", "R"};
    EXPECT_EQ(csr(session, pair.publicKey, country, 2, &out, &length, pair.privateKey, nullptr, 0, nullptr, 0,
                  &mechanism),
              CKR_ARGUMENTS_BAD);
    const char* cn[] = {"CN", "x"};
    // The two handles are swapped, so each is valid but of the wrong kind for its place.
    EXPECT_EQ(csr(session, pair.privateKey, cn, 2, &out, &length, pair.publicKey, nullptr, 0, nullptr, 0,
                  &mechanism),
              CKR_KEY_HANDLE_INVALID);
    // This request is a good one, so the refusals that follow come from the argument each call
    // spoils. Its buffer stays held until the releases at the end.
    ASSERT_EQ(csr(session, pair.publicKey, cn, 2, &out, &length, pair.privateKey, nullptr, 0, nullptr, 0,
                  &mechanism),
              CKR_OK);
    CK_BYTE_PTR cert = nullptr;
    CK_ULONG certLength = 0;
    // Zero, a negative number, a letter among the digits and an empty text: a serial has to be a
    // positive decimal number. The streamed value names the failing case.
    for (const char* serial : {"0", "-5", "12a", ""})
        EXPECT_EQ(gen(session, out, length, pair.privateKey, pair.publicKey, serial, cn, 2, 10, &cert, &certLength,
                      &mechanism),
                  CKR_ARGUMENTS_BAD)
            << serial;
    EXPECT_EQ(gen(session, out, length, pair.privateKey, pair.publicKey, "7", cn, 2, 0, &cert, &certLength,
                  &mechanism),
              CKR_ARGUMENTS_BAD);
    // CK_ULONG is unsigned, so -3 wraps to a huge number of days, which must be refused like the
    // zero above.
    EXPECT_EQ(gen(session, out, length, pair.privateKey, pair.publicKey, "7", cn, 2, static_cast<CK_ULONG>(-3),
                  &cert, &certLength, &mechanism),
              CKR_ARGUMENTS_BAD);
    // The length matches the array, so the refusal has to come from the content, which is no
    // certificate request.
    CK_BYTE garbage[4] = {0x30, 0x02, 0x01, 0x00};
    EXPECT_EQ(gen(session, garbage, 4, pair.privateKey, pair.publicKey, "7", cn, 2, 10, &cert, &certLength,
                  &mechanism),
              CKR_ARGUMENTS_BAD);
    // An armed fault strikes the release once and leaves the buffer held.
    store->ctl({"add-fault", "--function", "freeBuffer", "--rv", "0x30", "--times", "1"});
    // The code 0x30 given to the fault is CKR_DEVICE_ERROR.
    EXPECT_EQ(release(out), CKR_DEVICE_ERROR);
    // Success shows that the buffer was still held; a buffer already released gives
    // CKR_ARGUMENTS_BAD, as certificate() checks.
    EXPECT_EQ(release(out), CKR_OK);
    // The address of a local variable was not handed out by the module, so freeBuffer must
    // recognise its own buffers and not free whatever it is given. Unlike free(), it refuses null
    // too.
    CK_BYTE unknown = 0;
    EXPECT_EQ(release(&unknown), CKR_ARGUMENTS_BAD);
    EXPECT_EQ(release(nullptr), CKR_ARGUMENTS_BAD);
}

} // namespace
