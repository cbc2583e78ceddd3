// The certificate logon module through the real libpam, against the stand-in
// token library, with bound certificate files under the sandbox's /home.

#include "host_token_login.h"
#include "pki_bench.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <syslog.h>

namespace {

// Runs the certificate logon end to end through libpam. A case inserts a token, makes a key and
// certificate on it, binds a certificate file to a user, queues the answer to the PIN prompt and
// then authenticates; the token, the file and the answer must all be in place by then, because the
// whole logon happens inside that one call. The result code is checked together with the recorded
// prompts, the messages to the user and the captured log, so that a refusal is tied to its cause.
// Most suites are tables run through one test body.
const char kWrongPinMessage[] = "Неправильно введен PIN-код пользователя!";
const char kUnsupportedMessage[] = "Неподдерживаемый тип электронного ключа!";
// Logged when a token was found and did sign, but the signature does not match the bound
// certificate. It separates that refusal from a wrong PIN or an absent token.
const char kNotVerified[] = "[Error] Подпись электронного ключа не прошла проверку сертификатом пользователя";
// Matched as a fragment, so whatever follows the last space is left open. A missing file, a FIFO
// and a file refused for its owner, mode or links are all expected to give this same text.
const char kNoBoundFileError[] = "[Error] [Ошибка] Функция: empty Код возврата: 18446744073709551615 Строка: ";

// One kind of token. The model goes to insertToken, makeIdentity and CertificateWriter alike, so
// within a case the token and the helpers that write to it agree on the kind.
struct KindCase
{
    const char* name;
    const char* model;
};

// DebugShowsChallengeAndSignatureAsHex derives the signature length from the model text: the two
// models containing "GOST" are expected to return 64 bytes, the other two 256. A new row must fit
// that rule or the rule must grow with it.
const KindCase kKinds[] = {
    { "RsaSha256", "Orvane Lumen" },
    { "RsaSha1", "PRO" },
    { "Gost2001", "Stellon GOST" },
    { "Gost2012", "Orvane GOST 2.0" },
};

// GoogleTest takes only letters, digits and underscores in a parameter's name and wants each one
// unique, so the short name is used and not the model, which may hold spaces and dots ("Orvane
// GOST 2.0").
std::string kindName(const ::testing::TestParamInfo<KindCase>& info)
{
    return info.param.name;
}

class PkiKindTest : public PkiBench, public ::testing::WithParamInterface<KindCase>
{
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() may already be
    // used in a member initialiser.
    const std::string model = GetParam().model;
};

TEST_P(PkiKindTest, MatchingKeyLogsOnWithThePromptedPin)
{
    // The third argument is the token's label. The prompt has to quote it, which is how the
    // expected text "Укажите PIN для Ivanov token: " comes about.
    const CK_SLOT_ID slot = insertToken(model, "0A1B2C3D", "Ivanov token");
    bind("ivanov", pemOf(makeIdentity(slot, model)));
    // Queued ahead of time because the prompt is raised and answered inside authenticate, where
    // the test has no other chance to step in.
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);

    EXPECT_EQ(conversation.prompts(), std::vector<std::string> { "Укажите PIN для Ivanov token: " });
    EXPECT_FALSE(reportAfter().hasAuthtok) << "the module sets no authentication token";
    EXPECT_FALSE(reportAfter().hasPin) << "the module keeps no PIN";
    EXPECT_FALSE(log.containsFragment(kPin)) << "the PIN must never be logged";
}

TEST_P(PkiKindTest, CertificateHeldOverAnotherKeyIsRefused)
{
    // The bound certificate was made on another token; the token presented
    // carries a copy of it under the id of its own, different key pair.
    const CK_SLOT_ID origin = insertToken(model, "11111111");
    const std::string bound = makeIdentity(origin, model, "cert-1");
    // With the first token pulled, the key that belongs to the bound certificate is out of reach,
    // and the second token is the only one a search can find.
    tokens.pull(origin);
    const CK_SLOT_ID forger = insertToken(model, "22222222");
    makeIdentity(forger, model, "cert-2");
    // makeIdentity has just made a key pair under "cert-2"; the bound certificate now goes under
    // that same id. A search by certificate therefore succeeds on this token, and only the
    // signature can show that the private key is a different one.
    CertificateWriter(forger, kPin, model).importCertificate("cert-2", bound);
    bind("ivanov", pemOf(bound));
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    // A certificate found on no token would give kModuleIgnored. This code shows that the search
    // did succeed and that the logon failed later, at the signature.
    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);
    EXPECT_EQ(conversation.prompts().size(), 1u) << "the token was found and signed";
    EXPECT_TRUE(log.contains(LOG_ERR, kNotVerified));
}

