// One table of standard PKCS#11 behaviour run against the token emulator and
// against SoftHSM2, each loaded through dlopen and C_GetFunctionList. Where
// the two differ the emulator is wrong, unless a comment here says why.
#include "emulator_fixture.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

namespace {

// Runs the same tests through the PKCS#11 function list of two modules and checks return codes,
// session states, object visibility and RSA signatures. The test parameter carries a factory for
// the token and the return codes on which the two modules differ. SetUp calls the factory before
// C_Initialize, so the token exists when the module starts, and then picks the slot of the
// initialised token; the helpers and tests share that slot and the function list. TearDown
// finalizes the module before the backend goes away. Loaded libraries stay in a process-wide map,
// while the token and the initialised state are made anew for each test.
const char* const kSoftHsm = "/usr/lib/softhsm/libsofthsm2.so";

// A token to test on: a fresh one per test, with the SO PIN kSoPin, the user
// PIN kUserPin and the label "conformance".
class Backend {
public:
    // Backends are destroyed through a unique_ptr to this base, so the virtual destructor is what
    // makes the derived clean-up run.
    virtual ~Backend() = default;
    virtual std::string modulePath() const = 0;
};

class EmulatorBackend : public Backend {
public:
    // No PIN is passed here, so the tests count on addToken giving the token kSoPin and kUserPin.
    EmulatorBackend() { store_.addToken({"--label", "conformance"}); }
    std::string modulePath() const override { return EmulatorStore::libraryPath(); }

private:
    EmulatorStore store_;
};

class SoftHsmBackend : public Backend {
public:
    // Order matters: the token directory and the configuration must exist, and the environment
    // must point at them, before softhsm2-util starts.
    SoftHsmBackend()
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/softhsm-test-XXXXXX";
        dir_ = mkdtemp(pattern);
        std::filesystem::create_directory(dir_ + "/tokens");
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before another program reads it.
        std::ofstream(dir_ + "/softhsm2.conf") << "directories.tokendir = " << dir_ << "/tokens\n"
                                               << "objectstore.backend = file\nlog.level = ERROR\n";
        // Setting the variable in this process serves two readers: the softhsm2-util child, which
        // inherits the environment, and the library loaded into the test itself.
        setenv("SOFTHSM2_CONF", (dir_ + "/softhsm2.conf").c_str(), 1);
        // --free lets the tool choose an uninitialised slot, so no slot number is known here;
        // SetUp has to find the token by its flags.
        const std::string command = "softhsm2-util --init-token --free --label conformance --so-pin " + kSoPin
                                    + " --pin " + kUserPin + " >/dev/null";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("softhsm2-util failed");
    }
    ~SoftHsmBackend() override
    {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the test process.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        unsetenv("SOFTHSM2_CONF");
    }
    std::string modulePath() const override { return kSoftHsm; }

private:
    std::string dir_;
};

// Instances are filled by position at the end of this file. The last four fields share one type,
// so swapping two values there still compiles and shows up as wrong expectations.
struct ModuleCase {
    const char* name;
    // A factory, because parameters are built when tests are registered and must be copyable; the
    // token itself is made in SetUp.
    std::function<std::unique_ptr<Backend>()> make;
    // SoftHSM2 answers CKR_OK to C_Logout without a login; the standard's
    // answer is CKR_USER_NOT_LOGGED_IN, which the emulator gives.
    CK_RV logoutWithoutLogin;
    // SoftHSM2 answers C_SignInit on a key it does not show with
    // CKR_OBJECT_HANDLE_INVALID; the standard lists CKR_KEY_HANDLE_INVALID
    // for C_SignInit, which the emulator gives.
    CK_RV hiddenSigningKey;
    // C_SignUpdate under a one-part mechanism (CKM_RSA_PKCS) ends the
    // operation in both. SoftHSM2 answers CKR_OPERATION_NOT_INITIALIZED as
    // if none had begun; the emulator says what is wrong with the call that
    // is made, CKR_FUNCTION_NOT_SUPPORTED, as a token does.
    CK_RV rawSignUpdate;
    // SoftHSM2 answers CKM_RSA_PKCS data longer than the modulus less 11
    // bytes with CKR_GENERAL_ERROR; the standard's answer is
    // CKR_DATA_LEN_RANGE, which the emulator gives.
    CK_RV rawDataTooLong;
};

