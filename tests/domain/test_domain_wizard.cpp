// The network no-PKI road through the wizard as an administrator walks it,
// on the program's own main.qml and objects, on a workstation joined to the
// real test domain, with a stand-in token plugged in: "Сетевая", the domain
// type window (realmd not answering), the domain check and the missing
// packages' question (declined: tests never install), logon method, token,
// the network profile windows, the domain administrator's window for the
// policy change through adcli, set-up and the finish screen, with a picture
// of every step. Afterwards the domain user logs on with the token's PIN.

#include "configuration_controller.h"
#include "controller_fixture.h"
#include "global_vals.h"
#include "net_fakes.h"
#include "sandbox_guard.h"
#include "test_domain.h"
#include "token.h"
#include "wizard_driver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <iostream>

namespace {

// The PAM service of the closing logons. main() passes the same name to the join and to
// installLogonService(), so all three uses have to stay in step.
const QString kLogonService = QStringLiteral("dv-domain-logon");
const QString kUser = QStringLiteral("dvalice");

// Expected texts go through the same translation lookup as the interface, so the context has to be
// the one that owns the text, such as GlobalVals for the policy names.
QString shown(const char* context, const char* source)
{
    return QCoreApplication::translate(context, source);
}

// Helpers that use ASSERT return only from themselves when they fail. A caller that must stop as
// well wraps them in ASSERT_NO_FATAL_FAILURE, otherwise the walk would go on from the wrong
// screen.
class DomainWizard : public ControllerTest
{
protected:
    void SetUp() override
    {
        // Checked before the base class prepares anything. gtest still calls TearDown() after a
        // fatal failure here, so TearDown() has to cope with a driver that was never created.
        ASSERT_TRUE(TestDomain::available()) << "runs only inside dv-domain";
        ControllerTest::SetUp();
        // The wizard reads the token list itself.
        GlobalVals::instance()->setTokens({});
        // No token is current, in keeping with the emptied list; a leftover index would point into
        // a list that no longer exists.
        GlobalVals::instance()->setCurrentTokenIndex(-1);
        m_driver = std::make_unique<WizardDriver>(QStringLiteral(DV_SCREENSHOT_DIR "/domain_road"));
        ASSERT_TRUE(m_driver->load());
    }

    void TearDown() override
    {
        // The driver goes first, so that messages recorded while the QML objects are destroyed are
        // still counted below.
        m_driver.reset();
        // A reference to the shared list, not a copy: clearing it after the check keeps one test's
        // messages from failing the next.
        QStringList& warnings = QmlTestEnvironment::recordedMessages();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        warnings.clear();
        ControllerTest::TearDown();
    }

    QString text(const QString& objectName) const { return m_driver->property(objectName, "text").toString(); }
    // Takes an item that find() returns as being on show. Hidden items have to be reached through
    // hiddenWindow() instead.
    bool visible(const QString& objectName) const { return m_driver->find(objectName) != nullptr; }

