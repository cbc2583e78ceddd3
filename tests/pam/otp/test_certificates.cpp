/*
 * Makes test certificates by running openssl in a scratch directory, stores a certificate on a
 * token through PKCS#11, and prepares one shared set of TLS files for the process. A failed
 * openssl run, script or token write is thrown as std::runtime_error. What makeCertificate returns
 * can go straight to writeCertificate as long as it is DER, the default form.
 */
#include "test_certificates.h"

#include "fake_otp_server.h"
#include "temp_dir.h"
#include "token_store.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

void check(CK_RV rv, const char* call)
{
    // The return value is printed in decimal: CKR_PIN_INCORRECT, 0xA0, reads as 160.
    if (rv != CKR_OK) {
        throw std::runtime_error(std::string(call) + " failed: " + std::to_string(rv));
    }
}

std::vector<char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

std::vector<char> makeCertificate(const CertificateSpec& spec, bool pem)
{
    const TempDir dir("dv-otp-cert");
    const std::string config = dir.path() + "/req.cnf";
    // The temporary stream closes at the end of this statement, so the config is complete before
    // openssl reads it; the subject itself comes from -subj.
    std::ofstream(config) << "[req]\ndistinguished_name = dn\n[dn]\n";
    std::vector<std::string> argv = { "openssl", "req", "-x509", "-config", config, "-newkey", "ec",
                                      "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                                      "-subj", spec.subject, "-keyout", dir.path() + "/key.pem",
                                      "-outform", pem ? "PEM" : "DER", "-out", dir.path() + "/cert",
                                      "-addext", spec.ca ? "basicConstraints=critical,CA:TRUE"
                                                         : "basicConstraints=critical,CA:FALSE" };
    if (!spec.altName.empty()) {
        argv.insert(argv.end(), { "-addext", "subjectAltName=" + spec.altName });
    }
    if (runCommand(argv).status != 0) {
        throw std::runtime_error("openssl req failed for " + spec.subject);
    }
    return readFile(dir.path() + "/cert");
}

void writeCertificate(CK_SLOT_ID slot, const std::string& pin, const std::vector<char>& der,
                      const std::string& id)
{
    check(C_Initialize(nullptr), "C_Initialize");
    CK_SESSION_HANDLE session = 0;
    // From here on rv carries the first failure past the remaining steps, so the session and the
    // library are closed down before check() throws at the end.
    CK_RV rv = C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session);
    if (rv == CKR_OK) {
        std::string userPin = pin;
        rv = C_Login(session, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(&userPin[0]), userPin.size());
    }
    if (rv == CKR_OK) {
        CK_OBJECT_CLASS certificateClass = CKO_CERTIFICATE;
        CK_CERTIFICATE_TYPE type = CKC_X_509;
        CK_BBOOL yes = CK_TRUE;
        // CK_ATTRIBUTE holds non-const pointers, so the const arguments are copied into locals
        // that live through C_CreateObject.
        std::vector<char> value = der;
        std::string objectId = id;
        CK_ATTRIBUTE attributes[] = {
            { CKA_CLASS, &certificateClass, sizeof(certificateClass) },
            { CKA_TOKEN, &yes, sizeof(yes) },
            { CKA_CERTIFICATE_TYPE, &type, sizeof(type) },
            { CKA_LABEL, &objectId[0], objectId.size() },
            { CKA_VALUE, value.data(), value.size() },
            { CKA_ID, &objectId[0], objectId.size() },
        };
        CK_OBJECT_HANDLE object = 0;
        rv = C_CreateObject(session, attributes, sizeof(attributes) / sizeof(attributes[0]), &object);
    }
    if (session != 0) {
        C_Logout(session);
        C_CloseSession(session);
    }
    C_Finalize(nullptr);
    check(rv, "writing the certificate");
}

const TestTls& TestTls::get()
{
    // Function statics are built once, so a successful script run is not repeated. If the script
    // fails, tls stays unbuilt and the next call tries again in the same directory.
    static TempDir dir("dv-otp-tls");
    static const TestTls tls = [] {
        TestTls made;
        made.dir = dir.path();
        if (runCommand({ DV_MAKE_TEST_TLS, made.dir }).status != 0) {
            throw std::runtime_error("make_test_tls.sh failed");
        }
        return made;
    }();
    return tls;
}
