/*
 * Checks a signature by running the openssl command twice: the first run extracts the public key
 * from the PEM certificate, the second uses that key to check the signature over the data. Inputs
 * and the key travel between the runs as files in one temporary directory, which must outlive
 * both. The outcome is either true or an exception, so callers do not get false for a rejected
 * signature.
 */
#include "openssl_command_verifier.h"

#include "command_runner.h"
#include "module_exceptions.h"
#include "module_log.h"
#include "private_temp_dir.h"

#include <cerrno>

const char* const OpenSslCommandVerifier::kOpenSsl = "/usr/bin/openssl";
const char* const OpenSslCommandVerifier::kFailureFile = "/tmp/dvVerifyResult.txt";

namespace {

const char kDirPrefix[] = "/tmp/dv-pki-verify.";
const char kVerifiedText[] = "Verified OK";

// The sections form a chain: openssl_conf names openssl_def, whose engines entry leads to
// gost_section, which loads the engine. Making it the default for all algorithms is what lets the
// plain -md_gost12_256 option and a GOST key work without naming an engine on the command line.
const char kConfiguration[] = "openssl_conf = openssl_def\n"
                              "[openssl_def]\n"
                              "engines = engine_section\n"
                              "[engine_section]\n"
                              "gost = gost_section\n"
                              "[gost_section]\n"
                              "engine_id = gost\n"
                              "default_algorithms = ALL\n";

std::string withStatus(const char* text, int status)
{
    return std::string(text) + std::to_string(status);
}

} // namespace

bool OpenSslCommandVerifier::verify(const pam_handle_t* pamh, const std::string& certificatePem, const std::string& data,
                                    const std::string& signature)
{
    // Declared first so that it is destroyed last; the directory and its files also go when a
    // later step throws.
    const PrivateTempDir dir(kDirPrefix);
    const std::string config = dir.writeFile("openssl.cnf", kConfiguration, "Failed to write OpenSSL configuration");
    const std::vector<std::string> environment = { "OPENSSL_CONF=" + config, "PATH=/usr/bin:/bin", "LC_ALL=C" };

    const std::string certPath = dir.writeFile("dvCert.pem", certificatePem, "Failed to write certificate to temp file");
    // dgst -verify takes a public key file, not a certificate, so the key is extracted first and
    // the command's output becomes dvPubKey.pem.
    const CommandOutcome pubKey
        = runCommand(kOpenSsl, { "x509", "-inform", "pem", "-in", certPath, "-pubkey", "-noout" }, environment, false);
    if (!pubKey.exitedWith(0)) {
        throw TokenException(withStatus("Failed to get public key from certificate, rv: ", pubKey.waitStatus).c_str(),
                             static_cast<CK_RV>(errno), __LINE__);
    }
    const std::string keyPath = dir.writeFile("dvPubKey.pem", pubKey.output, "Failed to write public key");
    const std::string dataPath = dir.writeFile("dvData.dat", data, "Failed to write data");
    const std::string signaturePath = dir.writeFile("dvSignature.dat", signature, "Failed to write signature");

    const CommandOutcome result = runCommand(
        kOpenSsl, { "dgst", "-md_gost12_256", "-verify", keyPath, "-signature", signaturePath, dataPath }, environment,
        true);
    if (result.exitedWith(0)) {
        return true;
    }
    if (result.exitedWith(1) && result.output.find(kVerifiedText) != std::string::npos) {
        return true;
    }
    // Failing to keep the output is only logged; the rejection below is thrown either way.
    if (!writeNewFile(kFailureFile, result.output)) {
        moduleLog(pamh, LOG_WARNING, "Не удалось сохранить результат проверки подписи в %s", kFailureFile);
    }
    throw TokenException(withStatus("Failed to verify certificate, rv: ", result.waitStatus).c_str(),
                         static_cast<CK_RV>(errno), __LINE__);
}