// googletest finds this by argument-dependent lookup and uses it in failure messages, which would
// otherwise show the raw bytes of the struct.
void PrintTo(const ModuleCase& c, std::ostream* os)
{
    *os << c.name;
}

// Opens a library on first use and hands out the same instance afterwards. The reference stays
// good for the rest of the run, since entries are not removed and the module sits behind a
// unique_ptr.
Pkcs11Module& loaded(const std::string& path)
{
    static std::map<std::string, std::unique_ptr<Pkcs11Module>> modules;
    // For a new path operator[] inserts a null pointer, which the next lines fill. If the
    // constructor throws, the null entry stays and a later call tries again.
    auto& m = modules[path];
    if (!m)
        m = std::make_unique<Pkcs11Module>(path);
    return *m;
}

class Conformance : public ::testing::TestWithParam<ModuleCase> {
protected:
    // A fatal failure in here makes googletest skip the test body but still run TearDown.
    void SetUp() override
    {
        backend = GetParam().make();
        p = loaded(backend->modulePath()).functions();
        ASSERT_EQ(p->C_Initialize(nullptr), CKR_OK);
        // SoftHSM2 adds an uninitialised token after the one made above.
        CK_SLOT_ID slots[4];
        // On input this is the room in slots, on output the number written. More than four slots
        // would give CKR_BUFFER_TOO_SMALL and stop the test here.
        CK_ULONG count = 4;
        ASSERT_EQ(p->C_GetSlotList(CK_TRUE, slots, &count), CKR_OK);
        // Walks backwards, so the last assignment, and thus the result, is the initialised slot
        // with the lowest index. With two slots i takes the values 1 and 0; with none the body
        // does not run, and the unsigned counter is not used after it wraps.
        for (CK_ULONG i = count; i-- > 0;) {
            CK_TOKEN_INFO info{};
            if (p->C_GetTokenInfo(slots[i], &info) == CKR_OK && (info.flags & CKF_TOKEN_INITIALIZED))
                slot = slots[i];
        }
        ASSERT_NE(count, 0u);
    }
    // Also runs after a failed SetUp, when p may still be null. The result of C_Finalize is
    // ignored because the library may not have been initialised.
    void TearDown() override
    {
        if (p)
            p->C_Finalize(nullptr);
        // Comes after C_Finalize, so the module is done with the token before its storage is
        // removed.
        backend.reset();
    }

    // CKF_SERIAL_SESSION is set in both cases because the standard demands it. The check is an
    // EXPECT because the ASSERT macros need a function returning void.
    CK_SESSION_HANDLE open(bool rw = true)
    {
        CK_SESSION_HANDLE s = 0;
        EXPECT_EQ(p->C_OpenSession(slot, CKF_SERIAL_SESSION | (rw ? CKF_RW_SESSION : 0), nullptr, nullptr, &s),
                  CKR_OK);
        return s;
    }
    // The PIN is taken by value because C_Login wants a pointer to non-const characters. The code
    // is returned unchecked, as many callers expect a refusal.
    CK_RV login(CK_SESSION_HANDLE s, CK_USER_TYPE user, std::string pin)
    {
        return p->C_Login(s, user, reinterpret_cast<CK_UTF8CHAR_PTR>(pin.data()), pin.size());
    }
    // The check on the call matters: after a failure info stays zeroed, and 0 is also the value of
    // CKS_RO_PUBLIC_SESSION.
    CK_ULONG state(CK_SESSION_HANDLE s)
    {
        CK_SESSION_INFO info{};
        EXPECT_EQ(p->C_GetSessionInfo(s, &info), CKR_OK);
        return info.state;
    }
    // Runs a whole search and closes it, so that the session is free for the next one. attrs is a
    // parameter by value and so outlives the calls that use the template. At most 100 handles come
    // back.
    std::vector<CK_OBJECT_HANDLE> find(CK_SESSION_HANDLE s, std::vector<Attr> attrs)
    {
        std::vector<CK_ATTRIBUTE> raw = rawTemplate(attrs);
        EXPECT_EQ(p->C_FindObjectsInit(s, raw.data(), raw.size()), CKR_OK);
        std::vector<CK_OBJECT_HANDLE> out(100);
        CK_ULONG n = 0;
        EXPECT_EQ(p->C_FindObjects(s, out.data(), out.size(), &n), CKR_OK);
        EXPECT_EQ(p->C_FindObjectsFinal(s), CKR_OK);
        out.resize(n);
        return out;
    }
    // The first call has a null pValue and learns the length, the second fetches the bytes; for
    // the label "k1" the length is 2. Use it for readable attributes: a sensitive one reports
    // CK_UNAVAILABLE_INFORMATION as its length, far too much for a string, so tests query that
    // case directly.
    std::string attribute(CK_SESSION_HANDLE s, CK_OBJECT_HANDLE o, CK_ATTRIBUTE_TYPE type)
    {
        CK_ATTRIBUTE a{type, nullptr, 0};
        EXPECT_EQ(p->C_GetAttributeValue(s, o, &a, 1), CKR_OK);
        std::string v(a.ulValueLen, '\0');
        a.pValue = v.data();
        EXPECT_EQ(p->C_GetAttributeValue(s, o, &a, 1), CKR_OK);
        return v;
    }

