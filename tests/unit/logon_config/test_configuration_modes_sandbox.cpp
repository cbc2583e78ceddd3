// The logon modes the configuration controller puts in force on the
// distribution family of the sandbox, read back from the PAM files, and the
// removal of every two-factor set-up.

#include "configuration_controller.h"
#include "controller_fixture.h"
#include "eject_token_actions.h"
#include "global_vals.h"
#include "pamcfg.h"
#include "qzdrovakdaemon_config.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

namespace {

bool knownFamily()
{
    return osType() != GlobalVals::UnknownOS;
}

class ConfigurationModes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalVals::instance()->setIsNetwork(false);
        GlobalVals::instance()->setIsAD(false);
        disableTwoFactorAuth();
        m_before = pamDirectory();
        QObject::connect(&m_controller, &ConfigurationController::error, [this](const QString& m) { m_errors << m; });
    }

    QTemporaryDir m_dir;
    QzdrovakDaemonConfig m_daemonConfig{ m_dir.filePath(QStringLiteral("qzdrovakd.conf")) };
    ConfigurationController m_controller{ nullptr, &m_daemonConfig };
    QStringList m_errors;
    QMap<QString, QByteArray> m_before;
};

struct ModeCase {
    const char* name;
    std::function<bool(ConfigurationController&)> enable;
    int mode;
    bool any2FA;
    bool noPki;
};

class ModeTable : public ConfigurationModes, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(ModeTable, ModeIsReadBackAndRemovalRestoresTheFiles)
{
    const bool enabled = GetParam().enable(m_controller);
    if (!knownFamily()) {
        // Nothing is known of the PAM files of an unknown system.
        EXPECT_FALSE(enabled && GetParam().mode != 5);
        EXPECT_EQ(m_controller.getCurrentAuthenticationType(), m_controller.noAuth());
        expectSameFiles(pamDirectory(), m_before);
        return;
    }
    EXPECT_TRUE(enabled);
    EXPECT_EQ(m_controller.getCurrentAuthenticationType(), GetParam().mode);
    EXPECT_EQ(m_controller.isAny2FASet(), GetParam().any2FA);
    EXPECT_EQ(m_controller.isSet2FAnopki(), GetParam().noPki);

    ASSERT_TRUE(m_controller.disable2FA());
    EXPECT_EQ(m_controller.getCurrentAuthenticationType(), m_controller.noAuth());
    EXPECT_FALSE(m_controller.isAny2FASet());
    expectSameFiles(pamDirectory(), m_before);
    EXPECT_EQ(m_daemonConfig.actionOnTokenDisabled(), static_cast<int>(EjectTokenActions::Undefined));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeTable,
    ::testing::Values(ModeCase{ "local_pki", [](ConfigurationController& c) { return c.enablePkiAuth(); }, 1, true, false },
                      ModeCase{ "local_no_pki", [](ConfigurationController& c) { return c.enableLocalNoPkiAuth(); }, 2,
                                true, true },
                      ModeCase{ "otp",
                                [](ConfigurationController& c) {
                                    c.enableNetworkOtpAuth();
                                    return true;
                                },
                                5, false, false },
                      ModeCase{ "no_pki_then_pki",
                                [](ConfigurationController& c) {
                                    return c.enableLocalNoPkiAuth() && c.enablePkiAuth();
                                },
                                1, true, false }),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(ConfigurationModes, LeavingLocalLogonTakesEveryLocalUserOutOfThePolicyGroups)
{
    addUser(QStringLiteral("modeuser"), QStringLiteral("Mode-Pass-1"));
    run(QStringLiteral("gpasswd -a modeuser qz_local_pin && gpasswd -a modeuser qz_local_pass"));
    ASSERT_TRUE(m_controller.disable2FA());
    EXPECT_EQ(groupsOf(QStringLiteral("modeuser")), QStringList{ QStringLiteral("modeuser") });

    // In network mode the groups belong to the domain and stay as they are.
    run(QStringLiteral("gpasswd -a modeuser qz_local_pin"));
    m_controller.setNetworkDomainType(false);
    ASSERT_TRUE(m_controller.disable2FA());
    EXPECT_TRUE(groupsOf(QStringLiteral("modeuser")).contains(QStringLiteral("qz_local_pin")));
    run(QStringLiteral("gpasswd -d modeuser qz_local_pin"));
}

TEST_F(ConfigurationModes, DomainTypeChoiceMeansNetworkLogon)
{
    m_controller.setNetworkDomainType(false);
    EXPECT_FALSE(m_controller.isAD());
    EXPECT_TRUE(m_controller.isNetworkAuth());
    m_controller.setNetworkDomainType(true);
    EXPECT_TRUE(m_controller.isAD());
    m_controller.setAuthType(false);
    EXPECT_FALSE(m_controller.isNetworkAuth());
    EXPECT_TRUE(m_controller.isAD());
}

} // namespace
