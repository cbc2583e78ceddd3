// The road from the wizard to a logon: the profile controller writes a local
// profile onto the token and prepares the account, the configuration
// controller puts the mode in force, and a real PAM logon through the
// product's module succeeds with the token's PIN and fails with a wrong one;
// leaving two-factor logon gives back the PAM files byte for byte.

#include "commondata.h"
#include "configuration_controller.h"
#include "controller_fixture.h"
#include "net_fakes.h"
#include "global_vals.h"
#include "pamcfg.h"
#include "profile_controller.h"
#include "profile_table_controller.h"
#include "profile_table_model.h"
#include "token.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>

namespace {

const QString kLogonService = QStringLiteral("dv-road");

class LogonRoad : public ControllerTest
{
protected:
    explicit LogonRoad(const QString& model = QStringLiteral("Orvane Lumen")) : ControllerTest(model) {}

    void SetUp() override
    {
        if (osType() == GlobalVals::UnknownOS)
            GTEST_SKIP() << "no logon mode can be put in force on a system of unknown kind";
        ControllerTest::SetUp();
        prepareLogonStack(kLogonService);
        m_before = pamDirectory();
        m_log.watch(m_profiles);
        m_log.watchWarnings(m_profiles);
        m_log.watch(m_configuration);
    }

    void expectLeavingRestoresEverything(const QString& user)
    {
        ASSERT_TRUE(m_configuration.disable2FA());
        EXPECT_EQ(m_configuration.getCurrentAuthenticationType(), m_configuration.noAuth());
        EXPECT_FALSE(m_configuration.isAny2FASet());
        expectSameFiles(pamDirectory(), m_before);
        const QStringList groups = groupsOf(user);
        EXPECT_FALSE(groups.contains(QStringLiteral("qz_local_pin")));
        EXPECT_FALSE(groups.contains(QStringLiteral("qz_local_pass")));
    }

