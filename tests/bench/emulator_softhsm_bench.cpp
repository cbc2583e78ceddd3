// What the token library stand-in costs next to SoftHSM2, both loaded in this
// process and timed on the same operations in turn (rounds interleaved, the
// median round kept), and how its costs grow with the objects a token holds.
// Prints one table with the ratios and whether each meets its goal; the exit
// status is 1 when one does not. Run by hand: it is a benchmark, not a test.
#include "emulator_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const kSoftHsm = "/usr/lib/softhsm/libsofthsm2.so";
// Odd, so that the median is a measured round: with 9 sorted values it is index 4.
constexpr int kRounds = 9;

using Clock = std::chrono::steady_clock;

// Turns any result but CKR_OK into an exception naming the call and the code in hex, for example
// "C_Login failed: 0xa0" for a wrong PIN.
void check(CK_RV rv, const char* what)
{
    if (rv != CKR_OK)
        throw std::runtime_error(std::string(what) + " failed: 0x" + [rv] {
            char text[32];
            std::snprintf(text, sizeof text, "%lx", rv);
            return std::string(text);
        }());
}

// SoftHSM2 with a token directory of its own; tokens labelled as asked.
class SoftHsmTokens {
public:
    // The steps depend on each other: the directory must exist before the configuration is written
    // into it, and SOFTHSM2_CONF must be set before softhsm2-util runs and before the library is
    // initialised in this process, since both read it. main therefore creates this object ahead of
    // the SoftHSM2 Module.
    explicit SoftHsmTokens(const std::vector<std::string>& labels)
    {
        char pattern[] = "/tmp/softhsm-bench-XXXXXX";
        // mkdtemp replaces the X's in place, hence an array and not a pointer to a literal.
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp");
        dir_ = pattern;
        std::filesystem::create_directory(dir_ + "/tokens");
        // The stream is a temporary, flushed and closed at the end of the statement, so the file
        // is complete for the commands below.
        std::ofstream(dir_ + "/softhsm2.conf") << "directories.tokendir = " << dir_ << "/tokens\n"
                                               << "objectstore.backend = file\nlog.level = ERROR\n";
        setenv("SOFTHSM2_CONF", (dir_ + "/softhsm2.conf").c_str(), 1);
        for (const std::string& label : labels) {
            // The command passes through a shell unquoted, so a label must be one plain word, as
            // those in main are.
            const std::string command = "softhsm2-util --init-token --free --label " + label + " --so-pin " + kSoPin
                                        + " --pin " + kUserPin + " >/dev/null";
            if (std::system(command.c_str()) != 0)
                throw std::runtime_error("softhsm2-util failed");
        }
    }
    ~SoftHsmTokens()
    {
        // The error_code form does not throw when a removal fails, which matters in a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    SoftHsmTokens(const SoftHsmTokens&) = delete;
    SoftHsmTokens& operator=(const SoftHsmTokens&) = delete;

private:
    std::string dir_;
};

// One loaded, initialised module and its tokens found by label.
class Module {
public:
    // Members are initialised in order of declaration, so module_ must stay declared above p,
    // which comes from the loaded library.
    explicit Module(const std::string& path) : module_(path), p(module_.functions())
    {
        check(p->C_Initialize(nullptr), "C_Initialize");
    }
    // Runs before module_ is destroyed, so the library is still loaded for the call.
    ~Module() { p->C_Finalize(nullptr); }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    CK_SLOT_ID slot(const std::string& label) const
    {
        CK_SLOT_ID slots[16];
        // Goes in as the array's capacity and comes back as the number of slots; more than 16
        // tokens would make the call fail and check throw.
        CK_ULONG count = 16;
        check(p->C_GetSlotList(CK_TRUE, slots, &count), "C_GetSlotList");
        for (CK_ULONG i = 0; i < count; ++i) {
            CK_TOKEN_INFO info{};
            // The label field is padded with blanks to a fixed width, hence the trimming before
            // the comparison.
            if (p->C_GetTokenInfo(slots[i], &info) == CKR_OK && trimmed(info.label, sizeof info.label) == label)
                return slots[i];
        }
        throw std::runtime_error("no token " + label);
    }
    CK_SESSION_HANDLE open(CK_SLOT_ID slot) const
    {
        CK_SESSION_HANDLE s = 0;
        // PKCS#11 demands CKF_SERIAL_SESSION on every open; CKF_RW_SESSION is needed to create
        // token objects.
        check(p->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &s), "C_OpenSession");
        return s;
    }
    // Returns the code unchecked, so callers wrap it in check. In PKCS#11 the login applies to all
    // the application's sessions with that token, not just to s.
    CK_RV login(CK_SESSION_HANDLE s) const
    {
        std::string pin = kUserPin;
        return p->C_Login(s, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(pin.data()), pin.size());
    }
    void createData(CK_SESSION_HANDLE s, int first, int count) const
    {
        for (int i = first; i < first + count; ++i) {
            // Token objects persist beyond the session, and with CKA_PRIVATE false they can be
            // created and found without a login. Object 27 gets the label "object 27" and a value
            // of 64 letters b.
            std::vector<Attr> data = {Attr::ulong(CKA_CLASS, CKO_DATA), Attr::flag(CKA_TOKEN, true),
                                      Attr::flag(CKA_PRIVATE, false), Attr::text(CKA_LABEL, "object " + std::to_string(i)),
                                      Attr::text(CKA_VALUE, std::string(64, static_cast<char>('a' + i % 26)))};
            std::vector<CK_ATTRIBUTE> raw = rawTemplate(data);
            CK_OBJECT_HANDLE h = 0;
            check(p->C_CreateObject(s, raw.data(), raw.size(), &h), "C_CreateObject");
        }
    }
    // Every object the session sees.
    CK_ULONG findAll(CK_SESSION_HANDLE s) const
    {
        check(p->C_FindObjectsInit(s, nullptr, 0), "C_FindObjectsInit");
        CK_OBJECT_HANDLE handles[256];
        CK_ULONG total = 0;
        // The starting value 1 just lets the loop begin; a batch of 0 ends it. With full batches,
        // 999 objects come as 256, 256, 256, 231 and 0.
        for (CK_ULONG n = 1; n;) {
            check(p->C_FindObjects(s, handles, 256, &n), "C_FindObjects");
            total += n;
        }
        check(p->C_FindObjectsFinal(s), "C_FindObjectsFinal");
        return total;
    }
    // A token RSA-2048 key pair; returns the private key.
    CK_OBJECT_HANDLE rsaKey(CK_SESSION_HANDLE s) const
    {
        // Needs a user login, as the key is a private token object. The shared CKA_ID is what
        // privateKey() later searches for.
        std::vector<Attr> priv = {Attr::ulong(CKA_CLASS, CKO_PRIVATE_KEY), Attr::flag(CKA_TOKEN, true),
                                  Attr::text(CKA_ID, "bench"), Attr::flag(CKA_PRIVATE, true),
                                  Attr::flag(CKA_SIGN, true), Attr::flag(CKA_SENSITIVE, true)};
        // The exponent 65537 holds a zero byte, so its string is built with an explicit length of
        // 3.
        std::vector<Attr> pub = {Attr::ulong(CKA_CLASS, CKO_PUBLIC_KEY), Attr::flag(CKA_TOKEN, true),
                                 Attr::text(CKA_ID, "bench"), Attr::flag(CKA_VERIFY, true),
                                 Attr::ulong(CKA_MODULUS_BITS, 2048),
                                 Attr::text(CKA_PUBLIC_EXPONENT, std::string("\x01\x00\x01", 3))};
        std::vector<CK_ATTRIBUTE> rawPub = rawTemplate(pub), rawPriv = rawTemplate(priv);
        CK_MECHANISM keygen{CKM_RSA_PKCS_KEY_PAIR_GEN, nullptr, 0};
        CK_OBJECT_HANDLE publicKey = 0, privateKey = 0;
        check(p->C_GenerateKeyPair(s, &keygen, rawPub.data(), rawPub.size(), rawPriv.data(), rawPriv.size(),
                                   &publicKey, &privateKey),
              "C_GenerateKeyPair");
        return privateKey;
    }
    CK_OBJECT_HANDLE privateKey(CK_SESSION_HANDLE s) const
    {
        // Finds the key made by rsaKey(); without a login a private object stays hidden and this
        // throws.
        std::vector<Attr> search = {Attr::ulong(CKA_CLASS, CKO_PRIVATE_KEY), Attr::text(CKA_ID, "bench")};
        std::vector<CK_ATTRIBUTE> raw = rawTemplate(search);
        check(p->C_FindObjectsInit(s, raw.data(), raw.size()), "C_FindObjectsInit");
        CK_OBJECT_HANDLE key = 0;
        CK_ULONG n = 0;
        check(p->C_FindObjects(s, &key, 1, &n), "C_FindObjects");
        check(p->C_FindObjectsFinal(s), "C_FindObjectsFinal");
        if (n != 1)
            throw std::runtime_error("no private key");
        return key;
    }
    void sign(CK_SESSION_HANDLE s, CK_OBJECT_HANDLE key, CK_MECHANISM_TYPE mechanism, const std::string& data) const
    {
        // C_Sign ends the operation that C_SignInit began, so the pair is repeated for each
        // signature. The 512-byte buffer exceeds the 256 bytes of an RSA-2048 signature.
        CK_MECHANISM m{mechanism, nullptr, 0};
        check(p->C_SignInit(s, &m, key), "C_SignInit");
        unsigned char signature[512];
        CK_ULONG length = sizeof signature;
        std::string input = data;
        check(p->C_Sign(s, reinterpret_cast<CK_BYTE_PTR>(input.data()), input.size(), signature, &length), "C_Sign");
    }

private:
    Pkcs11Module module_;

public:
    const CK_FUNCTION_LIST_PTR p;
};

