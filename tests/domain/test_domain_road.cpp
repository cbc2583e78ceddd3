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
#include <QRegularExpression>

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

// What network certificate logon may change outside the files: the NSS
// database's certificates and modules, the p11-kit module file and SSSD's
// CA file, as the real tools and the file system show them.
QMap<QString, QByteArray> certificateState()
{
    QMap<QString, QByteArray> state = setUpFiles();
    state.insert(QStringLiteral("certutil -L"), shell(QStringLiteral("certutil -d sql:/etc/pki/nssdb -L")));
    state.insert(QStringLiteral("modutil -list"), shell(QStringLiteral("modutil -dbdir sql:/etc/pki/nssdb -list")));
    state.insert(QStringLiteral("module file exists"), QByteArray::number(QFile::exists(QLatin1String(NetInstaller::kP11KitModulePath))));
    state.insert(QStringLiteral("CA file exists"), QByteArray::number(QFile::exists(QLatin1String(NetInstaller::kSssdCaFilePath))));
    return state;
}

// The exit code of a command line; its output goes to the test's log.
int exitCode(const QString& commandLine)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("sh"), { QStringLiteral("-c"), commandLine });
    EXPECT_TRUE(process.waitForFinished(60000)) << commandLine.toStdString();
    std::cout << commandLine.toStdString() << ":\n" << process.readAll().toStdString() << std::endl;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Network certificate logon set up with a root file made by the real
