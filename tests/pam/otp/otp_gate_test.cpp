// The token logon gate of the OTP module on the distribution family's PAM
// file, and the token object finder on the stand-in token library, inside
// the sandbox (its /etc copy, a fixture per family).

#include "otp_module_bench.h"
#include "profile_writer.h"
#include "sandbox_guard.h"
#include "test_certificates.h"
#include "token_object_finder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <syslog.h>

namespace {

const char kSystemAuth[] = "/etc/pam.d/system-auth";
const char kCommonAuth[] = "/etc/pam.d/common-auth";
const char kNetNoPkiService[] = "/etc/pam.d/qz-tf-net-auth_nopki";
const char kSssdConf[] = "/etc/sssd/sssd.conf";
const char kUpn[] = "otherName:1.3.6.1.4.1.311.20.2.3;UTF8:";

// Where the configurator puts its include lines on the sandbox's family.
bool debianFamily()
{
    // Any distribution not listed counts as one that uses system-auth.
    const QString distro = sandboxDistro();
    return distro == "astra" || distro == "astra-orel" || distro == "osnova" || distro == "ubuntu";
}

// Prepares both families' stack files and a server that accepts the code, so that a test has only
// to change the files or the token and ask whether the next logon was asked for a code.
class OtpGateTest : public OtpModuleTest
{
protected:
    void SetUp() override
    {
        OtpModuleTest::SetUp();
        // With /Authenticate accepted, a logon that is asked succeeds just like one that is let
        // by, which askedForOtp relies on.
        offer("ok", "E_USER_NOT_FOUND", "E_USER_NOT_FOUND", { { "/Authenticate", reply("ok") } });
        // Both files start without any token include, so the user is asked until a test writes
        // one.
        familyFile.write("auth required pam_env.so\n");
        otherFile.write("auth required pam_env.so\n");
    }

    // True when the module asked the server, false when it let the user by;
    // judged by this logon's requests and prompts alone, as a test may log
    // on several times. Each logon brings its code (one left unused by a
    // logon that was let by serves the next: they are all the same).
    bool askedForOtp(const std::string& user = "ivanov")
    {
        // The counts are taken before the logon because the server's log and the conversation keep
        // growing over the test.
        const std::size_t requestsBefore = server.requests().size();
        const std::size_t promptsBefore = conversation.prompts().size();
        conversation.answer(PAM_PROMPT_ECHO_OFF, "314159");
        const int rc = authenticate(user);
        const bool asked = server.requests().size() > requestsBefore;
        // Success is expected either way, so the return code cannot tell the two outcomes apart;
        // the requests do.
        EXPECT_EQ(rc, PAM_SUCCESS);
        // The prompt and the request must go together: a code asked for but not sent, or a request
        // without a question, fails here.
        EXPECT_EQ(conversation.prompts().size() > promptsBefore, asked);
        return asked;
    }

    CK_SLOT_ID tokenWithProfile(const std::string& user, const std::string& domain)
    {
        const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
        writeProfiles(slot, kPin, { user, domain, "Account-Pass-1" });
        return slot;
    }