TEST_P(PkiKindTest, TokenWhoseKeyWasReplacedIsRefused)
{
    const CK_SLOT_ID slot = insertToken(model);
    bind("ivanov", pemOf(makeIdentity(slot, model)));
    // Done after bind, so the file still holds the certificate of the first key pair while the
    // token signs with the second. The correct PIN is given, which leaves the signature as the
    // only reason to refuse.
    CertificateWriter(slot, kPin, model).replaceKeys("cert-1");
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);
    EXPECT_TRUE(log.contains(LOG_ERR, kNotVerified));
}

TEST_P(PkiKindTest, DebugShowsChallengeAndSignatureAsHex)
{
    const CK_SLOT_ID slot = insertToken(model);
    bind("ivanov", pemOf(makeIdentity(slot, model)));
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    // Fatal on failure, since after a refused logon the debug messages counted below may not have
    // been issued at all.
    ASSERT_EQ(authenticate("ivanov", { "debug" }), PAM_SUCCESS);

    // An RSA signature is as long as the modulus, 256 bytes for 2048 bits; a GOST R 34.10
    // signature with a 256-bit key is 64 bytes. In hex that makes 512 and 128 digits.
    const std::size_t signatureSize = std::string(model).find("GOST") != std::string::npos ? 64 : 256;
    std::size_t challenges = 0;
    std::size_t signatures = 0;
    // The debug lines reach the user as PAM_ERROR_MSG texts. Messages with neither of the two
    // prefixes are passed over.
    for (const std::string& text : conversation.textsOf(PAM_ERROR_MSG)) {
        const std::string hexDigits = "0123456789ABCDEF";
        // True for an empty string as well, so it is the size check beside each call that rules
        // out a prefix with nothing after it.
        const auto allHex = [&](const std::string& s) { return s.find_first_not_of(hexDigits) == std::string::npos; };
        if (text.rfind("Данные для подписи: ", 0) == 0) {
            const std::string hex = text.substr(std::string("Данные для подписи: ").size());
            EXPECT_EQ(hex.size(), 64u) << "32 random bytes";
            EXPECT_TRUE(allHex(hex)) << hex;
            ++challenges;
        } else if (text.rfind("Подпись: ", 0) == 0) {
            const std::string hex = text.substr(std::string("Подпись: ").size());
            EXPECT_EQ(hex.size(), 2 * signatureSize) << "the length the token returned";
            EXPECT_TRUE(allHex(hex)) << hex;
            ++signatures;
        }
    }
    // The checks in the loop run only for messages that match. Without these counts a logon that
    // showed no challenge or signature would pass unnoticed.
    EXPECT_EQ(challenges, 1u);
    EXPECT_EQ(signatures, 1u);
    EXPECT_TRUE(toldUser("Пользователь ivanov получен!"));
}

// Each of the four tests above runs once per kind, 16 runs in all, with the kind's name at the end
// of the test name.
INSTANTIATE_TEST_SUITE_P(Kinds, PkiKindTest, ::testing::ValuesIn(kKinds), kindName);

// Where the PIN comes from and what a wrong or missing one does.
struct PinCase
{
    const char* name;
    const char* earlierAuthtok; // nullptr: no earlier module
    const char* promptAnswer;   // nullptr: the prompt gets no answer
    int result;
    // Whether the user must have been asked, not whether an answer came: "NoAnswer" has true here
    // together with a null promptAnswer.
    bool prompted;
    const char* toldUser;   // nullptr: nothing expected
    const char* logError;   // nullptr: nothing expected
};

// The rows pair each source of the PIN with a right and a wrong value. In "EarlierModuleWrong" the
// item 87654321 is refused and prompted stays false: a wrong PIN from an earlier module ends the
// logon and is not made good by asking the user. "NoAnswer" is logged, but no message to the user
// is expected.
const PinCase kPinCases[] = {
    { "PromptedRight", nullptr, "12345678", PAM_SUCCESS, true, nullptr, nullptr },
    { "EarlierModuleRight", "12345678", nullptr, PAM_SUCCESS, false, nullptr, nullptr },
    { "PromptedWrong", nullptr, "87654321", PAM_AUTHINFO_UNAVAIL, true, kWrongPinMessage, "[Error] Неправильно введен PIN-код пользователя!" },
    { "EarlierModuleWrong", "87654321", nullptr, PAM_AUTHINFO_UNAVAIL, false, kWrongPinMessage, "[Error] Неправильно введен PIN-код пользователя!" },
    { "NoAnswer", nullptr, nullptr, PAM_AUTHINFO_UNAVAIL, true, nullptr, "PIN-код не задан!" },
};

class PkiPinTest : public PkiBench, public ::testing::WithParamInterface<PinCase>
{
};

