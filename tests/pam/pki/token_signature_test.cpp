// The stand-in token's signatures and certificates checked with the openssl
// command alone, independent of the module's own verification: whatever the
// module accepts must be what OpenSSL's tool accepts.

#include "certificate_writer.h"
#include "temp_dir.h"
#include "token_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

const char kPin[] = "12345678";
// Loading the gost engine for ALL algorithms lets the command read GOST keys and know the
// -md_gost94 and -md_gost12_256 digests.
const char kGostConfig[] = "openssl_conf = openssl_def\n[openssl_def]\nengines = engine_section\n"
                           "[engine_section]\ngost = gost_section\n[gost_section]\nengine_id = gost\n"
                           "default_algorithms = ALL\n";

// One token model with the dgst option its signatures are checked under and their size in bytes:
// 256 for a 2048-bit RSA key, 64 for the GOST cases.
struct SignatureCase
{
    const char* name;
    const char* model;
    const char* digestOption;
    std::size_t signatureSize;
};

class TokenSignatureTest : public ::testing::TestWithParam<SignatureCase>
{
protected:
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string path(const std::string& name) const { return dir.path() + "/" + name; }

    // env -i clears the environment, so the result does not depend on the caller's settings.
    // gost.cnf must be written before the first call.
    CommandOutput openssl(std::vector<std::string> args) const
    {
        args.insert(args.begin(), { "env", "-i", "OPENSSL_CONF=" + path("gost.cnf"), "/usr/bin/openssl" });
        return runCommand(args);
    }

    // Overwrites the signature file on each call and needs pub.pem and data in place. Both the
    // exit status and the exact output must agree.
    bool verifies(const std::string& signature) const
    {
        write("signature", signature);
        const CommandOutput result = openssl(
            { "dgst", GetParam().digestOption, "-verify", path("pub.pem"), "-signature", path("signature"), path("data") });
        return result.status == 0 && result.out == "Verified OK\n";
    }

    TokenStore tokens;
    TempDir dir { "dv-token-signature" };
};

TEST_P(TokenSignatureTest, OpenSslCommandAcceptsTheTokensSignature)
{
    const SignatureCase& c = GetParam();
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", c.model, "Label", kPin });
    const CertificateWriter writer(slot, kPin, c.model);
    write("gost.cnf", kGostConfig);
    write("cert.pem", pemOf(writer.makeIdentity("cert-1", "Ivanov")));
    // Taking the key from the certificate also proves that the certificate carries the public half
    // of the signing key.
    const CommandOutput key = openssl({ "x509", "-in", path("cert.pem"), "-pubkey", "-noout" });
    ASSERT_EQ(key.status, 0);
    write("pub.pem", key.out);

    std::string data(32, '\0');
    std::mt19937 random { std::random_device {}() };
    for (char& c : data) {
        c = static_cast<char>(random());
    }
    write("data", data);
    std::string signature = writer.sign("cert-1", data);

    EXPECT_EQ(signature.size(), c.signatureSize);
    EXPECT_TRUE(verifies(signature));
    // Flips the lowest bit of the middle byte, index 128 of 256 or 32 of 64, so the size stays
    // right and only the content is wrong.
    signature[signature.size() / 2] ^= 0x01;
    EXPECT_FALSE(verifies(signature)) << "a changed signature must not verify";
}

// The lambda turns the name field into the test's suffix, so names must be unique and free of
// spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Kinds, TokenSignatureTest,
                         ::testing::Values(SignatureCase { "RsaSha256", "Orvane Lumen", "-sha256", 256 },
                                           SignatureCase { "RsaSha1", "PRO", "-sha1", 256 },
                                           SignatureCase { "Gost2001", "Stellon GOST", "-md_gost94", 64 },
                                           SignatureCase { "Gost2012", "Orvane GOST 2.0", "-md_gost12_256", 64 }),
                         [](const ::testing::TestParamInfo<SignatureCase>& info) { return info.param.name; });

} // namespace