    // A token RSA-2048 key pair labelled and identified "k1".
    void rsaPair(CK_SESSION_HANDLE s, CK_OBJECT_HANDLE& publicKey, CK_OBJECT_HANDLE& privateKey)
    {
        // CKA_PRIVATE is true here and false on the public half, while both share one CKA_ID. A
        // search after logout therefore tells whether the module hides the private key.
        std::vector<Attr> priv = {Attr::ulong(CKA_CLASS, CKO_PRIVATE_KEY), Attr::flag(CKA_TOKEN, true),
                                  Attr::text(CKA_ID, "k1"), Attr::text(CKA_LABEL, "k1"), Attr::flag(CKA_PRIVATE, true),
                                  Attr::flag(CKA_SIGN, true), Attr::flag(CKA_SENSITIVE, true)};
        // 2048 bits make the modulus and every signature 256 bytes long. The exponent is given
        // with its length, since its middle byte is zero and would otherwise end the string.
        std::vector<Attr> pub = {Attr::ulong(CKA_CLASS, CKO_PUBLIC_KEY), Attr::flag(CKA_TOKEN, true),
                                 Attr::text(CKA_ID, "k1"), Attr::text(CKA_LABEL, "k1"), Attr::flag(CKA_PRIVATE, false),
                                 Attr::flag(CKA_VERIFY, true), Attr::ulong(CKA_MODULUS_BITS, 2048),
                                 Attr::text(CKA_PUBLIC_EXPONENT, std::string("\x01\x00\x01", 3))};
        std::vector<CK_ATTRIBUTE> rawPub = rawTemplate(pub), rawPriv = rawTemplate(priv);
        CK_MECHANISM keygen{CKM_RSA_PKCS_KEY_PAIR_GEN, nullptr, 0};
        // A fatal failure here leaves this helper but not the calling test, which is why callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(p->C_GenerateKeyPair(s, &keygen, rawPub.data(), rawPub.size(), rawPriv.data(), rawPriv.size(),
                                       &publicKey, &privateKey),
                  CKR_OK);
    }
    // One-part signature; the return value of C_Sign, the signature in out.
    CK_RV signOnce(CK_SESSION_HANDLE s, CK_MECHANISM_TYPE type, CK_OBJECT_HANDLE key, std::string data,
                   std::string& out)
    {
        CK_MECHANISM mechanism{type, nullptr, 0};
        // If this is refused, its code is returned and out stays as the caller passed it.
        const CK_RV init = p->C_SignInit(s, &mechanism, key);
        if (init != CKR_OK)
            return init;
        // Twice the 256 bytes of a 2048-bit signature, so one C_Sign is enough and no length query
        // is needed.
        out.assign(512, '\0');
        CK_ULONG length = out.size();
        const CK_RV rv = p->C_Sign(s, reinterpret_cast<CK_BYTE_PTR>(data.data()), data.size(),
                                   reinterpret_cast<CK_BYTE_PTR>(out.data()), &length);
        // Cuts the buffer to the bytes written, or to nothing on failure, so that no filler is
        // taken for a signature.
        out.resize(rv == CKR_OK ? length : 0);
        return rv;
    }

    std::unique_ptr<Backend> backend;
    // Belongs to the module kept by loaded(), not to the test; null until SetUp has loaded the
    // library.
    CK_FUNCTION_LIST_PTR p = nullptr;
    CK_SLOT_ID slot = 0;
};