TEST_P(PkiPinTest, PinSources)
{
    const PinCase& c = GetParam();
    const CK_SLOT_ID slot = insertToken("Orvane Lumen");
    bind("ivanov", pemOf(makeIdentity(slot, "Orvane Lumen")));
    // A null answer queues nothing, so the prompt is raised and stays unanswered.
    if (c.promptAnswer != nullptr) {
        conversation.answer(PAM_PROMPT_ECHO_OFF, c.promptAnswer);
    }
    // For "EarlierModuleRight" this gives "authtok=12345678", which plays the part of a module
    // that ran earlier and left its password in the PAM item. The other sources pass an empty
    // probe.
    const std::string probe = c.earlierAuthtok != nullptr ? std::string("authtok=") + c.earlierAuthtok : std::string();

    EXPECT_EQ(authenticate("ivanov", {}, probe), c.result);

    // Compares in both directions: a row that expects a prompt fails if none came, and a row that
    // expects none fails if the user was asked.
    EXPECT_EQ(conversation.prompts().empty(), !c.prompted);
    if (c.earlierAuthtok != nullptr) {
        EXPECT_EQ(reportAfter().authtok, c.earlierAuthtok) << "the item is left as the earlier module set it";
    }
    if (c.toldUser != nullptr) {
        EXPECT_TRUE(toldUser(c.toldUser));
    }
    if (c.logError != nullptr) {
        EXPECT_TRUE(log.contains(LOG_ERR, c.logError));
    }
    // Both PINs are looked for in every row, whichever one was used, so neither the right nor the
    // wrong value may turn up in the log.
    EXPECT_FALSE(log.containsFragment("12345678"));
    EXPECT_FALSE(log.containsFragment("87654321"));
}

INSTANTIATE_TEST_SUITE_P(Pins, PkiPinTest, ::testing::ValuesIn(kPinCases),
                         [](const ::testing::TestParamInfo<PinCase>& info) { return info.param.name; });

// The host may change PAM_USER while the PIN is asked (a greeter whose user
// list moved on): the certificate checked is the one bound to the name the
// module read first, so a logon answered for another name is refused before
// the token sees the PIN. Setting the same name again changes nothing.
struct UserChangeCase
{
    const char* name;
    // Written to PAM_USER from inside the PIN prompt, after the transaction was started for
    // "ivanov".
    const char* userDuringPrompt;
    int result;
};

const UserChangeCase kUserChangeCases[] = {
    { "AnotherUser", "petrov", PAM_AUTHINFO_UNAVAIL },
    { "SameNameSetAgain", "ivanov", PAM_SUCCESS },
};

class PkiUserChangeTest : public PkiBench, public ::testing::WithParamInterface<UserChangeCase>
{
};

TEST_P(PkiUserChangeTest, UserChangedDuringThePinPromptIsRefused)
{
    const UserChangeCase& c = GetParam();
    const CK_SLOT_ID slot = insertToken("Orvane Lumen");
    bind("ivanov", pemOf(makeIdentity(slot, "Orvane Lumen")));
    // The test needs the PAM handle for its callback, so it writes the service file and opens the
    // transaction itself instead of going through authenticate(). The service file has to exist
    // before the transaction uses it.
    writeService({});
    PamTransaction pam(dir, kService, "ivanov", conversation);
    // Changes the name at the one moment that matters, between the module's first look at PAM_USER
    // and the use of the PIN. The lambda holds pam and c by reference; both live until the end of
    // the test, beyond the authenticate call that triggers it.
    conversation.onPrompt([&](const ConversationMessage&) { pam_set_item(pam.handle(), PAM_USER, c.userDuringPrompt); });
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(pam.authenticate(), c.result);

    EXPECT_EQ(conversation.prompts().size(), 1u) << "the token was found and the PIN asked";
    // An equality and not a plain expectation: the message must be there for "petrov" and must be
    // absent when "ivanov" is merely set again.
    EXPECT_EQ(log.containsFragment("Имя пользователя изменилось во время запроса PIN-кода"), c.result != PAM_SUCCESS);
    // The failure counter on the token stays at zero, so a refusal caused by the changed name
    // costs the user none of the PIN attempts.
    EXPECT_EQ(tokens.userPinFailures(slot), 0u);
}

INSTANTIATE_TEST_SUITE_P(Users, PkiUserChangeTest, ::testing::ValuesIn(kUserChangeCases),
                         [](const ::testing::TestParamInfo<UserChangeCase>& info) { return info.param.name; });

