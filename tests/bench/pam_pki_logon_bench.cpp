// One certificate logon through libpam in process against the stand-in token
// library (pam_start .. pam_authenticate .. pam_end, the PIN answered through
// the conversation), beside the bare cost of the same token work done
// directly: initialise, find the certificate and key, log in, sign a
// challenge, verify the signature with the certificate, finalise. The ratio
// of the two is the module's overhead, printed at the end of the run.
// Argument 0: RSA with SHA-256, 1: GOST R 34.10-2012.
//
// libpam loads the module with dlopen in every transaction and unloads it in
// pam_end. A third figure holds the module loaded for the whole run, so
// libpam's dlopen only counts a reference: the difference to the first
// figure is the cost of that per-transaction load and unload, which the
// module cannot avoid.
//
// The bound certificate file lives under /home, so this runs inside the
// sandbox: tests/sandbox/dv-sandbox -- <build>/tests/bench/pam_pki_logon_bench

#include "certificate_writer.h"
#include "pam_syslog_capture.h"
#include "pam_transaction.h"
#include "sandbox_guard.h"
#include "scripted_conversation.h"
#include "token_store.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <openssl/engine.h>
#include <openssl/x509.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char kPin[] = "12345678";
const char kService[] = "dv-bench";
const char kUser[] = "dv-bench-user";
const char kId[] = "bench-cert";

const char* modelOf(int64_t kind)
{
    return kind == 0 ? "Orvane Lumen" : "Orvane GOST 2.0";
}

void check(CK_RV rv, const char* call)
{
    if (rv != CKR_OK) {
        throw std::runtime_error(std::string(call) + " failed: " + std::to_string(rv));
    }
}

// A token with one identity bound to the user, and a service naming only
// the module.
struct LogonSetup
{
    explicit LogonSetup(const std::string& model)
        : model(model)
    {
        const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", model, "Bench", kPin });
        certificate = CertificateWriter(slot, kPin, model).makeIdentity(kId, "Bench user");
        runCommand({ "mkdir", "-p", std::string("/home/") + kUser + "/.eid" });
        std::ofstream(std::string("/home/") + kUser + "/.eid/authorized_certificates") << pemOf(certificate);
        dir.write(kService, { std::string("auth required ") + DV_PAM_PKI_MODULE });
    }

    void logon() const
    {
        ScriptedConversation conversation;
        conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
        PamTransaction pam(dir, kService, kUser, conversation);
        if (pam.authenticate() != PAM_SUCCESS) {
            throw std::runtime_error("the benchmark logon failed");
        }
    }

    std::string model;
    std::string certificate;
    TokenStore tokens;
    PamServiceDir dir;
};

std::vector<CK_OBJECT_HANDLE> find(CK_SESSION_HANDLE session, std::vector<CK_ATTRIBUTE> search)
{
    check(C_FindObjectsInit(session, search.data(), search.size()), "C_FindObjectsInit");
    std::vector<CK_OBJECT_HANDLE> handles(16);
    CK_ULONG found = 0;
    check(C_FindObjects(session, handles.data(), handles.size(), &found), "C_FindObjects");
    check(C_FindObjectsFinal(session), "C_FindObjectsFinal");
    handles.resize(found);
    return handles;
}