// PKCS#11 text fields have a fixed width, are filled up with blanks and carry no terminator. A
// zero byte betrays a field filled as a C string: "abc" and 29 blanks pass in 32 bytes, "abc" and
// a terminator do not.
bool blankPadded(const unsigned char* field, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (field[i] == 0)
            return false;
    }
    return true;
}

// Starts from the initialised library SetUp leaves, takes it down and ends with it initialised
// again, so TearDown finds its usual state.
TEST_P(Conformance, InitializeAndFinalizeCodes)
{
    EXPECT_EQ(p->C_Initialize(nullptr), CKR_CRYPTOKI_ALREADY_INITIALIZED);
    EXPECT_EQ(p->C_Finalize(nullptr), CKR_OK);
    EXPECT_EQ(p->C_Finalize(nullptr), CKR_CRYPTOKI_NOT_INITIALIZED);
    CK_ULONG count = 0;
    EXPECT_EQ(p->C_GetSlotList(CK_TRUE, nullptr, &count), CKR_CRYPTOKI_NOT_INITIALIZED);
    CK_C_INITIALIZE_ARGS args{};
    // The standard wants pReserved null; the address of count merely serves as some non-null
    // pointer.
    args.pReserved = &count;
    EXPECT_EQ(p->C_Initialize(&args), CKR_ARGUMENTS_BAD);
    args.pReserved = nullptr;
    args.flags = CKF_OS_LOCKING_OK;
    // Success here also shows that the refused call above did not leave the library initialised.
    EXPECT_EQ(p->C_Initialize(&args), CKR_OK);
}

TEST_P(Conformance, SlotListTwoCallPattern)
{
    CK_ULONG count = 0;
    ASSERT_EQ(p->C_GetSlotList(CK_TRUE, nullptr, &count), CKR_OK);
    ASSERT_GE(count, 1u);
    std::vector<CK_SLOT_ID> slots(count);
    // The assertion above keeps this from wrapping. With one slot small is 0, yet the list pointer
    // is not null, so the call still counts as a short buffer and not as a query.
    CK_ULONG small = count - 1;
    EXPECT_EQ(p->C_GetSlotList(CK_TRUE, slots.data(), &small), CKR_BUFFER_TOO_SMALL);
    // A refused call must report the room it needs, so the caller can allocate and try again.
    EXPECT_EQ(small, count);
    ASSERT_EQ(p->C_GetSlotList(CK_TRUE, slots.data(), &count), CKR_OK);
    EXPECT_NE(std::find(slots.begin(), slots.end(), slot), slots.end());
    EXPECT_EQ(p->C_GetSlotList(CK_TRUE, nullptr, nullptr), CKR_ARGUMENTS_BAD);
}

TEST_P(Conformance, InformationFieldsAreBlankPadded)
{
    CK_SLOT_INFO slotInfo{};
    ASSERT_EQ(p->C_GetSlotInfo(slot, &slotInfo), CKR_OK);
    EXPECT_TRUE(blankPadded(slotInfo.slotDescription, 64));
    EXPECT_TRUE(blankPadded(slotInfo.manufacturerID, 32));
    EXPECT_TRUE(slotInfo.flags & CKF_TOKEN_PRESENT);
    CK_TOKEN_INFO info{};
    ASSERT_EQ(p->C_GetTokenInfo(slot, &info), CKR_OK);
    // The length is given because the label has no terminator: 11 letters and 21 blanks make the
    // 32 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info.label), 32), "conformance" + std::string(21, ' '));
    EXPECT_TRUE(blankPadded(info.manufacturerID, 32));
    EXPECT_TRUE(blankPadded(info.model, 16));
    EXPECT_TRUE(blankPadded(info.serialNumber, 16));
    EXPECT_TRUE(info.flags & CKF_TOKEN_INITIALIZED);
    EXPECT_TRUE(info.flags & CKF_USER_PIN_INITIALIZED);
    EXPECT_TRUE(info.flags & CKF_LOGIN_REQUIRED);
    // The offset is meant to land on a number that no slot has.
    EXPECT_EQ(p->C_GetTokenInfo(slot + 1000, &info), CKR_SLOT_ID_INVALID);
}

