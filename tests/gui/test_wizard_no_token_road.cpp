// Changing logon policies with local PKI logon in force and no token
// connected, as an administrator walks it under Xvfb: welcome, agreement,
// logon kind, what to do ("policies"), then the screen for accounts without
// a token. It shows each local account's binding, policy and certificate
// validity; a policy chosen in a row changes real group membership, and
// unbinding removes the bound file and its cache entry. Runs only inside
// the sandbox.

#include "bound_cert_writer.h"
#include "configuration_controller.h"
#include "controller_fixture.h"
#include "emulated_token.h"
#include "global_vals.h"
#include "net_fakes.h"
#include "sandbox_guard.h"
#include "wizard_driver.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const QString kLogonService = QStringLiteral("dv-wizard-no-token-road");

QString shown(const char* context, const char* source)
{
    return QCoreApplication::translate(context, source);
}

// A self-signed certificate for the user, DER.
QByteArray selfSignedDer(const QString& user)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cert.der"));
    shell(QStringLiteral("openssl req -x509 -newkey rsa:2048 -nodes -keyout %1/key.pem -subj /CN=%2/O=Drovak -days 30 "
                         "-outform der -out %3 2>/dev/null")
              .arg(dir.path(), user, path));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sandbox's password stack made stricter than the account password
// rules of the wizard's tokens never are: what is shorter than 17 characters
// is refused and asked again, as a site's own quality checks do.
class StricterPasswordStack
{
public:
    StricterPasswordStack()
    {
        shell(QStringLiteral("sed -i 's/^password.*pam_unix.so.*/%1\\n&/' %2").arg(line(), stack()));
    }
    ~StricterPasswordStack() { shell(QStringLiteral("sed -i '/%1/d' %2").arg(line(), stack())); }
    StricterPasswordStack(const StricterPasswordStack&) = delete;
    StricterPasswordStack& operator=(const StricterPasswordStack&) = delete;

private:
    static QString line() { return QStringLiteral("password requisite pam_pwquality.so retry=3 minlen=17 enforce_for_root"); }
    static QString stack() { return QStringLiteral("/etc/pam.d/common-password"); }
};

class NoTokenWizardRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The token library on a store with readers but no token.
        m_store = std::make_unique<EmulatedTokenStore>();
        ASSERT_TRUE(m_store->isReady());
        ASSERT_TRUE(m_store->initialise());
        prepareLogonStack(kLogonService);
        GlobalVals::instance()->setTokens({});
        GlobalVals::instance()->setCurrentTokenIndex(-1);
        m_driver = std::make_unique<WizardDriver>(QStringLiteral(DV_SCREENSHOT_DIR "/no_token_road"));
        ASSERT_TRUE(m_driver->load());
    }

    void TearDown() override
    {
        m_driver.reset();
        QStringList& warnings = QmlTestEnvironment::recordedMessages();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        warnings.clear();
        m_store.reset();
    }

    QString text(const QString& objectName) const { return m_driver->property(objectName, "text").toString(); }
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 60000); }
    bool shows(const QString& objectName) const { return m_driver->find(objectName) != nullptr; }
    void picture(const QString& name) { EXPECT_FALSE(m_driver->screenshot(name).isEmpty()) << name.toStdString(); }

    // Every text and chosen policy of the screen whole in the window's
    // smallest size and at 1024x768.
    void expectNothingCut(const QString& name)
    {
        const QStringList cut = m_driver->cutTextsInSmallWindows(QStringLiteral("whole_") + name);
        EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ":\n" << cut.join(QLatin1Char('\n')).toStdString();
    }

    void nextTo(const QString& screen)
    {
        ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton"))) << "next on " << m_driver->currentScreen().toStdString();
        ASSERT_TRUE(m_driver->waitForScreen(screen)) << "now on " << m_driver->currentScreen().toStdString();
        picture(screen);
    }

    int rowOf(const QString& user)
    {
        int found = -1;
        waitFor([&] {
            for (int row = 0; shows(QStringLiteral("noTokenUser%1").arg(row)); ++row) {
                if (text(QStringLiteral("noTokenUser%1").arg(row)) == user)
                    found = row;
            }
            return found >= 0;
        });
        return found;
    }

    // From the welcome screen to the accounts without a token; onAuthScreen
    // runs on the logon-kind screen.
    void walkToNoTokenScreen(const std::function<void()>& onAuthScreen = {})
    {
        nextTo(QStringLiteral("licenseScreen"));
        QQuickItem* view = m_driver->find(QStringLiteral("licenseView"));
        ASSERT_NE(view, nullptr);
        view->setProperty("contentY", view->property("contentHeight").toReal() - view->height());
        ASSERT_TRUE(waitFor([&] { return m_driver->property(QStringLiteral("licenseAccept"), "enabled").toBool(); }));
        ASSERT_TRUE(m_driver->click(QStringLiteral("licenseAcceptBox")));
        nextTo(QStringLiteral("chooseAuthScreen"));
        if (onAuthScreen)
            onAuthScreen();
        ASSERT_TRUE(m_driver->click(QStringLiteral("authLocal")));
        nextTo(QStringLiteral("twoStepsSettingsScreen"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("actionPolicies")));
        nextTo(QStringLiteral("chooseChangePolicyNoToken"));
    }

    // The password window for the user's row, its question answered.
    void openPasswordWindow(const QString& user)
    {
        const int row = rowOf(user);
        ASSERT_GE(row, 0);
        // Scrolled into the table's view first, as a person does before a click.
        QQuickItem* table = m_driver->find(QStringLiteral("noTokenTable"));
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(QMetaObject::invokeMethod(table, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 4 /* Contain */)));
        ASSERT_TRUE(m_driver->click(QStringLiteral("noTokenUser%1").arg(row)));
        ASSERT_EQ(chosenUser(m_driver->find(QStringLiteral("chooseChangePolicyNoToken"))), user);
        ASSERT_TRUE(m_driver->click(QStringLiteral("noTokenChangePassword")));
        ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("confirmationWindow")); }));
        ASSERT_TRUE(m_driver->click(QStringLiteral("confirmationYes")));
        ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("changePasswordWindow")); }));
        EXPECT_EQ(text(QStringLiteral("changePasswordUser")), user);
    }

    void typeNewPassword(const QString& password)
    {
        QQuickItem* field = m_driver->find(QStringLiteral("changePasswordPassword"));
        ASSERT_NE(field, nullptr);
        field->setProperty("text", password);
        ASSERT_TRUE(m_driver->click(QStringLiteral("changePasswordYes")));
    }

    // The user name of the screen's chosen row.
    QString chosenUser(const QQuickItem* screen) const
    {
        return text(QStringLiteral("noTokenUser%1").arg(screen->property("selectedRow").toInt()));
    }

    std::unique_ptr<EmulatedTokenStore> m_store;
    std::unique_ptr<WizardDriver> m_driver;
};

