// The network no-PKI road against a real Samba Active Directory domain
// controller, on a workstation joined to it with real SSSD: the domain tools
// find the domain, the configuration controller sets the logon up, a profile
// for a domain user goes onto the stand-in token, the policy groups change in
// the domain through adcli with the administrator's credentials, and real
// PAM logons (pamtester and su) go through the product's network no-PKI
// service with the token's PIN. Switching the logon off gives the files back.
// One domain serves the whole program (dv-domain around the sandbox).

#include "configuration_controller.h"
#include "controller_fixture.h"
#include "global_vals.h"
#include "kdc_host_names_model.h"
#include "net_fakes.h"
#include "netinstaller.h"
#include "policy_groups.h"
#include "profile_controller.h"
#include "profile_table_controller.h"
#include "profile_table_model.h"
#include "sandbox_guard.h"
#include "test_domain.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <iostream>

namespace {

const QString kLogonService = QStringLiteral("dv-domain-logon");
const QString kAdmin = QStringLiteral("Administrator");
const QString kLocalUser = QStringLiteral("dvlocal");

// The product's network no-PKI service as its package installs it, with the
// modules' build paths.
void installNetworkNoPkiService()
{
    QFile source(QStringLiteral(DV_SERVICE_FILES_DIR "/qz-tf-net-auth_nopki"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    text.replace("pam_qz_nopki.so", DV_PAM_NOPKI_MODULE);
    text.replace("pam_qz_otp.so", DV_PAM_OTP_MODULE);
    writeFileBytes(QStringLiteral("/etc/pam.d/qz-tf-net-auth_nopki"), text);
}

// A logon through the real su by an ordinary local user, the answer on
// su's standard input; true when su ran the command as the user.
bool suLogon(const QString& user, const QString& answer)
{
    // su is set-user-ID: the token library ignores the store named in the
    // environment and reads its fixed one, which shows this test's store
    // while su runs.
    const QString store = qEnvironmentVariable("QZPKCS11_EMULATOR_STORE");
    const QString fixedStore = QStringLiteral("/var/lib/qzpkcs11-emulator");
    shell(QStringLiteral("mount --bind '%1' %2").arg(store, fixedStore));
    QProcess su;
    su.setProcessChannelMode(QProcess::MergedChannels);
    su.start(QStringLiteral("setpriv"), { QStringLiteral("--reuid=") + kLocalUser, QStringLiteral("--regid=") + kLocalUser,
                                          QStringLiteral("--clear-groups"), QStringLiteral("su"), user, QStringLiteral("-c"),
                                          QStringLiteral("id -un") });
    su.write(answer.toUtf8() + '\n');
    su.closeWriteChannel();
    EXPECT_TRUE(su.waitForFinished(60000));
    const QByteArray output = su.readAll();
    shell(QStringLiteral("umount ") + fixedStore);
    std::cout << "su " << user.toStdString() << ": " << output.toStdString() << std::endl;
    return su.exitStatus() == QProcess::NormalExit && su.exitCode() == 0 && output.contains(user.toUtf8());
}

// The bytes of every file the network set-up may change.
QMap<QString, QByteArray> setUpFiles()
{
    QMap<QString, QByteArray> files = pamDirectory();
    // The product's own service file keeps the domain's group names: it is
    // read only while its include line stands.
    files.remove(QStringLiteral("qz-tf-net-auth_nopki"));
    files.insert(QLatin1String(NetInstaller::kSssdConfPath), readFileBytes(QLatin1String(NetInstaller::kSssdConfPath)));
    files.insert(QLatin1String(NetInstaller::kKrb5ConfPath), readFileBytes(QLatin1String(NetInstaller::kKrb5ConfPath)));
    files.insert(QStringLiteral("/etc/nsswitch.conf"), readFileBytes(QStringLiteral("/etc/nsswitch.conf")));
    return files;
}

class DomainRoad : public ControllerTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestDomain::available()) << "runs only inside dv-domain";
        ControllerTest::SetUp();
        m_log.watch(m_configuration);
        m_log.watch(m_profiles);
        m_log.watchWarnings(m_profiles);
        QObject::connect(&m_table, &ProfileTableController::updateError, [this](const QString& m) { m_log.errors << m; });
    }

    QString errors() const { return m_log.errors.join(QLatin1Char('\n')) + m_log.warnings.join(QLatin1Char('\n')); }

    // A policy change of the profile list's row with the administrator's
    // credentials, then SSSD made to forget the old memberships.
    bool setPolicy(int row, int policy, const QString& adminPassword)
    {
        const bool done = m_table.setProfilePolicy(row, policy, kAdmin, adminPassword);
        EXPECT_TRUE(TestDomain::restartSssd());
        return done;
    }