    // Both paths are declared ahead of the ScopedFile members, since members are initialised in
    // order of declaration and familyFile and otherFile take their paths from here.
    const char* familyPath = debianFamily() ? kCommonAuth : kSystemAuth;
    const char* otherPath = debianFamily() ? kSystemAuth : kCommonAuth;
    ScopedFile familyFile { familyPath };
    ScopedFile otherFile { otherPath };
    ScopedFile netNoPki { kNetNoPkiService };
    ScopedFile sssdConf { kSssdConf };
};

TEST_F(OtpGateTest, TokenUserOfTheNoPkiLogonIsNotAsked)
{
    tokenWithProfile("ivanov", "EXAMPLE");
    familyFile.write("auth include qz-tf-net-auth_nopki\nauth required pam_env.so\n");
    EXPECT_FALSE(askedForOtp());
    EXPECT_TRUE(log.containsFragment("слоте найден профиль ivanov@EXAMPLE"));

    EXPECT_TRUE(askedForOtp("petrov")) << "a user without a profile on the token is asked";
}

TEST_F(OtpGateTest, TokenUserOfTheCertificateLogonIsNotAsked)
{
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    // The token holds a certificate and no profile, so what lets the user by is the certificate
    // alone.
    writeCertificate(slot, kPin, makeCertificate({ "/CN=ivanov", std::string(kUpn) + "ivanov@example.com" }), "11");
    familyFile.write("auth include qz-tf-net-auth\n");
    EXPECT_FALSE(askedForOtp());
}

TEST_F(OtpGateTest, OnlyTheFamilysFileCounts)
{
    // The profile would match, so each result below depends on the stack files alone.
    tokenWithProfile("ivanov", "EXAMPLE");
    otherFile.write("auth include qz-tf-net-auth_nopki\n");
    EXPECT_TRUE(askedForOtp()) << "the include line stands in " << otherPath << ", which this family does not use";

    familyFile.remove();
    EXPECT_TRUE(askedForOtp()) << "no stack file: asked";
}

TEST_F(OtpGateTest, OtpLineBeforeTheTokenLineAsksWithoutLookingAtTheToken)
{
    tokenWithProfile("ivanov", "EXAMPLE");
    // Both includes are present and only their order is tested: with the OTP line first, the token
    // line after it must not matter.
    familyFile.write("auth include qz-tf-net-auth_otp\nauth include qz-tf-net-auth_nopki\n");
    EXPECT_TRUE(askedForOtp());
    EXPECT_FALSE(log.containsFragment("найден профиль")) << "the token is not looked at";
}

// A commented-out include is no include, whichever line it would have been.
TEST_F(OtpGateTest, CommentedOutIncludesDoNotCount)
{
    tokenWithProfile("ivanov", "EXAMPLE");
    familyFile.write("#auth include qz-tf-net-auth_nopki\n  # auth include qz-tf-net-auth\nauth required pam_env.so\n");
    EXPECT_TRUE(askedForOtp()) << "only commented-out token includes: asked";

    // The live line also carries a trailing comment, which must not keep the include from being
    // recognised.
    familyFile.write("# auth include qz-tf-net-auth_otp\nauth include qz-tf-net-auth_nopki # token first\n");
    EXPECT_FALSE(askedForOtp()) << "the commented-out OTP line does not come first; the live token line does";
}

TEST_F(OtpGateTest, TokenOfAnotherDomainOrNoTokenAsks)
{
    // The include stays the same for both logons; only the token's content changes between them.
    familyFile.write("auth include qz-tf-net-auth_nopki\n");
    EXPECT_TRUE(askedForOtp()) << "no token";
    tokenWithProfile("ivanov", "OTHER");
    EXPECT_TRUE(askedForOtp()) << "a profile for another domain";
}

// ------------------------------------------------------- finder

class TokenObjectFinderTest : public OtpGateTest
{
protected:
    bool findProfile(const std::string& user = "ivanov")
    {
        // Each call makes its own finder, so a result cannot come from what an earlier look left
        // in the object.
        TokenObjectFinder finder(nullptr);
        return finder.findProfile(TokenObjectFinder::Object(user, domain));
    }
    bool findCert(const std::string& user = "ivanov")
    {
        TokenObjectFinder finder(nullptr);
        return finder.findCert(TokenObjectFinder::Object(user, domain));
    }
    void writeUserCertificate(CK_SLOT_ID slot, const std::string& altName, const std::string& id, bool ca = false)
    {
        // The subject is ivanov whatever altName says, so a test can show which of the two names
        // is matched.
        writeCertificate(slot, kPin, makeCertificate({ "/CN=ivanov", std::string(kUpn) + altName, ca }), id);
    }