TEST_F(NoTokenWizardRoad, PoliciesAndBindingsOfAccountsWithoutAToken)
{
    const QString bound = QStringLiteral("notokenbound");
    const QString plain = QStringLiteral("notokenplain");
    addUser(bound, QStringLiteral("No-Token-Bound-1"));
    addUser(plain, QStringLiteral("No-Token-Plain-1"));
    BoundCertWriter(bound).bind(selfSignedDer(bound), QStringLiteral("10"));
    shell(QStringLiteral("gpasswd -a %1 qz_local_pin >/dev/null").arg(bound));
    ConfigurationController configuration(nullptr, nullptr);
    ASSERT_TRUE(configuration.enablePkiAuth());

    ASSERT_NO_FATAL_FAILURE(walkToNoTokenScreen());
    EXPECT_EQ(text(QStringLiteral("noTokenAuthKind")),
              shown("ChooseChangePolicyNoToken", "Настроенная политика входа: локальная с использованием PKI"));

    const int boundRow = rowOf(bound);
    const int plainRow = rowOf(plain);
    ASSERT_GE(boundRow, 0);
    ASSERT_GE(plainRow, 0);
    EXPECT_EQ(text(QStringLiteral("noTokenState%1").arg(boundRow)), shown("ChooseChangePolicyNoToken", "Привязан"));
    EXPECT_EQ(text(QStringLiteral("noTokenState%1").arg(plainRow)), shown("ChooseChangePolicyNoToken", "Не привязан"));
    EXPECT_EQ(m_driver->property(QStringLiteral("noTokenPolicy%1").arg(boundRow), "currentText").toString(),
              shown("GlobalVals", "Только по PIN-коду"));
    EXPECT_EQ(m_driver->property(QStringLiteral("noTokenPolicy%1").arg(plainRow), "currentText").toString(),
              shown("GlobalVals", "Не настроена"));
    EXPECT_TRUE(text(QStringLiteral("noTokenDate%1").arg(boundRow)).contains(QLatin1Char('-')));
    EXPECT_FALSE(m_driver->property(QStringLiteral("noTokenUnbind%1").arg(plainRow), "active").toBool())
        << "binding happens only in the binding window";
    picture(QStringLiteral("chooseChangePolicyNoToken_rows"));
    expectNothingCut(QStringLiteral("chooseChangePolicyNoToken"));

    // A policy chosen in a row is the account's group membership.
    QQuickItem* box = m_driver->find(QStringLiteral("noTokenPolicy%1").arg(plainRow));
    ASSERT_NE(box, nullptr);
    box->setProperty("currentIndex", GlobalVals::PasswordAndPinPolicy);
    ASSERT_TRUE(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, GlobalVals::PasswordAndPinPolicy)));
    ASSERT_TRUE(waitFor([&] {
        return m_driver->property(QStringLiteral("noTokenPolicy%1").arg(plainRow), "currentText").toString() ==
               shown("GlobalVals", "По паролю или PIN-коду");
    }));
    QStringList groups = groupsOf(plain);
    EXPECT_TRUE(groups.contains(QStringLiteral("qz_local_pin")));
    EXPECT_TRUE(groups.contains(QStringLiteral("qz_local_pass")));

    // Unbinding: the file and the cache entry go, the directory stays.
    ASSERT_TRUE(m_driver->click(QStringLiteral("noTokenUnbind%1").arg(boundRow)));
    ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("confirmationWindow")); }));
    ASSERT_TRUE(m_driver->click(QStringLiteral("confirmationYes")));
    ASSERT_TRUE(waitFor([&] {
        return text(QStringLiteral("noTokenState%1").arg(boundRow)) == shown("ChooseChangePolicyNoToken", "Не привязан");
    }));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/home/notokenbound/.eid/authorized_certificates")));
    EXPECT_TRUE(QFileInfo(QStringLiteral("/home/notokenbound/.eid")).isDir());
    EXPECT_FALSE(QSettings(authLocalCachePath(), QSettings::IniFormat).contains(bound));
    picture(QStringLiteral("chooseChangePolicyNoToken_unbound"));

    nextTo(QStringLiteral("finishScreen"));
    ASSERT_TRUE(configuration.disable2FA());
}

