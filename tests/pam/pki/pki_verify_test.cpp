// The certificate logon's verification by the openssl command and its
// private working directory, inside the sandbox (the failure file has a
// fixed name under /tmp, which the sandbox makes private).

#include "command_runner.h"
#include "module_exceptions.h"
#include "openssl_command_verifier.h"
#include "private_temp_dir.h"
#include "qz_auth_pki.h"
#include "temp_dir.h"
#include "token_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests the pieces beneath the certificate logon without PAM: signature checking by the openssl
// command, the private working directory, the runner that starts commands, and the QZAuthPKI
// helpers for the version file, the bound path and fingerprints. GostSigner supplies certificates
// and signatures through openssl, and the verifier's answer is folded into one string so that a
// verdict and an exception compare alike. The verifier tests share one failure file with a fixed
// name, which is why their fixture removes it before each test.
const char kGostConfig[] = "openssl_conf = openssl_def\n[openssl_def]\nengines = engine_section\n"
                           "[engine_section]\ngost = gost_section\n[gost_section]\nengine_id = gost\n"
                           "default_algorithms = ALL\n";
// Has the same shape as kGostConfig but names another engine, so a command that took up this file
// would not get the gost engine from it.
const char kHostileConfig[] = "openssl_conf = x\n[x]\nengines = e\n[e]\ngost = g\n[g]\nengine_id = dv-hostile-engine\n";

// Binary mode keeps signature bytes as they are. A file that cannot be opened reads as an empty
// string, not as an error.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // The unnamed stream is closed at the end of the statement, so the bytes are in the file
    // before the next command reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A GOST R 34.10-2012 key and certificate made by the openssl command, and
// signatures made with it: a source independent of the token.
class GostSigner
{
public:
    explicit GostSigner(const std::string& name)
        : m_dir("dv-gost-signer")
    {
        // The configuration has to be written first, because run points OPENSSL_CONF at it and the
        // gost2012_256 key type comes from the engine it loads. The -nodes option leaves the key
        // unencrypted, so signing never asks for a passphrase.
        writeFile(path("gost.cnf"), kGostConfig);
        run({ "req", "-x509", "-newkey", "gost2012_256", "-pkeyopt", "paramset:A", "-nodes", "-keyout", path("key.pem"),
              "-out", path("cert.pem"), "-subj", "/CN=" + name, "-days", "10", "-md_gost12_256" });
    }

    std::string certificatePem() const { return readFile(path("cert.pem")); }

    // Each call overwrites the same two files in the signer's directory; the signature is read
    // into memory before returning, so earlier results stay valid.
    std::string sign(const std::string& data) const
    {
        writeFile(path("data"), data);
        run({ "dgst", "-md_gost12_256", "-sign", path("key.pem"), "-out", path("signature"), path("data") });
        return readFile(path("signature"));
    }

private:
    std::string path(const std::string& name) const { return m_dir.path() + "/" + name; }

    void run(std::vector<std::string> args) const
    {
        // Each insert goes to the front, so the parts are added in reverse. The finished command
        // is: env, OPENSSL_CONF=<dir>/gost.cnf, /usr/bin/openssl, then the given arguments. The
        // variable is thereby set for this one command only.
        args.insert(args.begin(), "/usr/bin/openssl");
        args.insert(args.begin(), "OPENSSL_CONF=" + path("gost.cnf"));
        args.insert(args.begin(), "env");
        if (runCommand(args).status != 0) {
            throw std::runtime_error("openssl failed");
        }
    }

    TempDir m_dir;
};

// Lists what a verification left in /tmp, recognised by the name prefix. An unreadable /tmp gives
// an empty list.
std::vector<std::string> leftoverWorkDirs()
{
    std::vector<std::string> names;
    DIR* dir = opendir("/tmp");
    while (dir != nullptr) {
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            break;
        }
        if (std::string(entry->d_name).rfind("dv-pki-verify.", 0) == 0) {
            names.push_back(entry->d_name);
        }
    }
    if (dir != nullptr) {
        closedir(dir);
    }
    return names;
}

class CommandVerifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The result is ignored, since in most cases there is no file to remove. A leftover would
        // make the test for a clean success fail.
        unlink(OpenSslCommandVerifier::kFailureFile);
    }
    void TearDown() override { unsetenv("OPENSSL_CONF"); }

    // The verdict, or the exception's message prefixed with "throws: ".
    static std::string verdict(const std::string& pem, const std::string& data, const std::string& signature)
    {
        try {
            // Three outcomes can be told apart: "valid", "invalid" and "throws: ...". An exception
            // of any other type is not caught and fails the test.
            return OpenSslCommandVerifier::verify(nullptr, pem, data, signature) ? "valid" : "invalid";
        } catch (const TokenException& e) {
            return std::string("throws: ") + e.what();
        }
    }

    // The length is given because the literal contains a zero byte, at which a plain conversion
    // would stop: 9 + 1 + 9 = 19. A verifier that treated the data as a C string would check only
    // "challenge".
    const std::string data = std::string("challenge\0with zero", 19);
    GostSigner signer { "Ivanov" };
    GostSigner attacker { "Mallory" };
};