    // Runs the event loop while it waits, so bindings, animations and background work can go on.
    // It returns as soon as the condition holds and gives up after 60 seconds.
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 60000); }

    // Assigns the value directly instead of typing it. The name must be a property the item
    // declares: QObject::setProperty() with any other name only adds a dynamic property, and the
    // field on the screen stays as it was.
    void setProperty(const QString& objectName, const char* name, const QVariant& value)
    {
        QQuickItem* item = m_driver->find(objectName);
        ASSERT_NE(item, nullptr) << objectName.toStdString();
        item->setProperty(name, value);
    }

    // A picture that cannot be taken is reported, but the walk goes on.
    void picture(const QString& name) { EXPECT_FALSE(m_driver->screenshot(name).isEmpty()) << name.toStdString(); }

    // For steps where "next" leads straight to another screen. Where a window comes up in between,
    // the caller presses the button and waits for that window itself.
    void nextTo(const QString& screen)
    {
        ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton"))) << "next on " << m_driver->currentScreen().toStdString();
        ASSERT_TRUE(m_driver->waitForScreen(screen)) << "now on " << m_driver->currentScreen().toStdString();
        picture(screen);
    }

    void waitShown(const QString& window) { ASSERT_TRUE(waitFor([&] { return visible(window); })) << window.toStdString(); }
    void waitHidden(const QString& window) { ASSERT_TRUE(waitFor([&] { return !visible(window); })) << window.toStdString(); }

    // A wrong text is only an EXPECT, so the window is still closed and cannot cover the following
    // steps. Waiting until it is gone keeps the next click from landing on it.
    void acknowledge(const QString& expected)
    {
        ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("notificationWindow")));
        EXPECT_EQ(text(QStringLiteral("notificationText")), expected);
        ASSERT_TRUE(m_driver->click(QStringLiteral("notificationOk")));
        ASSERT_NO_FATAL_FAILURE(waitHidden(QStringLiteral("notificationWindow")));
    }

    // A hidden window of the main window, for the windows no step of this
    // road opens.
    QQuickItem* hiddenWindow(const QString& objectName) const
    {
        return itemNamed(m_driver->window()->contentItem(), objectName);
    }

    // Searches depth first, the item itself before its children, and returns the first match or
    // null. It walks childItems(), which lists invisible items too.
    static QQuickItem* itemNamed(QQuickItem* item, const QString& objectName)
    {
        if (item->objectName() == objectName)
            return item;
        const QList<QQuickItem*> children = item->childItems();
        for (QQuickItem* child : children) {
            if (QQuickItem* found = itemNamed(child, objectName))
                return found;
        }
        return nullptr;
    }

    // The agreement can be accepted only after it has been scrolled to its end. The last position
    // is the content height less the visible height: 2000 of text in a view of 500 gives contentY
    // 1500.
    void readAgreement()
    {
        QQuickItem* view = m_driver->find(QStringLiteral("licenseView"));
        ASSERT_NE(view, nullptr);
        view->setProperty("contentY", view->property("contentHeight").toReal() - view->height());
        ASSERT_TRUE(waitFor([&] { return m_driver->property(QStringLiteral("licenseAccept"), "enabled").toBool(); }));
        ASSERT_TRUE(m_driver->click(QStringLiteral("licenseAcceptBox")));
    }

    // The bind mount puts /bin/false in place of the realm command, so every call of it fails. It
    // has to last until the window has opened for the second time, because pressing "next" after
    // the cancel asks realmd again.
    void chooseNetworkWithoutRealmd()
    {
        // realmd does not answer: the wizard asks for the domain's kind.
        shell(QStringLiteral("mount --bind /bin/false /usr/sbin/realm"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("authNetwork")));
        picture(QStringLiteral("chooseAuthScreen_network"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
        ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("domainTypeWindow")));
        // Cancel: the window goes, the logon-kind screen stays for another choice.
        ASSERT_TRUE(m_driver->click(QStringLiteral("domainTypeCancel")));
        ASSERT_NO_FATAL_FAILURE(waitHidden(QStringLiteral("domainTypeWindow")));
        EXPECT_EQ(m_driver->currentScreen(), QStringLiteral("chooseAuthScreen"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
        ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("domainTypeWindow")));
        // Taken away as soon as the second window is up, so that the later steps find the real
        // command again.
        shell(QStringLiteral("umount /usr/sbin/realm"));
        // OK is pressed below without choosing anything, so this preselection is what makes isAD()
        // true afterwards.
        EXPECT_TRUE(m_driver->property(QStringLiteral("domainTypeAD"), "checked").toBool()) << "Active Directory first";
        picture(QStringLiteral("domain_type_window"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("domainTypeOk")));
        ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("twoStepsSettingsScreen")));
        EXPECT_TRUE(GlobalVals::instance()->isAD());
        EXPECT_TRUE(GlobalVals::instance()->isNetwork());
        picture(QStringLiteral("twoStepsSettingsScreen"));
    }

    // The PIN window comes up for the first profile only; the second attempt goes straight to the
    // profile window. The helper leaves one profile on the token, in row 0, which the following
    // helpers edit and use.
    void createNetworkProfile()
    {
        ASSERT_TRUE(m_driver->click(QStringLiteral("createProfileButton")));
        ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("tokenAuthWindow")));
        setProperty(QStringLiteral("tokenAuthPin"), "text", kTokenPin);
        ASSERT_TRUE(m_driver->click(QStringLiteral("tokenAuthOk")));
        ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("createNetworkProfileWindow")));
        EXPECT_EQ(text(QStringLiteral("networkProfileDomain")), QStringLiteral("EXAMPLE"));
        setProperty(QStringLiteral("networkProfileUserName"), "text", kUser);
        // Deliberately not the user's password. editNetworkProfile() replaces it with the real
        // one, so reading that back from the token proves that the edit was stored.
        setProperty(QStringLiteral("networkProfilePassword"), "text", QStringLiteral("Not-Yet-The-Password-1"));
        picture(QStringLiteral("create_network_profile_window"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("networkProfileCreate")));
        acknowledge(shown("CreateNetworkProfileWindow", "Профиль успешно создан"));
        ASSERT_NO_FATAL_FAILURE(waitHidden(QStringLiteral("createNetworkProfileWindow")));
        // The row is waited for, since the list may be filled only after the profile window has
        // closed.
        ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("profileUser0")) == kUser; }));
        EXPECT_EQ(text(QStringLiteral("profileHost0")), QStringLiteral("EXAMPLE"));

        // A second profile of the same user and domain is refused.
        ASSERT_TRUE(m_driver->click(QStringLiteral("createProfileButton")));
        ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("createNetworkProfileWindow")));
        setProperty(QStringLiteral("networkProfileUserName"), "text", kUser);
        setProperty(QStringLiteral("networkProfilePassword"), "text", QStringLiteral("Whatever-Pass-1"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("networkProfileCreate")));
        ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("notificationWindow")));
        EXPECT_EQ(text(QStringLiteral("notificationText")), shown("CreateNetworkProfileWindow", "Профиль с указанным именем уже существует"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("notificationOk")));
        // The refusal leaves the profile window open with its fields, so it has to be cancelled
        // before the walk can go on.
        ASSERT_TRUE(m_driver->click(QStringLiteral("networkProfileCancel")));
        ASSERT_NO_FATAL_FAILURE(waitHidden(QStringLiteral("createNetworkProfileWindow")));
    }

    void editNetworkProfile()
    {
        ASSERT_TRUE(m_driver->click(QStringLiteral("editProfileButton")));
        ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("editNetworkProfileWindow")));
        EXPECT_EQ(text(QStringLiteral("editNetworkProfileUserName")), kUser);
        EXPECT_EQ(text(QStringLiteral("editNetworkProfileDomain")), QStringLiteral("EXAMPLE"));
        // The stored password is not shown when a profile is edited; the field starts empty.
        EXPECT_EQ(text(QStringLiteral("editNetworkProfilePassword")), QString());
        setProperty(QStringLiteral("editNetworkProfilePassword"), "text", TestDomain::userPassword());
        picture(QStringLiteral("edit_network_profile_window"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("editNetworkProfileSave")));
        acknowledge(shown("EditNetworkProfileWindow", "Профиль успешно отредактирован"));
        ASSERT_NO_FATAL_FAILURE(waitHidden(QStringLiteral("editNetworkProfileWindow")));
        // Opens the token directly with its PIN and slot, past the wizard, and looks the profile
        // up by user and domain. The check therefore covers what was written and not what the
        // window shows.
        Token token(kTokenPin, m_slot);
        EXPECT_EQ(token.readPassword(token.findProfile(kUser, QStringLiteral("EXAMPLE"))), TestDomain::userPassword());
    }

    // Moves the user to the PIN-only policy, which is kept as membership of a domain group and so
    // needs the domain administrator's password. The profile must already exist in row 0.
    void choosePinOnlyWithTheAdministrator()
    {
        QQuickItem* box = m_driver->find(QStringLiteral("profilePolicy0"));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isEnabled()) << "a profile of this domain";
        box->setProperty("currentIndex", GlobalVals::PinOnlyPolicy);
        // Setting currentIndex from code is not a choice made by a person, so the activated signal
        // is raised by hand to start the policy change.
        ASSERT_TRUE(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, GlobalVals::PinOnlyPolicy)));
        ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("domainAdminAuthWindow")));
        EXPECT_FALSE(m_driver->property(QStringLiteral("domainAdminOk"), "active").toBool()) << "nothing typed yet";
        setProperty(QStringLiteral("domainAdminLogin"), "text", QStringLiteral("Administrator"));
        setProperty(QStringLiteral("domainAdminPassword"), "text", TestDomain::adminPassword());
        // 2 is Password in Qt Quick's TextInput echo modes.
        EXPECT_EQ(m_driver->property(QStringLiteral("domainAdminPassword"), "echoMode").toInt(), 2) << "the password hidden";
        picture(QStringLiteral("domain_admin_window"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("domainAdminOk")));
        ASSERT_NO_FATAL_FAILURE(waitHidden(QStringLiteral("domainAdminAuthWindow")));
        // The group is read from the domain itself and polled, because the window closing does not
        // show that the change has arrived there.
        ASSERT_TRUE(waitFor([&] { return TestDomain::groupMembers(QStringLiteral("qz_net_pin")).contains(kUser); }));
        EXPECT_FALSE(TestDomain::groupMembers(QStringLiteral("qz_net_pass")).contains(kUser));
        EXPECT_EQ(m_driver->property(QStringLiteral("profilePolicy0"), "currentText").toString(), shown("GlobalVals", "Только по PIN-коду"));
        picture(QStringLiteral("chooseProfileScreen_pin_only"));
    }

    // Shows the window by its visible property, since no step of this walk opens it, and leaves it
    // hidden so that it does not cover the profile screen's "next" button.
    void domainUserWindow()
    {
        QQuickItem* window = hiddenWindow(QStringLiteral("domainUserAuthWindow"));
        ASSERT_NE(window, nullptr);
        window->setVisible(true);
        EXPECT_EQ(text(QStringLiteral("domainUserDomain")), TestDomain::realm()) << "this workstation's domain";
        setProperty(QStringLiteral("domainUserName"), "text", kUser);
        EXPECT_FALSE(m_driver->property(QStringLiteral("domainUserOk"), "active").toBool()) << "no password yet";
        setProperty(QStringLiteral("domainUserPassword"), "text", TestDomain::userPassword());
        EXPECT_TRUE(m_driver->property(QStringLiteral("domainUserOk"), "active").toBool());
        // Functions written in QML hand their result back as a QVariant, so the return argument
        // has to be one for the call to be found.
        QVariant login;
        ASSERT_TRUE(QMetaObject::invokeMethod(window, "getLogin", Q_RETURN_ARG(QVariant, login)));
        EXPECT_EQ(login.toString(), kUser + QLatin1Char('@') + TestDomain::realm());
        picture(QStringLiteral("domain_user_window"));
        // Hiding and showing again stands for a second opening; the name typed above must be gone.
        window->setVisible(false);
        window->setVisible(true);
        EXPECT_EQ(text(QStringLiteral("domainUserName")), QString()) << "every opening starts empty";
        window->setVisible(false);
    }

    std::unique_ptr<WizardDriver> m_driver;
};