    ProfileController m_profiles;
    ConfigurationController m_configuration{ nullptr, nullptr };
    SignalLog m_log;
    QMap<QString, QByteArray> m_before;
};

TEST_F(LogonRoad, LocalNoPkiProfileLogsOnWithThePinAndLeavesNoTrace)
{
    const QString user = QStringLiteral("roadnopki");
    addUser(user, QStringLiteral("Before-Profile-1"));
    const QString password = QStringLiteral("Road-Pass-2024x");

    ASSERT_TRUE(m_profiles.createLocalProfile(kTokenPin, user, password, QStringLiteral("90"), true, false))
        << m_log.errors.join('\n').toStdString() << m_log.warnings.join('\n').toStdString();
    const QStringList groups = groupsOf(user);
    EXPECT_TRUE(groups.contains(QStringLiteral("qz_local_pin")));
    EXPECT_TRUE(groups.contains(QStringLiteral("qz_local_pass")));
    EXPECT_EQ(passwordExpiry(user), 90);

    ASSERT_TRUE(m_configuration.enableLocalNoPkiAuth());
    EXPECT_EQ(m_configuration.getCurrentAuthenticationType(), m_configuration.localNoPki());
    EXPECT_TRUE(m_configuration.isSet2FAnopki());
    EXPECT_TRUE(m_configuration.isAny2FASet());

    EXPECT_TRUE(pamLogon(kLogonService, user, kTokenPin)) << "the token's PIN";
    EXPECT_FALSE(pamLogon(kLogonService, user, QStringLiteral("00000000"))) << "a wrong PIN";

    expectLeavingRestoresEverything(user);
    EXPECT_TRUE(m_log.quiet()) << m_log.errors.join('\n').toStdString();
}

// With no-PKI logon in force the password stack starts with the token's own
// password change, which asks for the PIN first: a profile made afterwards
// must change the account's password through that dialogue, never hand the
// password to it as a PIN (each such try would cost the token a PIN attempt).
TEST_F(LogonRoad, ProfileMadeWhileNoPkiLogonIsInForceChangesTheAccountWithoutWrongPins)
{
    // The sandbox's passwd service is the host's Debian one: it reads the
    // password stack that no-PKI logon edits only on the Debian family.
    const int os = osType();
    if (os != GlobalVals::Astra && os != GlobalVals::OSnova && os != GlobalVals::Ubuntu)
        GTEST_SKIP() << "passwd does not read this family's password stack in the sandbox";
    ASSERT_TRUE(m_configuration.enableLocalNoPkiAuth());
    const PinCounters before = Token::readPinCounters(m_slot, false);

    const QString user = QStringLiteral("roadlater");
    addUser(user, QStringLiteral("Before-Profile-1"));
    ASSERT_TRUE(m_profiles.createLocalProfile(kTokenPin, user, QStringLiteral("Later-Pass-2024x"), QString(), true,
                                              false))
        << m_log.errors.join('\n').toStdString();
    EXPECT_EQ(Token::readPinCounters(m_slot, false).remaining, before.remaining);
    // pam_unix after the token module accepts the token's password: the
    // account has it too.
    EXPECT_TRUE(pamLogon(kLogonService, user, kTokenPin));

    expectLeavingRestoresEverything(user);
    EXPECT_TRUE(m_log.quiet()) << m_log.errors.join('\n').toStdString();
}

// The password-change window's change of a generated password, with no-PKI
// logon in force: the account and the token profile get the typed password,
// and the token loses no PIN attempt on the way.
TEST_F(LogonRoad, PasswordWindowChangeWhileNoPkiLogonIsInForceCostsNoPinAttempt)
{
    const int os = osType();
    if (os != GlobalVals::Astra && os != GlobalVals::OSnova && os != GlobalVals::Ubuntu)
        GTEST_SKIP() << "passwd does not read this family's password stack in the sandbox";
    const QString user = QStringLiteral("roadwindow");
    const QString typed = QStringLiteral("Window-Typed-2024x");
    const QString accountService = QStringLiteral("dv-account-only");
    installAccountPasswordService(accountService);
    addUser(user, QStringLiteral("Before-Profile-1"));
    ASSERT_TRUE(m_profiles.createLocalProfile(kTokenPin, user, QStringLiteral("Generated-Pass-2024x"), QStringLiteral("30"),
                                              true, true))
        << m_log.errors.join('\n').toStdString();
    ASSERT_TRUE(m_configuration.enableLocalNoPkiAuth());
    const PinCounters before = Token::readPinCounters(m_slot, false);

    EXPECT_TRUE(m_profiles.changeAccountPassword(kTokenPin, user, typed)) << m_log.errors.join('\n').toStdString();
    EXPECT_EQ(Token::readPinCounters(m_slot, false).remaining, before.remaining) << "a PIN attempt was spent";
    {
        Token token(kTokenPin, m_slot);
        const CK_OBJECT_HANDLE profile = token.findProfile(user, m_profiles.getLocalHostNameWithoutDomain());
        ASSERT_NE(profile, 0u);
        EXPECT_EQ(token.readPassword(profile), typed);
        EXPECT_FALSE(token.isAutoPasswordProfile(profile)) << "the typed password counts as typed";
    }
    EXPECT_TRUE(pamLogon(accountService, user, typed)) << "the account has the new password";
    EXPECT_TRUE(pamLogon(kLogonService, user, kTokenPin)) << "the token's PIN still logs on";

    QFile::remove(QStringLiteral("/etc/pam.d/") + accountService);
    expectLeavingRestoresEverything(user);
    EXPECT_TRUE(m_log.quiet()) << m_log.errors.join('\n').toStdString();
}

// Leaving two-factor logon empties the policy groups; the product's logon
// service asks the token only of members of the PIN group, so after coming
// back the PIN no longer logs on until the profile list has been shown,
// which puts such users into both groups again.
TEST_F(LogonRoad, SwitchingNoPkiOffAndOnKeepsThePinLogonOnceTheProfileListIsShown)
{
    const QString user = QStringLiteral("roadagain");
    addUser(user, QStringLiteral("Before-Profile-1"));
    ASSERT_TRUE(m_profiles.createLocalProfile(kTokenPin, user, QStringLiteral("Again-Pass-2024x"), QString(), true,
                                              false))
        << m_log.errors.join('\n').toStdString() << m_log.warnings.join('\n').toStdString();
    ASSERT_TRUE(m_configuration.enableLocalNoPkiAuth());
    ASSERT_TRUE(pamLogon(kLogonService, user, kTokenPin));

    ASSERT_TRUE(m_configuration.disable2FA());
    ASSERT_TRUE(m_configuration.enableLocalNoPkiAuth());
    const QStringList emptied = groupsOf(user);
    ASSERT_FALSE(emptied.contains(QStringLiteral("qz_local_pin"))) << "leaving no longer empties the groups";
    EXPECT_FALSE(pamLogon(kLogonService, user, kTokenPin)) << "a user in no group is not asked for the token";

    ProfileTableModel model;
    ProfileTableController list(&model, &m_profiles);
    QStringList listErrors;
    QObject::connect(&list, &ProfileTableController::updateError, [&](const QString& m) { listErrors << m; });
    list.updateModel();
    ASSERT_TRUE(listErrors.isEmpty()) << listErrors.join('\n').toStdString();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(list.getPolicyByRow(0), GlobalVals::PasswordAndPinPolicy);
    const QStringList repaired = groupsOf(user);
    EXPECT_TRUE(repaired.contains(QStringLiteral("qz_local_pin")));
    EXPECT_TRUE(repaired.contains(QStringLiteral("qz_local_pass")));

    EXPECT_TRUE(pamLogon(kLogonService, user, kTokenPin)) << "the token's PIN after the list was shown";
    EXPECT_FALSE(pamLogon(kLogonService, user, QStringLiteral("00000000"))) << "a wrong PIN";

    expectLeavingRestoresEverything(user);
    EXPECT_TRUE(m_log.quiet()) << m_log.errors.join('\n').toStdString();
}

class PkiLogonRoad : public LogonRoad
{
protected:
    PkiLogonRoad() : LogonRoad(QStringLiteral("Orvane GOST 2.0")) {}