// Seconds per call of body, run count times in a round.
double timeRound(const std::function<void()>& body, int count)
{
    // Averaging over count calls spreads the cost of the two clock readings; 2000 calls in 4 ms
    // give 2 us each.
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i)
        body();
    return std::chrono::duration<double>(Clock::now() - start).count() / count;
}

double median(std::vector<double> values)
{
    // Sorts its own copy; values must not be empty.
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The two bodies timed in alternating rounds; the median round of each.
std::pair<double, double> interleaved(const std::function<void()>& a, const std::function<void()>& b, int count)
{
    std::vector<double> first, second;
    a(); // warm caches and lazy set-up before timing
    b();
    // Alternating the bodies lets a slow spell of the machine fall on both, and the median drops
    // single outlying rounds.
    for (int r = 0; r < kRounds; ++r) {
        first.push_back(timeRound(a, count));
        second.push_back(timeRound(b, count));
    }
    return {median(first), median(second)};
}

struct Row {
    std::string operation;
    std::string emulator;
    std::string reference;
    // Compared with limit in main; a limit of 0 marks a row that is shown but not judged. The
    // create row stores plain seconds here.
    double ratio;
    std::string ratioText;
    double limit;
    std::string goal;
};

std::string micro(double seconds)
{
    char text[32];
    if (seconds >= 1)
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    else if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    return text;
}

std::string times(double ratio)
{
    char text[32];
    // Small ratios get four decimals: 0.0123 prints as 0.0123x, where two would show 0.01x.
    std::snprintf(text, sizeof text, ratio < 0.1 ? "%.4fx" : "%.2fx", ratio);
    return text;
}

// Seconds one small append and data sync take in the directory.
double syncFloor(const std::string& directory)
{
    const std::string path = directory + "/sync-probe";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    // The result is the mean over 100 appends of this record, each forced to disk; main multiplies
    // it by the number of objects created.
    const std::string record(300, 'x');
    constexpr int kTimes = 100;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kTimes; ++i) {
        if (::write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size()) || ::fdatasync(fd) != 0)
            throw std::runtime_error("cannot write " + path);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count() / kTimes;
    ::close(fd);
    ::unlink(path.c_str());
    return seconds;
}