// A host process that is logged in to the token itself: the token answers
// "already logged in" without a look at the PIN, so the signature would
// prove nothing about the person. The logon is refused, right PIN or
// wrong, says why in the log, and leaves the host's login as it was.
class PkiHostLoginTest : public PkiBench, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(PkiHostLoginTest, LogonWhosePinCannotBeCheckedIsRefused)
{
    const CK_SLOT_ID slot = insertToken("Orvane Lumen");
    bind("ivanov", pemOf(makeIdentity(slot, "Orvane Lumen")));
    // Kept as a named object so that the host's login lasts across the whole logon and can still
    // be queried afterwards.
    const HostTokenLogin host(slot, kPin);
    // The parameter is the PIN typed by the user. Both the right and the wrong one must lead to
    // the same refusal, because the token compares neither while it is already logged in.
    conversation.answer(PAM_PROMPT_ECHO_OFF, GetParam());

    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);

    EXPECT_TRUE(log.containsFragment("уже авторизован этим процессом: PIN-код не может быть проверен"));
    EXPECT_TRUE(host.loggedIn()) << "the host's login is not the module's to end";
}

INSTANTIATE_TEST_SUITE_P(Pins, PkiHostLoginTest, ::testing::Values("87654321", "12345678"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Named by position, as the digits alone would not say which PIN is
                             // right. The order here must follow the order in Values: index 0 is
                             // 87654321, the wrong one.
                             return std::string(info.index == 0 ? "WrongPin" : "RightPin");
                         });

// has_cert answers from the bound file alone; the token library is made to
// fail so that any use of it would show.
enum class Planted { File, Nothing, Fifo, Directory };

struct HasCertCase
{
    const char* name;
    const char* user;
    Planted planted;
    int result;
};

// A bound file is reported as kModuleIgnored, its absence as PAM_USER_UNKNOWN. "DotUser" and
// "SlashUser" do have a file planted and are still unknown, so it is the name that is refused
// there and not a missing file.
const HasCertCase kHasCertCases[] = {
    { "BoundFile", "ivanov", Planted::File, kModuleIgnored },
    { "NoFile", "ivanov", Planted::Nothing, PAM_USER_UNKNOWN },
    { "Fifo", "ivanov", Planted::Fifo, PAM_USER_UNKNOWN },
    { "Directory", "ivanov", Planted::Directory, PAM_USER_UNKNOWN },
    { "DotUser", ".", Planted::File, PAM_USER_UNKNOWN },
    { "SlashUser", "sub/ivanov", Planted::File, PAM_USER_UNKNOWN },
    { "DotDotUser", "..", Planted::Nothing, PAM_USER_UNKNOWN },
};

class PkiHasCertTest : public PkiBench, public ::testing::WithParamInterface<HasCertCase>
{
};

TEST_P(PkiHasCertTest, AnswersFromTheBoundFileWithoutTheToken)
{
    const HasCertCase& c = GetParam();
    const std::string path = boundPath(c.user);
    switch (c.planted) {
    case Planted::File:
        // A single header line, not a whole certificate. It is enough for has_cert, which reports
        // that the file is there without parsing it.
        bind(c.user, "-----BEGIN CERTIFICATE-----\n");
        break;
    case Planted::Fifo:
        // bind is called first for the directories it creates; the plain file it leaves is then
        // removed to make room for the FIFO under the same path.
        bind(c.user, "");
        ASSERT_EQ(std::remove(path.c_str()), 0);
        // Opening a FIFO for reading normally waits for a writer, and there is none here. A check
        // that simply opened the path would hang.
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
    case Planted::Directory:
        bind(c.user, "");
        ASSERT_EQ(std::remove(path.c_str()), 0);
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        break;
    case Planted::Nothing:
        break;
    }
    // A PKCS#11 library must be initialised before nearly any other call, so failing this one call
    // is enough to expose a has_cert that turns to the token.
    tokens.fault("C_Initialize", CKR_GENERAL_ERROR);

    EXPECT_EQ(authenticate(c.user, { "has_cert" }), c.result);
    EXPECT_TRUE(conversation.prompts().empty());
    EXPECT_TRUE(log.contains(LOG_INFO, "Проверка наличия привязанного сертификата у пользователя"));
}

INSTANTIATE_TEST_SUITE_P(HasCert, PkiHasCertTest, ::testing::ValuesIn(kHasCertCases),
                         [](const ::testing::TestParamInfo<HasCertCase>& info) { return info.param.name; });

// The bound file as the logon reads it.
class PkiBoundFileTest : public PkiBench
{
protected:
    // Each test starts with one token present that carries the user's certificate. A refusal in
    // these tests therefore comes from the bound file and not from a missing token.
    void SetUp() override
    {
        slot = insertToken("Orvane Lumen");
        certificate = makeIdentity(slot, "Orvane Lumen");
    }

    // A certificate that is on no token present.
    std::string foreignCertificate()
    {
        // A serial and an id of its own keep this identity apart from the one made in SetUp. Once
        // its token is pulled, the certificate lives on only as the returned DER bytes.
        const CK_SLOT_ID other = insertToken("Orvane Lumen", "99999999");
        const std::string der = makeIdentity(other, "Orvane Lumen", "foreign");
        tokens.pull(other);
        return der;
    }

