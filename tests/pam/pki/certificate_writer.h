#pragma once

#include <qz_pkcs11_ext.h>

#include <string>

// Test-only maker of signing identities on a token through the token
// library, with the layout the configurator writes: a key pair of the
// token's kind, a certificate made from a request and signed on the token by
// the pair's own key, and the certificate object, all three sharing CKA_ID.
// Each call initialises and finalises the library around one logged-in
// session, as a separate process would.
class CertificateWriter
{
public:
    CertificateWriter(CK_SLOT_ID slot, std::string pin, std::string model);

    // A new identity; the certificate's DER.
    std::string makeIdentity(const std::string& id, const std::string& commonName) const;
    // Puts a certificate object with this id on the token (keys untouched).
    void importCertificate(const std::string& id, const std::string& der) const;
    // Destroys the token's key pair of this id and makes a new one under
    // the same id; the certificate object stays.
    void replaceKeys(const std::string& id) const;
    // Destroys every object with this id.
    void destroyObjects(const std::string& id) const;
    // The data signed on the token with the private key of this id by the
    // mechanism the token's kind signs with.
    std::string sign(const std::string& id, const std::string& data) const;

    CK_MECHANISM_TYPE signMechanism() const;

private:
    CK_SLOT_ID m_slot;
    std::string m_pin;
    std::string m_model;
};

// The certificate in PEM.
std::string pemOf(const std::string& der);
