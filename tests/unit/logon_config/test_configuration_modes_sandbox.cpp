// The logon modes the configuration controller puts in force on the
// distribution family of the sandbox, read back from the PAM files, and the
// removal of every two-factor set-up.

#include "configuration_controller.h"
#include "controller_fixture.h"
#include "net_fakes.h"
#include "eject_token_actions.h"
#include "global_vals.h"
#include "pamcfg.h"
#include "qzdrovakdaemon_config.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

namespace {

// These tests switch the logon modes through one configuration controller and compare the PAM
// directory with a snapshot taken beforehand. Each fixture starts from local, non-AD settings with
// two-factor logon taken off, so the snapshot holds the state that leaving a mode must give back.
// The usual path is to enable a mode, read its number and flags back, call disable2FA and compare
// the files again. The network flags are set through process-wide settings, so every test depends
// on the reset in SetUp. On an unknown distribution the local and network no-PKI paths expect a
// refusal and unchanged files instead.
bool knownFamily()
{
    return osType() != GlobalVals::UnknownOS;
}

class ConfigurationModes : public ::testing::Test
{
protected:
    // The order matters: two-factor logon is taken off before the snapshot, otherwise m_before
    // would contain the lines that disable2FA is later expected to remove. The two flags are reset
    // first because another test in the same process may have left network or AD mode set.
    void SetUp() override
    {
        GlobalVals::instance()->setIsNetwork(false);
        GlobalVals::instance()->setIsAD(false);
        disableTwoFactorAuth();
        m_before = pamDirectory();
        QObject::connect(&m_controller, &ConfigurationController::error, [this](const QString& m) { m_errors << m; });
    }

    // Declared before the configuration and the controller because each of them is built from the
    // member above it: the configuration file lies in this directory, and the controller keeps
    // working with the configuration's address. Destruction runs the other way round, so the
    // directory is removed after both are gone.
    QTemporaryDir m_dir;
    QzdrovakDaemonConfig m_daemonConfig{ m_dir.filePath(QStringLiteral("qzdrovakd.conf")) };
    ConfigurationController m_controller{ nullptr, &m_daemonConfig };
    QStringList m_errors;
    QMap<QString, QByteArray> m_before;
};

// One row of the mode table: how to put a mode in force and what must be read back. The number is
// compared with getCurrentAuthenticationType, and the two flags with isAny2FASet and
// isSet2FAnopki.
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

// Goes there and back for each row. The mode is read before disable2FA, and afterwards the
// controller must report no logon mode, the files must equal the snapshot and the daemon's token
// action must be Undefined.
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

