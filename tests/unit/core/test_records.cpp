/*
 * Pins the starting values of the plain record types and checks that TokenInfo::clear() brings a
 * filled record back to them.
 */
#include "cert_info.h"
#include "profile_info.h"
#include "token_info.h"

#include <gtest/gtest.h>

namespace {

TEST(Records, TokenInfoStartsAndClearsEmpty)
{
    TokenInfo t;
    EXPECT_EQ(t.index, -1);
    EXPECT_EQ(t.slotId, -1);
    // Each field checked after clear() first gets a value other than its default, so a field that
    // clear() skips shows up.
    t.index = 3;
    t.slotId = 17;
    t.label = QStringLiteral("x");
    t.serialNumber = QStringLiteral("0A1B");
    t.extraFlag = true;
    t.clear();
    EXPECT_EQ(t.index, -1);
    EXPECT_EQ(t.slotId, -1);
    EXPECT_TRUE(t.label.isEmpty());
    EXPECT_TRUE(t.serialNumber.isEmpty());
    EXPECT_FALSE(t.extraFlag);
}

TEST(Records, ProfileAndCertificateDefaults)
{
    const ProfileInfo p;
    EXPECT_EQ(p.policy, 2);
    EXPECT_FALSE(p.autoPass);
    const CertificateInfo c;
    EXPECT_FALSE(c.notBefore.isValid());
    EXPECT_FALSE(c.isCA);
    EXPECT_TRUE(c.subject.isEmpty());
    EXPECT_TRUE(c.sha1.isEmpty());
}

} // namespace
