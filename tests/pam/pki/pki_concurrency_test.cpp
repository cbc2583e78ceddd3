// The certificate logon's search of all tokens, run in a process while a
// no-PKI logon of another user is logged in to the first token: closing the
// sessions it only searched in must leave that login alone.

#include "held_logon.h"
#include "module_harness.h"
#include "qz_auth_pki.h"

#include <gtest/gtest.h>

namespace {

const char kPinA[] = "11112222";
const char kPasswordA[] = "Ivanov-Pass-1";

TEST(PkiConcurrencyTest, CertificateSearchLeavesAnotherLogonLoggedIn)
{
    const PamSyslogCapture log;
    ModuleHarness harness(DV_PAM_NOPKI_MODULE);
    const CK_SLOT_ID slotA = harness.tokens.insert({ "0A0A0A0A", "Orvane Lumen", "Token A", kPinA });
    writeProfiles(slotA, kPinA, { "ivanov", ModuleHarness::localDomain(), kPasswordA });
    harness.tokens.insert({ "0B0B0B0B", "Orvane Lumen", "Token B", "33334444" });
    harness.writeService({});

    HeldLogon first(harness.dir, ModuleHarness::kService, "ivanov", kPinA);
    bool found = true;
    ASSERT_TRUE(first.runAlongside(log, [&] {
        QZAuthPKI search(nullptr);
        found = search.findTokenWithCertificate(std::string(40, 'A'));
    })) << "the logon was not held after its login, or the search hung";

    EXPECT_FALSE(found) << "no token holds that certificate";
    EXPECT_EQ(first.result(), PAM_SUCCESS) << "the search's session ended the logon's login";
    ASSERT_EQ(first.conversation().probeReports().size(), 1u);
    EXPECT_EQ(first.conversation().probeReports().front().authtok, kPasswordA);
}

} // namespace