    CK_SLOT_ID slot = 0;
    std::string certificate;
};

TEST_F(PkiBoundFileTest, MissingFileIsARefusedLogon)
{
    // No bind call comes before this, so the account has no file although the token with its
    // certificate is inserted.
    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);
    EXPECT_TRUE(log.containsFragment(kNoBoundFileError));
    EXPECT_TRUE(conversation.prompts().empty());
}

TEST_F(PkiBoundFileTest, FifoIsNotReadAndDoesNotBlock)
{
    bind("ivanov", "");
    ASSERT_EQ(std::remove(boundPath("ivanov").c_str()), 0);
    // The FIFO has no writer, so a blocking open would never return. That authenticate comes back
    // at all is half of what is tested.
    ASSERT_EQ(mkfifo(boundPath("ivanov").c_str(), 0666), 0);

    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);
    EXPECT_TRUE(log.containsFragment(kNoBoundFileError));
}

TEST_F(PkiBoundFileTest, OversizedFileIsRefused)
{
    std::string contents = pemOf(certificate);
    // The file opens with a valid certificate and is padded by 300 * 1024 = 307200 newlines. PEM
    // parsing would succeed on it, so the refusal can only be about the size.
    contents.append(300 * 1024, '\n');
    bind("ivanov", contents);

    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);
    EXPECT_TRUE(log.containsFragment("слишком велик"));
    EXPECT_TRUE(conversation.prompts().empty());
}

TEST_F(PkiBoundFileTest, GarbageIsNoCertificate)
{
    bind("ivanov", "not a certificate\n");

    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);
    // The log names the step that failed, which tells an unreadable certificate from a missing
    // file (kNoBoundFileError).
    EXPECT_TRUE(log.containsFragment("Функция: x509"));
}

TEST_F(PkiBoundFileTest, OnlyTheFirstCertificateCounts)
{
    const std::string foreign = foreignCertificate();
    bind("ivanov", pemOf(certificate) + pemOf(foreign));
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);

    // The same two certificates in reverse order. The user's own is now second and is on the
    // inserted token, yet the logon must not fall back to it.
    bind("ivanov", pemOf(foreign) + pemOf(certificate));
    EXPECT_EQ(authenticate("ivanov"), kModuleIgnored) << "the first certificate is on no token";
    EXPECT_TRUE(log.contains(LOG_WARNING, "Пользовательский сертификат не был найден ни на одном электронном ключе"));
}

TEST_F(PkiBoundFileTest, HomeDirectoryComesFromTheAccount)
{
    // With -M no home directory is created, and -d records a path that differs from /home/<name>.
    // Only a lookup in the account database can lead to it.
    ASSERT_EQ(runCommand({ "useradd", "-M", "-d", "/home/elsewhere/petrov", "petrov" }).status, 0);
    // bind places its file relative to /home, so this name puts it into the home directory
    // recorded for petrov.
    bind("elsewhere/petrov", pemOf(certificate)); // /home/elsewhere/petrov/.eid/...
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(authenticate("petrov"), PAM_SUCCESS);

    // A file under /home/<name> does not count for an account living elsewhere.
    ASSERT_EQ(runCommand({ "useradd", "-M", "-d", "/home/elsewhere/sidorov", "sidorov" }).status, 0);
    // Here the file goes to /home/sidorov, while the account's home is /home/elsewhere/sidorov.
    // has_cert must look in the latter and find nothing.
    bind("sidorov", pemOf(certificate));
    EXPECT_EQ(authenticate("sidorov", { "has_cert" }), PAM_USER_UNKNOWN);
    runCommand({ "userdel", "-f", "petrov" });
    runCommand({ "userdel", "-f", "sidorov" });
}

TEST_F(PkiBoundFileTest, CertificateWithoutIdDoesNotHideTheUsers)
{
    // The token now carries a second, unrelated certificate besides the user's. Meeting it must
    // not end the search before the right one is found.
    CertificateWriter(slot, kPin, "Orvane Lumen").importCertificate("", foreignCertificate());
    bind("ivanov", pemOf(certificate));
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);
}

// The bound file is trusted only as the SSH server trusts authorized_keys: a
// regular file, reached without links, owned by the user or root and
// writable by no one else. Anything else is no bound certificate, and the
// file behind a link is never opened.
enum class Tamper { ShadowLink, EidLink, GroupWritable, OtherWritableDirectory, ForeignOwner, UserOwned };

struct TrustCase
{
    const char* name;
    Tamper tamper;
    const char* logged; // the refusal's reason; null when the logon succeeds
};

