// The cryptography the emulated tokens perform, behind one interface so the
// token logic does not depend on how keys are made and used.
#pragma once

#include "store_data.h"
#include "token_model.h"

#include <p11-kit/pkcs11.h>

#include <string>
#include <utility>
#include <vector>

namespace qzemu {

using NamePairs = std::vector<std::pair<std::string, std::string>>;

struct KeyPairMaterial {
    Bytes privateKey; // PKCS#8, DER
    Bytes publicKey;  // SubjectPublicKeyInfo, DER
    std::vector<StoredAttribute> publicAttributes;  // modulus and exponent, or the GOST CKA_VALUE
    std::vector<StoredAttribute> privateAttributes; // what a private key shows of itself
};

class CryptoBackend {
public:
    virtual ~CryptoBackend() = default;

    virtual CK_RV generateRsa(CK_ULONG bits, KeyPairMaterial& out) = 0;
    // paramSet: DER object identifier of CKA_GOSTR3410_PARAMS.
    virtual CK_RV generateGost(KeyKind kind, const Bytes& paramSet, KeyPairMaterial& out) = 0;

    // Signature length the key gives with the mechanism.
    virtual CK_RV signatureLength(const Bytes& privateKey, CK_ULONG& length) = 0;
    virtual CK_RV sign(const Bytes& privateKey, CK_MECHANISM_TYPE mechanism, const Bytes& data, Bytes& signature) = 0;

    virtual CK_RV makeRequest(const Bytes& privateKey, const Bytes& publicKey, CK_MECHANISM_TYPE mechanism,
                              const NamePairs& subject, Bytes& der) = 0;
    virtual CK_RV makeCertificate(const Bytes& privateKey, const Bytes& publicKey, CK_MECHANISM_TYPE mechanism,
                                  const Bytes& request, const std::string& serial, const NamePairs& issuer,
                                  CK_ULONG days, Bytes& der) = 0;

    virtual CK_RV random(unsigned char* out, size_t length) = 0;

    // Drops what the backend keeps of keys it used (a forked child starts
    // without the parent's).
    virtual void forgetKeys() = 0;
};

} // namespace qzemu