// The language switched on an earlier screen: the policy names of the
// accounts' rows are in the new language as soon as the screen opens.
TEST_F(NoTokenWizardRoad, PolicyNamesFollowALanguageSwitchMadeOnAnEarlierScreen)
{
    const QString user = QStringLiteral("notokenlang");
    addUser(user, QStringLiteral("No-Token-Lang-1"));
    shell(QStringLiteral("gpasswd -a %1 qz_local_pin >/dev/null").arg(user));
    ConfigurationController configuration(nullptr, nullptr);
    ASSERT_TRUE(configuration.enablePkiAuth());
    const QString startName = shown("GlobalVals", "Только по PIN-коду");
    QString switchedName;
    ASSERT_NO_FATAL_FAILURE(walkToNoTokenScreen([&] {
        const QString title = text(QStringLiteral("screenTitle"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("languageButton")));
        ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("screenTitle")) != title; }));
        switchedName = shown("GlobalVals", "Только по PIN-коду");
    }));
    ASSERT_NE(switchedName, startName) << "the language was switched";
    const int row = rowOf(user);
    ASSERT_GE(row, 0);
    picture(QStringLiteral("chooseChangePolicyNoToken_switched_language"));
    EXPECT_EQ(m_driver->property(QStringLiteral("noTokenPolicy%1").arg(row), "currentText").toString(), switchedName);
    // The entry runs in Russian: the other language is checked here.
    expectNothingCut(QStringLiteral("chooseChangePolicyNoToken_switched_language"));

    // The language belongs to the process: the next test starts in its own.
    ASSERT_TRUE(m_driver->click(QStringLiteral("languageButton")));
    EXPECT_TRUE(waitFor([&] {
        return m_driver->property(QStringLiteral("noTokenPolicy%1").arg(row), "currentText").toString() == startName;
    }));
    ASSERT_TRUE(configuration.disable2FA());
}

