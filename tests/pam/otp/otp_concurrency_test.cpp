// The OTP module's look for a profile on the token, run in a process while a
// no-PKI logon of the token's owner is logged in to it: closing its listing
// session must leave that login alone.

#include "held_logon.h"
#include "module_harness.h"
#include "token_object_finder.h"

#include <gtest/gtest.h>

namespace {

const char kPinA[] = "11112222";
const char kPasswordA[] = "Ivanov-Pass-1";

TEST(OtpConcurrencyTest, ProfileLookLeavesAnotherLogonLoggedIn)
{
    const PamSyslogCapture log;
    ModuleHarness harness(DV_PAM_NOPKI_MODULE);
    const CK_SLOT_ID slotA = harness.tokens.insert({ "0A0A0A0A", "Orvane Lumen", "Token A", kPinA });
    writeProfiles(slotA, kPinA, { "ivanov", ModuleHarness::localDomain(), kPasswordA });
    harness.writeService({});

    HeldLogon first(harness.dir, ModuleHarness::kService, "ivanov", kPinA);
    bool found = false;
    ASSERT_TRUE(first.runAlongside(log, [&] {
        TokenObjectFinder finder(nullptr);
        found = finder.findProfile(TokenObjectFinder::Object("ivanov", ModuleHarness::localDomain()));
    })) << "the logon was not held after its login, or the look hung";

    EXPECT_TRUE(found) << "the only token holds the profile";
    EXPECT_EQ(first.result(), PAM_SUCCESS) << "the look's session ended the logon's login";
    ASSERT_EQ(first.conversation().probeReports().size(), 1u);
    EXPECT_EQ(first.conversation().probeReports().front().authtok, kPasswordA);
}

} // namespace
