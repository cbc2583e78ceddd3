// CryptoBackend on OpenSSL 3: RSA natively, GOST through the GOST engine.
#pragma once

#include "crypto_backend.h"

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
};

} // namespace qzemu