    ConfigurationController m_configuration{ nullptr, nullptr };
    ProfileController m_profiles;
    ProfileTableModel m_model;
    ProfileTableController m_table{ &m_model, &m_profiles };
    SignalLog m_log;
};

TEST_F(DomainRoad, DomainToolsFindTheJoinedDomainAndItsKerberosAnswers)
{
    EXPECT_TRUE(m_configuration.determineAndSetDomainType()) << "realm list names the Active Directory domain";
    EXPECT_TRUE(m_configuration.isAD());
    EXPECT_TRUE(m_configuration.isNetworkAuth());
    EXPECT_EQ(m_configuration.checkingPreliminarySettingsDomain(), QString());
    EXPECT_EQ(m_configuration.getLocalDomainName(), TestDomain::realm());

    EXPECT_TRUE(m_configuration.kinit(QStringLiteral("dvalice@") + TestDomain::realm(), TestDomain::userPassword())) << errors().toStdString();
    EXPECT_TRUE(m_log.errors.isEmpty());
    EXPECT_TRUE(QProcess::execute(QStringLiteral("klist"), { QStringLiteral("-s") }) == 0) << "a ticket is held";
    EXPECT_TRUE(m_configuration.kdestroy());
    EXPECT_FALSE(QProcess::execute(QStringLiteral("klist"), { QStringLiteral("-s") }) == 0) << "no ticket is left";

    const struct {
        const char* user;
        QString password;
        QString message;
    } refusals[] = {
        { "dvalice", QStringLiteral("Wrong-Pass-2024"),
          QCoreApplication::translate("NetInstaller", "Не удалось получить билет kerberos, проверьте доступность контроллера домена.") },
        { "dvcarol", TestDomain::userPassword(), QCoreApplication::translate("NetInstaller", "Требуется смена пароля пользователя") },
    };
    TestDomain::onController(QStringLiteral("samba-tool user setpassword dvcarol --newpassword='%1' --must-change-at-next-login")
                                 .arg(TestDomain::userPassword()));
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.user);
        m_log.errors.clear();
        EXPECT_FALSE(m_configuration.kinit(QString::fromLatin1(c.user), c.password));
        EXPECT_EQ(m_log.errors, QStringList { c.message });
    }
}

// The KDC names of the network certificate logon: the domain's DNS and
// krb5.conf, each name once, completed with the domain.
TEST_F(DomainRoad, KdcNamesComeFromTheDomainsDnsAndKrb5Conf)
{
    const QByteArray krb5 = readFileBytes(QLatin1String(NetInstaller::kKrb5ConfPath));
    writeFileBytes(QLatin1String(NetInstaller::kKrb5ConfPath),
                   krb5 + "    pkinit_kdc_hostname = dc1.example.test\n    pkinit_kdc_hostname = kdc2\n");
    KdcHostNamesModel model;
    model.init();
    writeFileBytes(QLatin1String(NetInstaller::kKrb5ConfPath), krb5);
    EXPECT_EQ(model.names(), (QStringList { QStringLiteral("dc1.example.test"), QStringLiteral("kdc2") }));
    EXPECT_TRUE(model.addMissingDomain());
    EXPECT_EQ(model.names(), (QStringList { QStringLiteral("dc1.example.test"), QStringLiteral("kdc2.example.test") }));
    EXPECT_FALSE(model.addMissingDomain()) << "nothing left to complete";
}

