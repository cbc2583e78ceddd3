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

// The product's network service files as its package installs them, with
// the modules' build paths.
void installNetworkServices()
{
    for (const char* name : { "qz-tf-net-auth_nopki", "qz-tf-net-auth" }) {
        QFile source(QStringLiteral(DV_SERVICE_FILES_DIR "/") + QLatin1String(name));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray text = source.readAll();
        text.replace("pam_qz_nopki.so", DV_PAM_NOPKI_MODULE);
        text.replace("pam_qz_pki.so", DV_PAM_PKI_MODULE);
        text.replace("pam_qz_otp.so", DV_PAM_OTP_MODULE);
        writeFileBytes(QStringLiteral("/etc/pam.d/") + QLatin1String(name), text);
    }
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

    // When a logon went wrong, SSSD's own account of it: the failures and
    // warnings its responders and children logged, which end with the sandbox.
    void TearDown() override
    {
        if (HasFailure())
            std::cout << shell(QStringLiteral("grep -H -E '\\(0x00[1-4]0\\)' /var/log/sssd/*.log | tail -n 60")).toStdString()
                      << std::endl;
        ControllerTest::TearDown();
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

// Whether SSSD, as name lookups see it now, puts the user into the domain
// group: its number among the user's groups. The name with the domain part
// is the domain's group (the local policy group has the short name), as in
// the service files' "ingroup" test.
bool sssdSeesMember(const QString& group, const QString& user)
{
    const QByteArray entry = shell(QStringLiteral("getent group %1@%2").arg(group, TestDomain::name())).trimmed();
    const QList<QByteArray> fields = entry.split(':');
    EXPECT_GE(fields.size(), 3) << "SSSD knows the domain group " << group.toStdString();
    const QByteArray groups = shell(QStringLiteral("id -G ") + user).trimmed();
    std::cout << group.toStdString() << ": " << entry.toStdString() << "; id -G " << user.toStdString() << ": "
              << groups.toStdString() << std::endl;
    return fields.size() >= 3 && groups.split(' ').contains(fields[2]);
}

// A policy change holds at the very next logon by itself: SSSD's caches,
// warm with the old membership, are left alone by the test, and only what
// the policy change itself refreshes makes the new groups seen.
TEST_F(DomainRoad, PolicyChangeHoldsAtTheNextLogonWithoutRestartingSssd)
{
    ASSERT_TRUE(m_configuration.determineAndSetDomainType());
    ASSERT_TRUE(m_configuration.enableNetworkNoPkiAuth()) << errors().toStdString();
    ASSERT_TRUE(TestDomain::restartSssd()) << "SSSD runs with what the set-up wrote";

    const QString user = QStringLiteral("dvbob");
    const QString pin = QStringLiteral("qz_net_pin");
    const QString pass = QStringLiteral("qz_net_pass");
    const struct {
        GlobalVals::TypeAuthPolicy policy;
        bool inPin;
        bool inPass;
        bool passwordLogon;
    } changes[] = {
        // He has no token profile: with "PIN only" his password is refused.
        { GlobalVals::PasswordOnlyPolicy, false, true, true },
        { GlobalVals::PinOnlyPolicy, true, false, false },
        { GlobalVals::PasswordOnlyPolicy, false, true, true },
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(int(c.policy));
        // The old membership goes into SSSD's caches: a logon and the lookups.
        pamLogon(kLogonService, user, TestDomain::userPassword());
        shell(QStringLiteral("id -G ") + user);

        ASSERT_NO_THROW(setUserAuthPolicy(user, c.policy, kAdmin, TestDomain::adminPassword()));
        ASSERT_EQ(TestDomain::groupMembers(pin).contains(user), c.inPin) << "the domain's own view";
        ASSERT_EQ(TestDomain::groupMembers(pass).contains(user), c.inPass);

        // The very next logon, then what the lookups see.
        EXPECT_EQ(pamLogon(kLogonService, user, TestDomain::userPassword()), c.passwordLogon);
        EXPECT_EQ(sssdSeesMember(pin, user), c.inPin);
        EXPECT_EQ(sssdSeesMember(pass, user), c.inPass);
    }

    ASSERT_TRUE(m_configuration.disable2FA()) << errors().toStdString();
    ASSERT_TRUE(TestDomain::restartSssd());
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
// The token library where this distribution keeps it, p11-kit's proxy, and
// the system's NSS database, as the distribution's packages leave them.
void placeTokenLibraryAndNssDatabase()
{
    shell(QStringLiteral("ln -sfn %1 %2 && { [ -e %3 ] || ln -s /usr/lib/x86_64-linux-gnu/p11-kit-proxy.so %3; }")
              .arg(QStringLiteral(DV_TOKEN_LIBRARY), GlobalVals::instance()->pkcs11LibraryPath(),
                   GlobalVals::instance()->p11KitProxyPath()));
    shell(QStringLiteral("mkdir -p /etc/pki/nssdb && { [ -e /etc/pki/nssdb/cert9.db ] || certutil -N -d sql:/etc/pki/nssdb --empty-password; }"));
}

// A root CA made by the real openssl in the directory (ca.pem, ca.key);
// its certificate, or empty with a test failure.
QByteArray makeRootCa(const QString& caDir)
{
    QDir().mkpath(caDir);
    const int made = exitCode(QStringLiteral("openssl req -x509 -newkey rsa:2048 -nodes -keyout %1/ca.key -out %1/ca.pem -days 2 "
                                             "-subj '/CN=Drovak Road CA' -addext basicConstraints=critical,CA:TRUE "
                                             "-addext keyUsage=critical,keyCertSign,cRLSign")
                                  .arg(caDir));
    EXPECT_EQ(made, 0);
    return made == 0 ? readFileBytes(caDir + QStringLiteral("/ca.pem")) : QByteArray();
}

TEST_F(DomainRoad, NetworkPkiSetUpWithARootFileIsReadByTheRealToolsAndSwitchingOffGivesEverythingBack)
{
    ASSERT_TRUE(m_configuration.determineAndSetDomainType());
    placeTokenLibraryAndNssDatabase();
    const QString caDir = QDir::tempPath() + QStringLiteral("/dv-road-ca");
    const QByteArray root = makeRootCa(caDir);
    ASSERT_FALSE(root.isEmpty());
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

// A smart card enrolled the way a domain's CA does it: the key pair made on
// the token, its public key certified by the CA with the user's principal
// name (msUPN and id-pkinit-san) and the smart-card logon usages, the
// certificate stored beside the key. The certificate's DER, or empty with a
// test failure.
QByteArray enrolOnToken(const QString& caDir, const QString& user)
{
    const QString pkcs11 = QStringLiteral("pkcs11-tool --module " DV_TOKEN_LIBRARY);
    const QString login = QStringLiteral(" --login --pin ") + kTokenPin;
    const QString extensions = QStringLiteral(
        "[user]\n"
        "basicConstraints = critical,CA:FALSE\n"
        "keyUsage = critical,digitalSignature,keyEncipherment\n"
        "extendedKeyUsage = clientAuth,1.3.6.1.4.1.311.20.2.2,1.3.6.1.5.2.3.4\n"
        "subjectAltName = otherName:1.3.6.1.4.1.311.20.2.3;UTF8:%1@%2,otherName:1.3.6.1.5.2.2;SEQUENCE:principal\n"
        "[principal]\n"
        "realm = EXP:0,GeneralString:%3\n"
        "name = EXP:1,SEQUENCE:principal_name\n"
        "[principal_name]\n"
        "type = EXP:0,INTEGER:1\n"
        "parts = EXP:1,SEQUENCE:principal_parts\n"
        "[principal_parts]\n"
        "user = GeneralString:%1\n")
                                   .arg(user, TestDomain::name(), TestDomain::realm());
    writeFileBytes(caDir + QStringLiteral("/user.ext"), extensions.toUtf8());
    const QStringList steps = {
        pkcs11 + login + QStringLiteral(" --keypairgen --key-type rsa:2048 --id 01 --label ") + user,
        pkcs11 + QStringLiteral(" --read-object --type pubkey --id 01 -o %1/user-pub.der").arg(caDir),
        QStringLiteral("openssl pkey -pubin -inform DER -in %1/user-pub.der -out %1/user-pub.pem").arg(caDir),
        QStringLiteral("openssl x509 -new -subj /CN=%2 -force_pubkey %1/user-pub.pem -CA %1/ca.pem -CAkey %1/ca.key -days 2 "
                       "-extfile %1/user.ext -extensions user -outform DER -out %1/user.der")
            .arg(caDir, user),
        pkcs11 + login + QStringLiteral(" --write-object %1/user.der --type cert --id 01 --label %2").arg(caDir, user),
    };
    for (const QString& step : steps) {
        if (exitCode(step) != 0) {
            ADD_FAILURE() << step.toStdString();
            return QByteArray();
        }
    }
    return readFileBytes(caDir + QStringLiteral("/user.der"));
}

// The token's store bound where the library looks without the environment
// variable, so SSSD's children see the test's token whatever environment
// they run with; undone when the object goes.
class StoreAtTheLibrarysPath
{
public:
    StoreAtTheLibrarysPath()
    {
        shell(QStringLiteral("mount --bind '%1' %2").arg(qEnvironmentVariable("QZPKCS11_EMULATOR_STORE"), kFixedStore));
    }
    ~StoreAtTheLibrarysPath() { shell(QStringLiteral("umount ") + kFixedStore); }
    StoreAtTheLibrarysPath(const StoreAtTheLibrarysPath&) = delete;
    StoreAtTheLibrarysPath& operator=(const StoreAtTheLibrarysPath&) = delete;

private:
    static inline const QString kFixedStore = QStringLiteral("/var/lib/qzpkcs11-emulator");
};

// The real logon service of a console, which SSSD allows smart-card logon
// for by default.
const QString kConsoleService = QStringLiteral("login");

// A domain user logs on with the certificate on the token and its PIN
// through the product's network certificate service file and SSSD's own
// smart-card logon: p11_child finds the certificate through p11-kit's
// registered modules, SSSD maps it to the user and gets the user's ticket by
// PKINIT from the domain controller's KDC. A wrong PIN costs one try of the
// token's counter, the password road stays for the password group, and
// switching off gives everything back.
TEST_F(DomainRoad, DomainUserLogsOnWithTheTokensCertificateThroughSssdAndPkinit)
{
    ASSERT_TRUE(m_configuration.determineAndSetDomainType());
    placeTokenLibraryAndNssDatabase();
    const QString caDir = QDir::tempPath() + QStringLiteral("/dv-pkinit-ca");
    const QByteArray root = makeRootCa(caDir);
    ASSERT_FALSE(root.isEmpty());
    ASSERT_TRUE(TestDomain::enablePkinit(root, readFileBytes(caDir + QStringLiteral("/ca.key"))));
    const QString user = QStringLiteral("dvalice");
    const QByteArray certificate = enrolOnToken(caDir, user);
    ASSERT_FALSE(certificate.isEmpty());
    const QMap<QString, QByteArray> before = certificateState();

    ASSERT_TRUE(m_configuration.enableNetworkPkiAuthCommon({ root }, {})) << errors().toStdString();
    const QByteArray service = readFileBytes(QLatin1String(NetInstaller::kNetPkiServicePath));
    EXPECT_TRUE(service.contains("ingroup qz_net_pin@" + TestDomain::name().toUtf8() + "\n")) << service.toStdString();
    EXPECT_TRUE(service.contains("pam_sss.so try_cert_auth")) << service.toStdString();

    // dvalice: PIN only; dvbob: PIN and password, with no certificate of his.
    setUserAuthPolicy(user, GlobalVals::PinOnlyPolicy, kAdmin, TestDomain::adminPassword());
    setUserAuthPolicy(QStringLiteral("dvbob"), GlobalVals::PasswordAndPinPolicy, kAdmin, TestDomain::adminPassword());
    EXPECT_TRUE(m_log.errors.isEmpty()) << errors().toStdString();
    const StoreAtTheLibrarysPath store;
    ASSERT_TRUE(TestDomain::restartSssd()) << "SSSD starts with certificate logon";

    // SSSD's own token reader finds the certificate through p11-kit's
    // module list and accepts it against the CA file the set-up wrote.
    const QString found = QString::fromUtf8(
        shell(QStringLiteral("/usr/libexec/sssd/p11_child --pre --ca_db=") + QLatin1String(NetInstaller::kSssdCaFilePath)));
    const QStringList lines = found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(GlobalVals::instance()->pkcs11LibraryPath())) << found.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("01"))) << found.toStdString();
    EXPECT_TRUE(lines.contains(user)) << found.toStdString();
    EXPECT_TRUE(lines.contains(QString::fromLatin1(certificate.toBase64()))) << found.toStdString();

    const auto userCounter = [this] {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("user-counter=(\\d+)/")).match(m_store->dump(m_slot));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    const int tries = userCounter();
    ASSERT_GT(tries, 1);

    // The PIN on the console's logon service: SSSD's ticket for the user,
    // got by PKINIT (no password was typed), is in the user's cache.
    const QString uid = QString::fromUtf8(shell(QStringLiteral("id -u ") + user)).trimmed();
    shell(QStringLiteral("rm -f /tmp/krb5cc_%1*").arg(uid));
    EXPECT_TRUE(pamLogon(kConsoleService, user, kTokenPin)) << "the token's PIN";
    const QString tickets = QString::fromUtf8(shell(QStringLiteral("for c in /tmp/krb5cc_%1*; do klist -c \"FILE:$c\"; done").arg(uid)));
    EXPECT_TRUE(tickets.contains(QStringLiteral("Default principal: %1@%2").arg(user, TestDomain::realm()))) << tickets.toStdString();
    EXPECT_TRUE(tickets.contains(QStringLiteral("krbtgt/%1@%1").arg(TestDomain::realm()))) << tickets.toStdString();
    EXPECT_EQ(userCounter(), tries);

    // A wrong PIN ends the logon and costs the token one try, no more.
    EXPECT_FALSE(pamLogon(kConsoleService, user, QStringLiteral("11112222"))) << "a wrong PIN";
    EXPECT_EQ(userCounter(), tries - 1) << "one wrong PIN, one try";
    EXPECT_TRUE(pamLogon(kConsoleService, user, kTokenPin)) << "the right PIN after it";
    EXPECT_EQ(userCounter(), tries) << "the counter is full again";
    EXPECT_TRUE(suLogon(user, kTokenPin)) << "the real su, which SSSD allows smart cards for too";

    // A service SSSD does not allow smart cards for: no certificate logon,
    // and PIN only never falls back to the password.
    EXPECT_FALSE(pamLogon(kLogonService, user, TestDomain::userPassword())) << "not allowed for smart cards";
    EXPECT_EQ(userCounter(), tries) << "nothing reached the token";

    // The token holds dvalice's certificate only: dvbob goes on to his
    // password, with the token and without it.
    EXPECT_TRUE(pamLogon(kConsoleService, QStringLiteral("dvbob"), TestDomain::userPassword())) << "another user's token";
    shell(QStringLiteral(DV_QZEMU_CTL " remove --slot-id %1").arg(m_slot));
    EXPECT_TRUE(pamLogon(kConsoleService, QStringLiteral("dvbob"), TestDomain::userPassword())) << "no token: the password";
    EXPECT_FALSE(pamLogon(kConsoleService, user, TestDomain::userPassword())) << "PIN only without the token: refused";
    EXPECT_FALSE(pamLogon(kConsoleService, user, kTokenPin)) << "PIN only without the token: no PIN either";
    shell(QStringLiteral(DV_QZEMU_CTL " insert --slot-id %1").arg(m_slot));
    EXPECT_EQ(userCounter(), tries);

    // PIN and password: a refused PIN ends the logon there, the password
    // typed next is never asked for; without the token the password works.
    setUserAuthPolicy(user, GlobalVals::PasswordAndPinPolicy, kAdmin, TestDomain::adminPassword());
    ASSERT_TRUE(TestDomain::restartSssd());
    EXPECT_FALSE(pamLogon(kConsoleService, user, QStringLiteral("11112222\n") + TestDomain::userPassword()))
        << "a wrong PIN, then the password";
    EXPECT_EQ(userCounter(), tries - 1);
    EXPECT_TRUE(pamLogon(kConsoleService, user, kTokenPin)) << "PIN and password policy: the PIN";
    shell(QStringLiteral(DV_QZEMU_CTL " remove --slot-id %1").arg(m_slot));
    EXPECT_TRUE(pamLogon(kConsoleService, user, TestDomain::userPassword())) << "PIN and password policy, no token: the password";
    shell(QStringLiteral(DV_QZEMU_CTL " insert --slot-id %1").arg(m_slot));

    // Switching off gives back every file, certificate and module.
    ASSERT_TRUE(m_configuration.disable2FA()) << errors().toStdString();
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
    installNetworkServices();
    installLogonService(kLogonService);
    addUser(kLocalUser, QStringLiteral("Local-Pass-2024"));
    const int result = RUN_ALL_TESTS();
    TestDomain::stopWorkstation();
    return result;
}