// Objects in the large token: 998 data objects plus an RSA key pair.
constexpr int kLargeStore = 1000;
constexpr int kFindSmall = 100;
constexpr int kCreateMany = 10000;

} // namespace

// The exit status is 0 when all judged goals are met, 1 when one is missed and 2 when the run
// itself failed.
int main()
{
    try {
        // The emulator keeps all tokens in one store, so the 2-object token
        // gets a store of its own, served by a second copy of the library
        // (a copy at another path is a module of its own to dlopen).
        EmulatorStore smallStore;
        smallStore.addToken({"--label", "small"});
        const std::string copy = smallStore.directory() + "/../libqzPKCS11-2-small.so";
        std::filesystem::copy_file(EmulatorStore::libraryPath(), copy);
        Module emulatorSmall(copy);
        EmulatorStore store;
        for (const char* label : {"find100", "large", "many"})
            store.addToken({"--label", label, "--total-memory", "100000000"});
        Module emulator(EmulatorStore::libraryPath());
        SoftHsmTokens softhsmTokens({"small", "find100", "large"});
        Module softhsm(kSoftHsm);
        std::vector<Row> rows;

        struct Side {
            const Module& m;
            // The module holding the 2-object token: a separate one for the emulator, the same one
            // for SoftHSM2.
            const Module& smallModule;
            CK_SESSION_HANDLE small, find100, large;
            CK_SLOT_ID largeSlot;
            CK_OBJECT_HANDLE key;
        };
        auto prepare = [](const Module& m, const Module& smallModule) {
            Side side{m, smallModule, smallModule.open(smallModule.slot("small")), m.open(m.slot("find100")),
                      m.open(m.slot("large")), m.slot("large"), 0};
            smallModule.createData(side.small, 0, 2);
            m.createData(side.find100, 0, kFindSmall);
            m.createData(side.large, 0, kLargeStore - 2);
            // Login is needed to generate the private key. The logout matters as well: the timed
            // C_Login would fail with the user already logged in.
            check(m.login(side.large), "C_Login");
            side.key = m.rsaKey(side.large); // two more objects: 1000 in all
            check(m.p->C_Logout(side.large), "C_Logout");
            return side;
        };
        std::fprintf(stderr, "preparing tokens...\n");
        Side emu = prepare(emulator, emulatorSmall);
        Side hsm = prepare(softhsm, softhsm);

        auto openClose = [](const Side& s) {
            return [&s] {
                CK_SESSION_HANDLE h = s.m.open(s.largeSlot);
                check(s.m.p->C_CloseSession(h), "C_CloseSession");
            };
        };
        auto loginLogout = [](const Module& m, CK_SESSION_HANDLE h) {
            return [&m, h] {
                check(m.login(h), "C_Login");
                check(m.p->C_Logout(h), "C_Logout");
            };
        };
        auto findAll = [](const Module& m, CK_SESSION_HANDLE h, CK_ULONG expected) {
            return [&m, h, expected] {
                // The count is compared in every call, so a scan that stops early cannot pass as a
                // fast one.
                if (m.findAll(h) != expected)
                    throw std::runtime_error("find gave a wrong count");
            };
        };

        std::fprintf(stderr, "timing...\n");
        {
            const auto [e, h] = interleaved(openClose(emu), openClose(hsm), 2000);
            rows.push_back({"C_OpenSession + C_CloseSession", micro(e), micro(h), e / h, times(e / h), 2,
                            "within 2x of SoftHSM2"});
        }
        {
            const auto [e, h] = interleaved(loginLogout(emulator, emu.large), loginLogout(softhsm, hsm.large), 50);
            rows.push_back({"C_Login + C_Logout, 1000 objects", micro(e), micro(h), e / h, times(e / h), 0,
                            "(reference)"});
        }
        {
            const auto [large, small]
                = interleaved(loginLogout(emulator, emu.large), loginLogout(emulatorSmall, emu.small), 50);
            const auto [hsmLarge, hsmSmall]
                = interleaved(loginLogout(softhsm, hsm.large), loginLogout(softhsm, hsm.small), 50);
            // The SoftHSM2 column holds its own growth, while the goal judges the emulator's
            // growth alone. With 3 ms at 1000 objects and 2 ms at 2, the ratio is 1.5 and meets
            // the limit of 2.
            rows.push_back({"C_Login + C_Logout, 1000- vs 2-object store (growth)", micro(large) + " / " + micro(small),
                            times(hsmLarge / hsmSmall), large / small, times(large / small), 2,
                            "emulator growth within 2x"});
        }
        {
            // The login lasts through both signing rows, as the private key can be used only while
            // the user is logged in.
            check(emulator.login(emu.large), "C_Login");
            check(softhsm.login(hsm.large), "C_Login");
            // SoftHSM2 gives a private object a new handle at every login.
            emu.key = emulator.privateKey(emu.large);
            hsm.key = softhsm.privateKey(hsm.large);
            const std::string data(100, 'd');
            // The first mechanism hashes the message itself; the second takes at most 245 bytes
            // with a 2048-bit key, and 51 fit.
            for (const auto& [mechanism, name, message] :
                 {std::tuple<CK_MECHANISM_TYPE, const char*, std::string>{CKM_SHA256_RSA_PKCS,
                                                                         "C_SignInit + C_Sign RSA-2048 SHA256_RSA_PKCS",
                                                                         data},
                  {CKM_RSA_PKCS, "C_SignInit + C_Sign RSA-2048 RSA_PKCS", std::string(51, 'i')}}) {
                CK_MECHANISM_INFO info{};
                if (emulator.p->C_GetMechanismInfo(emu.largeSlot, mechanism, &info) != CKR_OK) {
                    // A mechanism the emulator does not offer gives a row with limit 0, which does
                    // not affect the exit status.
                    rows.push_back({name, "not offered", "", 0, "", 0, ""});
                    continue;
                }
                // C++17 lambdas cannot capture structured bindings, so mechanism and message are
                // copied into the closures under new names.
                const auto [e, h] = interleaved(
                    [&, m = mechanism, msg = message] { emulator.sign(emu.large, emu.key, m, msg); },
                    [&, m = mechanism, msg = message] { softhsm.sign(hsm.large, hsm.key, m, msg); }, 40);
                rows.push_back({name, micro(e), micro(h), e / h, times(e / h), mechanism == CKM_RSA_PKCS ? 0 : 1.2,
                                mechanism == CKM_RSA_PKCS ? "(reference)" : "within 1.2x of SoftHSM2"});
            }
            // Must precede the find rows, which count on the private key being hidden.
            check(emulator.p->C_Logout(emu.large), "C_Logout");
            check(softhsm.p->C_Logout(hsm.large), "C_Logout");
        }
        {
            // 999 objects are expected: 998 data objects and the public key, with the private key
            // hidden after the logout.
            const auto [e1000, e100] = interleaved(findAll(emulator, emu.large, kLargeStore - 1),
                                                   findAll(emulator, emu.find100, kFindSmall), 20);
            const auto [h1000, h100] = interleaved(findAll(softhsm, hsm.large, kLargeStore - 1),
                                                   findAll(softhsm, hsm.find100, kFindSmall), 20);
            rows.push_back({"find all, 100 -> 1000 objects (growth)", micro(e100) + " -> " + micro(e1000),
                            times(h1000 / h100), e1000 / e100, times(e1000 / e100), 15,
                            "linear: growth within 15x for 10x objects"});
        }
        {
            const Module& m = emulator;
            const CK_SESSION_HANDLE s = m.open(m.slot("many"));
            // Timed once: the objects remain, so a repeat would start from a fuller token and miss
            // the count checked below.
            const Clock::time_point start = Clock::now();
            m.createData(s, 0, kCreateMany);
            const double e = std::chrono::duration<double>(Clock::now() - start).count();
            if (m.findAll(s) != static_cast<CK_ULONG>(kCreateMany))
                throw std::runtime_error("created objects missing");
            // Each create is on disk before it returns: the disk's own cost
            // of appending and syncing that often is the floor.
            const double floor = syncFloor(store.directory()) * kCreateMany;
            rows.push_back({"create 10000 objects (SoftHSM2 column: disk sync floor)", micro(e), micro(floor), e,
                            micro(e), 60, "under a minute"});
        }

        bool met = true;
        std::printf("%-54s %-24s %-12s %-10s %-44s %s\n", "operation", "emulator", "SoftHSM2", "ratio", "goal",
                    "result");
        for (const Row& r : rows) {
            const bool ok = r.limit == 0 || r.ratio <= r.limit;
            met = met && ok;
            std::printf("%-54s %-24s %-12s %-10s %-44s %s\n", r.operation.c_str(), r.emulator.c_str(),
                        r.reference.c_str(), r.ratioText.c_str(), r.goal.c_str(),
                        r.limit == 0 ? "" : ok ? "met" : "NOT MET");
        }
        return met ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "emulator_softhsm_bench: %s\n", e.what());
        return 2;
    }
}