    // A key pair and a certificate for the user on the token; the PEM text.
    QByteArray makeIdentity(const QString& user)
    {
        Token token(kTokenPin, m_slot);
        const QString validUntil = QDate::currentDate().addDays(30).toString(QStringLiteral("dd.MM.yyyy"));
        const Token::KeyPair keys = token.generateKeyPair(QStringLiteral("51"), QStringLiteral("road key"), validUntil);
        EXPECT_TRUE(token.generateCertificate(keys, QString(), user, QStringLiteral("IT"),
                                              user + QStringLiteral("@example.com"), QStringLiteral("RU"),
                                              QStringLiteral("Moscow"), QStringLiteral("51"),
                                              QStringLiteral("Example Org"), QStringLiteral("road key"), validUntil,
                                              user, QStringLiteral("Drovak CA")));
        const QMap<QString, CertificateInfo> certificates = token.listCertificates();
        EXPECT_EQ(certificates.size(), 1);
        return certificates.isEmpty() ? QByteArray() : derToPem(certificates.first().raw);
    }

    // What the binding screen writes: the bound certificate in the home.
    static void bindCertificate(const QString& user, const QByteArray& pem)
    {
        const QString dir = QStringLiteral("/home/") + user + QStringLiteral("/.eid");
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile file(dir + QStringLiteral("/authorized_certificates"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(pem), pem.size());
        file.close();
        shell(QStringLiteral("chown -R %1: %2").arg(user, dir));
    }
};

TEST_F(PkiLogonRoad, LocalCertificateLogsOnWithThePinAndLeavesNoTrace)
{
    const QString user = QStringLiteral("roadpki");
    addUser(user, QStringLiteral("Pki-Pass-2024x"));
    const QByteArray pem = makeIdentity(user);
    ASSERT_FALSE(pem.isEmpty());
    bindCertificate(user, pem);
    // The policy "PIN or password", as the wizard sets it.
    shell(QStringLiteral("gpasswd -a %1 qz_local_pin && gpasswd -a %1 qz_local_pass").arg(user));
    m_before = pamDirectory();

    ASSERT_TRUE(m_configuration.enablePkiAuth());
    EXPECT_EQ(m_configuration.getCurrentAuthenticationType(), m_configuration.localPki());
    EXPECT_TRUE(m_configuration.isAny2FASet());
    EXPECT_FALSE(m_configuration.isSet2FAnopki());

    EXPECT_TRUE(pamLogon(kLogonService, user, kTokenPin)) << "the token's PIN";
    EXPECT_FALSE(pamLogon(kLogonService, user, QStringLiteral("00000000"))) << "a wrong PIN";

    expectLeavingRestoresEverything(user);
    EXPECT_TRUE(m_log.quiet()) << m_log.errors.join('\n').toStdString();
}

} // namespace
