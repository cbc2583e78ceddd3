// The README's demo road walked with the keyboard alone, as a person without
// a mouse walks it under Xvfb: the agreement read to its end with Ctrl+End and
// accepted with Space, "Local" chosen with an arrow key, set up, without
// certificates, the token chosen in its table, a profile for the user made in
// the profile window with Enter (its optional fields left empty), the user's
// policy chosen in its row and finish; every control on the way holds the
// focus with its frame drawn, and the removal question on the way answers
// "Нет" to Enter and draws it so. Afterwards a real PAM logon with the token's
// PIN succeeds. Then back to the choice of what to do with both tokens
// pulled out, to the policies of the accounts without a token, where the
// second account is chosen by keys and stays chosen through Tab, Shift+Tab
// and the password change's question, which asks about it and answers "Нет"
// to Enter; the removal-action window opens there on the stored action.
// Every screen reached by "Назад" gives the keys to its first control.
// Runs only inside the sandbox.

#include "configuration_controller.h"
#include "controller_fixture.h"
#include "global_vals.h"
#include "net_fakes.h"
#include "sandbox_guard.h"
#include "wizard_driver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const QString kLogonService = QStringLiteral("dv-wizard-keys-road");
const QString kUser = QStringLiteral("keysroad");
// A second local account, for the table of accounts without a token.
const QString kOtherUser = QStringLiteral("roadsecond");
const QString kPassword = QStringLiteral("Keys-Road-2024x");
const QString kSecondPin = QStringLiteral("97531864");

QString shown(const char* context, const char* source)
{
    return QCoreApplication::translate(context, source);
}

class KeysRoad : public ControllerTest
{
protected:
    // A second token, so that the arrow keys have a row to move to.
    KeysRoad() : ControllerTest(QStringLiteral("Orvane Lumen"), { kSecondPin }) {}

