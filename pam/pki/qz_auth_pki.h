#pragma once

#include "base_qz_worker.h"
#include "gost_engine_handle.h"

#include <chrono>
#include <string>
#include <vector>

// The token side of the certificate logon: finds the token holding the
// user's bound certificate, has it sign a random challenge with the key that
// shares the certificate's CKA_ID, and checks the signature with the
// certificate's public key.
class QZAuthPKI : public BaseQZWorker
{
public:
    enum CertFormat { DER = 0, PEM = 1 };

    explicit QZAuthPKI(const pam_handle_t* pamh);

    // The certificate on the selected token, waiting for its hold at most
    // patience (TokenHold).
    bool findCertificate(const std::string& fingerprint, std::chrono::milliseconds patience = TokenHold::kPatience);
    bool findTokenWithCertificate(const std::string& fingerprint);
    // The signing key and the public key that share the certificate's CKA_ID.
    void getKeys();
    std::string signData(const std::string& data) const;
    bool verifySignature(const std::string& data, const std::string& signature) const;
    // Loads the GOST engine for the GOST token kinds; an error text, empty
    // on success or when the kind needs none.
    std::string initGostEngine();
    // The label of the chosen token, as read when it was found.
    std::string tokenLabel() const;

    // count fresh random bytes; throws when the system cannot supply them.
    static std::string randomizer(std::size_t count);

    // The bound certificate file: path, presence, contents, fingerprint.
    // Presence and contents count only for a regular file in a real .eid
    // directory, both owned by the user or root and writable by no one
    // else, and no larger than BoundFileReader::kMaxSize; anything else is no
    // bound certificate, logged without reading it.
    static std::string pathToCertificate(const std::string& user);
    static bool isUserHasCertInHome(const pam_handle_t* pamh, const std::string& user);
    static std::vector<char> readCert(const pam_handle_t* pamh, const std::string& user);
    static std::string certFingerprint(const std::vector<char>& bytes, CertFormat format);
    // The SHA-1 fingerprint of a DER certificate taken over its bytes as
    // they are, without parsing them; equal to certFingerprint for DER.
    static std::string derFingerprint(const std::string& der);

    // Bytes as upper-case hexadecimal.
    static std::string hexText(const std::string& bytes);

    static bool isAstra16();
    // The test of isAstra16 on the version file at the given path.
    static bool isAstra16In(const std::string& versionFile);

    const std::string& certificateId() const { return m_certificateId; }
    CK_OBJECT_HANDLE privateKey() const { return m_privateKey; }

private:
    bool readCertificateObject(CK_OBJECT_HANDLE handle, std::string& id, std::string& value) const;
    const EVP_MD* digestForSlotType() const;
    bool verifyInProcess(const EVP_MD* digest, const std::string& data, const std::string& signature) const;
    std::string certificatePem() const;

    std::vector<CK_OBJECT_HANDLE> m_handles;
    std::string m_certificateId;
    // DER of the certificate found on the token. It is parsed only when the
    // signature is checked, after the GOST engine that decodes GOST keys.
    std::string m_certificate;
    CK_OBJECT_HANDLE m_privateKey = 0;
    CK_OBJECT_HANDLE m_publicKey = 0;
    // The label of the token found by the search over all tokens.
    std::string m_tokenLabel;
    GostEngineHandle m_gostEngine;
};
