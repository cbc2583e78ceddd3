// The OTP module's look at the token beside the no-PKI module in one
// process. The look runs here from the OTP module's own code, linked with
// its own copy of the worker core just as the OTP module is; the no-PKI
// logon runs in its module through the real libpam. A count of the
// library's users kept inside each copy lets whichever finishes first
// finalise the library under the other.

#include "held_logon.h"
#include "logon_rounds.h"
#include "module_harness.h"
#include "pam_syslog_capture.h"
#include "token_object_finder.h"

#include <gtest/gtest.h>

namespace {

const char kPin[] = "11112222";
const char kWrongPin[] = "99990000";
const char kPassword[] = "Ivanov-Pass-1";

class OtpLookBesideNoPkiTest : public ::testing::Test
{
protected:
    OtpLookBesideNoPkiTest()
        : harness(DV_PAM_NOPKI_MODULE)
        , slot(harness.tokens.insert({ "0A0A0A0A", "Orvane Lumen", "Token A", kPin }))
    {
        writeProfiles(slot, kPin, { "ivanov", ModuleHarness::localDomain(), kPassword });
        harness.writeService({});
    }

    // The look, judged: the only token holds ivanov's profile. It asks
    // nobody; it stops where the OTP module would ask, with its use of the
    // library begun.
    static std::string look(const std::function<void()>& atPrompt)
    {
        TokenObjectFinder finder(nullptr);
        atPrompt();
        const bool found = finder.findProfile(TokenObjectFinder::Object("ivanov", ModuleHarness::localDomain()));
        return found ? std::string() : std::string("the profile on the token was not found");
    }

    const PamSyslogCapture log;
    ModuleHarness harness;
    const CK_SLOT_ID slot;
};

TEST_F(OtpLookBesideNoPkiTest, NoRightPinRefusedAndNoProfileMissedInAnyRound)
{
    const RoundSide otpLook { "OTP token look", false,
                              [](bool, const std::function<void()>& atPrompt) { return look(atPrompt); } };
    const RoundSide noPki
        = noPkiLogonSide(harness.dir, ModuleHarness::kService, "ivanov", kPin, kWrongPin, kPassword);
    const std::vector<std::string> faults = runRounds(36, otpLook, noPki);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
}

// The look while the no-PKI logon of the token's owner is logged in to it:
// it waits for that login, and closing its listing session leaves the login
// alone.
TEST_F(OtpLookBesideNoPkiTest, LookWaitsForAHeldLogonAndLeavesItLoggedIn)
{
    HeldLogon first(harness.dir, ModuleHarness::kService, "ivanov", kPin, slot);
    std::string fault = "never ran";
    ASSERT_TRUE(first.runAlongside([&] { fault = look([] {}); }))
        << "the logon was not held after its login, or the look neither waited nor ended";

    EXPECT_EQ(fault, "");
    EXPECT_EQ(first.result(), PAM_SUCCESS) << "the look's session ended the logon's login";
    ASSERT_EQ(first.conversation().probeReports().size(), 1u);
    EXPECT_EQ(first.conversation().probeReports().front().authtok, kPassword);
}

} // namespace