// Each refused row breaks one condition and leaves the certificate itself valid. "OwnedByTheUser"
// changes the owner too, but to the account itself, and so must log on.
const TrustCase kTrustCases[] = {
    { "LinkToShadow", Tamper::ShadowLink, "символическая ссылка" },
    { "EidDirectoryIsALink", Tamper::EidLink, "не каталог" },
    { "GroupWritableFile", Tamper::GroupWritable, "запись разрешена группе или остальным" },
    { "WorldWritableDirectory", Tamper::OtherWritableDirectory, "запись разрешена группе или остальным" },
    { "OwnedBySomeoneElse", Tamper::ForeignOwner, "чужой владелец" },
    { "OwnedByTheUser", Tamper::UserOwned, nullptr },
};

// Takes the token and certificate from PkiBoundFileTest::SetUp and adds the account: the test
// creates it, plant prepares its file and TearDown removes it, also after a failed assertion.
class PkiBoundFileTrustTest : public PkiBoundFileTest, public ::testing::WithParamInterface<TrustCase>
{
protected:
    // Forced: a test running beside this one may have a process under the
    // same numeric id, which a plain userdel takes for a logged-on user.
    void TearDown() override { runCommand({ "userdel", "-f", kUser }); }

    // Plants the case's file for the account kUser (home /home/<kUser>).
    void plant(Tamper tamper)
    {
        const std::string path = bind(kUser, pemOf(certificate));
        const std::string eid = "/home/" + std::string(kUser) + "/.eid";
        switch (tamper) {
        case Tamper::ShadowLink:
            // The link takes the place of the bound file under the same name, so the path still
            // exists and only its type has changed.
            ASSERT_EQ(std::remove(path.c_str()), 0);
            ASSERT_EQ(symlink("/etc/shadow", path.c_str()), 0);
            break;
        case Tamper::EidLink:
            // The directory is moved aside and a link with the old name leads to it. The file
            // remains reachable with its contents unchanged, so only a check of each step of the
            // path can notice.
            ASSERT_EQ(runCommand({ "mv", eid, eid + "-real" }).status, 0);
            ASSERT_EQ(symlink((eid + "-real").c_str(), eid.c_str()), 0);
            break;
        case Tamper::GroupWritable:
            ASSERT_EQ(chmod(path.c_str(), 0664), 0);
            break;
        case Tamper::OtherWritableDirectory:
            // The file keeps its own mode. Write access to the directory would still let anyone
            // replace the file, which is why the directory counts as well.
            ASSERT_EQ(chmod(eid.c_str(), 0777), 0);
            break;
        case Tamper::ForeignOwner:
            // Numeric ids are enough for chown, so no second account has to be created.
            ASSERT_EQ(chown(path.c_str(), 54321, 54321), 0);
            break;
        case Tamper::UserOwned:
            // Recursive, so that the directory and the file both change hands.
            ASSERT_EQ(runCommand({ "chown", "-R", kUser, eid }).status, 0);
            break;
        }
    }

    static constexpr const char* kUser = "kuznetsov";
};

TEST_P(PkiBoundFileTrustTest, OnlyATrustedRegularFileBindsTheUser)
{
    const TrustCase& c = GetParam();
    // The account has to exist before plant runs, because one of the cases hands the files over to
    // it by name.
    ASSERT_EQ(runCommand({ "useradd", "-M", "-d", "/home/" + std::string(kUser), kUser }).status, 0);
    plant(c.tamper);
    // A failed ASSERT inside plant returns only from plant. Without this check the test would go
    // on with a file that was not set up as the case demands.
    if (HasFatalFailure()) {
        return;
    }
    // An answer is queued for the refused cases too, so the missing prompt below shows that the
    // module never asked, not that nobody could reply.
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    if (c.logged == nullptr) {
        // Logon and has_cert must agree on what counts as a bound file: both accept this one, and
        // further down both refuse the tampered ones.
        EXPECT_EQ(authenticate(kUser), PAM_SUCCESS);
        EXPECT_EQ(authenticate(kUser, { "has_cert" }), kModuleIgnored);
        return;
    }
    EXPECT_EQ(authenticate(kUser), PAM_AUTHINFO_UNAVAIL);
    EXPECT_TRUE(log.containsFragment(kNoBoundFileError));
    EXPECT_TRUE(log.containsFragment(std::string(" не принят: ") + c.logged)) << "the refusal names its reason";
    EXPECT_TRUE(conversation.prompts().empty());
    EXPECT_EQ(authenticate(kUser, { "has_cert" }), PAM_USER_UNKNOWN);
}

INSTANTIATE_TEST_SUITE_P(Trust, PkiBoundFileTrustTest, ::testing::ValuesIn(kTrustCases),
                         [](const ::testing::TestParamInfo<TrustCase>& info) { return info.param.name; });

// Which token is used.
class PkiTokenChoiceTest : public PkiBench
{
};