TEST_P(Conformance, SessionFlagsAndStates)
{
    CK_SESSION_HANDLE s = 0;
    // CKF_SERIAL_SESSION is left out on purpose.
    EXPECT_EQ(p->C_OpenSession(slot, CKF_RW_SESSION, nullptr, nullptr, &s), CKR_SESSION_PARALLEL_NOT_SUPPORTED);
    const CK_SESSION_HANDLE ro = open(false);
    const CK_SESSION_HANDLE rw = open(true);
    EXPECT_EQ(state(ro), CKS_RO_PUBLIC_SESSION);
    EXPECT_EQ(state(rw), CKS_RW_PUBLIC_SESSION);
    // The object is public, so the refusal below comes from the read-only session and not from the
    // missing login.
    std::vector<Attr> data = {Attr::ulong(CKA_CLASS, CKO_DATA), Attr::flag(CKA_TOKEN, true),
                              Attr::flag(CKA_PRIVATE, false), Attr::text(CKA_VALUE, "v")};
    std::vector<CK_ATTRIBUTE> raw = rawTemplate(data);
    CK_OBJECT_HANDLE o = 0;
    EXPECT_EQ(p->C_CreateObject(ro, raw.data(), raw.size(), &o), CKR_SESSION_READ_ONLY);
    EXPECT_EQ(p->C_CloseSession(ro), CKR_OK);
    EXPECT_EQ(p->C_CloseSession(ro), CKR_SESSION_HANDLE_INVALID);
    // Both arguments are bad, and the handle's code is expected, so the module has to check the
    // handle before the pointer.
    EXPECT_EQ(p->C_GetSessionInfo(rw + 1000, nullptr), CKR_SESSION_HANDLE_INVALID);
}

// Login belongs to the token and not to one session, so the steps log in through one session and
// watch the other.
TEST_P(Conformance, LoginAndLogout)
{
    const CK_SESSION_HANDLE ro = open(false);
    const CK_SESSION_HANDLE rw = open(true);
    // There is no read-only state for the security officer, so an open read-only session blocks
    // this login even though rw is the session used.
    EXPECT_EQ(login(rw, CKU_SO, kSoPin), CKR_SESSION_READ_ONLY_EXISTS);
    EXPECT_EQ(login(rw, CKU_USER, "99999999"), CKR_PIN_INCORRECT);
    EXPECT_EQ(login(rw, CKU_USER, kUserPin), CKR_OK);
    EXPECT_EQ(state(ro), CKS_RO_USER_FUNCTIONS);
    EXPECT_EQ(state(rw), CKS_RW_USER_FUNCTIONS);
    EXPECT_EQ(login(ro, CKU_USER, kUserPin), CKR_USER_ALREADY_LOGGED_IN);
    // Two reasons for refusal hold here, the open read-only session and the user's login; the
    // first must win. Once ro is closed, the same request yields the code for the second.
    EXPECT_EQ(login(ro, CKU_SO, kSoPin), CKR_SESSION_READ_ONLY_EXISTS);
    EXPECT_EQ(p->C_CloseSession(ro), CKR_OK);
    EXPECT_EQ(login(rw, CKU_SO, kSoPin), CKR_USER_ANOTHER_ALREADY_LOGGED_IN);
    EXPECT_EQ(p->C_Logout(rw), CKR_OK);
    EXPECT_EQ(state(rw), CKS_RW_PUBLIC_SESSION);
    EXPECT_EQ(p->C_Logout(rw), GetParam().logoutWithoutLogin);
    // Logs in again so that closing the sessions has a login to end.
    EXPECT_EQ(login(rw, CKU_USER, kUserPin), CKR_OK);
    EXPECT_EQ(p->C_CloseAllSessions(slot), CKR_OK);
    const CK_SESSION_HANDLE again = open(true);
    EXPECT_EQ(state(again), CKS_RW_PUBLIC_SESSION); // the last close logged out
}