// The token work of one logon, without PAM and without the module.
void bareTokenWork(const std::string& model)
{
    check(C_Initialize(nullptr), "C_Initialize");
    CK_SLOT_ID slot = 0;
    CK_ULONG count = 1;
    check(C_GetSlotList(CK_TRUE, &slot, &count), "C_GetSlotList");
    CK_SESSION_HANDLE session = 0;
    check(C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session), "C_OpenSession");

    CK_OBJECT_CLASS certificateClass = CKO_CERTIFICATE;
    CK_BBOOL yes = CK_TRUE;
    const std::vector<CK_OBJECT_HANDLE> certificates
        = find(session, { { CKA_CLASS, &certificateClass, sizeof(certificateClass) }, { CKA_TOKEN, &yes, sizeof(yes) } });
    std::string id(64, '\0');
    std::string value(4096, '\0');
    CK_ATTRIBUTE attributes[] = { { CKA_ID, &id[0], id.size() }, { CKA_VALUE, &value[0], value.size() } };
    check(C_GetAttributeValue(session, certificates.at(0), attributes, 2), "C_GetAttributeValue");
    id.resize(attributes[0].ulValueLen);
    value.resize(attributes[1].ulValueLen);

    std::string pin = kPin;
    check(C_Login(session, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(&pin[0]), pin.size()), "C_Login");
    CK_OBJECT_CLASS privateClass = CKO_PRIVATE_KEY;
    const std::vector<CK_OBJECT_HANDLE> keys = find(
        session, { { CKA_CLASS, &privateClass, sizeof(privateClass) }, { CKA_ID, &id[0], id.size() } });

    const bool gost = model != "Orvane Lumen";
    CK_MECHANISM mechanism = { gost ? CKM_QZ_GOSTR3410_12_256_WITH_GOSTR3411_12_256 : CKM_SHA256_RSA_PKCS, nullptr, 0 };
    std::string challenge(32, '\x5a');
    std::string signature(256, '\0');
    CK_ULONG length = signature.size();
    check(C_SignInit(session, &mechanism, keys.at(0)), "C_SignInit");
    check(C_Sign(session, reinterpret_cast<CK_BYTE_PTR>(&challenge[0]), challenge.size(),
                 reinterpret_cast<CK_BYTE_PTR>(&signature[0]), &length),
          "C_Sign");
    signature.resize(length);

    const unsigned char* der = reinterpret_cast<const unsigned char*>(value.data());
    std::unique_ptr<X509, decltype(&X509_free)> x509(d2i_X509(nullptr, &der, value.size()), X509_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(X509_get_pubkey(x509.get()), EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    const EVP_MD* digest = gost ? EVP_get_digestbyname("md_gost12_256") : EVP_sha256();
    const bool verified = key && digest != nullptr
        && EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key.get()) == 1
        && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size())
            == 1;

    C_Logout(session);
    C_CloseSession(session);
    C_Finalize(nullptr);
    if (!verified) {
        throw std::runtime_error("the bare signature did not verify");
    }
}

void BM_PkiLogonThroughPam(benchmark::State& state)
{
    PamSyslogCapture log;
    const LogonSetup setup(modelOf(state.range(0)));
    for (auto _ : state) {
        setup.logon();
        log.clear();
    }
}

// The module mapped by the benchmark itself for as long as it lives.
class ResidentModule
{
public:
    ResidentModule()
        : m_handle(dlopen(DV_PAM_PKI_MODULE, RTLD_NOW | RTLD_LOCAL))
    {
        if (m_handle == nullptr) {
            throw std::runtime_error(std::string("dlopen: ") + dlerror());
        }
    }
    ~ResidentModule() { dlclose(m_handle); }
    ResidentModule(const ResidentModule&) = delete;
    ResidentModule& operator=(const ResidentModule&) = delete;

private:
    void* m_handle;
};

void BM_PkiLogonModuleResident(benchmark::State& state)
{
    PamSyslogCapture log;
    const LogonSetup setup(modelOf(state.range(0)));
    const ResidentModule module;
    for (auto _ : state) {
        setup.logon();
        log.clear();
    }
}

void BM_PkiBareTokenOperations(benchmark::State& state)
{
    const LogonSetup setup(modelOf(state.range(0)));
    for (auto _ : state) {
        bareTokenWork(setup.model);
    }
}

} // namespace

BENCHMARK(BM_PkiLogonThroughPam)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PkiLogonModuleResident)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PkiBareTokenOperations)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The console report, remembering each benchmark's median real time so that
// the ratios can be printed once every figure is in.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_medians[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        for (const char* arg : { "0", "1" }) {
            const std::string kind = std::string(modelOf(std::stoll(arg)));
            printRatio(kind + ": logon / bare token operations", "BM_PkiLogonThroughPam", arg);
            printRatio(kind + ": logon with the module kept loaded / bare", "BM_PkiLogonModuleResident", arg);
        }
    }

private:
    void printRatio(const std::string& title, const std::string& logon, const std::string& arg) const
    {
        const auto numerator = m_medians.find(logon + "/" + arg);
        const auto denominator = m_medians.find("BM_PkiBareTokenOperations/" + arg);
        if (numerator == m_medians.end() || denominator == m_medians.end() || denominator->second <= 0) {
            return;
        }
        std::printf("%s (medians %.0f us / %.0f us): %.2f\n", title.c_str(), numerator->second, denominator->second,
                    numerator->second / denominator->second);
    }

    std::map<std::string, double> m_medians;
};

int main(int argc, char** argv)
{
    requireSandbox();
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