TEST_F(PkiTokenChoiceTest, NoTokenWithTheCertificateIsNotForThisModule)
{
    const CK_SLOT_ID slot = insertToken("Orvane Lumen");
    const std::string der = makeIdentity(slot, "Orvane Lumen");
    tokens.pull(slot);
    // A token of the same model stays inserted, so the module has something to search and still
    // must not settle for it. The answer is kModuleIgnored and not an error, as the user does have
    // a bound certificate.
    insertToken("Orvane Lumen", "22222222");
    bind("ivanov", pemOf(der));

    EXPECT_EQ(authenticate("ivanov"), kModuleIgnored);
    EXPECT_TRUE(conversation.prompts().empty());
}

TEST_F(PkiTokenChoiceTest, SecondTokenHoldingTheCertificateIsFound)
{
    // The first token is empty and of another model. The prompt has to name "Second", which proves
    // that the search went on and chose by certificate.
    insertToken("Orvane Lumen", "11111111", "First");
    const CK_SLOT_ID second = insertToken("Orvane GOST 2.0", "22222222", "Second");
    bind("ivanov", pemOf(makeIdentity(second, "Orvane GOST 2.0")));
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);
    EXPECT_EQ(conversation.prompts(), std::vector<std::string> { "Укажите PIN для Second: " });
}

struct AppletCase
{
    const char* name;
    // The serial, optionally followed by a colon and a model part; either side can stand alone, as
    // in "applet=22222222" and "applet=:Gost2".
    const char* argument;
    int result;
    const char* logText;
};

// The test inserts two Orvane Lumen tokens, and only 22222222 holds the certificate.
// "applet=11111111" must not spill over to it, and "applet=:Gost2" stands for the model 'Orvane
// GOST 2.0', which neither token is, as the expected log text spells out.
const AppletCase kAppletCases[] = {
    { "SerialOfTheToken", "applet=22222222", PAM_SUCCESS, "Пользовательский сертификат найден на электронном ключе" },
    { "SerialAndModel", "applet=22222222:Lumen", PAM_SUCCESS, "Пользовательский сертификат найден на электронном ключе" },
    { "OtherTokenWithoutTheCertificate", "applet=11111111", kModuleIgnored,
      "[Warning] Не удалось найти сертификат пользователя" },
    { "ModelOfNoToken", "applet=:Gost2", kModuleIgnored,
      "Электронный ключ с серийным номером '' и апплетом 'Orvane GOST 2.0' не найден!" },
};

class PkiAppletTest : public PkiBench, public ::testing::WithParamInterface<AppletCase>
{
};

TEST_P(PkiAppletTest, NamedTokenOnly)
{
    const AppletCase& c = GetParam();
    insertToken("Orvane Lumen", "11111111");
    const CK_SLOT_ID holder = insertToken("Orvane Lumen", "22222222");
    bind("ivanov", pemOf(makeIdentity(holder, "Orvane Lumen")));
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(authenticate("ivanov", { c.argument }), c.result);
    EXPECT_TRUE(log.containsFragment(c.logText)) << c.logText;
}

INSTANTIATE_TEST_SUITE_P(Applets, PkiAppletTest, ::testing::ValuesIn(kAppletCases),
                         [](const ::testing::TestParamInfo<AppletCase>& info) { return info.param.name; });

// Token kinds that cannot sign.
struct UnsupportedCase
{
    const char* name;
    const char* model;
    const char* argument; // nullptr: search all tokens
    int result;
    const char* toldUser; // nullptr: nothing
    const char* logText;
};

// The two "Orvane Flash2" rows differ only in the argument. In a search of all tokens the unknown
// model is skipped with a log entry and the result is kModuleIgnored; named by its serial it is an
// error that the user is told about. "Orvane DS" is refused even in a search.
const UnsupportedCase kUnsupportedCases[] = {
    { "DataStore", "Orvane DS", nullptr, PAM_AUTHINFO_UNAVAIL, nullptr, "[Error] Данная функция не реализована!" },
    { "UnknownModelAmongAll", "Orvane Flash2", nullptr, kModuleIgnored, nullptr, kUnsupportedMessage },
    { "UnknownModelNamed", "Orvane Flash2", "applet=33333333", PAM_AUTHINFO_UNAVAIL, kUnsupportedMessage,
      "[Error] Неподдерживаемый тип электронного ключа!" },
};

class PkiUnsupportedTest : public PkiBench, public ::testing::WithParamInterface<UnsupportedCase>
{
};