    void SetUp() override
    {
        if (osType() == GlobalVals::UnknownOS)
            GTEST_SKIP() << "no logon mode can be put in force on a system of unknown kind";
        ControllerTest::SetUp();
        prepareLogonStack(kLogonService);
        GlobalVals::instance()->setTokens({});
        GlobalVals::instance()->setCurrentTokenIndex(-1);
        m_driver = std::make_unique<WizardDriver>(QStringLiteral(DV_SCREENSHOT_DIR "/keys_road"));
        ASSERT_TRUE(m_driver->load());
        m_driver->window()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_driver->window()));
    }

    void TearDown() override
    {
        m_driver.reset();
        QStringList& warnings = QmlTestEnvironment::recordedMessages();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        warnings.clear();
        ControllerTest::TearDown();
    }

    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 60000); }

    QVariant property(const QString& objectName, const char* name) const { return m_driver->property(objectName, name); }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { m_driver->key(key, modifiers); }

    void picture(const QString& name) { EXPECT_FALSE(m_driver->screenshot(name).isEmpty()) << name.toStdString(); }

    // The named control holds the keys, with its frame drawn around it.
    void expectFocus(const QString& objectName)
    {
        EXPECT_TRUE(waitFor([&] { return m_driver->focusShownOn(objectName); }))
            << "the focus is on " << m_driver->focusedName().toStdString() << ", not on " << objectName.toStdString();
    }

    // Tab (or Shift+Tab) until the named control holds the keys; the names
    // of the controls on the way, the last one included.
    QStringList tabUntil(const QString& last, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QStringList stops = m_driver->tabUntil(last, modifiers);
        EXPECT_TRUE(m_driver->focusShownOn(last)) << "Tab never reached " << last.toStdString() << ": "
                                                  << stops.join(QStringLiteral(", ")).toStdString();
        return stops;
    }

    // "Назад" by keys: Tab to it, then Enter. The screen reached gives the
    // keys to its first control, as when it was reached by "Далее", so a
    // second Enter does not go forward again.
    void backByKeys(const QString& to, const QString& firstControl)
    {
        tabUntil(QStringLiteral("backButton"));
        key(Qt::Key_Return);
        expectScreen(to);
        expectFocus(firstControl);
    }

    void expectScreen(const QString& screen)
    {
        ASSERT_TRUE(m_driver->waitForScreen(screen)) << "now on " << m_driver->currentScreen().toStdString();
        picture(screen);
    }

    // The keys of the way, each naming the control that has the focus after it.
    void expectTabOrder(Qt::KeyboardModifiers modifiers, const QStringList& order)
    {
        for (const QString& next : order) {
            key(Qt::Key_Tab, modifiers);
            expectFocus(next);
        }
    }

    void readAndAcceptAgreement()
    {
        expectScreen(QStringLiteral("licenseScreen"));
        expectFocus(QStringLiteral("licenseView"));
        EXPECT_FALSE(property(QStringLiteral("licenseAccept"), "enabled").toBool());
        key(Qt::Key_PageDown);
        EXPECT_GT(property(QStringLiteral("licenseView"), "contentY").toReal(), 0) << "PageDown scrolls the text";
        key(Qt::Key_End, Qt::ControlModifier);
        ASSERT_TRUE(waitFor([&] { return property(QStringLiteral("licenseAccept"), "enabled").toBool(); }))
            << "read to its end by keys, the agreement can be accepted";
        key(Qt::Key_Tab);
        expectFocus(QStringLiteral("licenseAcceptBox"));
        key(Qt::Key_Space);
        EXPECT_TRUE(property(QStringLiteral("licenseAcceptBox"), "checked").toBool());
        picture(QStringLiteral("licenseScreen_accepted"));
        key(Qt::Key_Return);
    }

    // The chosen choice of a group holds the focus; the arrow key moves the
    // focus and the choice to the wanted one.
    void chooseByArrow(const QString& wanted, const QString& neighbour)
    {
        if (!property(wanted, "checked").toBool()) {
            ASSERT_TRUE(property(neighbour, "checked").toBool()) << neighbour.toStdString();
            expectFocus(neighbour);
            key(property(wanted, "y").toReal() > property(neighbour, "y").toReal() ? Qt::Key_Down : Qt::Key_Up);
        }
        expectFocus(wanted);
        EXPECT_TRUE(property(wanted, "checked").toBool()) << wanted.toStdString();
    }

    void chooseTokenRow()
    {
        expectScreen(QStringLiteral("chooseTokenScreen"));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenRow_1")) != nullptr; }));
        expectFocus(QStringLiteral("tokenTable"));
        QQuickItem* screen = m_driver->find(QStringLiteral("chooseTokenScreen"));
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->property("selectedRow").toInt(), 0);
        key(Qt::Key_Down);
        EXPECT_EQ(screen->property("selectedRow").toInt(), 1) << "Down chooses the next token";
        picture(QStringLiteral("chooseTokenScreen_second"));
        key(Qt::Key_Up);
        EXPECT_EQ(screen->property("selectedRow").toInt(), 0) << "Up chooses the first token again";
        key(Qt::Key_Return);
    }

    // "+", the PIN, then the user and the password, each finished by Enter.
    void createProfileByKeys()
    {
        expectFocus(QStringLiteral("createProfileButton"));
        key(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenAuthWindow")) != nullptr; }));
        expectFocus(QStringLiteral("tokenAuthPin"));
        m_driver->type(kTokenPin);
        key(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("createProfileWindow")) != nullptr; }));
        ASSERT_TRUE(waitFor([&] { return m_driver->focused() != nullptr; }));
        key(Qt::Key_A, Qt::ControlModifier);
        m_driver->type(kUser);
        EXPECT_EQ(property(QStringLiteral("profileUserName"), "editText").toString(), kUser);
        key(Qt::Key_Return);
        expectFocus(QStringLiteral("profilePassword"));
        // Without a password "Создать" is greyed: Tab passes over it, both ways.
        ASSERT_FALSE(property(QStringLiteral("profileCreate"), "active").toBool());
        const QString create = QStringLiteral("profileCreate");
        const QStringList forth = tabUntil(QStringLiteral("profileCancel"));
        EXPECT_FALSE(forth.contains(create)) << forth.join(QStringLiteral(", ")).toStdString();
        const QStringList back = tabUntil(QStringLiteral("profilePassword"), Qt::ShiftModifier);
        EXPECT_FALSE(back.contains(create)) << back.join(QStringLiteral(", ")).toStdString();
        m_driver->type(kPassword);
        ASSERT_TRUE(waitFor([&] { return property(QStringLiteral("profileUpdateSystemBox"), "checked").toBool(); }));
        EXPECT_TRUE(property(QStringLiteral("profileDays"), "text").toString().isEmpty());
        EXPECT_TRUE(property(QStringLiteral("profileLength"), "text").toString().isEmpty());
        picture(QStringLiteral("create_profile_window"));
        // The optional fields stay empty: Enter creates.
        key(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) != nullptr; }))
            << "Enter after the password did not create; the focus is on " << m_driver->focusedName().toStdString();
        EXPECT_EQ(property(QStringLiteral("notificationText"), "text").toString(),
                  shown("CreateProfileWindow", "Профиль успешно создан"));
        expectFocus(QStringLiteral("notificationOk"));
        key(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) == nullptr; }));
        EXPECT_EQ(m_driver->find(QStringLiteral("createProfileWindow")), nullptr);
    }

    // The arrow keys on the row's policy box until it shows PIN only.
    void choosePinOnlyByKeys()
    {
        const QString pinOnly = shown("GlobalVals", "Только по PIN-коду");
        QQuickItem* box = m_driver->find(QStringLiteral("profilePolicy0"));
        ASSERT_NE(box, nullptr);
        const int steps = GlobalVals::PinOnlyPolicy - box->property("currentIndex").toInt();
        for (int i = 0; i < std::abs(steps); ++i) {
            key(steps > 0 ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_TRUE(waitFor([&] { return !m_driver->find(QStringLiteral("preloader")); }));
        }
        EXPECT_TRUE(waitFor([&] { return property(QStringLiteral("profilePolicy0"), "currentText").toString() == pinOnly; }))
            << property(QStringLiteral("profilePolicy0"), "currentText").toString().toStdString();
        expectFocus(QStringLiteral("profilePolicy0"));
    }

    // The removal question: its default answer "Нет" holds the focus and is
    // the one drawn filled; Esc leaves the profile where it is.
    void answerRemovalByEscape()
    {
        key(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("deleteProfileWindow")) != nullptr; }));
        expectFocus(QStringLiteral("profileRemoveNo"));
        EXPECT_TRUE(property(QStringLiteral("profileRemoveNo"), "isDefault").toBool());
        EXPECT_TRUE(property(QStringLiteral("profileRemoveNo"), "primary").toBool()) << "the default answer is filled";
        EXPECT_FALSE(property(QStringLiteral("profileRemove"), "primary").toBool()) << "the other answer is not";
        picture(QStringLiteral("delete_profile_question"));
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("deleteProfileWindow")) == nullptr; }));
        expectFocus(QStringLiteral("removeProfileButton"));
        EXPECT_EQ(property(QStringLiteral("profileUser0"), "text").toString(), kUser);
    }

    // The finish screen: the focus on the chosen action of the token's
    // removal, not on the first one of the group.
    void expectFocusOnChosenEjectAction()
    {
        QString chosen;
        ASSERT_TRUE(waitFor([&] {
            for (const char* name : { "finishEjectNothing", "finishEjectBlock", "finishEjectPoweroff" }) {
                if (property(QLatin1String(name), "checked").toBool())
                    chosen = QLatin1String(name);
            }
            return !chosen.isEmpty();
        }));
        expectFocus(chosen);
    }

    // From the finish screen back to the choice of what to do, both tokens
    // pulled out, and on to the policies of the accounts without a token.
    void walkToAccountsWithoutToken()
    {
        backByKeys(QStringLiteral("chooseProfileScreen"), QStringLiteral("createProfileButton"));
        backByKeys(QStringLiteral("chooseTokenScreen"), QStringLiteral("tokenTable"));
        backByKeys(QStringLiteral("choosePkiScreen"), QStringLiteral("methodNoPki"));
        backByKeys(QStringLiteral("twoStepsSettingsScreen"), QStringLiteral("actionSetUp"));
        pullOutTokens();
        choosePoliciesOfAccountsWithoutToken();
    }

    void pullOutTokens()
    {
        m_store->pullOut(m_slot);
        for (const CK_SLOT_ID slot : m_moreSlots)
            m_store->pullOut(slot);
    }

    void choosePoliciesOfAccountsWithoutToken()
    {
        ASSERT_TRUE(waitFor([&] { return property(QStringLiteral("actionPolicies"), "enabled").toBool(); }));
        for (int i = 0; i < 3 && !property(QStringLiteral("actionPolicies"), "checked").toBool(); ++i)
            key(Qt::Key_Down);
        expectFocus(QStringLiteral("actionPolicies"));
        EXPECT_TRUE(property(QStringLiteral("actionPolicies"), "checked").toBool());
        key(Qt::Key_Return);
        expectScreen(QStringLiteral("chooseChangePolicyNoToken"));
    }

    // The table takes the keys after the screen's buttons and Down chooses
    // the second account; Tab into its row and Shift+Tab back out through
    // the table keep it chosen, and the password change asks about it, with
    // "Нет" as the answer Enter gives; the answer keeps it chosen.
    void chooseSecondAccountByKeys()
    {
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("noTokenUser1")) != nullptr; }));
        QQuickItem* screen = m_driver->find(QStringLiteral("chooseChangePolicyNoToken"));
        ASSERT_NE(screen, nullptr);
        const QString second = property(QStringLiteral("noTokenUser1"), "text").toString();
        ASSERT_NE(second, property(QStringLiteral("noTokenUser0"), "text").toString());
        expectFocus(QStringLiteral("noTokenChangePassword"));
        expectTabOrder(Qt::NoModifier, { QStringLiteral("tokenEjectButton"), QStringLiteral("noTokenTable") });
        ASSERT_EQ(screen->property("selectedRow").toInt(), 0);
        key(Qt::Key_Down);
        EXPECT_EQ(screen->property("selectedRow").toInt(), 1) << "Down chooses the second account";
        picture(QStringLiteral("chooseChangePolicyNoToken_second"));
        expectTabOrder(Qt::NoModifier, { QStringLiteral("noTokenPolicy1") });
        EXPECT_EQ(screen->property("selectedRow").toInt(), 1) << "Tab into the row keeps the account";
        expectTabOrder(Qt::ShiftModifier, { QStringLiteral("noTokenTable"), QStringLiteral("tokenEjectButton"),
                                            QStringLiteral("noTokenChangePassword") });
        EXPECT_EQ(screen->property("selectedRow").toInt(), 1) << "Shift+Tab out of the table keeps the account";
        key(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) != nullptr; }));
        const QString asked = shown("ChooseChangePolicyNoToken", "Вы изменяете способ входа пользователя %1 в систему.");
        const QString question = property(QStringLiteral("confirmationText"), "text").toString();
        EXPECT_TRUE(question.contains(asked.arg(second))) << "not about " << second.toStdString() << ": "
                                                          << question.toStdString();
        // "Да" takes the account's token logon away: Enter answers "Нет".
        expectFocus(QStringLiteral("confirmationNo"));
        EXPECT_TRUE(property(QStringLiteral("confirmationNo"), "isDefault").toBool());
        EXPECT_FALSE(property(QStringLiteral("confirmationYes"), "isDefault").toBool());
        picture(QStringLiteral("change_password_question"));
        key(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) == nullptr; }));
        EXPECT_EQ(m_driver->find(QStringLiteral("changePasswordWindow")), nullptr) << "Enter said no";
        expectFocus(QStringLiteral("noTokenChangePassword"));
        // The answer refreshed the table; the second account stays chosen.
        EXPECT_EQ(screen->property("selectedRow").toInt(), 1) << "the refresh kept the account";
        expectTabOrder(Qt::NoModifier, { QStringLiteral("tokenEjectButton") });
    }

    // The removal-action window from its button: it opens on the stored
    // action, over the screen blurred once (the blur covers exactly what it
    // blurs, so no sharp copy of the screen shows beside it); afterwards Tab
    // from the button reaches the table, still on the second account.
    void removalActionWindowFromTheAccounts()
    {
        expectFocus(QStringLiteral("tokenEjectButton"));
        key(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenEjectActionWindow")) != nullptr; }));
        QString stored;
        for (const char* name : { "ejectDoNothing", "ejectBlockSession", "ejectPoweroff" }) {
            if (property(QLatin1String(name), "checked").toBool())
                stored = QLatin1String(name);
        }
        ASSERT_FALSE(stored.isEmpty());
        expectFocus(stored);
        EXPECT_TRUE(m_driver->blurCoversItsSource(QStringLiteral("blurRightArea")))
            << "the blurred copy lies over the screen it blurs";
        picture(QStringLiteral("removal_action_window_over_accounts"));
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenEjectActionWindow")) == nullptr; }));
        expectFocus(QStringLiteral("tokenEjectButton"));
        expectTabOrder(Qt::NoModifier, { QStringLiteral("noTokenTable") });
        QQuickItem* screen = m_driver->find(QStringLiteral("chooseChangePolicyNoToken"));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->property("selectedRow").toInt(), 1);
        key(Qt::Key_Up);
        EXPECT_EQ(screen->property("selectedRow").toInt(), 0) << "the arrows work in the table again";
    }

    std::unique_ptr<WizardDriver> m_driver;
};