    // Fatal on failure, since the checks below describe only the state after a completed removal.
    ASSERT_TRUE(m_controller.disable2FA());
    EXPECT_EQ(m_controller.getCurrentAuthenticationType(), m_controller.noAuth());
    EXPECT_FALSE(m_controller.isAny2FASet());
    expectSameFiles(pamDirectory(), m_before);
    EXPECT_EQ(m_daemonConfig.actionOnTokenDisabled(), static_cast<int>(EjectTokenActions::Undefined));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// The last row enables two modes in a row. It expects 1 with the no-PKI flag false, the same
// values as plain PKI, so the second mode must replace the first and not add to it. The OTP row
// reads back as 5 but does not count as two-factor logon. The row names become test name suffixes,
// so they must be unique and hold only letters, digits and underscores.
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

// Checks both sides of the group clean-up: in local mode disable2FA removes the user from the two
// policy groups, in network mode it must not.
TEST_F(ConfigurationModes, LeavingLocalLogonTakesEveryLocalUserOutOfThePolicyGroups)
{
    addUser(QStringLiteral("modeuser"), QStringLiteral("Mode-Pass-1"));
    shell(QStringLiteral("gpasswd -a modeuser qz_local_pin && gpasswd -a modeuser qz_local_pass"));
    ASSERT_TRUE(m_controller.disable2FA());
    // The whole list is compared, so the user's own group must survive and no other may remain.
    EXPECT_EQ(groupsOf(QStringLiteral("modeuser")), QStringList{ QStringLiteral("modeuser") });

    // In network mode the groups belong to the domain and stay as they are.
    shell(QStringLiteral("gpasswd -a modeuser qz_local_pin"));
    // Passing false chooses a domain that is not AD and also turns network mode on, which is what
    // makes the next disable2FA keep the membership.
    m_controller.setNetworkDomainType(false);
    ASSERT_TRUE(m_controller.disable2FA());
    EXPECT_TRUE(groupsOf(QStringLiteral("modeuser")).contains(QStringLiteral("qz_local_pin")));
    // disable2FA kept this membership on purpose, so it is taken away by hand.
    shell(QStringLiteral("gpasswd -d modeuser qz_local_pin"));
}

// Network logon with the password on the token: the service file's group
// tests name the domain's groups, the network line is in force, and leaving
// takes the whole network set-up off again.
TEST_F(ConfigurationModes, NetworkNoPkiPointsTheServiceAtTheDomainGroupsAndIsTakenOffAgain)
{
    installServiceFile(QStringLiteral("qz-tf-net-auth_nopki"), QStringLiteral("pam_qz_nopki.so"),
                       QStringLiteral(DV_PAM_NOPKI_MODULE));
    const QString service = QStringLiteral("qz-tf-net-auth_nopki");
    // The workstation was joined to the FreeIPA domain before.
    shell(QStringLiteral("mkdir -p /etc/sssd && cp " DV_FIXTURES_DIR "/net/sssd.conf.ipa /etc/sssd/sssd.conf && "
                       "chmod 600 /etc/sssd/sssd.conf"));
    const QByteArray sssdBefore = shell(QStringLiteral("cat /etc/sssd/sssd.conf"));
    // Taken again because the service file was installed after SetUp made its snapshot.
    m_before = pamDirectory();
    m_controller.setNetworkDomainType(false);

    const bool enabled = m_controller.enableNetworkNoPkiAuth();
    if (!knownFamily()) {
        EXPECT_FALSE(enabled);
        EXPECT_EQ(m_errors, QStringList{ QStringLiteral("Ошибка конфигурирования сетевой аутентификации. "
                                                        "Неизвестная операционная система") });
        expectSameFiles(pamDirectory(), m_before);
        return;
    }
    ASSERT_TRUE(enabled) << m_errors.join('\n').toStdString();
    EXPECT_EQ(m_controller.getCurrentAuthenticationType(), m_controller.networkNoPki());
    const QByteArray serviceText = pamDirectory().value(service);
    // The group names carry the domain after the at sign, so a file still naming bare groups would
    // not match.
    EXPECT_TRUE(serviceText.contains("ingroup qz_net_pin@example.com")) << serviceText.toStdString();
    EXPECT_TRUE(serviceText.contains("ingroup qz_net_pass@example.com")) << serviceText.toStdString();

    ASSERT_TRUE(m_controller.disable2FA()) << m_errors.join('\n').toStdString();
    EXPECT_EQ(m_controller.getCurrentAuthenticationType(), m_controller.noAuth());
    EXPECT_EQ(shell(QStringLiteral("cat /etc/sssd/sssd.conf")).toStdString(), sssdBefore.toStdString());
    QMap<QString, QByteArray> after = pamDirectory();
    // The service file is left out on both sides: enabling points it at the domain's groups, and
    // this comparison covers only the other PAM files.
    after.remove(service);
    m_before.remove(service);
    expectSameFiles(after, m_before);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_F(ConfigurationModes, NetworkNoPkiOutsideADomainTouchesNothing)
{
    // A host name without a dot gives no domain, which is the case under test. The full name is
    // put back straight after the call, ahead of the message checks.
    shell(QStringLiteral("hostname ws-alone"));
    m_controller.setNetworkDomainType(true);
    EXPECT_FALSE(m_controller.enableNetworkNoPkiAuth());
    shell(QStringLiteral("hostname ws-road.example.com"));
    if (knownFamily()) {
        EXPECT_EQ(m_errors, QStringList{ QStringLiteral("Ошибка конфигурирования сетевой аутентификации. "
                                                        "Рабочая станция не введена в домен") });
    }
    // One error is expected on every system, though its text is checked only on a known family.
    EXPECT_EQ(m_errors.size(), 1);
    expectSameFiles(pamDirectory(), m_before);
}

TEST_F(ConfigurationModes, NetworkPkiWithoutCertificatesReportsTheInstallersText)
{
    m_controller.setNetworkDomainType(true);
    EXPECT_FALSE(m_controller.enableNetworkPkiAuthCommon({}, {}));
    // Fatal, because first() must not be called on an empty list.
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_FALSE(m_errors.first().isEmpty());
    expectSameFiles(pamDirectory(), m_before);
}

TEST_F(ConfigurationModes, DomainTypeChoiceMeansNetworkLogon)
{
    m_controller.setNetworkDomainType(false);
    EXPECT_FALSE(m_controller.isAD());
    EXPECT_TRUE(m_controller.isNetworkAuth());
    m_controller.setNetworkDomainType(true);
    EXPECT_TRUE(m_controller.isAD());
    // Leaving network logon clears only the network flag; the AD choice is kept, as the last check
    // shows.
    m_controller.setAuthType(false);
    EXPECT_FALSE(m_controller.isNetworkAuth());
    EXPECT_TRUE(m_controller.isAD());
}

} // namespace