// Starts without a session, because C_InitToken refuses while one is open on the slot.
TEST_P(Conformance, InitTokenInitPinAndSetPin)
{
    std::string so = kSoPin;
    // C_InitToken reads exactly 32 blank-padded bytes. The 33rd element holds the literal's
    // terminator and takes no part in the comparison below.
    char label[33] = "renamed                         ";
    ASSERT_EQ(p->C_InitToken(slot, reinterpret_cast<CK_UTF8CHAR_PTR>(so.data()), so.size(),
                             reinterpret_cast<CK_UTF8CHAR_PTR>(label)),
              CKR_OK);
    CK_TOKEN_INFO info{};
    ASSERT_EQ(p->C_GetTokenInfo(slot, &info), CKR_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info.label), 32), std::string(label, 32));
    EXPECT_FALSE(info.flags & CKF_USER_PIN_INITIALIZED);
    const CK_SESSION_HANDLE s = open(true);
    // Initialising the token dropped the old user PIN, so even the formerly right one gets this
    // code and not CKR_PIN_INCORRECT.
    EXPECT_EQ(login(s, CKU_USER, kUserPin), CKR_USER_PIN_NOT_INITIALIZED);
    std::string user = "13572468";
    // Takes a reference, so the pointer leads into the caller's string; a copy would be gone when
    // the lambda returns.
    auto u8 = [](std::string& t) { return reinterpret_cast<CK_UTF8CHAR_PTR>(t.data()); };
    EXPECT_EQ(p->C_InitPIN(s, u8(user), user.size()), CKR_USER_NOT_LOGGED_IN);
    ASSERT_EQ(login(s, CKU_SO, kSoPin), CKR_OK);
    ASSERT_EQ(p->C_InitPIN(s, u8(user), user.size()), CKR_OK);
    // The officer must log out first, or the user's login would meet
    // CKR_USER_ANOTHER_ALREADY_LOGGED_IN.
    ASSERT_EQ(p->C_Logout(s), CKR_OK);
    ASSERT_EQ(login(s, CKU_USER, user), CKR_OK);
    std::string next = "24681357";
    std::string wrong = "00000000";
    // A refused change must leave the PIN alone, which the next call shows by succeeding with the
    // old one.
    EXPECT_EQ(p->C_SetPIN(s, u8(wrong), wrong.size(), u8(next), next.size()), CKR_PIN_INCORRECT);
    ASSERT_EQ(p->C_SetPIN(s, u8(user), user.size(), u8(next), next.size()), CKR_OK);
    ASSERT_EQ(p->C_Logout(s), CKR_OK);
    EXPECT_EQ(login(s, CKU_USER, user), CKR_PIN_INCORRECT);
    EXPECT_EQ(login(s, CKU_USER, next), CKR_OK);
}

// A throw-away self-signed certificate to store.
std::string sampleCertificate()
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    // The version field counts from zero, so 2 means X.509 v3.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 7);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("ivan"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    // Valid from now for 86400 seconds, which is one day.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key.get());
    // Signing comes last because the signature covers the fields set above; a later change would
    // break it.
    X509_sign(cert.get(), key.get(), EVP_sha256());
    // With a null pointer i2d_X509 allocates the buffer itself, and the caller frees it with
    // OPENSSL_free. The length n is needed because DER may hold zero bytes.
    unsigned char* der = nullptr;
    const int n = i2d_X509(cert.get(), &der);
    std::string out(reinterpret_cast<char*>(der), n);
    OPENSSL_free(der);
    return out;
}

TEST_P(Conformance, CertificateTemplateIsStoredAndListedPublicly)
{
    const CK_SESSION_HANDLE s = open(true);
    ASSERT_EQ(login(s, CKU_USER, kUserPin), CKR_OK);
    const std::string der = sampleCertificate();
    // CKA_PRIVATE is not in the template. The module has to default it to false, or the search
    // after logout would miss the certificate.
    std::vector<Attr> cert = {Attr::ulong(CKA_CLASS, CKO_CERTIFICATE), Attr::flag(CKA_TOKEN, true),
                              Attr::ulong(CKA_CERTIFICATE_TYPE, CKC_X_509), Attr::text(CKA_LABEL, "Ivanov"),
                              Attr::text(CKA_VALUE, der), Attr::text(CKA_SUBJECT, "ivan"),
                              Attr::text(CKA_ID, "cert-1"), Attr::text(CKA_ISSUER, "ivan")};
    std::vector<CK_ATTRIBUTE> raw = rawTemplate(cert);
    CK_OBJECT_HANDLE handle = 0;
    ASSERT_EQ(p->C_CreateObject(s, raw.data(), raw.size(), &handle), CKR_OK);
    ASSERT_EQ(p->C_Logout(s), CKR_OK);
    const std::vector<CK_OBJECT_HANDLE> found = find(s, {Attr::ulong(CKA_CLASS, CKO_CERTIFICATE),
                                                         Attr::ulong(CKA_CERTIFICATE_TYPE, CKC_X_509),
                                                         Attr::flag(CKA_TOKEN, true)});
    // Comparing the whole list checks both that the certificate is visible without a login and
    // that nothing else matches.
    ASSERT_EQ(found, std::vector<CK_OBJECT_HANDLE>{handle});
    EXPECT_EQ(attribute(s, handle, CKA_VALUE), der);
    EXPECT_EQ(attribute(s, handle, CKA_ID), "cert-1");
    EXPECT_EQ(attribute(s, handle, CKA_PRIVATE), std::string(1, '\0'));
}

