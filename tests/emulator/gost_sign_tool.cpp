// Test helper: makes a GOST key pair on an emulated token the way the
// configurator does, signs a file with it and writes the signature and a
// certificate of the key, for checking with the openssl command.
//   emulator_gost_sign SLOT MODEL DATA SIGNATURE CERTIFICATE
#include "emulator_fixture.h"

#include <fstream>
#include <iostream>
#include <iterator>

namespace {

const std::string kParams("\x06\x07\x2a\x85\x03\x02\x02\x23\x01", 9);
const std::string kHash2012("\x06\x08\x2a\x85\x03\x07\x01\x01\x02\x02", 10);
const std::string kHash94("\x06\x07\x2a\x85\x03\x02\x02\x1e\x01", 9);

std::string readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeFile(const char* path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
    // The stream's state carries the result: a file that could not be opened leaves it failed, and
    // this gives false.
    return static_cast<bool>(out);
}

int fail(const char* what, CK_RV rv)
{
    std::cerr << what << " failed: 0x" << std::hex << rv << '\n';
    return 1;
}

} // namespace

// Runs one straight sequence on a single session: key pair, signature, certificate request,
// certificate, then the two output files. The exit status is 2 for a wrong argument count, 1 for a
// failed call or write and 0 when both files are written.
int main(int argc, char** argv)
{
    if (argc != 6) {
        std::cerr << "usage: emulator_gost_sign SLOT MODEL DATA SIGNATURE CERTIFICATE\n";
        return 2;
    }
    // Base 0 takes the slot as decimal or, with a 0x prefix, as hexadecimal: "0x10" is slot 16.
    const CK_SLOT_ID slot = std::stoul(argv[1], nullptr, 0);
    // Only this exact model name selects the 2012 algorithms; any other text selects the older
    // pair. The choice must reach both the signing mechanism here and the hash parameters in the
    // public template.
    const bool gost2012 = std::string(argv[2]) == "Orvane GOST 2.0";
    const CK_MECHANISM_TYPE signing
        = gost2012 ? CKM_QZ_GOSTR3410_12_256_WITH_GOSTR3411_12_256 : CKM_GOSTR3410_WITH_GOSTR3411;
    Pkcs11Module module(EmulatorStore::libraryPath());
    CK_FUNCTION_LIST_PTR p = module.functions();
    CK_RV rv = p->C_Initialize(nullptr);
    if (rv != CKR_OK)
        return fail("C_Initialize", rv);
    CK_SESSION_HANDLE s = 0;
    if ((rv = p->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &s)) != CKR_OK)
        return fail("C_OpenSession", rv);
    // C_Login takes a pointer to non-const data, hence the local copy.
    std::string pin = kUserPin;
    if ((rv = p->C_Login(s, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(pin.data()), pin.size())) != CKR_OK)
        return fail("C_Login", rv);

    // Both halves carry the same CKA_ID and label, which is how PKCS#11 users match a private key
    // with its public one. The private half is sensitive and visible only after login.
    std::vector<Attr> priv = {Attr::ulong(CKA_CLASS, CKO_PRIVATE_KEY), Attr::flag(CKA_TOKEN, true),
                              Attr::text(CKA_ID, "id"), Attr::text(CKA_LABEL, "gost"), Attr::flag(CKA_PRIVATE, true),
                              Attr::flag(CKA_SIGN, true), Attr::flag(CKA_SENSITIVE, true),
                              Attr::text(CKA_GOSTR3410_PARAMS, kParams)};
    std::vector<Attr> pub = {Attr::ulong(CKA_CLASS, CKO_PUBLIC_KEY), Attr::flag(CKA_TOKEN, true),
                             Attr::text(CKA_ID, "id"), Attr::text(CKA_LABEL, "gost"), Attr::flag(CKA_PRIVATE, false),
                             Attr::flag(CKA_VERIFY, true), Attr::text(CKA_GOSTR3410_PARAMS, kParams),
                             Attr::text(CKA_GOSTR3411_PARAMS, gost2012 ? kHash2012 : kHash94)};
    // CK_ATTRIBUTE holds a pointer and not the value, so pub and priv have to outlive the key
    // generation.
    std::vector<CK_ATTRIBUTE> rawPub = rawTemplate(pub), rawPriv = rawTemplate(priv);
    CK_MECHANISM keygen{CKM_GOSTR3410_KEY_PAIR_GEN, nullptr, 0};
    CK_OBJECT_HANDLE publicKey = 0, privateKey = 0;
    if ((rv = p->C_GenerateKeyPair(s, &keygen, rawPub.data(), rawPub.size(), rawPriv.data(), rawPriv.size(),
                                   &publicKey, &privateKey))
        != CKR_OK)
        return fail("C_GenerateKeyPair", rv);

    CK_MECHANISM mechanism{signing, nullptr, 0};
    std::string data = readFile(argv[3]);
    std::string signature(64, '\0');
    // Goes in as the buffer's capacity, 64, and comes back as the real signature size, to which
    // the output is cut at the end.
    CK_ULONG length = signature.size();
    // rv is assigned in both halves, and C_Sign is skipped when C_SignInit fails, so rv holds the
    // code of the call that failed.
    if ((rv = p->C_SignInit(s, &mechanism, privateKey)) != CKR_OK
        || (rv = p->C_Sign(s, reinterpret_cast<CK_BYTE_PTR>(data.data()), data.size(),
                           reinterpret_cast<CK_BYTE_PTR>(signature.data()), &length))
               != CKR_OK)
        return fail("signing", rv);

    auto csr = module.vendor<decltype(&createCSREx)>("createCSREx");
    auto gen = module.vendor<decltype(&genCertEx)>("genCertEx");
    auto release = module.vendor<decltype(&freeBuffer)>("freeBuffer");
    // Names and values alternate, and the counts passed below are of strings, not pairs: 4 for the
    // subject and 2 for the issuer.
    const char* subject[] = {"CN", "GOST user", "C", "RU"};
    const char* issuer[] = {"CN", "GOST issuer"};
    CK_BYTE_PTR request = nullptr;
    CK_ULONG requestLength = 0;
    if ((rv = csr(s, publicKey, subject, 4, &request, &requestLength, privateKey, nullptr, 0, nullptr, 0,
                  &mechanism))
        != CKR_OK)
        return fail("createCSREx", rv);
    CK_BYTE_PTR cert = nullptr;
    CK_ULONG certLength = 0;
    rv = gen(s, request, requestLength, privateKey, publicKey, "4242", issuer, 2, 365, &cert, &certLength,
             &mechanism);
    // The request is released before rv is examined, so it is freed whether or not the certificate
    // was made.
    release(request);
    if (rv != CKR_OK)
        return fail("genCertEx", rv);
    // The bytes are copied out because the module's buffer is released on the next line.
    const std::string der(reinterpret_cast<char*>(cert), certLength);
    release(cert);
    p->C_Finalize(nullptr);
    // The certificate is written only when the signature file was written.
    return writeFile(argv[4], signature.substr(0, length)) && writeFile(argv[5], der) ? 0 : 1;
}