// openssl: the NSS database, p11-kit, sssd.conf and krb5.conf as the real
// tools read them, the real SSSD running with them, and everything back as it
// was after switching off.
TEST_F(DomainRoad, NetworkPkiSetUpWithARootFileIsReadByTheRealToolsAndSwitchingOffGivesEverythingBack)
{
    ASSERT_TRUE(m_configuration.determineAndSetDomainType());
    // The token library where this distribution keeps it, and p11-kit's proxy.
    shell(QStringLiteral("ln -sfn %1 %2 && { [ -e %3 ] || ln -s /usr/lib/x86_64-linux-gnu/p11-kit-proxy.so %3; }")
              .arg(QStringLiteral(DV_TOKEN_LIBRARY), GlobalVals::instance()->pkcs11LibraryPath(),
                   GlobalVals::instance()->p11KitProxyPath()));
    shell(QStringLiteral("mkdir -p /etc/pki/nssdb && { [ -e /etc/pki/nssdb/cert9.db ] || certutil -N -d sql:/etc/pki/nssdb --empty-password; }"));
    const QString caDir = QDir::tempPath() + QStringLiteral("/dv-road-ca");
    QDir().mkpath(caDir);
    ASSERT_EQ(exitCode(QStringLiteral("openssl req -x509 -newkey rsa:2048 -nodes -keyout %1/ca.key -out %1/ca.pem -days 2 "
                                      "-subj '/CN=Drovak Road CA' -addext basicConstraints=critical,CA:TRUE "
                                      "-addext keyUsage=critical,keyCertSign,cRLSign")
                          .arg(caDir)),
              0);
    const QByteArray root = readFileBytes(caDir + QStringLiteral("/ca.pem"));
    const QStringList kdcs = NetInstaller::findDomainControllers();
    ASSERT_FALSE(kdcs.isEmpty()) << "the domain's DNS names its KDC";
    const QMap<QString, QByteArray> before = certificateState();

    // The KDC names left empty: the set-up takes the domain's own.
    ASSERT_TRUE(m_configuration.enableNetworkPkiAuthCommon({ root }, {})) << errors().toStdString();

    // The NSS database: the root as a trusted CA, p11-kit's proxy as a module.
    const QString certificates = QString::fromUtf8(shell(QStringLiteral("certutil -d sql:/etc/pki/nssdb -L")));
    EXPECT_EQ(certificates.count(QLatin1String(NetInstaller::kNssNicknamePrefix)), 1) << certificates.toStdString();
    EXPECT_TRUE(certificates.contains(QStringLiteral("CT,C,C"), Qt::CaseInsensitive)) << certificates.toStdString();
    const int nickname = certificates.indexOf(QLatin1String(NetInstaller::kNssNicknamePrefix));
    const QString ourNickname = certificates.mid(nickname, certificates.indexOf(QLatin1Char('}'), nickname) + 1 - nickname);
    EXPECT_EQ(exitCode(QStringLiteral("certutil -d sql:/etc/pki/nssdb -L -a -n '%1' | openssl x509 -noout -subject "
                                      "| grep -q 'Drovak Road CA'")
                           .arg(ourNickname)),
              0)
        << "the database holds the root made above under " << ourNickname.toStdString();
    EXPECT_TRUE(shell(QStringLiteral("modutil -dbdir sql:/etc/pki/nssdb -list")).contains(NetInstaller::kP11KitProxyName));

    // p11-kit loads the token library through the product's module file and
    // sees the stand-in token.
    EXPECT_EQ(readFileBytes(QLatin1String(NetInstaller::kP11KitModulePath)).trimmed(),
              "module: " + GlobalVals::instance()->pkcs11LibraryPath().toUtf8());
    const QString modules = QString::fromUtf8(shell(QStringLiteral("p11-kit list-modules")));
    const QRegularExpressionMatch ours =
        QRegularExpression(QStringLiteral("^qzPKCS11: (\\S+)\n((?:[ \t].*\n)*)"), QRegularExpression::MultilineOption).match(modules);
    ASSERT_TRUE(ours.hasMatch()) << modules.toStdString();
    EXPECT_EQ(ours.captured(1), GlobalVals::instance()->pkcs11LibraryPath());
    EXPECT_TRUE(ours.captured(2).contains(QStringLiteral("model: Orvane Lumen"))) << "the stand-in token through p11-kit\n"
                                                                                  << modules.toStdString();

    // SSSD's certificate logon, its CA file and the Kerberos PKINIT lines.
    const QByteArray sssdConf = readFileBytes(QLatin1String(NetInstaller::kSssdConfPath));
    EXPECT_TRUE(sssdConf.contains("pam_cert_auth = True")) << sssdConf.toStdString();
    EXPECT_TRUE(sssdConf.contains("[certmap/" + TestDomain::name().toUtf8() + "/nt_principal]")) << sssdConf.toStdString();
    EXPECT_TRUE(readFileBytes(QLatin1String(NetInstaller::kSssdCaFilePath)).contains(root.trimmed()));
    const QByteArray krb5 = readFileBytes(QLatin1String(NetInstaller::kKrb5ConfPath));
    EXPECT_TRUE(krb5.contains(QByteArray("pkinit_anchors = FILE:") + NetInstaller::kSssdCaFilePath)) << krb5.toStdString();
    for (const QString& kdc : kdcs)
        EXPECT_TRUE(krb5.contains("pkinit_kdc_hostname = " + kdc.toUtf8())) << kdc.toStdString() << "\n" << krb5.toStdString();

    // The real SSSD runs with what the set-up wrote, and its checker agrees.
    ASSERT_TRUE(TestDomain::restartSssd()) << "SSSD starts with certificate logon";
    EXPECT_EQ(exitCode(QStringLiteral("sssctl config-check")), 0);
    EXPECT_TRUE(shell(QStringLiteral("getent passwd dvalice")).startsWith("dvalice:"));

    // Switching off gives back every file, certificate and module.
    ASSERT_TRUE(m_configuration.disable2FA()) << errors().toStdString();
    EXPECT_EQ(m_configuration.getCurrentAuthenticationType(), m_configuration.noAuth());
    expectSameFiles(certificateState(), before);
    ASSERT_TRUE(TestDomain::restartSssd());
    QDir(caDir).removeRecursively();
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
