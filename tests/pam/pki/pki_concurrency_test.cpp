// The certificate logon beside the no-PKI module in one process, on one
// token. The certificate logon runs here from the module's own code, linked
// with its own copy of the worker core just as the certificate module is;
// the no-PKI logon runs in its module through the real libpam. So the two
// share a token hold and a count of the library's users only through the
// modules' shared state, as two of our modules loaded by one host do: a
// hold or a count kept inside each copy lets a logon in while the other is
// logged in (a PIN nobody checked) or finalises the library under it.

#include "certificate_writer.h"
#include "held_logon.h"
#include "logon_rounds.h"
#include "module_exceptions.h"
#include "module_harness.h"
#include "pam_syslog_capture.h"
#include "qz_auth_pki.h"

#include <gtest/gtest.h>

namespace {

const char kPin[] = "11112222";
const char kWrongPin[] = "99990000";
const char kPassword[] = "Ivanov-Pass-1";
const char kModel[] = "Orvane Lumen";

// One token holding both a no-PKI profile and a signing identity of ivanov.
class PkiBesideNoPkiTest : public ::testing::Test
{
protected:
    PkiBesideNoPkiTest()
        : harness(DV_PAM_NOPKI_MODULE)
        , slot(harness.tokens.insert({ "0A0A0A0A", kModel, "Token A", kPin }))
    {
        writeProfiles(slot, kPin, { "ivanov", ModuleHarness::localDomain(), kPassword });
        fingerprint = QZAuthPKI::derFingerprint(CertificateWriter(slot, kPin, kModel).makeIdentity("cert-1", "ivanov"));
        harness.writeService({});
    }

    // The certificate module's logon: the search of all tokens, the PIN,
    // the login, and the challenge signed and checked.
    RoundSide certificateSide() const
    {
        return RoundSide { "certificate logon", true, [this](bool right, const std::function<void()>& atPrompt) {
                              return certificateLogon(right ? kPin : kWrongPin, atPrompt);
                          } };
    }

    std::string certificateLogon(const char* pin, const std::function<void()>& atPrompt) const
    {
        const bool right = std::string(pin) == kPin;
        try {
            QZAuthPKI auth(nullptr);
            if (!auth.findTokenWithCertificate(fingerprint)) {
                return "the certificate was not found";
            }
            atPrompt();
            auth.login(SecretString(pin));
            auth.getKeys();
            const std::string challenge = QZAuthPKI::randomizer(32);
            if (!auth.verifySignature(challenge, auth.signData(challenge))) {
                return right ? "the signature did not verify" : "accepted, and its signature did not verify";
            }
            return right ? std::string() : std::string("accepted");
        } catch (const IncorrectPINException&) {
            return right ? "refused as a wrong PIN" : std::string();
        } catch (const std::exception& e) {
            return std::string(right ? "refused: " : "refused without the wrong-PIN answer: ") + e.what();
        }
    }

    const PamSyslogCapture log;
    ModuleHarness harness;
    const CK_SLOT_ID slot;
    std::string fingerprint;
};

TEST_F(PkiBesideNoPkiTest, NoWrongPinAcceptedAndNoRightPinRefusedInAnyRound)
{
    const RoundSide noPki
        = noPkiLogonSide(harness.dir, ModuleHarness::kService, "ivanov", kPin, kWrongPin, kPassword);
    const std::vector<std::string> faults = runRounds(36, certificateSide(), noPki);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
}

// The certificate logon comes while the no-PKI logon is logged in to the
// token and held there: it must wait for that login to end, then log in
// with its own PIN, which the token checks.
struct HeldCase
{
    const char* name;
    const char* pin;
    bool accepted;
    unsigned pinFailures;
};

class PkiBesideHeldLogonTest : public PkiBesideNoPkiTest, public ::testing::WithParamInterface<HeldCase>
{
};

TEST_P(PkiBesideHeldLogonTest, CertificateLogonWaitsForTheLoginAndHasItsPinChecked)
{
    const HeldCase& param = GetParam();
    HeldLogon first(harness.dir, ModuleHarness::kService, "ivanov", kPin, slot);
    std::string fault = "never ran";
    ASSERT_TRUE(first.runAlongside([&] { fault = certificateLogon(param.pin, [] {}); }))
        << "the logon was not held after its login, or the certificate logon neither waited nor ended";

    EXPECT_EQ(fault, "") << (param.accepted ? "the right PIN was refused" : "the wrong PIN was let through");
    EXPECT_EQ(first.result(), PAM_SUCCESS) << "the certificate logon ended the held logon's login";
    ASSERT_EQ(first.conversation().probeReports().size(), 1u);
    EXPECT_EQ(first.conversation().probeReports().front().authtok, kPassword);
    EXPECT_EQ(harness.tokens.userPinFailures(slot), param.pinFailures);
}

INSTANTIATE_TEST_SUITE_P(Pins, PkiBesideHeldLogonTest,
                         ::testing::Values(HeldCase { "RightPin", kPin, true, 0 },
                                           HeldCase { "WrongPin", kWrongPin, false, 1 }),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// The certificate search of all tokens while a no-PKI logon of another user
// is logged in to the first token: closing the sessions it only searched in
// must leave that login alone.
TEST(PkiConcurrencyTest, CertificateSearchLeavesAnotherLogonLoggedIn)
{
    const PamSyslogCapture log;
    ModuleHarness harness(DV_PAM_NOPKI_MODULE);
    const CK_SLOT_ID slotA = harness.tokens.insert({ "0A0A0A0A", kModel, "Token A", kPin });
    writeProfiles(slotA, kPin, { "ivanov", ModuleHarness::localDomain(), kPassword });
    harness.tokens.insert({ "0B0B0B0B", kModel, "Token B", "33334444" });
    harness.writeService({});

    HeldLogon first(harness.dir, ModuleHarness::kService, "ivanov", kPin, slotA);
    bool found = true;
    ASSERT_TRUE(first.runAlongside([&] {
        QZAuthPKI search(nullptr);
        found = search.findTokenWithCertificate(std::string(40, 'A'));
    })) << "the logon was not held after its login, or the search hung";

    EXPECT_FALSE(found) << "no token holds that certificate";
    EXPECT_EQ(first.result(), PAM_SUCCESS) << "the search's session ended the logon's login";
    ASSERT_EQ(first.conversation().probeReports().size(), 1u);
    EXPECT_EQ(first.conversation().probeReports().front().authtok, kPassword);
}

} // namespace