// 256 is the wait status of a command that exited with code 1, which is 1 << 8. This is what
// openssl returns when a signature does not match.
const char kRejected[] = "throws: [Ошибка] Функция: Failed to verify certificate, rv: 256 ";

TEST_F(CommandVerifierTest, ValidSignatureVerifiesAndLeavesNothingBehind)
{
    EXPECT_EQ(verdict(signer.certificatePem(), data, signer.sign(data)), "valid");
    EXPECT_TRUE(leftoverWorkDirs().empty());
    EXPECT_NE(access(OpenSslCommandVerifier::kFailureFile, F_OK), 0);
}

TEST_F(CommandVerifierTest, WrongSignatureIsRejectedAndDiagnosed)
{
    // Leaves the closing space of kRejected out of the comparison; everything up to and including
    // the status 256 must agree.
    const std::string::size_type expectedPrefix = std::string(kRejected).size() - 1;
    // The same data signed with the other key: the signature is well formed, and only the key does
    // not belong to the certificate.
    const std::string result = verdict(signer.certificatePem(), data, attacker.sign(data));
    EXPECT_EQ(result.substr(0, expectedPrefix), std::string(kRejected).substr(0, expectedPrefix));

    struct stat info {};
    // lstat and not stat, so that a link in this place would be seen as a link and not as the file
    // it points to.
    ASSERT_EQ(lstat(OpenSslCommandVerifier::kFailureFile, &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_NE(readFile(OpenSslCommandVerifier::kFailureFile).find("Verification failure"), std::string::npos);
    EXPECT_TRUE(leftoverWorkDirs().empty());
}

TEST_F(CommandVerifierTest, FilesPlantedInTmpHaveNoEffect)
{
    // Everything the old fixed names would have used, prepared by a local
    // user: a valid pair from the attacker's key, and a link from the result
    // file to a file of the attacker's choice.
    const std::string attackerData = "attacker data";
    writeFile("/tmp/dvCert.pem", attacker.certificatePem());
    writeFile("/tmp/dvData.dat", attackerData);
    writeFile("/tmp/dvSignature.dat", attacker.sign(attackerData));
    writeFile("/tmp/dv-victim", "Verified OK\n");
    // SetUp has removed the failure file, so the name is free for the link. The rejected
    // verification below then has to write its diagnosis to that very path.
    ASSERT_EQ(symlink("/tmp/dv-victim", OpenSslCommandVerifier::kFailureFile), 0);

    // The first 20 bytes reach only into the bracketed word after "throws: [", which is enough to
    // tell this rejection from "valid" or "invalid".
    EXPECT_EQ(verdict(signer.certificatePem(), data, attacker.sign(data)).substr(0, 20),
              std::string(kRejected).substr(0, 20));
    EXPECT_EQ(readFile("/tmp/dv-victim"), "Verified OK\n") << "the link target must not be written";
    struct stat info {};
    ASSERT_EQ(lstat(OpenSslCommandVerifier::kFailureFile, &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << "the planted link is replaced, not followed";
    EXPECT_EQ(verdict(signer.certificatePem(), data, signer.sign(data)), "valid");
    EXPECT_EQ(readFile("/tmp/dvData.dat"), attackerData);
}

TEST_F(CommandVerifierTest, CallersOpenSslConfigurationDoesNotReachTheCommand)
{
    writeFile("/tmp/dv-hostile.cnf", kHostileConfig);
    setenv("OPENSSL_CONF", "/tmp/dv-hostile.cnf", 1);

    // GostSigner sets its own OPENSSL_CONF through env, so signing is unaffected by the variable.
    // Only the verifier's command could pick up the planted file.
    EXPECT_EQ(verdict(signer.certificatePem(), data, signer.sign(data)), "valid");
}

TEST_F(CommandVerifierTest, CertificateTheCommandCannotReadIsAFailure)
{
    const std::string result = verdict("not a certificate", data, signer.sign(data));
    // The failure comes one step earlier than in kRejected, when the public key is extracted. The
    // status after "rv: " is left open.
    EXPECT_EQ(result.rfind("throws: [Ошибка] Функция: Failed to get public key from certificate, rv: ", 0), 0u)
        << result;
}

TEST(PrivateTempDirTest, OnlyRootEntersAndItGoesAway)
{
    std::string path;
    {
        // The inner block ends the directory's lifetime, so the check after it sees what the
        // destructor left behind.
        const PrivateTempDir dir("/tmp/dv-pki-test.");
        path = dir.path();
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        const std::string file = dir.writeFile("a", "bytes", "write a");
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_THROW(dir.writeFile("a", "again", "write a again"), TokenException) << "files are only created anew";
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(CommandRunnerTest, CommandGetsOnlyTheGivenEnvironment)
{
    setenv("DV_CALLER_VARIABLE", "leaked", 1);
    // This overload takes the program, its arguments, the full environment and whether to merge
    // stderr. env prints exactly one line, so nothing of the caller's environment, PATH included,
    // was passed on.
    const CommandOutcome outcome = runCommand("/usr/bin/env", {}, { "ONLY=this" }, false);
    unsetenv("DV_CALLER_VARIABLE");
    EXPECT_TRUE(outcome.exitedWith(0));
    EXPECT_EQ(outcome.output, "ONLY=this\n");
}

TEST(CommandRunnerTest, ErrorsAreMergedOnlyWhenAsked)
{
    const std::vector<std::string> args = { "-c", "echo out; echo err >&2; exit 3" };
    const CommandOutcome separate = runCommand("/bin/sh", args, {}, false);
    const CommandOutcome merged = runCommand("/bin/sh", args, {}, true);
    EXPECT_TRUE(separate.exitedWith(3));
    EXPECT_EQ(separate.output, "out\n");
    EXPECT_EQ(merged.output, "out\nerr\n");
    // The raw wait status keeps the exit code in its high byte: 3 << 8 = 768. exitedWith(3) reads
    // the same value decoded.
    EXPECT_EQ(merged.waitStatus, 3 << 8) << "as system() reports it";
}

TEST(CommandRunnerTest, ProgramThatCannotStartExitsWith127)
{
    // 127 is the code a shell uses for a command it cannot find. Here too a failed start arrives
    // as an exit code and not as an exception.
    EXPECT_TRUE(runCommand("/nonexistent/program", {}, {}, true).exitedWith(127));
}

struct AstraCase
{
    const char* contents; // nullptr: no file
    bool astra16;
};

class AstraVersionTest : public ::testing::TestWithParam<AstraCase>
{
};

TEST_P(AstraVersionTest, VersionFileDecides)
{
    const TempDir dir("dv-astra");
    const std::string path = dir.path() + "/astra_version";
    // A null leaves the file uncreated, which differs from the empty file of another case; both
    // must answer false.
    if (GetParam().contents != nullptr) {
        writeFile(path, GetParam().contents);
    }
    EXPECT_EQ(QZAuthPKI::isAstra16In(path), GetParam().astra16);
}

INSTANTIATE_TEST_SUITE_P(Versions, AstraVersionTest,
                         ::testing::Values(AstraCase { "SE 1.6 (smolensk)\n", true },
                                           AstraCase { "CE 2.12.40 (orel)\n", false },
                                           AstraCase { "", false }, AstraCase { nullptr, false }));

struct PathCase
{
    const char* user;
    const char* path;
};

class BoundPathTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(BoundPathTest, PathOfTheBoundFile)
{
    EXPECT_EQ(QZAuthPKI::pathToCertificate(GetParam().user), GetParam().path);
}

// An account that does not exist falls back to /home/<name>, while root gets /root. A name that is
// empty, "." or ".." or contains a slash gives an empty path, since it could lead out of the
// user's own directory.
INSTANTIATE_TEST_SUITE_P(Users, BoundPathTest,
                         ::testing::Values(PathCase { "dv-nobody-here", "/home/dv-nobody-here/.eid/authorized_certificates" },
                                           PathCase { "root", "/root/.eid/authorized_certificates" },
                                           PathCase { "ivanov@corp.example",
                                                      "/home/ivanov@corp.example/.eid/authorized_certificates" },
                                           PathCase { ".", "" }, PathCase { "..", "" }, PathCase { "a/b", "" },
                                           PathCase { "", "" }));

TEST(CertFingerprintTest, UpperCaseSha1OfTheFirstCertificate)
{
    const GostSigner first("First");
    const GostSigner second("Second");
    const std::string pem = first.certificatePem();
    TempDir dir("dv-fp");
    writeFile(dir.path() + "/c.pem", pem);
    // The expected value comes from the openssl command, so the fingerprint code is not compared
    // with itself.
    CommandOutput expected = runCommand({ "openssl", "x509", "-in", dir.path() + "/c.pem", "-noout", "-fingerprint", "-sha1" });
    // "SHA1 Fingerprint=AA:BB:..." without the colons.
    std::string hex = expected.out.substr(expected.out.find('=') + 1);
    hex.erase(std::remove(hex.begin(), hex.end(), ':'), hex.end());
    hex.erase(std::remove(hex.begin(), hex.end(), '\n'), hex.end());

    const std::string both = pem + second.certificatePem();
    EXPECT_EQ(QZAuthPKI::certFingerprint(std::vector<char>(both.begin(), both.end()), QZAuthPKI::PEM), hex);
    // Empty input differs between the two functions: certFingerprint throws because there is no
    // certificate to parse, while derFingerprint, checked at the end, returns an empty string.
    EXPECT_THROW(QZAuthPKI::certFingerprint({}, QZAuthPKI::PEM), TokenException);

    // A token's DER copy is hashed as stored, without parsing, to the same text.
    runCommand({ "openssl", "x509", "-in", dir.path() + "/c.pem", "-outform", "DER", "-out", dir.path() + "/c.der" });
    EXPECT_EQ(QZAuthPKI::derFingerprint(readFile(dir.path() + "/c.der")), hex);
    EXPECT_EQ(QZAuthPKI::derFingerprint(std::string()), std::string());
}

} // namespace
