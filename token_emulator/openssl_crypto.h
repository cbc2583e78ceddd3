// CryptoBackend on OpenSSL 3: RSA natively, GOST through the GOST engine.
#pragma once

#include "crypto_backend.h"

#include <openssl/evp.h>

#include <memory>
#include <unordered_map>

namespace qzemu {

class OpenSslCrypto : public CryptoBackend {
public:
    CK_RV generateRsa(CK_ULONG bits, KeyPairMaterial& out) override;
    CK_RV generateGost(KeyKind kind, const Bytes& paramSet, KeyPairMaterial& out) override;
    CK_RV signatureLength(const Bytes& privateKey, CK_ULONG& length) override;
    CK_RV sign(const Bytes& privateKey, CK_MECHANISM_TYPE mechanism, const Bytes& data, Bytes& signature) override;
    CK_RV makeRequest(const Bytes& privateKey, const Bytes& publicKey, CK_MECHANISM_TYPE mechanism,
                      const NamePairs& subject, Bytes& der) override;
    CK_RV makeCertificate(const Bytes& privateKey, const Bytes& publicKey, CK_MECHANISM_TYPE mechanism,
                          const Bytes& request, const std::string& serial, const NamePairs& issuer, CK_ULONG days,
                          Bytes& der) override;
    CK_RV random(unsigned char* out, size_t length) override;
    void forgetKeys() override;

private:
    struct KeyFree {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    // The private key decoded from its PKCS#8 form, kept by that form: a
    // signing key is decoded once, and an RSA key keeps its blinding.
    EVP_PKEY* privateKey(const Bytes& der);

    std::unordered_map<Bytes, std::unique_ptr<EVP_PKEY, KeyFree>> keys_;
};

} // namespace qzemu