TEST_P(PkiUnsupportedTest, RefusedOrSkipped)
{
    const UnsupportedCase& c = GetParam();
    // The certificate is made on a model that can hold a key, and only a copy of it is imported
    // into the token under test. That token thus matches the bound file, and what happens next
    // depends on its kind alone.
    const CK_SLOT_ID origin = insertToken("Orvane Lumen", "11111111");
    const std::string der = makeIdentity(origin, "Orvane Lumen");
    tokens.pull(origin);
    const CK_SLOT_ID slot = insertToken(c.model, "33333333");
    CertificateWriter(slot, kPin, c.model).importCertificate("cert-1", der);
    bind("ivanov", pemOf(der));
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    const std::vector<std::string> args = c.argument != nullptr ? std::vector<std::string> { c.argument }
                                                                : std::vector<std::string> {};
    EXPECT_EQ(authenticate("ivanov", args), c.result);
    if (c.toldUser != nullptr) {
        EXPECT_TRUE(toldUser(c.toldUser));
    }
    EXPECT_TRUE(log.containsFragment(c.logText)) << c.logText;
}

INSTANTIATE_TEST_SUITE_P(Unsupported, PkiUnsupportedTest, ::testing::ValuesIn(kUnsupportedCases),
                         [](const ::testing::TestParamInfo<UnsupportedCase>& info) { return info.param.name; });

TEST_F(PkiBoundFileTest, CallersLibraryLogVariableIsLoggedEscaped)
{
    const char* previous = std::getenv("QZPKCS11_LOG");
    // Copied before the setenv below, which may invalidate the pointer returned by getenv. Later
    // on, previous is only compared with null.
    const std::string saved = previous != nullptr ? previous : "";
    ASSERT_EQ(setenv("QZPKCS11_LOG", "x\nFAKE: accepted", 1), 0);

    // The result is ignored: no file is bound, so the logon is refused anyway, and only the log
    // matters here.
    authenticate("ivanov");

    previous != nullptr ? setenv("QZPKCS11_LOG", saved.c_str(), 1) : unsetenv("QZPKCS11_LOG");
    // The newline, byte 0x0a, must appear as the four characters \x0a. Written raw, it would start
    // what looks like a log entry of its own.
    EXPECT_TRUE(log.contains(LOG_DEBUG, "QZPKCS11_LOG = x\\x0aFAKE: accepted"));
}

TEST(PkiModuleEntry, NoUserNameIsUserUnknown)
{
    ModuleHarness harness(DV_PAM_PKI_MODULE);
    // The capture must exist before authenticate runs. No token bench is needed, because the
    // module gives up before it looks for a certificate or a token.
    PamSyslogCapture log;
    EXPECT_EQ(harness.authenticate("", { "debug" }), PAM_USER_UNKNOWN);
    EXPECT_TRUE(log.contains(LOG_ERR, "[Error] Не удалось получить имя пользователя!"));
}

// Run in a process of its own with OPENSSL_ENGINES pointing nowhere: the
// identity is made by a separate tool before the engine is ever looked for.
class GostEngineMissing : public PkiBench
{
protected:
    // Returns what the tool prints, which the callers bind unchanged. A failed tool throws, so the
    // test stops here and not later with a misleading result.
    std::string identityFromTool(CK_SLOT_ID slot, const std::string& model)
    {
        char slotText[32];
        // The slot travels as hex text on the command line. "0x", at most 16 digits and the
        // closing zero take 19 of the 32 bytes.
        std::snprintf(slotText, sizeof(slotText), "0x%lx", slot);
        const CommandOutput made = runCommand({ DV_PKI_IDENTITY_TOOL, slotText, kPin, model, "cert-1", "Ivanov" });
        if (made.status != 0) {
            throw std::runtime_error("the identity tool failed");
        }
        return made.out;
    }

    // OPENSSL_ENGINES names the directory in which OpenSSL looks for loadable engines. Call this
    // after identityFromTool, as the tool would otherwise inherit it and lose the engine too.
    void withoutEngine() { setenv("OPENSSL_ENGINES", "/nonexistent/dv-no-engines", 1); }
};

TEST_F(GostEngineMissing, GostLogonFailsWithTheEngineWarning)
{
    const CK_SLOT_ID slot = insertToken("Orvane GOST 2.0");
    bind("ivanov", identityFromTool(slot, "Orvane GOST 2.0"));
    withoutEngine();
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    // The token is present and the PIN is right. What is missing is the engine for the GOST
    // algorithms, so the logon fails and the warning says why.
    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);
    EXPECT_TRUE(log.contains(LOG_WARNING, "[Warning] Не удалось инициализировать gost engine: Failed to get 'gost' engine"));
}

TEST_F(GostEngineMissing, RsaLogonNeedsNoEngine)
{
    const CK_SLOT_ID slot = insertToken("Orvane Lumen");
    bind("ivanov", identityFromTool(slot, "Orvane Lumen"));
    withoutEngine();
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);
    // Not even a warning: a logon with an RSA key must not touch the engine at all.
    EXPECT_FALSE(log.containsFragment("gost engine"));
}

} // namespace