TEST_F(DomainRoad, NetworkNoPkiFromSetUpToPinLogonsAndBackLeavesTheFilesAsTheyWere)
{
    ASSERT_TRUE(m_configuration.determineAndSetDomainType());
    const QMap<QString, QByteArray> before = setUpFiles();

    // The set-up, and SSSD restarted as the service manager would.
    ASSERT_TRUE(m_configuration.enableNetworkNoPkiAuth()) << errors().toStdString();
    EXPECT_EQ(m_configuration.getCurrentAuthenticationType(), m_configuration.networkNoPki());
    const QByteArray sssdConf = readFileBytes(QLatin1String(NetInstaller::kSssdConfPath));
    EXPECT_TRUE(sssdConf.contains("use_fully_qualified_names = False")) << sssdConf.toStdString();
    EXPECT_TRUE(readFileBytes(qEnvironmentVariable("DV_SANDBOX_LOG")).contains("systemctl restart sssd"));
    EXPECT_TRUE(readFileBytes(QStringLiteral("/etc/pam.d/qz-tf-net-auth_nopki")).contains("ingroup qz_net_pin@example.test"));
    ASSERT_TRUE(TestDomain::restartSssd()) << "SSSD runs with what the set-up wrote";
    EXPECT_TRUE(shell(QStringLiteral("getent passwd dvalice")).startsWith("dvalice:")) << "short names after the set-up";

    // The network profile window's controller path.
    const QString host = m_profiles.getDomainNameWithoutLastPart();
    EXPECT_EQ(host, QStringLiteral("EXAMPLE"));
    ASSERT_TRUE(m_profiles.canCreateProfile(QStringLiteral("dvalice"), host));
    ASSERT_TRUE(m_profiles.createNetworkProfile(kTokenPin, QStringLiteral("dvalice"), host, TestDomain::userPassword()))
        << errors().toStdString();
    m_table.updateModel();
    ASSERT_EQ(m_model.rowCount(), 1) << errors().toStdString();
    EXPECT_EQ(m_table.getHostByRow(0), host);

    // "PIN only" puts the user into qz_net_pin in the domain.
    ASSERT_TRUE(setPolicy(0, GlobalVals::PinOnlyPolicy, TestDomain::adminPassword())) << errors().toStdString();
    EXPECT_TRUE(TestDomain::groupMembers(QStringLiteral("qz_net_pin")).contains(QStringLiteral("dvalice")));
    EXPECT_FALSE(TestDomain::groupMembers(QStringLiteral("qz_net_pass")).contains(QStringLiteral("dvalice")));
    m_table.updateModel();
    EXPECT_EQ(m_table.getPolicyByRow(0), int(GlobalVals::PinOnlyPolicy)) << "read back from the domain's groups";

    EXPECT_TRUE(pamLogon(kLogonService, QStringLiteral("dvalice"), kTokenPin)) << "the token's PIN";
    EXPECT_FALSE(pamLogon(kLogonService, QStringLiteral("dvalice"), QStringLiteral("00000000"))) << "a wrong PIN";
    EXPECT_FALSE(pamLogon(kLogonService, QStringLiteral("dvalice"), TestDomain::userPassword())) << "PIN only: never the password";
    EXPECT_TRUE(suLogon(QStringLiteral("dvalice"), kTokenPin)) << "su with the token's PIN";

    // A user in the password group only logs on with the password.
    setUserAuthPolicy(QStringLiteral("dvbob"), GlobalVals::PasswordOnlyPolicy, kAdmin, TestDomain::adminPassword());
    ASSERT_TRUE(TestDomain::restartSssd());
    EXPECT_TRUE(TestDomain::groupMembers(QStringLiteral("qz_net_pass")).contains(QStringLiteral("dvbob")));
    EXPECT_TRUE(pamLogon(kLogonService, QStringLiteral("dvbob"), TestDomain::userPassword())) << "the password";
    EXPECT_FALSE(pamLogon(kLogonService, QStringLiteral("dvbob"), kTokenPin)) << "no token logon for him";

    // A wrong administrator password changes nothing and says why.
    EXPECT_FALSE(setPolicy(0, GlobalVals::PasswordOnlyPolicy, QStringLiteral("Wrong-Admin-1")));
    ASSERT_FALSE(m_log.errors.isEmpty());
    EXPECT_TRUE(m_log.errors.last().contains(QStringLiteral("adcli: ")) && m_log.errors.last().contains(kAdmin))
        << m_log.errors.last().toStdString();
    EXPECT_TRUE(TestDomain::groupMembers(QStringLiteral("qz_net_pin")).contains(QStringLiteral("dvalice")));
    m_log.errors.clear();

    // The policy back to the password, with the right credentials.
    ASSERT_TRUE(setPolicy(0, GlobalVals::PasswordOnlyPolicy, TestDomain::adminPassword())) << errors().toStdString();
    EXPECT_FALSE(TestDomain::groupMembers(QStringLiteral("qz_net_pin")).contains(QStringLiteral("dvalice")));
    EXPECT_TRUE(TestDomain::groupMembers(QStringLiteral("qz_net_pass")).contains(QStringLiteral("dvalice")));
    EXPECT_TRUE(pamLogon(kLogonService, QStringLiteral("dvalice"), TestDomain::userPassword())) << "the password again";

    // Switching off gives back every file the set-up changed.
    ASSERT_TRUE(m_configuration.disable2FA()) << errors().toStdString();
    EXPECT_EQ(m_configuration.getCurrentAuthenticationType(), m_configuration.noAuth());
    expectSameFiles(setUpFiles(), before);
    ASSERT_TRUE(TestDomain::restartSssd());
    EXPECT_TRUE(pamLogon(kLogonService, QStringLiteral("dvalice@") + TestDomain::name(), TestDomain::userPassword()))
        << "the joined workstation's own logon is back";
}

} // namespace

int main(int argc, char** argv)
{
    requireSandbox();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!TestDomain::available() || !TestDomain::joinWorkstation({ kLogonService })) {
        std::cerr << "the workstation could not join the test domain" << std::endl;
        return 1;
    }
    installNetworkNoPkiService();
    installLogonService(kLogonService);
    addUser(kLocalUser, QStringLiteral("Local-Pass-2024"));
    const int result = RUN_ALL_TESTS();
    TestDomain::stopWorkstation();
    return result;
}