TEST_P(Conformance, RsaKeyPairSignsAndHidesItsPrivateKey)
{
    const CK_SESSION_HANDLE s = open(true);
    ASSERT_EQ(login(s, CKU_USER, kUserPin), CKR_OK);
    CK_OBJECT_HANDLE publicKey = 0, privateKey = 0;
    ASSERT_NO_FATAL_FAILURE(rsaPair(s, publicKey, privateKey));
    // A null pValue asks for no more than the length, and for a sensitive attribute even that must
    // be refused.
    CK_ATTRIBUTE secret{CKA_PRIVATE_EXPONENT, nullptr, 0};
    EXPECT_EQ(p->C_GetAttributeValue(s, privateKey, &secret, 1), CKR_ATTRIBUTE_SENSITIVE);
    EXPECT_EQ(secret.ulValueLen, CK_UNAVAILABLE_INFORMATION);

    std::string data(32, 'd');
    CK_MECHANISM mechanism{CKM_SHA256_RSA_PKCS, nullptr, 0};
    ASSERT_EQ(p->C_SignInit(s, &mechanism, privateKey), CKR_OK);
    std::string signature(256, '\0');
    CK_ULONG length = signature.size();
    ASSERT_EQ(p->C_Sign(s, reinterpret_cast<CK_BYTE_PTR>(data.data()), data.size(),
                        reinterpret_cast<CK_BYTE_PTR>(signature.data()), &length),
              CKR_OK);
    ASSERT_EQ(length, 256u);

    // The public key is rebuilt from the token's attributes and the signature checked by OpenSSL,
    // so the module does not vouch for itself.
    const std::string n = attribute(s, publicKey, CKA_MODULUS);
    const std::string e = attribute(s, publicKey, CKA_PUBLIC_EXPONENT);
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    // PKCS#11 big integers are big-endian, the order BN_bin2bn reads, so no bytes are swapped.
    BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(n.data()), n.size(), nullptr);
    BIGNUM* be = BN_bin2bn(reinterpret_cast<const unsigned char*>(e.data()), e.size(), nullptr);
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, bn);
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, be);
    // The builder keeps pointers to bn and be until this call, so they must not be freed earlier.
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* key = nullptr;
    EVP_PKEY_fromdata_init(ctx);
    EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params);
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    // No padding is set, so OpenSSL uses its RSA default, PKCS #1 v1.5, which matches the signing
    // mechanism.
    EXPECT_EQ(EVP_DigestVerifyInit(md, nullptr, EVP_sha256(), nullptr, key), 1);
    EXPECT_EQ(EVP_DigestVerify(md, reinterpret_cast<const unsigned char*>(signature.data()), length,
                               reinterpret_cast<const unsigned char*>(data.data()), data.size()),
              1);
    EVP_MD_CTX_free(md);
    EVP_PKEY_free(key);
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    BN_free(bn);
    BN_free(be);

    ASSERT_EQ(p->C_Logout(s), CKR_OK);
    // Both halves carry the ID "k1", so a second handle in the result would be the private key.
    EXPECT_EQ(find(s, {Attr::text(CKA_ID, "k1")}), std::vector<CK_OBJECT_HANDLE>{publicKey});
    EXPECT_EQ(p->C_SignInit(s, &mechanism, privateKey), GetParam().hiddenSigningKey);
}

// The SHA-256 DigestInfo of data, as a caller that hashes by itself builds it.
std::string sha256DigestInfo(const std::string& data)
{
    // The length is explicit because the prefix holds a zero byte that would cut the string short.
    // 19 bytes of prefix and 32 of digest give 51 bytes to sign.
    static const std::string prefix("\x30\x31\x30\x0d\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x01\x05\x00\x04\x20", 19);
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    return prefix + std::string(reinterpret_cast<char*>(digest), length);
}