// One long test, because each step needs what the one before left: the profile is created, then
// given the real password, then moved to PIN only, and the logons at the end depend on all three.
TEST_F(DomainWizard, FromNetworkThroughTheDomainAndProfileWindowsToTheFinishAndAPinLogon)
{
    picture(QStringLiteral("welcome"));
    nextTo(QStringLiteral("licenseScreen"));
    readAgreement();
    nextTo(QStringLiteral("chooseAuthScreen"));
    ASSERT_NO_FATAL_FAILURE(chooseNetworkWithoutRealmd());

    ASSERT_TRUE(m_driver->click(QStringLiteral("actionSetUp")));
    ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    // nextTo() is not used here: the packages' question may cover the new screen, so its picture
    // is taken only after the question is answered and the method chosen.
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("choosePkiScreen"))) << "the domain settings agree";
    // A package of the list that is not installed here: the question is
    // answered no.
    if (visible(QStringLiteral("notificationWindow"))) {
        EXPECT_TRUE(m_driver->property(QStringLiteral("notificationWindow"), "install").toBool());
        picture(QStringLiteral("install_packages_question"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("notificationNo")));
        ASSERT_NO_FATAL_FAILURE(waitHidden(QStringLiteral("notificationWindow")));
    }
    ASSERT_TRUE(m_driver->click(QStringLiteral("methodNoPki")));
    picture(QStringLiteral("choosePkiScreen_noPki"));
    nextTo(QStringLiteral("chooseTokenScreen"));
    // SetUp() emptied the token list, so a row appears only once the wizard has read the tokens
    // itself.
    ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("tokenRow_0")); }));
    nextTo(QStringLiteral("chooseProfileScreen"));

    ASSERT_NO_FATAL_FAILURE(createNetworkProfile());
    ASSERT_NO_FATAL_FAILURE(editNetworkProfile());
    ASSERT_NO_FATAL_FAILURE(choosePinOnlyWithTheAdministrator());
    ASSERT_NO_FATAL_FAILURE(domainUserWindow());

    ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    // No further OTP logon.
    ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("confirmationWindow")));
    picture(QStringLiteral("additional_otp_question"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("confirmationNo")));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("finishScreen")));
    picture(QStringLiteral("finishScreen"));
    // A controller apart from the wizard's own is asked which logon is in force.
    ConfigurationController configuration(nullptr, nullptr);
    EXPECT_EQ(configuration.getCurrentAuthenticationType(), configuration.networkNoPki());

    // SSSD caches users and groups, and the policy was changed on the domain's side, so it is
    // restarted before the logons.
    ASSERT_TRUE(TestDomain::restartSssd());
    EXPECT_TRUE(pamLogon(kLogonService, kUser, kTokenPin)) << "the token's PIN";
    // The password is the right one and is on the token as well, so a refusal can only come from
    // the policy or the set-up, not from a mistyped secret.
    EXPECT_FALSE(pamLogon(kLogonService, kUser, TestDomain::userPassword())) << "PIN only";
}

} // namespace

// The workstation is joined once for the whole program, and the PAM files are put in place after
// the join and before any test. A failed join ends the program with 1 without running the tests.
int main(int argc, char** argv)
{
    // Comes before everything else, because the code below joins a domain and rewrites files under
    // /etc.
    requireSandbox();
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!TestDomain::available() || !TestDomain::joinWorkstation({ kLogonService })) {
        std::cerr << "the workstation could not join the test domain" << std::endl;
        return 1;
    }
    installServiceFile(QStringLiteral("qz-tf-net-auth_nopki"), QStringLiteral("pam_qz_nopki.so"), QStringLiteral(DV_PAM_NOPKI_MODULE));
    // Edits the service file installed just above, so the order matters. The sed expression uses #
    // as its delimiter because the module's path contains slashes.
    shell(QStringLiteral("sed -i 's#pam_qz_otp.so#" DV_PAM_OTP_MODULE "#' /etc/pam.d/qz-tf-net-auth_nopki"));
    installLogonService(kLogonService);
    // Kept in a variable so that the workstation is stopped before the program returns the tests'
    // verdict.
    const int result = RUN_ALL_TESTS();
    TestDomain::stopWorkstation();
    return result;
}
