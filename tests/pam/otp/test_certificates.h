#pragma once

#include <p11-kit/pkcs11.h>

#include <string>
#include <vector>

// A self-signed test certificate in DER, made with the openssl command.
struct CertificateSpec
{
    std::string subject;       // e.g. "/DC=com/DC=example/CN=ivanov"
    std::string altName;       // openssl subjectAltName value, e.g. "URI:ivanov@example.com"; empty: none
    bool ca = false;
};

std::vector<char> makeCertificate(const CertificateSpec& spec, bool pem = false);

// Puts a certificate object on the token in the slot, as the configurator
// writes one; throws std::runtime_error naming a failed call.
void writeCertificate(CK_SLOT_ID slot, const std::string& pin, const std::vector<char>& der,
                      const std::string& id);