TEST_P(Conformance, RawRsaSignatureOfADigestInfoIsTheHashingMechanismsSignature)
{
    CK_MECHANISM_INFO info{};
    ASSERT_EQ(p->C_GetMechanismInfo(slot, CKM_RSA_PKCS, &info), CKR_OK);
    EXPECT_TRUE(info.flags & CKF_SIGN);
    // The bounds are inequalities, so a module may allow a wider range as long as 1024 and 2048
    // lie within it.
    EXPECT_LE(info.ulMinKeySize, 1024u);
    EXPECT_GE(info.ulMaxKeySize, 2048u);
    const CK_SESSION_HANDLE s = open(true);
    ASSERT_EQ(login(s, CKU_USER, kUserPin), CKR_OK);
    CK_OBJECT_HANDLE publicKey = 0, privateKey = 0;
    ASSERT_NO_FATAL_FAILURE(rsaPair(s, publicKey, privateKey));
    (void)publicKey; // the other test checks the hashing mechanism's signature with it

    // PKCS #1 v1.5 is deterministic: padding the DigestInfo by hand gives
    // the signature the hashing mechanism makes of the data.
    const std::string data = "logon challenge";
    std::string raw, hashed;
    ASSERT_EQ(signOnce(s, CKM_RSA_PKCS, privateKey, sha256DigestInfo(data), raw), CKR_OK);
    ASSERT_EQ(signOnce(s, CKM_SHA256_RSA_PKCS, privateKey, data, hashed), CKR_OK);
    EXPECT_EQ(raw.size(), 256u);
    EXPECT_EQ(raw, hashed);

    // Any data up to the modulus less the 11 bytes of padding is signed as given.
    std::string longest;
    // 2048 bits are 256 bytes, and 256 - 11 = 245 is the longest input; 246 is the first one
    // refused.
    EXPECT_EQ(signOnce(s, CKM_RSA_PKCS, privateKey, std::string(245, 'x'), longest), CKR_OK);
    EXPECT_EQ(longest.size(), 256u);
    std::string tooLong;
    EXPECT_EQ(signOnce(s, CKM_RSA_PKCS, privateKey, std::string(246, 'x'), tooLong), GetParam().rawDataTooLong);
    // That ended the operation.
    CK_ULONG length = 0;
    std::string d = "d";
    // With an operation active a null output pointer would be a length query and succeed, so this
    // code proves that the operation is gone.
    EXPECT_EQ(p->C_Sign(s, reinterpret_cast<CK_BYTE_PTR>(d.data()), 1, nullptr, &length),
              CKR_OPERATION_NOT_INITIALIZED);
    // The mechanism signs in one part only.
    CK_MECHANISM mechanism{CKM_RSA_PKCS, nullptr, 0};
    ASSERT_EQ(p->C_SignInit(s, &mechanism, privateKey), CKR_OK);
    EXPECT_EQ(p->C_SignUpdate(s, reinterpret_cast<CK_BYTE_PTR>(d.data()), 1), GetParam().rawSignUpdate);
    EXPECT_EQ(p->C_Sign(s, reinterpret_cast<CK_BYTE_PTR>(d.data()), 1, nullptr, &length),
              CKR_OPERATION_NOT_INITIALIZED);
}

// The codes follow the field order of ModuleCase. The last argument names the instances after the
// module; googletest wants such names unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Modules, Conformance,
    ::testing::Values(ModuleCase{"Emulator", [] { return std::unique_ptr<Backend>(new EmulatorBackend); },
                                 CKR_USER_NOT_LOGGED_IN, CKR_KEY_HANDLE_INVALID, CKR_FUNCTION_NOT_SUPPORTED,
                                 CKR_DATA_LEN_RANGE},
                      ModuleCase{"SoftHSM2", [] { return std::unique_ptr<Backend>(new SoftHsmBackend); }, CKR_OK,
                                 CKR_OBJECT_HANDLE_INVALID, CKR_OPERATION_NOT_INITIALIZED, CKR_GENERAL_ERROR}),
    [](const ::testing::TestParamInfo<ModuleCase>& info) { return std::string(info.param.name); });

} // namespace