// With local logon without PKI in force the rows hold only the account and
// its policy: whole in both languages, the language switched on the screen.
TEST_F(NoTokenWizardRoad, WithoutPkiAccountsAndPoliciesAreWholeInBothLanguages)
{
    const QString user = QStringLiteral("notokennopki");
    addUser(user, QStringLiteral("No-Token-NoPki-1"));
    shell(QStringLiteral("gpasswd -a %1 qz_local_pass >/dev/null").arg(user));
    ConfigurationController configuration(nullptr, nullptr);
    ASSERT_TRUE(configuration.enableLocalNoPkiAuth());
    ASSERT_NO_FATAL_FAILURE(walkToNoTokenScreen());
    EXPECT_EQ(text(QStringLiteral("noTokenAuthKind")),
              shown("ChooseChangePolicyNoToken", "Настроенная политика входа: локальная без использования PKI"));
    const int row = rowOf(user);
    ASSERT_GE(row, 0);
    EXPECT_FALSE(shows(QStringLiteral("noTokenState%1").arg(row))) << "no binding without PKI";
    expectNothingCut(QStringLiteral("chooseChangePolicyNoToken_no_pki"));

    const QString policy = m_driver->property(QStringLiteral("noTokenPolicy%1").arg(row), "currentText").toString();
    ASSERT_TRUE(m_driver->click(QStringLiteral("languageButton")));
    ASSERT_TRUE(waitFor([&] {
        return m_driver->property(QStringLiteral("noTokenPolicy%1").arg(row), "currentText").toString() != policy;
    }));
    expectNothingCut(QStringLiteral("chooseChangePolicyNoToken_no_pki_switched_language"));
    // The language belongs to the process: the next test starts in its own.
    ASSERT_TRUE(m_driver->click(QStringLiteral("languageButton")));
    EXPECT_TRUE(waitFor([&] {
        return m_driver->property(QStringLiteral("noTokenPolicy%1").arg(row), "currentText").toString() == policy;
    }));
    ASSERT_TRUE(configuration.disable2FA());
}

// An account without a token gets what the system's own password checks
// accept, short or not: the rules of passwords kept on a token are not its.
// When the system refuses and asks again, the window says so in passwd's own
// words and the account keeps its password. A change made is confirmed, and
// the account stays chosen although another one is listed first.
TEST_F(NoTokenWizardRoad, AnAccountWithoutATokenTakesThePasswordTheSystemAccepts)
{
    const QString user = QStringLiteral("notokenpasswd");
    const QString before = QStringLiteral("No-Token-Passwd-1");
    const QString shortPassword = QStringLiteral("short7");
    const QString passwordService = QStringLiteral("dv-no-token-password");
    addUser(QStringLiteral("notokenfirst"), QStringLiteral("No-Token-First-1"));
    addUser(user, before);
    installAccountPasswordService(passwordService);
    ConfigurationController configuration(nullptr, nullptr);
    ASSERT_TRUE(configuration.enablePkiAuth());
    ASSERT_NO_FATAL_FAILURE(walkToNoTokenScreen());

    {
        const StricterPasswordStack stricter;
        ASSERT_NO_FATAL_FAILURE(openPasswordWindow(user));
        ASSERT_NO_FATAL_FAILURE(typeNewPassword(shortPassword));
        ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("notificationWindow")); }));
        picture(QStringLiteral("no_token_password_refused"));
        const QString said = text(QStringLiteral("notificationText"));
        const QString lead = shown("ProfileController", "Система не приняла пароль:\n\n%1").arg(QString());
        EXPECT_TRUE(said.startsWith(lead)) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String("17"))) << "passwd's own reason: " << said.toStdString();
        EXPECT_FALSE(said.contains(shortPassword));
        ASSERT_TRUE(m_driver->click(QStringLiteral("notificationOk")));
        EXPECT_TRUE(shows(QStringLiteral("changePasswordWindow"))) << "the window stays for another password";
        EXPECT_TRUE(pamLogon(passwordService, user, before)) << "the account keeps its password";
        ASSERT_TRUE(m_driver->click(QStringLiteral("changePasswordCancel")));
        ASSERT_TRUE(waitFor([&] { return !shows(QStringLiteral("changePasswordWindow")); }));
    }

    // Another account listed before it: the chosen one stays chosen through
    // the refresh after the change, which the screen confirms in its words.
    QQuickItem* screen = m_driver->find(QStringLiteral("chooseChangePolicyNoToken"));
    ASSERT_NE(screen, nullptr);
    ASSERT_LT(rowOf(QStringLiteral("notokenfirst")), rowOf(user));
    ASSERT_NO_FATAL_FAILURE(openPasswordWindow(user));
    ASSERT_NO_FATAL_FAILURE(typeNewPassword(shortPassword));
    ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("notificationWindow")); }));
    picture(QStringLiteral("no_token_password_changed"));
    EXPECT_EQ(text(QStringLiteral("notificationText")), shown("ChooseChangePolicyNoToken", "Пароль пользователя %1 изменен.").arg(user));
    EXPECT_TRUE(m_driver->property(QStringLiteral("notificationWindow"), "success").toBool());
    EXPECT_FALSE(shows(QStringLiteral("changePasswordWindow")));
    ASSERT_TRUE(m_driver->click(QStringLiteral("notificationOk")));
    EXPECT_EQ(chosenUser(screen), user) << "the changed account stays chosen";
    EXPECT_TRUE(pamLogon(passwordService, user, shortPassword)) << "the short password is the account's";
    EXPECT_FALSE(pamLogon(passwordService, user, before));
    ASSERT_TRUE(configuration.disable2FA());
}

} // namespace
