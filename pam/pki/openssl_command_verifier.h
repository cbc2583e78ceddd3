#pragma once

#include <security/pam_modules.h>

#include <string>

// Checks a GOST R 34.10-2012 (256-bit) signature with the openssl command,
// for systems whose OpenSSL library offers no such digest to the module.
// Everything happens in a private directory: the certificate, data and
// signature files, and the command's own OpenSSL configuration, which loads
// the GOST engine; the caller's environment (OPENSSL_CONF included) never
// reaches the command, and its verdict is read from a pipe.
class OpenSslCommandVerifier
{
public:
    static const char* const kOpenSsl;
    // Kept for diagnostics when the command does not confirm the signature.
    static const char* const kFailureFile;

    // True for a valid signature. Throws TokenException when the command
    // fails or rejects the signature (leaving the failure file behind).
    // Logs through pamh.
    static bool verify(const pam_handle_t* pamh, const std::string& certificatePem, const std::string& data,
                       const std::string& signature);
};