    // Profiles match by the first part in capitals, EXAMPLE, and certificates by the full name,
    // example.com, with case ignored; the mixed case here exercises both.
    const std::string domain = "Example.com";
};

TEST_F(TokenObjectFinderTest, ProfileCertificateOrNeither)
{
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    EXPECT_FALSE(findProfile());
    EXPECT_FALSE(findCert());

    writeProfiles(slot, kPin, { "ivanov", "EXAMPLE", "Account-Pass-1" });
    EXPECT_TRUE(findProfile());
    EXPECT_FALSE(findProfile("Ivanov")) << "user names are case-sensitive";
    EXPECT_FALSE(findCert());

    // This certificate has the subject ivanov but the principal name of petrov, and it is not
    // found: the principal name decides.
    writeUserCertificate(slot, "petrov@example.com", "10");
    EXPECT_FALSE(findCert());
    writeUserCertificate(slot, "ivanov@example.com", "11");
    EXPECT_TRUE(findCert());
    EXPECT_TRUE(log.containsFragment("слоте найден сертификат ivanov ivanov@example.com"));
}

TEST_F(TokenObjectFinderTest, CaCertificateIsNeitherListedNorMatched)
{
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    // It matches in every other respect, so the CA flag alone must rule it out. The missing log
    // line shows that it was dropped before being listed.
    writeUserCertificate(slot, "ivanov@example.com", "11", true);
    EXPECT_FALSE(findCert());
    EXPECT_FALSE(log.containsFragment("найден сертификат"));
}

TEST_F(TokenObjectFinderTest, MalformedProfileIsSkipped)
{
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    writeProfiles(slot, kPin, { "broken", "EXAMPLE", "Pass-1" });
    writeProfiles(slot, kPin, { "ivanov", "EXAMPLE", "Pass-2" });
    // Done after both writes, because the profile is picked by its user name; the broken one was
    // written first, ahead of the one to be found.
    tokens.blankAttribute(slot, "broken", CKA_DV_DOMAIN);
    EXPECT_TRUE(findProfile()) << "one broken profile does not hide the others";
    EXPECT_TRUE(log.containsFragment("пропущен профиль без имени пользователя или домена"));
}

TEST_F(TokenObjectFinderTest, TheNoPkiServiceNamesTheTokenOfProfiles)
{
    // Two tokens are needed here, because a single one is used whatever the service names.
    tokens.insert({ "11111111", "Orvane Lumen", "First", "11111111" });
    const CK_SLOT_ID second = tokens.insert({ "22222222", "Orvane GOST 2.0", "Second", kPin });
    writeProfiles(second, kPin, { "ivanov", "EXAMPLE", "Account-Pass-1" });

    // The bracketed control field contains spaces and must be read as one field for the applet
    // argument to be found behind it.
    netNoPki.write("auth [success=ok ignore=1 default=die] pam_qz_nopki.so net_auth applet=22222222:Gost2\n");
    EXPECT_TRUE(findProfile()) << "serial and short model name";
    netNoPki.write("auth [success=ok ignore=1 default=die] pam_qz_nopki.so net_auth applet=Gost2\n");
    EXPECT_TRUE(findProfile()) << "a short model name alone";
    netNoPki.write("auth [success=ok ignore=1 default=die] pam_qz_nopki.so net_auth applet=11111111\n");
    EXPECT_FALSE(findProfile()) << "the other token";
    netNoPki.write("auth [success=ok ignore=1 default=die] pam_qz_nopki.so net_auth\n");
    EXPECT_FALSE(findProfile()) << "two tokens and none named: the fallback slot holds no such token";
    EXPECT_TRUE(log.containsFragment("Вызван поиск апплета, но не указан ни серийный номер, ни модель"));
}

TEST_F(TokenObjectFinderTest, NamedTokenOfAnUnsupportedModelAnswersNo)
{
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane WebKey", "T", kPin });
    writeProfiles(slot, kPin, { "ivanov", "EXAMPLE", "Account-Pass-1" });
    // An unsupported model is not passed over even though it is the only token: the lookup ends in
    // an exception, which the finder turns into a plain no and a log entry.
    netNoPki.write("auth required pam_qz_nopki.so applet=:WebKey\n");
    EXPECT_FALSE(findProfile());
    EXPECT_TRUE(log.contains(LOG_INFO, "Системное исключение! Неподдерживаемый тип электронного ключа!"));
}

TEST_F(TokenObjectFinderTest, SssdConfNamesTheTokenOfCertificates)
{
    tokens.insert({ "11111111", "Orvane Lumen", "First", "11111111" });
    // The model PRO is a single word, so the URI below can name it without percent-encoding.
    const CK_SLOT_ID second = tokens.insert({ "22222222", "PRO", "Second", kPin });
    writeUserCertificate(second, "ivanov@example.com", "11");

    // The serial and then the model name the second token, the only one with the certificate; a
    // choice of the first would give no.
    sssdConf.write("[pam]\np11_uri = pkcs11:serial=22222222\n");
    EXPECT_TRUE(findCert());
    sssdConf.write("[pam]\np11_uri = pkcs11:model=PRO\n");
    EXPECT_TRUE(findCert());
    // The installer's commented line: the model reads as "Orvane", which no
    // token is, so with two tokens no certificate is found.
    sssdConf.write("[pam]\n# p11_uri = PKCS11:model=Orvane%20Lumen\n");
    EXPECT_FALSE(findCert());
    sssdConf.remove();
    EXPECT_FALSE(findCert());
}

TEST_F(TokenObjectFinderTest, SingleTokenIsUsedWhateverTheConfigurationNames)
{
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    writeUserCertificate(slot, "ivanov@example.com", "11");
    writeProfiles(slot, kPin, { "ivanov", "EXAMPLE", "Account-Pass-1" });
    sssdConf.write("[pam]\n# p11_uri = PKCS11:model=Orvane%20Lumen\n");
    // Neither file names the token that is present. The no-PKI module itself treats the same
    // applet value as no token found, whereas the finder falls back on the only one there is.
    netNoPki.write("auth required pam_qz_nopki.so applet=FFFFFFFF\n");
    EXPECT_TRUE(findCert());
    EXPECT_TRUE(findProfile());
}

} // namespace