TEST_F(KeysRoad, ReadmeRoadByKeysAloneEndsInAPinLogon)
{
    addUser(kUser, QStringLiteral("Before-Wizard-1"));
    addUser(kOtherUser, QStringLiteral("Before-Wizard-2"));
    // Nothing to choose on the welcome screen: "next" holds the keys at
    // once, and Enter presses it.
    expectFocus(QStringLiteral("nextButton"));
    picture(QStringLiteral("welcome"));
    key(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(readAndAcceptAgreement());

    expectScreen(QStringLiteral("chooseAuthScreen"));
    ASSERT_TRUE(property(QStringLiteral("authLocal"), "enabled").toBool());
    chooseByArrow(QStringLiteral("authLocal"), QStringLiteral("authNetwork"));
    picture(QStringLiteral("chooseAuthScreen_local"));
    // Reading order from the choices: the other kinds, then the footer; and back.
    expectTabOrder(Qt::NoModifier, { QStringLiteral("authRemote"), QStringLiteral("languageButton"),
                                     QStringLiteral("backButton"), QStringLiteral("nextButton") });
    expectTabOrder(Qt::ShiftModifier, { QStringLiteral("backButton"), QStringLiteral("languageButton"),
                                        QStringLiteral("authRemote"), QStringLiteral("authLocal") });
    key(Qt::Key_Return);

    expectScreen(QStringLiteral("twoStepsSettingsScreen"));
    expectFocus(QStringLiteral("actionSetUp"));
    key(Qt::Key_Return);

    expectScreen(QStringLiteral("choosePkiScreen"));
    chooseByArrow(QStringLiteral("methodNoPki"), QStringLiteral("methodPki"));
    key(Qt::Key_Return);

    ASSERT_NO_FATAL_FAILURE(chooseTokenRow());

    expectScreen(QStringLiteral("chooseProfileScreen"));
    ASSERT_NO_FATAL_FAILURE(createProfileByKeys());
    ASSERT_TRUE(waitFor([&] { return property(QStringLiteral("profileUser0"), "text").toString() == kUser; }));
    expectFocus(QStringLiteral("createProfileButton"));
    expectTabOrder(Qt::NoModifier, { QStringLiteral("editProfileButton"), QStringLiteral("removeProfileButton"),
                                     QStringLiteral("tokenEjectButton"), QStringLiteral("profileTable"),
                                     QStringLiteral("profilePolicy0") });
    ASSERT_NO_FATAL_FAILURE(choosePinOnlyByKeys());
    picture(QStringLiteral("chooseProfileScreen_created"));
    // Back from a row's box through the table that holds the row.
    expectTabOrder(Qt::ShiftModifier, { QStringLiteral("profileTable"), QStringLiteral("tokenEjectButton"),
                                        QStringLiteral("removeProfileButton") });
    ASSERT_NO_FATAL_FAILURE(answerRemovalByEscape());
    // The table stays a Tab stop after a row's box had the keys.
    expectTabOrder(Qt::NoModifier, { QStringLiteral("tokenEjectButton"), QStringLiteral("profileTable"),
                                     QStringLiteral("profilePolicy0"), QStringLiteral("languageButton"),
                                     QStringLiteral("backButton"), QStringLiteral("nextButton") });
    key(Qt::Key_Return);

    expectScreen(QStringLiteral("finishScreen"));
    ASSERT_NO_FATAL_FAILURE(expectFocusOnChosenEjectAction());
    EXPECT_TRUE(pamLogon(kLogonService, kUser, kTokenPin)) << "the token's PIN";
    EXPECT_FALSE(pamLogon(kLogonService, kUser, QStringLiteral("00000000"))) << "a wrong PIN";

    ASSERT_NO_FATAL_FAILURE(walkToAccountsWithoutToken());
    ASSERT_NO_FATAL_FAILURE(chooseSecondAccountByKeys());
    ASSERT_NO_FATAL_FAILURE(removalActionWindowFromTheAccounts());
}

// The accounts without a token reached by keys alone with a logon mode
// already in force and no token connected: the chosen account survives Tab
// and Shift+Tab, the question and its refresh, and the removal-action window
// opens on the stored action.
TEST_F(KeysRoad, AccountsWithoutATokenByKeysKeepTheChosenAccount)
{
    // Accounts of their own: the road before may have made its accounts in
    // this sandbox already.
    addUser(QStringLiteral("keysfirst"), QStringLiteral("Before-Wizard-3"));
    addUser(QStringLiteral("keyssecond"), QStringLiteral("Before-Wizard-4"));
    pullOutTokens();
    ConfigurationController configuration(nullptr, nullptr);
    ASSERT_TRUE(configuration.enableLocalNoPkiAuth());
    expectFocus(QStringLiteral("nextButton"));
    key(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(readAndAcceptAgreement());
    expectScreen(QStringLiteral("chooseAuthScreen"));
    chooseByArrow(QStringLiteral("authLocal"), QStringLiteral("authNetwork"));
    key(Qt::Key_Return);
    expectScreen(QStringLiteral("twoStepsSettingsScreen"));
    ASSERT_NO_FATAL_FAILURE(choosePoliciesOfAccountsWithoutToken());
    ASSERT_NO_FATAL_FAILURE(chooseSecondAccountByKeys());
    ASSERT_NO_FATAL_FAILURE(removalActionWindowFromTheAccounts());
    ASSERT_TRUE(configuration.disable2FA());
}

} // namespace
