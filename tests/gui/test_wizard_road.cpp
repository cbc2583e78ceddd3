// The whole local no-PKI road through the wizard as an administrator walks
// it, on the program's own main.qml and objects, with a stand-in token
// plugged in: welcome, agreement, logon kind, what to do, logon method,
// token list, profile list, the profile window (PIN, user, password), the
// user's policy, logon set-up and finish, with a picture of every screen.
// Afterwards a real PAM logon with the token's PIN succeeds for the user and
// the profile list shows the profile with its policy. Runs only inside the
// sandbox, in the language of the locale it is given.

#include "configuration_controller.h"
#include "profile_controller.h"
#include "controller_fixture.h"
#include "fake_otp_server.h"
#include "global_vals.h"
#include "net_fakes.h"
#include "sandbox_guard.h"
#include "token.h"
#include "wizard_driver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// SetUp hands this PAM service name to prepareLogonStack() and the tests hand the same name to
// pamLogon(). If the two differed, a logon would be tried against a service that this fixture did
// not prepare, and its result would say nothing about the wizard's work.
const QString kLogonService = QStringLiteral("dv-wizard-road");
const QString kUser = QStringLiteral("wizardroad");
// The password has to pass the rules named in the weak-password message: at least eight characters
// with digits, lower-case and upper-case letters. This one has 17 characters and all three kinds.
// A weaker value would bring up an error where createProfileInWindow() expects the notification of
// success.
const QString kPassword = QStringLiteral("Wizard-Road-2024x");

// Texts the road checks, in the language the wizard starts in.
struct RoadTexts {
    // The trailing space belongs to the prefix. The pulled-token test cuts the title at the length
    // of this text to get the token's label, so without the space the label would begin with one
    // and the expected message would no longer match.
    QString profileTitlePrefix;
    QString created;
    QString pinOnly;
    QString finishTitle;
};

// These texts are written out by hand instead of being looked up with shown(), so a translation
// that is absent or changed makes a check fail. Both languages must be at hand in one run, because
// the first test switches the language and then expects the other table's policy name.
const RoadTexts kRussian{ QStringLiteral("Выбран электронный ключ с меткой "), QStringLiteral("Профиль успешно создан"),
                          QStringLiteral("Только по PIN-коду"), QStringLiteral("Завершение настройки аутентификации") };
const RoadTexts kEnglish{ QStringLiteral("Selected smartcard "), QStringLiteral("Profile created successfully"),
                          QStringLiteral("Only by PIN-code"), QStringLiteral("Completing the authentication setup") };

// The whole locale name is compared, not just the language: "ru_RU" selects the Russian table,
// while "ru_BY" or "en_US" selects the English one. The answer comes from the system's locale, so
// it does not change when the wizard's own language button is clicked; tests that switch the
// language have to switch it back before using texts() again.
bool startsInRussian()
{
    return QLocale::system().name() == QLatin1String("ru_RU");
}

// Fixture for the tests below. It finds objects of the running wizard by name through m_driver,
// and reads the outcome from outside the wizard: from PAM, the groups and the token. The helpers
// return void because they use ASSERT macros, which leave only the helper in which they fail. A
// test that must not go on after a failed helper therefore wraps the call in
// ASSERT_NO_FATAL_FAILURE.
class WizardRoad : public ControllerTest
{
protected:
    // The extra PINs go to the base fixture. SwitchOffRoad passes one and works with a second
    // token in m_moreSlots; the others leave the list empty and use the single token in m_slot.
    // The default argument is needed because the test framework creates the fixture without
    // arguments.
    explicit WizardRoad(const QStringList& morePins = {}) : ControllerTest(QStringLiteral("Orvane Lumen"), morePins) {}

    void SetUp() override
    {
        // The skip comes before any preparation and returns from SetUp. The framework then leaves
        // out the test body but still calls TearDown, so m_driver is null there, which reset()
        // accepts.
        if (osType() == GlobalVals::UnknownOS)
            GTEST_SKIP() << "no logon mode can be put in force on a system of unknown kind";
        ControllerTest::SetUp();
        prepareLogonStack(kLogonService);
        // The wizard reads the token list itself.
        GlobalVals::instance()->setTokens({});
        // -1 means that no token is chosen. GlobalVals is one object for the whole process, so a
        // token list or a choice left over from earlier work would otherwise be visible to the
        // wizard loaded just below. The list and the index have to be cleared together and before
        // load().
        GlobalVals::instance()->setCurrentTokenIndex(-1);
        // The language is part of the path, road_ru or road_en, so that a run in one locale does
        // not overwrite the pictures taken in the other.
        m_driver = std::make_unique<WizardDriver>(QStringLiteral(DV_SCREENSHOT_DIR "/road_") + language());
        ASSERT_TRUE(m_driver->load());
    }

    void TearDown() override
    {
        // The wizard is destroyed first for two reasons: QML messages that appear while its
        // windows are taken down still land in the list checked next, and nothing of the wizard is
        // left when the base fixture cleans up.
        m_driver.reset();
        // This is a reference to the shared list, not a copy, so clear() below empties the list
        // itself. Without that, the messages of one test would make the following tests fail as
        // well. One recorded message is enough to fail the test, even if all of its own checks
        // passed.
        QStringList& warnings = QmlTestEnvironment::recordedMessages();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        warnings.clear();
        ControllerTest::TearDown();
    }

    static QString language() { return startsInRussian() ? QStringLiteral("ru") : QStringLiteral("en"); }
    static const RoadTexts& texts() { return startsInRussian() ? kRussian : kEnglish; }

    QString text(const QString& objectName) const { return m_driver->property(objectName, "text").toString(); }

    // Waits up to 60000 ms, one minute, and returns false when that runs out. Qt handles events
    // between the polls, so windows can open and close and queued work can proceed meanwhile; a
    // plain sleep would block them. A condition that already holds returns at once. The condition
    // is called repeatedly, so it must not change anything itself.
    static bool waitFor(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, 60000);
    }

    // Writes the property directly, without focus or key presses. Bindings and change handlers
    // react, but the field does not see an edit made by a user. Where that difference matters, as
    // with the mark of a generated password, the tests use type() or WizardRoadTyping() instead. A
    // missing item fails the test and ends just this helper.
    void setProperty(const QString& objectName, const char* name, const QVariant& value)
    {
        QQuickItem* item = m_driver->find(objectName);
        ASSERT_NE(item, nullptr) << objectName.toStdString();
        item->setProperty(name, value);
    }

    // Next on the current screen, then the named screen and its picture.
    void nextTo(const QString& screen)
    {
        // This is for steps that really lead to another screen. Where Next brings up an error or a
        // question, the tests click nextButton themselves, because waitForScreen() would wait for
        // a change that does not come. The picture is taken after the arrival, so it shows the new
        // screen and bears its name.
        ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton"))) << "next on " << m_driver->currentScreen().toStdString();
        ASSERT_TRUE(m_driver->waitForScreen(screen)) << "now on " << m_driver->currentScreen().toStdString();
        picture(screen);
    }

    void picture(const QString& name) { EXPECT_FALSE(m_driver->screenshot(name).isEmpty()) << name.toStdString(); }

    void acknowledge(const QString& expected)
    {
        // The text is compared with EXPECT, so the notification is closed even if the wording is
        // wrong and the test can carry on. The wait for its disappearance matters because all
        // notifications share one object name: a later check could otherwise take this one for the
        // next.
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) != nullptr; }));
        EXPECT_EQ(text(QStringLiteral("notificationText")), expected);
        ASSERT_TRUE(m_driver->click(QStringLiteral("notificationOk")));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) == nullptr; }));
    }

    void readAgreement()
    {
        QQuickItem* view = m_driver->find(QStringLiteral("licenseView"));
        ASSERT_NE(view, nullptr);
        // contentY is the position of the view's upper edge within the text. With a text 3000 high
        // and a view 500 high it becomes 2500, which puts the last line at the bottom edge. The
        // box to accept the agreement is clicked only after the wizard has enabled it, which the
        // next line waits for.
        view->setProperty("contentY", view->property("contentHeight").toReal() - view->height());
        ASSERT_TRUE(waitFor([&] { return m_driver->property(QStringLiteral("licenseAccept"), "enabled").toBool(); }));
        ASSERT_TRUE(m_driver->click(QStringLiteral("licenseAcceptBox")));
    }

    // An account with a profile on the first token whose password is marked
    // generated, made before the wizard starts; the wizard sees no token chosen.
    static void addUserWithGeneratedProfile(const QString& user, const QString& generated)
    {
        addUser(user, QStringLiteral("Before-Wizard-1"));
        GlobalVals* vals = GlobalVals::instance();
        vals->setTokens(Token::listTokens());
        // firstKey() needs at least one entry, so a token must be plugged in. The index is a key
        // of the token map, not a position in it, and the ProfileController created next works on
        // the token chosen here.
        vals->setCurrentTokenIndex(vals->tokens().firstKey());
        ProfileController profiles;
        // The account gets the generated password as well as the token: the tests later log on
        // with that password, not with the one given to addUser(). The PIN is handed over
        // directly, so the wizard itself has not been told it and will have to ask.
        ASSERT_TRUE(profiles.createLocalProfile(kTokenPin, user, generated, QStringLiteral("180"), true, true));
        // Puts back the state SetUp established. The wizard is already loaded by now, and its walk
        // has to find the token by itself instead of inheriting the choice made here.
        vals->setTokens({});
        vals->setCurrentTokenIndex(-1);
    }

    // Expects the profile list to be on screen and no PIN to have been entered in this wizard yet.
    // Once the PIN is held, the create button opens the profile window directly, and the wait for
    // tokenAuthWindow would run out. Tests that open the window more than once use
    // openCreateWindow(), which keeps track of that.
    void createProfileInWindow(const QString& user = kUser)
    {
        ASSERT_TRUE(m_driver->click(QStringLiteral("createProfileButton")));
        // No PIN yet: the PIN window comes first.
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenAuthWindow")) != nullptr; }));
        setProperty(QStringLiteral("tokenAuthPin"), "text", kTokenPin);
        picture(QStringLiteral("pin_window"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("tokenAuthOk")));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("createProfileWindow")) != nullptr; }));

        // The user name is an editable combo box, so its typed text is in editText; the password
        // next to it is a plain field with text.
        setProperty(QStringLiteral("profileUserName"), "editText", user);
        setProperty(QStringLiteral("profilePassword"), "text", kPassword);
        // A local user of this computer: the account's password follows.
        ASSERT_TRUE(waitFor([&] { return m_driver->property(QStringLiteral("profileUpdateSystemBox"), "checked").toBool(); }));
        picture(QStringLiteral("create_profile_window"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("profileCreate")));
        acknowledge(texts().created);
        // Checked without waiting: by the time the success notification has been dismissed, the
        // profile window behind it must already be gone.
        EXPECT_EQ(m_driver->find(QStringLiteral("createProfileWindow")), nullptr);
    }

    void choosePinOnlyPolicy()
    {
        QQuickItem* box = m_driver->find(QStringLiteral("profilePolicy0"));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isEnabled()) << "a local user's policy can be changed here";
        // The enum value is used directly as the row of the combo box, so the order of the
        // policies in the box must agree with the enum in GlobalVals. If one of them is reordered,
        // this would choose another policy.
        box->setProperty("currentIndex", GlobalVals::PinOnlyPolicy);
        // Setting currentIndex from code changes what the box displays but does not emit
        // activated, which a combo box sends when a person picks an entry. The signal is therefore
        // invoked by hand; without it the wizard would not learn of the choice and the user's
        // policy would stay as it was.
        ASSERT_TRUE(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, GlobalVals::PinOnlyPolicy)));
    }

    // The list read from the token again, as after a restart of the wizard.
    void expectListedWithPinOnly()
    {
        QQuickItem* screen = m_driver->find(QStringLiteral("chooseProfileScreen"));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(QMetaObject::invokeMethod(screen, "refresh"));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("profileUser0")) != nullptr; }));
        EXPECT_EQ(text(QStringLiteral("profileUser0")), kUser);
        EXPECT_FALSE(text(QStringLiteral("profileHost0")).isEmpty());
        EXPECT_EQ(m_driver->property(QStringLiteral("profilePolicy0"), "currentText").toString(), texts().pinOnly);
        // Rows are numbered from 0, so profileUser0 being present and profileRow1 being absent
        // together mean exactly one profile. A second row would show that the first visit had
        // written the profile twice.
        EXPECT_EQ(m_driver->find(QStringLiteral("profileRow1")), nullptr) << "one profile";
    }

    // A QML text as the wizard shows it in the language it runs in.
    static QString shown(const char* context, const char* source)
    {
        // The context and the Russian source text form the key of the translation and must match
        // the program's text character for character, spelling and line breaks included. For an
        // unknown key Qt returns the source text, so a slip here can pass in Russian and fail in
        // English. The lookup uses the language in force at the moment of the call.
        return QCoreApplication::translate(context, source);
    }

    // An error notification with the text is shown; it is closed again.
    void expectError(const QString& expected)
    {
        // An empty argument means that any text will do as long as there is one; it is used for
        // messages that come from the token layer, whose wording is not fixed here. Unlike
        // acknowledge(), this also checks that the notification is marked as a failure. It closes
        // the window and waits until it is gone, so errors are handled one at a time.
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) != nullptr; }));
        EXPECT_EQ(m_driver->property(QStringLiteral("notificationWindow"), "success").toBool(), false);
        if (!expected.isEmpty())
            EXPECT_EQ(text(QStringLiteral("notificationText")), expected);
        else
            EXPECT_FALSE(text(QStringLiteral("notificationText")).isEmpty());
        ASSERT_TRUE(m_driver->click(QStringLiteral("notificationOk")));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) == nullptr; }));
    }

    // Expects a wizard that is still on its first screen and no two-factor logon in force. With
    // the logon in force, the tests take a shorter way through actionPolicies instead. No action
    // is chosen on the settings screen, so Next goes on with the one already selected, and no
    // token row is clicked either, since a single token counts as chosen.
    void walkToProfileList()
    {
        picture(QStringLiteral("welcome"));
        nextTo(QStringLiteral("licenseScreen"));
        readAgreement();
        nextTo(QStringLiteral("chooseAuthScreen"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("authLocal")));
        picture(QStringLiteral("chooseAuthScreen_local"));
        nextTo(QStringLiteral("twoStepsSettingsScreen"));
        nextTo(QStringLiteral("choosePkiScreen"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("methodNoPki")));
        picture(QStringLiteral("choosePkiScreen_noPki"));
        nextTo(QStringLiteral("chooseTokenScreen"));
        // The screen appears before the token does, because the wizard searches for tokens itself.
        // Pressing Next before the row is there would leave the screen with no token chosen.
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenRow_0")) != nullptr; }));
        picture(QStringLiteral("chooseTokenScreen_found"));
        nextTo(QStringLiteral("chooseProfileScreen"));
    }

    // Owned by the fixture: created at the end of SetUp and destroyed at the start of TearDown. It
    // is not left to the destructor, because the QML messages are checked between the two.
    std::unique_ptr<WizardDriver> m_driver;
};

TEST_F(WizardRoad, LocalNoPkiFromWelcomeToAPinLogon)
{
    // The account must exist before the profile window is used, since the box that carries the
    // password over to the system is expected to tick itself for a local user. The password given
    // here is replaced when the profile is created.
    addUser(kUser, QStringLiteral("Before-Wizard-1"));
    ASSERT_NO_FATAL_FAILURE(walkToProfileList());
    EXPECT_TRUE(text(QStringLiteral("screenTitle")).startsWith(texts().profileTitlePrefix));

    ASSERT_NO_FATAL_FAILURE(createProfileInWindow());
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("profileUser0")) == kUser; }));
    choosePinOnlyPolicy();
    ASSERT_TRUE(waitFor([&] {
        return m_driver->property(QStringLiteral("profilePolicy0"), "currentText").toString() == texts().pinOnly;
    }));
    picture(QStringLiteral("chooseProfileScreen_created"));

    // Arriving on the finish screen is what puts the no-PKI logon in force. The PAM and group
    // checks below therefore come after this step; before it, the same service would still take
    // the account's password.
    nextTo(QStringLiteral("finishScreen"));
    EXPECT_EQ(text(QStringLiteral("screenTitle")), texts().finishTitle);

    EXPECT_TRUE(pamLogon(kLogonService, kUser, kTokenPin)) << "the token's PIN";
    // The refused PIN is as important as the accepted one: a stack that let everybody in would
    // pass the line above.
    EXPECT_FALSE(pamLogon(kLogonService, kUser, QStringLiteral("00000000"))) << "a wrong PIN";
    const QStringList groups = groupsOf(kUser);
    // The two groups together express the policy. PIN only means membership in qz_local_pin
    // without qz_local_pass; the policy that accepts a password or a PIN puts the user in both, as
    // the test of replaced passwords checks.
    EXPECT_TRUE(groups.contains(QStringLiteral("qz_local_pin")));
    EXPECT_FALSE(groups.contains(QStringLiteral("qz_local_pass")));

    ASSERT_TRUE(m_driver->click(QStringLiteral("backButton")));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("chooseProfileScreen")));
    expectListedWithPinOnly();
    picture(QStringLiteral("chooseProfileScreen_after_logon"));

    // The policy names follow a language switch on this screen.
    const QString otherPinOnly = startsInRussian() ? kEnglish.pinOnly : kRussian.pinOnly;
    ASSERT_TRUE(m_driver->click(QStringLiteral("languageButton")));
    EXPECT_TRUE(waitFor([&] {
        return m_driver->property(QStringLiteral("profilePolicy0"), "currentText").toString() == otherPinOnly;
    }));
    picture(QStringLiteral("chooseProfileScreen_language_switched"));
    // The language belongs to the process: the next test starts in its own.
    ASSERT_TRUE(m_driver->click(QStringLiteral("languageButton")));
    EXPECT_TRUE(waitFor([&] {
        return m_driver->property(QStringLiteral("profilePolicy0"), "currentText").toString() == texts().pinOnly;
    }));

    // Back on the way it came, the screens built before the logon was set
    // up offer what fits the logon in force now: switching it off and its
    // policies, and no network logon beside the local one.
    for (const char* screen : { "chooseTokenScreen", "choosePkiScreen", "twoStepsSettingsScreen" }) {
        ASSERT_TRUE(m_driver->click(QStringLiteral("backButton")));
        ASSERT_TRUE(m_driver->waitForScreen(QLatin1String(screen)));
    }
    picture(QStringLiteral("twoStepsSettingsScreen_after_set_up"));
    EXPECT_TRUE(m_driver->property(QStringLiteral("actionDisable"), "enabled").toBool());
    EXPECT_TRUE(m_driver->property(QStringLiteral("actionPolicies"), "enabled").toBool());

    // Switching off asks first, and Enter there is the harmless "Нет".
    ASSERT_TRUE(m_driver->click(QStringLiteral("actionDisable")));
    // This first Enter acts on the settings screen, where it serves as Next and brings up the
    // question. The second one, further down, is meant for the question itself, so the window has
    // to be awaited in between; otherwise both keys could go to the settings screen.
    QTest::keyClick(m_driver->window(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) != nullptr; }));
    EXPECT_TRUE(m_driver->property(QStringLiteral("confirmationNo"), "isDefault").toBool());
    EXPECT_FALSE(m_driver->property(QStringLiteral("confirmationYes"), "isDefault").toBool());
    picture(QStringLiteral("switch_off_confirmation"));
    QTest::keyClick(m_driver->window(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) == nullptr; }));
    EXPECT_EQ(m_driver->currentScreen(), QStringLiteral("twoStepsSettingsScreen"));
    // Remaining on the same screen does not prove that nothing was switched off, so the logon
    // itself is tried again.
    EXPECT_TRUE(pamLogon(kLogonService, kUser, kTokenPin)) << "the logon is still in force";

    ASSERT_TRUE(m_driver->click(QStringLiteral("backButton")));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("chooseAuthScreen")));
    EXPECT_FALSE(m_driver->property(QStringLiteral("authNetwork"), "enabled").toBool());
    EXPECT_TRUE(m_driver->property(QStringLiteral("authLocal"), "enabled").toBool());
}

// The chosen token pulled out while its profiles are shown: the wizard says
// which token went and goes back to the token list, instead of keeping the
// token's name in the title and asking for a PIN it cannot use.
TEST_F(WizardRoad, TokenPulledOutOnTheProfileListLeadsBackToTheTokenList)
{
    ASSERT_NO_FATAL_FAILURE(walkToProfileList());
    // The title is read while the token is still plugged in. Once it is pulled out, the wizard
    // leaves this screen and the label could no longer be taken from it.
    const QString title = text(QStringLiteral("screenTitle"));
    ASSERT_TRUE(title.startsWith(texts().profileTitlePrefix));
    // Cuts the known prefix off. For "Selected smartcard ABC" the prefix is 19 characters long,
    // space included, and "ABC" remains. The label is not written out in the test but taken from
    // the screen, and the message about the removal must name the same one.
    const QString label = title.mid(texts().profileTitlePrefix.size());
    ASSERT_FALSE(label.isEmpty());

    // Nothing is clicked after this. The wizard has to notice the removal by itself while the
    // profile list is shown, which is why the next line waits for a notification instead of
    // causing one.
    m_store->pullOut(m_slot);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) != nullptr; }))
        << "the pulled token is noticed on the profile list";
    picture(QStringLiteral("token_removed_on_profile_list"));
    expectError(shown("ChooseProfileScreen", "Электронный ключ Orvane с меткой %1 извлечен. Выберите электронный ключ.").arg(label));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("chooseTokenScreen"))) << "now on " << m_driver->currentScreen().toStdString();
    EXPECT_EQ(m_driver->find(QStringLiteral("tokenRow_0")), nullptr) << "the pulled token is not listed";
    // After the return there must not be a second notification: one removal is reported once, not
    // again by the token list.
    EXPECT_EQ(m_driver->find(QStringLiteral("notificationWindow")), nullptr);
}

// Every text of the screens on this road is readable whole, in the window's
// smallest size and in 1024x768: welcome, agreement, logon kind, what to do,
// logon method, token list, profile list with a profile, finish.
TEST_F(WizardRoad, NoTextIsCutInTheSmallestWindow)
{
    const QString user = QStringLiteral("wizardwhole");
    addUser(user, QStringLiteral("Before-Wizard-1"));
    // The size is pinned down first, because the driver's check below is about the smallest
    // window. If the window's minimum were raised, this line would fail and draw attention to it,
    // instead of the check quietly covering a larger window.
    ASSERT_EQ(m_driver->window()->minimumSize(), QSize(800, 600));
    // The driver returns the texts that do not fit, and an empty list is the good result. EXPECT
    // is used so that one run reports the cut texts of all the screens, not just those of the
    // first bad one. The walk is spelled out in this test because it has to stop for this check on
    // each screen.
    const auto expectWhole = [&](const QString& screen) {
        const QStringList cut = m_driver->cutTextsInSmallWindows(QStringLiteral("whole_") + screen);
        EXPECT_TRUE(cut.isEmpty()) << screen.toStdString() << ":\n" << cut.join(QLatin1Char('\n')).toStdString();
    };
    expectWhole(QStringLiteral("welcomeScreen"));
    nextTo(QStringLiteral("licenseScreen"));
    expectWhole(QStringLiteral("licenseScreen"));
    readAgreement();
    nextTo(QStringLiteral("chooseAuthScreen"));
    expectWhole(QStringLiteral("chooseAuthScreen"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("authLocal")));
    nextTo(QStringLiteral("twoStepsSettingsScreen"));
    expectWhole(QStringLiteral("twoStepsSettingsScreen"));
    nextTo(QStringLiteral("choosePkiScreen"));
    expectWhole(QStringLiteral("choosePkiScreen"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("methodNoPki")));
    nextTo(QStringLiteral("chooseTokenScreen"));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenRow_0")) != nullptr; }));
    expectWhole(QStringLiteral("chooseTokenScreen"));
    nextTo(QStringLiteral("chooseProfileScreen"));
    ASSERT_NO_FATAL_FAILURE(createProfileInWindow(user));
    // Waits for the row of the new profile, so that the list is measured with its user, host and
    // policy texts and not while it is empty.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("profileUser0")) == user; }));
    expectWhole(QStringLiteral("chooseProfileScreen"));
    nextTo(QStringLiteral("finishScreen"));
    expectWhole(QStringLiteral("finishScreen"));
}

// The messages of the PIN and profile windows, and no profile written while
// any of them stands.
TEST_F(WizardRoad, ProfileWindowRefusesWrongPinEmptyUserWeakPasswordAndBadLengths)
{
    addUser(QStringLiteral("wizardcheck"), QStringLiteral("Before-Wizard-1"));
    ASSERT_NO_FATAL_FAILURE(walkToProfileList());
    // Clicked directly and not through nextTo(), because with no profile on the token the wizard
    // must refuse to leave this screen.
    ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    expectError(shown("ChooseProfileScreen", "На выбранном электронном ключе Orvane профили для аутентификации отсутствуют"));
    EXPECT_EQ(m_driver->currentScreen(), QStringLiteral("chooseProfileScreen"));

    ASSERT_TRUE(m_driver->click(QStringLiteral("createProfileButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenAuthWindow")) != nullptr; }));
    setProperty(QStringLiteral("tokenAuthPin"), "text", QStringLiteral("00000000"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("tokenAuthOk")));
    picture(QStringLiteral("wrong_pin"));
    // The token layer's own message about the refused PIN.
    expectError(QString());
    // The PIN window stays open after a refusal, so the right PIN is typed into the same window
    // without waiting for it to appear. The two checks together show that a wrong PIN neither ends
    // the dialogue nor lets it through.
    EXPECT_NE(m_driver->find(QStringLiteral("tokenAuthWindow")), nullptr) << "the PIN is asked again";
    EXPECT_EQ(m_driver->find(QStringLiteral("createProfileWindow")), nullptr) << "no window without the right PIN";
    setProperty(QStringLiteral("tokenAuthPin"), "text", kTokenPin);
    ASSERT_TRUE(m_driver->click(QStringLiteral("tokenAuthOk")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("createProfileWindow")) != nullptr; }));

    // "Create" waits for eight characters of password.
    setProperty(QStringLiteral("profilePassword"), "text", QStringLiteral("Short-1"));
    EXPECT_FALSE(m_driver->property(QStringLiteral("profileCreate"), "active").toBool());

    // The user name is emptied while the password is a good one, so the message can be about
    // nothing but the name. The next step does the opposite, with a valid name and a weak
    // password.
    setProperty(QStringLiteral("profileUserName"), "editText", QString());
    setProperty(QStringLiteral("profilePassword"), "text", kPassword);
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileCreate")));
    picture(QStringLiteral("empty_user"));
    expectError(shown("CreateProfileWindow", "Имя пользователя не может быть пустым"));

    setProperty(QStringLiteral("profileUserName"), "editText", QStringLiteral("wizardcheck"));
    // Twelve lower-case letters: long enough to make the button active, but without digits or
    // capitals. The refusal therefore comes from the rules applied after the click, not from the
    // length check on the button.
    setProperty(QStringLiteral("profilePassword"), "text", QStringLiteral("weakpassword"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileCreate")));
    picture(QStringLiteral("weak_password"));
    expectError(shown("ProfileController", "Пароль не удовлетворяет минимальным требованиям безопасности.\n\nПароль должен: иметь длину не "
                                           "менее 8 символов, содержать цифры, а так же строчные и заглавные символы"));
    EXPECT_NE(m_driver->find(QStringLiteral("createProfileWindow")), nullptr) << "the window stays for a better password";

    // The values lie just outside the accepted range of 14 to 63: 13 is one too short and 64 is
    // one too long, while an empty field has a message of its own. The message depends on the
    // running language, so it is looked up here and not kept in a constant.
    const struct {
        const char* length;
        QString message;
    } lengths[] = {
        { "", shown("ProfilePasswordFields", "Длинна пароля не задана!") },
        { "13", shown("ProfilePasswordFields", "Пароль короче %1 символов!").arg(14) },
        { "64", shown("ProfilePasswordFields", "Пароль длиннее %1 символов!").arg(63) },
    };
    for (const auto& c : lengths) {
        SCOPED_TRACE(c.length);
        setProperty(QStringLiteral("profileLength"), "text", QString::fromLatin1(c.length));
        ASSERT_TRUE(m_driver->click(QStringLiteral("profileGenerate")));
        expectError(c.message);
    }
    // 20 lies inside the range, so a password of exactly 20 characters must appear. The test has
    // not typed 180 anywhere: the window supplies the number of days by itself. Having a generated
    // password in the window also makes the cancel below meaningful, because there is now
    // something that could have been written.
    setProperty(QStringLiteral("profileLength"), "text", QStringLiteral("20"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileGenerate")));
    EXPECT_EQ(text(QStringLiteral("profilePassword")).size(), 20);
    EXPECT_EQ(text(QStringLiteral("profileDays")), QStringLiteral("180"));
    EXPECT_TRUE(m_driver->property(QStringLiteral("createProfileWindow"), "isAutoGeneratedPassword").toBool());
    picture(QStringLiteral("generated_password"));

    ASSERT_TRUE(m_driver->click(QStringLiteral("profileCancel")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("createProfileWindow")) == nullptr; }));
    EXPECT_EQ(m_driver->find(QStringLiteral("profileRow0")), nullptr) << "nothing was written to the token";
}

// With local no-PKI logon in force, network logon is not offered, and
// changing the policies with the one token plugged in goes straight to its
// profile list.
TEST_F(WizardRoad, WithLocalNoPkiInForcePoliciesLeadStraightToTheProfileList)
{
    // The logon is put in force through the program's own controller before the walk begins, not
    // by an earlier pass through the wizard. The test then sees how the wizard treats a computer
    // that has already been set up.
    ConfigurationController configuration(nullptr, nullptr);
    ASSERT_TRUE(configuration.enableLocalNoPkiAuth());
    nextTo(QStringLiteral("licenseScreen"));
    readAgreement();
    nextTo(QStringLiteral("chooseAuthScreen"));
    EXPECT_FALSE(m_driver->property(QStringLiteral("authNetwork"), "enabled").toBool());
    ASSERT_TRUE(m_driver->property(QStringLiteral("authLocal"), "enabled").toBool());
    ASSERT_TRUE(m_driver->click(QStringLiteral("authLocal")));
    nextTo(QStringLiteral("twoStepsSettingsScreen"));
    // This choice makes Next skip the logon method and the token list, because both are already
    // settled. The same shortcut is used by the parameterized tests when the logon is in force.
    ASSERT_TRUE(m_driver->click(QStringLiteral("actionPolicies")));
    picture(QStringLiteral("twoStepsSettingsScreen_policies"));
    nextTo(QStringLiteral("chooseProfileScreen"));
    // No profile has been made, so the list is empty. The shortcut depends on the logon and the
    // single token, not on there being profiles.
    EXPECT_EQ(m_driver->find(QStringLiteral("profileRow0")), nullptr);
}

// A generated password moved to a policy that lets the user type it: the
// administrator confirms, types a new password, and it replaces both the
// account's password and the token profile's, which now counts as typed.
// With no-PKI logon in force the token's own password change stands first in
// the password stack: the window goes through it with the PIN it holds, and
// the token loses no PIN attempt.
class GeneratedPasswordReplaced : public WizardRoad, public ::testing::WithParamInterface<bool>
{
};

TEST_P(GeneratedPasswordReplaced, InTheSystemAndOnTheTokenThroughThePasswordWindow)
{
    // The parameter tells whether local no-PKI logon is already in force. It decides which way
    // leads to the profile list and which service can prove the account's password at the end; the
    // part in between is the same for both runs.
    const bool noPkiInForce = GetParam();
    // Each run has an account of its own, so a password or group left by one cannot influence the
    // other.
    const QString user = noPkiInForce ? QStringLiteral("wizardautonopki") : QStringLiteral("wizardauto");
    const QString typed = QStringLiteral("Typed-Again-2024z");
    addUser(user, QStringLiteral("Before-Wizard-1"));
    if (noPkiInForce) {
        ConfigurationController configuration(nullptr, nullptr);
        ASSERT_TRUE(configuration.enableLocalNoPkiAuth());
        nextTo(QStringLiteral("licenseScreen"));
        readAgreement();
        nextTo(QStringLiteral("chooseAuthScreen"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("authLocal")));
        nextTo(QStringLiteral("twoStepsSettingsScreen"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("actionPolicies")));
        nextTo(QStringLiteral("chooseProfileScreen"));
    } else {
        ASSERT_NO_FATAL_FAILURE(walkToProfileList());
    }
    ASSERT_TRUE(m_driver->click(QStringLiteral("createProfileButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenAuthWindow")) != nullptr; }));
    setProperty(QStringLiteral("tokenAuthPin"), "text", kTokenPin);
    ASSERT_TRUE(m_driver->click(QStringLiteral("tokenAuthOk")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("createProfileWindow")) != nullptr; }));
    setProperty(QStringLiteral("profileUserName"), "editText", user);
    setProperty(QStringLiteral("profileLength"), "text", QStringLiteral("20"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileGenerate")));
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileCreate")));
    acknowledge(texts().created);
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("profileUser0")) == user; }));
    // A profile is looked up by user and host together. The host is read from the row as the
    // wizard shows it, before the change of policy rebuilds the list.
    const QString host = text(QStringLiteral("profileHost0"));
    EXPECT_EQ(m_driver->property(QStringLiteral("profilePolicy0"), "currentText").toString(), texts().pinOnly)
        << "a generated password leaves the PIN alone";
    // Read after the PIN has been entered for creating the profile. The comparison at the end thus
    // covers just the policy change and the password window, which use the token again.
    const PinCounters before = Token::readPinCounters(m_slot, false);

    QQuickItem* box = m_driver->find(QStringLiteral("profilePolicy0"));
    ASSERT_NE(box, nullptr);
    box->setProperty("currentIndex", GlobalVals::PasswordAndPinPolicy);
    ASSERT_TRUE(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, GlobalVals::PasswordAndPinPolicy)));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) != nullptr; }));
    picture(QStringLiteral("policy_change_confirmation"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("confirmationYes")));
    // The password window comes straight after the question with no PIN window between them,
    // because the PIN entered for creating the profile is still held. PinPromptCancelled covers
    // the case in which it is not.
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("changePasswordWindow")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("changePasswordUser")), user);
    setProperty(QStringLiteral("changePasswordPassword"), "text", typed);
    picture(noPkiInForce ? QStringLiteral("change_password_window_nopki") : QStringLiteral("change_password_window"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("changePasswordYes")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("changePasswordWindow")) == nullptr; }));
    // The window closing is not proof of success by itself, since it could have closed after a
    // failure; the absence of a notification and the checks on the account and the token complete
    // the picture.
    EXPECT_EQ(m_driver->find(QStringLiteral("notificationWindow")), nullptr) << "no error was shown";

    // Despite its name, PasswordAndPinPolicy is shown as "by password or PIN": either of them is
    // enough. This is why the user must be in both groups afterwards. The row is awaited because
    // the list is read again after the change.
    const QString either = shown("GlobalVals", "По паролю или PIN-коду");
    ASSERT_TRUE(waitFor([&] { return m_driver->property(QStringLiteral("profilePolicy0"), "currentText").toString() == either; }));
    const QStringList groups = groupsOf(user);
    EXPECT_TRUE(groups.contains(QStringLiteral("qz_local_pin")));
    EXPECT_TRUE(groups.contains(QStringLiteral("qz_local_pass")));
    EXPECT_EQ(Token::readPinCounters(m_slot, false).remaining, before.remaining) << "a PIN attempt was spent";
    {
        // Opens the token anew, so the values come from the token and not from what the wizard
        // remembers. The braces end this object before the PAM logons below use the same token.
        Token token(kTokenPin, m_slot);
        const CK_OBJECT_HANDLE profile = token.findProfile(user, host);
        // 0 is the handle for "not found" and has to be ruled out before the profile is read. The
        // password and the mark are then checked separately: a new password still marked as
        // generated would be treated as one that nobody knows.
        ASSERT_NE(profile, 0u);
        EXPECT_EQ(token.readPassword(profile), typed);
        EXPECT_FALSE(token.isAutoPasswordProfile(profile));
    }
    if (!noPkiInForce) {
        // No two-factor logon is in force yet: the plain stack takes the account's password.
        EXPECT_TRUE(pamLogon(kLogonService, user, typed)) << "the account has the typed password";
        return;
    }
    // With the no-PKI logon in force, kLogonService asks for the token's PIN and cannot show what
    // the account's password is. A second service that checks the account's password alone is
    // installed for this one question.
    const QString accountService = QStringLiteral("dv-wizard-account");
    installAccountPasswordService(accountService);
    EXPECT_TRUE(pamLogon(accountService, user, typed)) << "the account has the typed password";
    // The service file would otherwise remain in /etc/pam.d after the test. The logon above uses
    // EXPECT and not ASSERT, so this line is reached even when that logon fails.
    QFile::remove(QStringLiteral("/etc/pam.d/") + accountService);
    EXPECT_TRUE(pamLogon(kLogonService, user, kTokenPin)) << "the token's PIN logs on with it";
}

// The function after the values turns the parameter into the end of the test's name, so the two
// runs appear as NotInForce and InForce instead of 0 and 1. Such names have to be unique and may
// not contain spaces or dashes.
INSTANTIATE_TEST_SUITE_P(NoPkiLogon, GeneratedPasswordReplaced, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("InForce") : std::string("NotInForce");
                         });

// The same policy change with no PIN held and the PIN prompt cancelled: the
// password window closes without touching anything. The plain dialogue it
// once fell back to handed the new password to the token as a PIN (no-PKI
// logon in force) or left the generated password on the token while the
// change was reported done.
class PinPromptCancelled : public WizardRoad, public ::testing::WithParamInterface<bool>
{
};

TEST_P(PinPromptCancelled, ClosesThePasswordWindowAndKeepsPolicyAndPasswords)
{
    const bool noPkiInForce = GetParam();
    const QString user = noPkiInForce ? QStringLiteral("nopinnopki") : QStringLiteral("nopinplain");
    const QString generated = QStringLiteral("Gen3rated-NoPin-x7Q");
    // The profile is made without the wizard on purpose. Had it been created in the profile
    // window, the wizard would hold the PIN and the prompt this test cancels would not appear.
    ASSERT_NO_FATAL_FAILURE(addUserWithGeneratedProfile(user, generated));
    // Taken before the logon is put in force, so the comparison at the end covers that step as
    // well as the cancelled change: neither may move the user to another group.
    const QStringList groupsBefore = groupsOf(user);
    if (noPkiInForce) {
        ConfigurationController configuration(nullptr, nullptr);
        ASSERT_TRUE(configuration.enableLocalNoPkiAuth());
        nextTo(QStringLiteral("licenseScreen"));
        readAgreement();
        nextTo(QStringLiteral("chooseAuthScreen"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("authLocal")));
        nextTo(QStringLiteral("twoStepsSettingsScreen"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("actionPolicies")));
        nextTo(QStringLiteral("chooseProfileScreen"));
    } else {
        ASSERT_NO_FATAL_FAILURE(walkToProfileList());
    }
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("profileUser0")) == user; }));
    const QString host = text(QStringLiteral("profileHost0"));
    const PinCounters before = Token::readPinCounters(m_slot, false);

    QQuickItem* box = m_driver->find(QStringLiteral("profilePolicy0"));
    ASSERT_NE(box, nullptr);
    box->setProperty("currentIndex", GlobalVals::PasswordAndPinPolicy);
    ASSERT_TRUE(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, GlobalVals::PasswordAndPinPolicy)));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) != nullptr; }));
    ASSERT_TRUE(m_driver->click(QStringLiteral("confirmationYes")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenAuthWindow")) != nullptr; }));
    // Both windows exist at this point: the password window has opened and is asking for the PIN
    // it needs. Cancelling the PIN must close both of them, and the password window is the one
    // whose disappearance is awaited.
    ASSERT_NE(m_driver->find(QStringLiteral("changePasswordWindow")), nullptr);
    ASSERT_TRUE(m_driver->click(QStringLiteral("tokenAuthCancel")));
    EXPECT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("changePasswordWindow")) == nullptr; }))
        << "no password is taken for a token user without the token's PIN";
    picture(QStringLiteral("pin_prompt_cancelled"));

    EXPECT_EQ(m_driver->find(QStringLiteral("notificationWindow")), nullptr);
    // The box was set to the other policy above, so it shows the wrong entry until the wizard
    // reads the list again. Seeing the PIN-only text return proves that the row was restored and
    // not merely left alone.
    EXPECT_TRUE(waitFor([&] {
        return m_driver->property(QStringLiteral("profilePolicy0"), "currentText").toString() == texts().pinOnly;
    })) << "the policy stays";
    EXPECT_EQ(groupsOf(user), groupsBefore);
    EXPECT_EQ(Token::readPinCounters(m_slot, false).remaining, before.remaining) << "a PIN attempt was spent";
    {
        // The token must still hold the old password together with its mark. Losing the mark alone
        // would already be a change, because the password would then count as one typed by a
        // person.
        Token token(kTokenPin, m_slot);
        const CK_OBJECT_HANDLE profile = token.findProfile(user, host);
        ASSERT_NE(profile, 0u);
        EXPECT_EQ(token.readPassword(profile), generated);
        EXPECT_TRUE(token.isAutoPasswordProfile(profile));
    }
    // What proves an untouched account depends on the run. In force, the service takes the token's
    // PIN, and that works only while the token's password and the account's agree; not in force,
    // the service takes the account's password directly.
    if (noPkiInForce)
        EXPECT_TRUE(pamLogon(kLogonService, user, kTokenPin)) << "the token's PIN still logs on";
    else
        EXPECT_TRUE(pamLogon(kLogonService, user, generated)) << "the account keeps the token's password";
}

INSTANTIATE_TEST_SUITE_P(NoPkiLogon, PinPromptCancelled, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("InForce") : std::string("NotInForce");
                         });

TEST_F(WizardRoad, EditWindowReplacesThePasswordAndRemoveWindowDropsTheProfile)
{
    const QString user = QStringLiteral("wizardedit");
    const QString edited = QStringLiteral("Edited-Road-2024y");
    addUser(user, QStringLiteral("Before-Wizard-1"));
    ASSERT_NO_FATAL_FAILURE(walkToProfileList());
    ASSERT_NO_FATAL_FAILURE(createProfileInWindow(user));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("profileUser0")) == user; }));
    // The host is kept now because the row is gone at the end, when the test still has to look for
    // the removed profile on the token.
    const QString host = text(QStringLiteral("profileHost0"));

    ASSERT_TRUE(m_driver->click(QStringLiteral("editProfileButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("editProfileWindow")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("editProfileUserName")), user);
    EXPECT_EQ(text(QStringLiteral("editProfileHostName")), host);
    // The edit window opens with the user and host filled in but no password, so there is nothing
    // to save yet.
    EXPECT_FALSE(m_driver->property(QStringLiteral("profileSave"), "active").toBool()) << "no password yet";
    setProperty(QStringLiteral("profilePassword"), "text", edited);
    // The test does not tick this box; it requires that the window has done so by itself for a
    // local user. If it were not ticked, saving would bring up a question instead of the success
    // notification expected below.
    ASSERT_TRUE(m_driver->property(QStringLiteral("profileUpdateSystemBox"), "checked").toBool());
    picture(QStringLiteral("edit_profile_window"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileSave")));
    acknowledge(shown("EditProfileWindow", "Профиль успешно отредактирован"));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("editProfileWindow")) == nullptr; }));
    {
        Token token(kTokenPin, m_slot);
        EXPECT_EQ(token.readPassword(token.findProfile(user, host)), edited);
    }

    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("profileRow0")) != nullptr; }));
    ASSERT_TRUE(m_driver->click(QStringLiteral("removeProfileButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("deleteProfileWindow")) != nullptr; }));
    EXPECT_TRUE(text(QStringLiteral("deleteProfileText")).contains(user));
    picture(QStringLiteral("delete_profile_window"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileRemove")));
    acknowledge(shown("DeleteProfileWindow", "Профиль успешно удален"));
    // The row has to disappear before the token is read, so that the check on the token comes
    // after the removal has finished.
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("profileRow0")) == nullptr; }));
    // The token is opened without a PIN here. That is enough to look for a profile, just as the
    // wizard lists the profiles before it has asked for one; reading the password, as done above,
    // takes the PIN.
    Token token(m_slot);
    EXPECT_EQ(token.findProfile(user, host), 0u);
}

// Typed as a person types: the field takes the focus and the keys go to the
// window, so that the field sees its own edits.
void WizardRoadTyping(WizardDriver& driver, const QString& objectName, const QString& typed, bool replace)
{
    QQuickItem* field = driver.find(objectName);
    ASSERT_NE(field, nullptr) << objectName.toStdString();
    // Key presses are sent to the window, which passes them to the item that has the focus.
    // Without this, they would go to whichever field had it before, so the focus is both requested
    // and verified.
    field->forceActiveFocus();
    ASSERT_TRUE(field->hasActiveFocus()) << objectName.toStdString();
    // Ctrl+A selects the old text so that the first key replaces it; End moves the cursor behind
    // it so that the keys append. Typing "9" after a generated password of 20 characters gives 21
    // characters in the second case and a single "9" in the first.
    if (replace)
        QTest::keyClick(driver.window(), Qt::Key_A, Qt::ControlModifier);
    else
        QTest::keyClick(driver.window(), Qt::Key_End);
    // One key press per character, so the field handles a separate edit for each. The conversion
    // limits the text to Latin-1, which is enough for the passwords, host names and numbers used
    // here; Cyrillic text would not get through.
    for (const char c : typed.toLatin1())
        QTest::keyClick(driver.window(), c);
}

// The profile windows' password marks and their two questions, with the
// passwords typed: a generated password counts as automatic only while it
// stands as generated and only for this computer, and leaving the account's
// password as it is asks first; "No" writes nothing, "Yes" goes on.
class ProfileWindowPasswords : public WizardRoad
{
protected:
    void openCreateWindow()
    {
        ASSERT_TRUE(m_driver->click(QStringLiteral("createProfileButton")));
        // The wizard keeps the PIN once it has been accepted, so the PIN window appears the first
        // time only. Waiting for it again would run into the timeout, and not waiting the first
        // time would miss it.
        if (!m_pinGiven) {
            ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenAuthWindow")) != nullptr; }));
            setProperty(QStringLiteral("tokenAuthPin"), "text", kTokenPin);
            ASSERT_TRUE(m_driver->click(QStringLiteral("tokenAuthOk")));
            m_pinGiven = true;
        }
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("createProfileWindow")) != nullptr; }));
    }

    void type(const QString& objectName, const QString& typed, bool replace = false)
    {
        WizardRoadTyping(*m_driver, objectName, typed, replace);
    }

    void generate(const QString& window)
    {
        // The length replaces the content of the field. Appended to an existing number, the two
        // digits would produce another length, perhaps one outside the accepted range. The size is
        // then asserted, because the callers go on to use the generated text.
        type(QStringLiteral("profileLength"), QStringLiteral("20"), true);
        ASSERT_TRUE(m_driver->click(QStringLiteral("profileGenerate")));
        ASSERT_EQ(text(QStringLiteral("profilePassword")).size(), 20);
        EXPECT_TRUE(m_driver->property(window, "isAutoGeneratedPassword").toBool());
    }

    bool autoMarked(const QString& window) const { return m_driver->property(window, "isAutoGeneratedPassword").toBool(); }

    // The question with its text; answered with the button named.
    void answer(const QString& question, const char* button)
    {
        // The text is compared without stopping, so the question is answered even if its wording
        // is off. Waiting for the window to close keeps a later question, which has the same
        // object name, from being confused with this one. The button is given by its object name,
        // confirmationYes or confirmationNo.
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) != nullptr; }));
        EXPECT_EQ(text(QStringLiteral("confirmationText")), question);
        ASSERT_TRUE(m_driver->click(QLatin1String(button)));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) == nullptr; }));
    }

    void selectRowOf(const QString& user)
    {
        // Makes no assumption about the order of the rows. The search ends at the first number
        // without a row, so it relies on the rows being numbered from 0 without gaps. Reaching the
        // end is a failure, because the callers would otherwise act on whichever row is selected.
        for (int row = 0; m_driver->find(QStringLiteral("profileRow%1").arg(row)); ++row) {
            if (text(QStringLiteral("profileUser%1").arg(row)) == user) {
                ASSERT_TRUE(m_driver->click(QStringLiteral("profileRow%1").arg(row)));
                return;
            }
        }
        FAIL() << "no row of " << user.toStdString();
    }

    // The profile's password and mark as the token holds them.
    struct Stored {
        // Tells an absent profile from one that merely has an empty password or no mark. The
        // defaults describe the absent profile, which is what stored() returns when the lookup
        // gives 0.
        bool found = false;
        QString password;
        bool automatic = false;
    };
    Stored stored(const QString& user, const QString& host) const
    {
        // The token is opened anew on each call, so two calls around a click compare what was
        // really on the token before and after it. The object ends with the call and is not kept
        // open while the wizard works.
        Token token(kTokenPin, m_slot);
        const CK_OBJECT_HANDLE profile = token.findProfile(user, host);
        if (profile == 0)
            return {};
        return { true, token.readPassword(profile), token.isAutoPasswordProfile(profile) };
    }

    // Asks the program's own controller for the name, because profiles for this computer are filed
    // under the host name without its domain; a name obtained in another way might not match.
    QString thisHost() const { return ProfileController().getLocalHostNameWithoutDomain(); }

    // Belongs to one test: the framework creates a new fixture object for each, and SetUp loads a
    // new wizard to go with it.
    bool m_pinGiven = false;
};

// A generated password edited by hand, in part or whole, is no longer
// automatic: the account follows the typed one and the token says so.
TEST_F(ProfileWindowPasswords, EditingAGeneratedPasswordClearsItsMark)
{
    // The smallest edit and the largest: one character added to the generated password, and the
    // whole password typed over. Both must end the password's automatic state. Both run in the
    // same wizard, one after the other, so the second also shows that the mark of the first window
    // does not carry over.
    const struct {
        const char* user;
        const char* typed;
        bool replace;
    } cases[] = { { "markappend", "9", false }, { "markreplace", "Typed-Over-2024q", true } };
    for (const auto& c : cases)
        addUser(QLatin1String(c.user), QStringLiteral("Before-Wizard-1"));
    ASSERT_NO_FATAL_FAILURE(walkToProfileList());
    const QString window = QStringLiteral("createProfileWindow");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        const QString user = QLatin1String(c.user);
        ASSERT_NO_FATAL_FAILURE(openCreateWindow());
        setProperty(QStringLiteral("profileUserName"), "editText", user);
        ASSERT_NO_FATAL_FAILURE(generate(window));
        EXPECT_TRUE(m_driver->property(QStringLiteral("profileUpdateSystemBox"), "checked").toBool());
        EXPECT_FALSE(m_driver->property(QStringLiteral("profileUpdateSystem"), "enabled").toBool())
            << "a generated password always goes to the account";
        const QString generated = text(QStringLiteral("profilePassword"));
        type(QStringLiteral("profilePassword"), QLatin1String(c.typed), c.replace);
        // With append, the expected password is the generated one plus "9", 21 characters in all;
        // with replace, nothing of the generated one remains. The field is compared with this
        // first, so a fault in the typing is not mistaken for a fault in what is stored.
        const QString typed = c.replace ? QLatin1String(c.typed) : generated + QLatin1String(c.typed);
        ASSERT_EQ(text(QStringLiteral("profilePassword")), typed);
        EXPECT_FALSE(autoMarked(window));
        // While the generated password stood, the box was ticked and locked. After the edit it can
        // be changed again but must remain ticked, so that someone who just types and creates
        // still gets the same password on the account and on the token.
        EXPECT_TRUE(m_driver->property(QStringLiteral("profileUpdateSystem"), "enabled").toBool());
        EXPECT_TRUE(m_driver->property(QStringLiteral("profileUpdateSystemBox"), "checked").toBool());
        picture(QStringLiteral("generated_then_typed_") + user);
        ASSERT_TRUE(m_driver->click(QStringLiteral("profileCreate")));
        acknowledge(texts().created);
        // The mark is checked twice, in the window above and here on the token. The second is what
        // later policy changes go by.
        const Stored profile = stored(user, thisHost());
        ASSERT_TRUE(profile.found);
        EXPECT_EQ(profile.password, typed);
        EXPECT_FALSE(profile.automatic) << "a typed password is not replaced as a generated one";
        EXPECT_TRUE(pamLogon(kLogonService, user, typed)) << "the account took the typed password";
    }
}

// A profile for another computer: the generated password is shown as
// generated, but never stored as automatic, since nothing here would ever
// replace it there; only the notice about the other computer is shown.
TEST_F(ProfileWindowPasswords, AProfileForAnotherHostIsNeverMarkedAutomatic)
{
    const QString user = QStringLiteral("markother");
    const QString otherHost = QStringLiteral("OTHERPC");
    addUser(user, QStringLiteral("Before-Wizard-1"));
    ASSERT_NO_FATAL_FAILURE(walkToProfileList());
    ASSERT_NO_FATAL_FAILURE(openCreateWindow());
    setProperty(QStringLiteral("profileUserName"), "editText", user);
    // Typed in lower case but expected in upper case: the name appears as OTHERPC in the notice,
    // in the stored profile and in the edit window. It is typed with keys so that the window
    // reacts to the edit and sees that the host is no longer this one.
    type(QStringLiteral("profileHostName"), QStringLiteral("otherpc"), true);
    // For another computer's profile there is no account here to update, so the box is neither
    // ticked nor open to change. Generating a password below must not tick it again, although that
    // is what it does for a profile of this computer.
    EXPECT_FALSE(m_driver->property(QStringLiteral("profileUpdateSystemBox"), "checked").toBool());
    EXPECT_FALSE(m_driver->property(QStringLiteral("profileUpdateSystem"), "enabled").toBool());
    ASSERT_NO_FATAL_FAILURE(generate(QStringLiteral("createProfileWindow")));
    const QString generated = text(QStringLiteral("profilePassword"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileCreate")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) != nullptr; }));
    // The box is not ticked, which for a profile of this computer would lead to the question about
    // differing passwords. Here the notice about the other computer takes its place, and the two
    // must not both appear.
    EXPECT_EQ(m_driver->find(QStringLiteral("confirmationWindow")), nullptr);
    picture(QStringLiteral("other_host_notice"));
    EXPECT_EQ(text(QStringLiteral("notificationText")),
              shown("CreateProfileWindow", "Будет создан профиль, который возможно использовать для авторизации только на целевой машине(")
                  + otherHost + QLatin1Char(')'));
    // Its OK creates the profile, whose own notice follows in the same window.
    ASSERT_TRUE(m_driver->click(QStringLiteral("notificationOk")));
    // The second notification has the same object name as the first, so waiting for the window
    // alone could succeed on the old one. The text is therefore part of the condition.
    // acknowledge() is not used for this reason: it would compare the text as soon as it found any
    // notification.
    ASSERT_TRUE(waitFor([&] {
        return m_driver->find(QStringLiteral("notificationWindow")) != nullptr && text(QStringLiteral("notificationText")) == texts().created;
    }));
    ASSERT_TRUE(m_driver->click(QStringLiteral("notificationOk")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("createProfileWindow")) == nullptr; }));
    const Stored profile = stored(user, otherHost);
    ASSERT_TRUE(profile.found);
    EXPECT_EQ(profile.password, generated);
    EXPECT_FALSE(profile.automatic);
    // The same lookup under this computer's name must find nothing, otherwise a second profile
    // would have been written or the typed host ignored.
    EXPECT_FALSE(stored(user, thisHost()).found);

    // A new password generated in the edit window: still not automatic.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("profileUser0")) == user; }));
    // The edit button works on the selected row, so the row is chosen before it is pressed.
    ASSERT_NO_FATAL_FAILURE(selectRowOf(user));
    ASSERT_TRUE(m_driver->click(QStringLiteral("editProfileButton")));
    const QString window = QStringLiteral("editProfileWindow");
    ASSERT_TRUE(waitFor([&] { return m_driver->find(window) != nullptr; }));
    ASSERT_EQ(text(QStringLiteral("editProfileHostName")), otherHost);
    ASSERT_NO_FATAL_FAILURE(generate(window));
    EXPECT_FALSE(m_driver->property(QStringLiteral("profileUpdateSystemBox"), "checked").toBool());
    const QString regenerated = text(QStringLiteral("profilePassword"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileSave")));
    // Unlike creation, editing another computer's profile does ask about the differing passwords.
    // The answer is "Yes", because the point here is what gets stored afterwards.
    answer(shown("EditProfileWindow", "Вы пытаетесь изменить профиль с которым невозможно будет войти т. к. пароль у пользователя в "
                                      "операционной системе может не совпадать с паролем на электронном ключе. Продолжить?"),
           "confirmationYes");
    acknowledge(shown("EditProfileWindow", "Профиль успешно отредактирован"));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(window) == nullptr; }));
    const Stored edited = stored(user, otherHost);
    EXPECT_EQ(edited.password, regenerated);
    EXPECT_FALSE(edited.automatic) << "the edit window marked another computer's password automatic";
    EXPECT_TRUE(pamLogon(kLogonService, user, QStringLiteral("Before-Wizard-1"))) << "this computer's account is untouched";
}

// Leaving the account's password as it is: the create and the edit window
// each ask first; "No" writes nothing and keeps the window, "Yes" writes the
// token's profile and leaves the account alone.
TEST_F(ProfileWindowPasswords, LeavingTheAccountBehindAsksFirstAndNoWritesNothing)
{
    const QString user = QStringLiteral("markask");
    const QString before = QStringLiteral("Before-Wizard-1");
    const QString created = QStringLiteral("Token-Only-2024r");
    const QString edited = QStringLiteral("Token-Edit-2024s");
    addUser(user, before);
    ASSERT_NO_FATAL_FAILURE(walkToProfileList());

    ASSERT_NO_FATAL_FAILURE(openCreateWindow());
    setProperty(QStringLiteral("profileUserName"), "editText", user);
    type(QStringLiteral("profilePassword"), created, true);
    ASSERT_TRUE(m_driver->property(QStringLiteral("profileUpdateSystemBox"), "checked").toBool());
    // The box is ticked on its own for a local user, so leaving the account alone takes a
    // deliberate click. The state is asserted before and after it: a click on a box that was
    // already clear would tick it, and the question would not come.
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileUpdateSystemBox")));
    ASSERT_FALSE(m_driver->property(QStringLiteral("profileUpdateSystemBox"), "checked").toBool());
    const QString createQuestion = shown("CreateProfileWindow",
                                         "Вы пытаетесь создать профиль с которым невозможно будет войти т. к. пароль у пользователя в "
                                         "операционной системе может не совпадать с паролем на электронном ключе. Продолжить?");
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileCreate")));
    picture(QStringLiteral("create_question"));
    // The same create button is pressed twice in one window, first with "No" and then with "Yes".
    // The window must keep its fields after the refusal, since nothing is typed again before the
    // second attempt.
    answer(createQuestion, "confirmationNo");
    EXPECT_NE(m_driver->find(QStringLiteral("createProfileWindow")), nullptr) << "the window stays";
    EXPECT_EQ(m_driver->find(QStringLiteral("notificationWindow")), nullptr);
    EXPECT_FALSE(stored(user, thisHost()).found) << "\"No\" wrote a profile";
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileCreate")));
    answer(createQuestion, "confirmationYes");
    acknowledge(texts().created);
    EXPECT_EQ(stored(user, thisHost()).password, created);
    EXPECT_TRUE(pamLogon(kLogonService, user, before)) << "the account keeps its password";

    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("profileRow0")) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(selectRowOf(user));
    ASSERT_TRUE(m_driver->click(QStringLiteral("editProfileButton")));
    const QString window = QStringLiteral("editProfileWindow");
    ASSERT_TRUE(waitFor([&] { return m_driver->find(window) != nullptr; }));
    ASSERT_EQ(text(QStringLiteral("editProfileUserName")), user);
    // A password is generated first and then typed over. While the generated one stands, the box
    // is locked and the account cannot be left behind; typing releases it. Only then can the box
    // be cleared, which is what brings up the question this part is about.
    ASSERT_NO_FATAL_FAILURE(generate(window));
    EXPECT_FALSE(m_driver->property(QStringLiteral("profileUpdateSystem"), "enabled").toBool());
    type(QStringLiteral("profilePassword"), edited, true);
    EXPECT_FALSE(autoMarked(window));
    ASSERT_TRUE(m_driver->property(QStringLiteral("profileUpdateSystem"), "enabled").toBool());
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileUpdateSystemBox")));
    ASSERT_FALSE(m_driver->property(QStringLiteral("profileUpdateSystemBox"), "checked").toBool());
    const QString editQuestion = shown("EditProfileWindow",
                                       "Вы пытаетесь изменить профиль с которым невозможно будет войти т. к. пароль у пользователя в "
                                       "операционной системе может не совпадать с паролем на электронном ключе. Продолжить?");
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileSave")));
    picture(QStringLiteral("edit_question"));
    answer(editQuestion, "confirmationNo");
    EXPECT_NE(m_driver->find(window), nullptr) << "the window stays";
    EXPECT_EQ(m_driver->find(QStringLiteral("notificationWindow")), nullptr);
    // The token must still hold the password from the creation above. It is neither the generated
    // one nor the typed one, so a write of either during the refused attempt would be noticed.
    EXPECT_EQ(stored(user, thisHost()).password, created) << "\"No\" changed the profile";
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileSave")));
    answer(editQuestion, "confirmationYes");
    acknowledge(shown("EditProfileWindow", "Профиль успешно отредактирован"));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(window) == nullptr; }));
    const Stored profile = stored(user, thisHost());
    EXPECT_EQ(profile.password, edited);
    EXPECT_FALSE(profile.automatic);
    EXPECT_TRUE(pamLogon(kLogonService, user, before)) << "the account keeps its password";
}

// A policy change given up in either of its windows: the question of a
// generated password's "No", or "Отмена" in the password window. The table
// is read again, so the row shows the policy the user still has, not the one
// chosen and given up.
class PolicyChangeGivenUp : public WizardRoad, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(PolicyChangeGivenUp, TheRowShowsThePolicyInForce)
{
    // The parameter is a C string, so it is wrapped to compare the characters and not the
    // addresses. True means that the change is abandoned in the password window, false that it is
    // abandoned at the question.
    const bool inPasswordWindow = QLatin1String(GetParam()) == QLatin1String("PasswordWindow");
    const QString user = inPasswordWindow ? QStringLiteral("givenuppass") : QStringLiteral("givenupquestion");
    const QString generated = QStringLiteral("Gen3rated-GivenUp-x7Q");
    ASSERT_NO_FATAL_FAILURE(addUserWithGeneratedProfile(user, generated));
    const QStringList groupsBefore = groupsOf(user);
    ASSERT_NO_FATAL_FAILURE(walkToProfileList());
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("profileUser0")) == user; }));
    // The starting policy is asserted because the final check looks for the same text. If the row
    // had begun with something else, the comparison would not show that it had returned.
    ASSERT_EQ(m_driver->property(QStringLiteral("profilePolicy0"), "currentText").toString(), texts().pinOnly);

    QQuickItem* box = m_driver->find(QStringLiteral("profilePolicy0"));
    ASSERT_NE(box, nullptr);
    box->setProperty("currentIndex", GlobalVals::PasswordAndPinPolicy);
    ASSERT_TRUE(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, GlobalVals::PasswordAndPinPolicy)));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) != nullptr; }));
    if (inPasswordWindow) {
        ASSERT_TRUE(m_driver->click(QStringLiteral("confirmationYes")));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenAuthWindow")) != nullptr; }));
        setProperty(QStringLiteral("tokenAuthPin"), "text", kTokenPin);
        ASSERT_TRUE(m_driver->click(QStringLiteral("tokenAuthOk")));
        // Both conditions are needed. The password window exists while the PIN is being asked for,
        // so its presence alone is no sign that the PIN was accepted, and keys typed while the PIN
        // window is still open could go to the wrong field.
        ASSERT_TRUE(waitFor([&] {
            return m_driver->find(QStringLiteral("changePasswordWindow")) != nullptr
                   && m_driver->find(QStringLiteral("tokenAuthWindow")) == nullptr;
        }));
        // A complete and acceptable password is typed before the cancel, so that something could
        // really be stored. With an empty field, the cancel would prove little.
        WizardRoadTyping(*m_driver, QStringLiteral("changePasswordPassword"), QStringLiteral("Never-Used-2024t"), true);
        ASSERT_TRUE(m_driver->click(QStringLiteral("changePasswordCancel")));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("changePasswordWindow")) == nullptr; }));
    } else {
        ASSERT_TRUE(m_driver->click(QStringLiteral("confirmationNo")));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) == nullptr; }));
    }
    // The box was set to the abandoned policy above and keeps showing it until the table is read
    // again, hence the wait. The group check further down then confirms that the text agrees with
    // the system.
    EXPECT_TRUE(waitFor([&] {
        return m_driver->property(QStringLiteral("profilePolicy0"), "currentText").toString() == texts().pinOnly;
    })) << "the row still shows " << m_driver->property(QStringLiteral("profilePolicy0"), "currentText").toString().toStdString();
    picture(QStringLiteral("policy_change_given_up_") + QLatin1String(GetParam()));
    EXPECT_EQ(m_driver->find(QStringLiteral("notificationWindow")), nullptr);
    EXPECT_EQ(groupsOf(user), groupsBefore);
    Token token(kTokenPin, m_slot);
    const CK_OBJECT_HANDLE profile = token.findProfile(user, text(QStringLiteral("profileHost0")));
    ASSERT_NE(profile, 0u);
    EXPECT_EQ(token.readPassword(profile), generated);
    EXPECT_TRUE(token.isAutoPasswordProfile(profile));
}

// The parameter itself becomes the end of the test's name and is also compared in the test body,
// so it must remain free of spaces and dashes and be changed in both places together.
INSTANTIATE_TEST_SUITE_P(Windows, PolicyChangeGivenUp, ::testing::Values("Question", "PasswordWindow"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace

// Switching off while no-PKI logon is in force, with profiles whose passwords
// were generated on two tokens: each token's PIN is asked once and each such
// user's new password, which the account and the profile take, and only then
// is the logon switched off. The one-time password is in force beside it for
// an account of its own, so that a road that stops can show it still asked.
class SwitchOffRoad : public WizardRoad
{
protected:
    // The one extra PIN gives the base fixture a second token, found later as m_moreSlots.at(0).
    // This class relies on there being exactly that one: its helpers know the positions 0 and 1.
    SwitchOffRoad() : WizardRoad({ kSecondPin }) {}

    static inline const QString kSecondPin = QStringLiteral("97531864");
    static inline const QString kOtpService = QStringLiteral("dv-switch-off-otp");
    static inline const QString kOtpApiPath = QStringLiteral("/api/v4.1");
    static inline const QString kOtp = QStringLiteral("314159");
    static inline const QString kOtpAccountPassword = QStringLiteral("Otp-Account-1");

    struct Account {
        QString user;
        int token; // position in the token list: 0 or 1
        QString typed;
    };

    // Translates the position used in the tests into the slot that the token calls need.
    // Everything other than 0 is taken as the second token; pinOf() follows the same rule, so the
    // slot and the PIN chosen for an account belong together.
    CK_SLOT_ID slotOf(const Account& a) const { return a.token == 0 ? m_slot : m_moreSlots.at(0); }
    static QString pinOf(int token) { return token == 0 ? kTokenPin : kSecondPin; }

    // Profiles with generated passwords made as the profile window makes
    // them, then local no-PKI logon put in force; the PAM files as they were
    // before it are kept in m_before.
    void prepare(const QList<Account>& accounts)
    {
        // The one-time password comes first because it installs service files of its own. They
        // must already be there when the PAM directory is recorded below, or the comparison after
        // switching off would report them as a difference.
        ASSERT_NO_FATAL_FAILURE(putOtpInForce());
        GlobalVals* vals = GlobalVals::instance();
        for (const Account& a : accounts) {
            addUser(a.user, QStringLiteral("Before-Switch-1"));
            vals->setTokens(Token::listTokens());
            // The map is keyed by token index, so the position is translated through the sorted
            // list of keys: position 1 is the second key, whatever its value. The order must agree
            // with slotOf() and pinOf(); otherwise the profile would be created with the other
            // token's PIN.
            vals->setCurrentTokenIndex(vals->tokens().keys().at(a.token));
            ProfileController profiles;
            // Builds a different password for each user, for example "Gen3rated-offfirst-x7Q", so
            // a password that ended up with the wrong user could not pass unnoticed.
            ASSERT_TRUE(profiles.createLocalProfile(pinOf(a.token), a.user, QStringLiteral("Gen3rated-") + a.user + "-x7Q",
                                                    QStringLiteral("180"), true, true));
        }
        vals->setTokens({});
        vals->setCurrentTokenIndex(-1);
        // The first of two recordings. m_before is what a successful switch-off has to restore,
        // and m_inForce, taken after the logon is enabled, is what a failed one has to leave as it
        // is.
        m_before = pamDirectory();
        ConfigurationController configuration(nullptr, nullptr);
        ASSERT_TRUE(configuration.enableLocalNoPkiAuth());
        m_inForce = pamDirectory();
        // The order of the slots fixes the meaning of the positions in m_counters: 0 for the first
        // token and 1 for the second, which expectNoPinAttemptSpent() relies on. The counters are
        // read after the profiles are made, so the preparation's own use of the PINs is not
        // included.
        for (const CK_SLOT_ID slot : { m_slot, m_moreSlots.at(0) })
            m_counters.append(Token::readPinCounters(slot, false).remaining);
    }

    void confirmSwitchOff()
    {
        nextTo(QStringLiteral("licenseScreen"));
        readAgreement();
        nextTo(QStringLiteral("chooseAuthScreen"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("authLocal")));
        nextTo(QStringLiteral("twoStepsSettingsScreen"));
        ASSERT_TRUE(m_driver->property(QStringLiteral("actionDisable"), "enabled").toBool());
        ASSERT_TRUE(m_driver->click(QStringLiteral("actionDisable")));
        picture(QStringLiteral("twoStepsSettingsScreen_switch_off"));
        // Clicked directly because Next does not change the screen here but brings up the
        // question. The helper ends with the "Yes": what follows is a PIN window, an error or the
        // finish screen, depending on the test, so the caller does the waiting.
        ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) != nullptr; }));
        ASSERT_TRUE(m_driver->click(QStringLiteral("confirmationYes")));
    }

    void enterPin(int token)
    {
        // The wizard asks token by token, and the caller states whose turn it expects; answering
        // with the other token's PIN would be refused. The helper does not wait for the window to
        // close, because typePassword() checks that once the password window has appeared.
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenAuthWindow")) != nullptr; }))
            << "the PIN of token " << token;
        setProperty(QStringLiteral("tokenAuthPin"), "text", pinOf(token));
        picture(QStringLiteral("switch_off_pin_") + QString::number(token));
        ASSERT_TRUE(m_driver->click(QStringLiteral("tokenAuthOk")));
    }

    // The password window for one of the accounts; returns which one.
    void typePassword(const QList<Account>& accounts, QString& user)
    {
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("changePasswordWindow")) != nullptr; }));
        EXPECT_EQ(m_driver->find(QStringLiteral("tokenAuthWindow")), nullptr);
        // The user is read from the window instead of being assumed, since the order within a
        // token is not fixed. The matching entry then supplies the password to type. The result
        // goes into a reference parameter because a function that uses ASSERT has to return void.
        user = text(QStringLiteral("changePasswordUser"));
        const auto found = std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) { return a.user == user; });
        ASSERT_NE(found, accounts.end()) << user.toStdString();
        setProperty(QStringLiteral("changePasswordPassword"), "text", found->typed);
        picture(QStringLiteral("switch_off_password_") + user);
        ASSERT_TRUE(m_driver->click(QStringLiteral("changePasswordYes")));
    }

    // Each account of the token asked for once, in any order.
    void replaceOnToken(const QList<Account>& accounts, int token)
    {
        ASSERT_NO_FATAL_FAILURE(enterPin(token));
        QStringList expected;
        for (const Account& a : accounts) {
            if (a.token == token)
                expected << a.user;
        }
        QStringList asked;
        for (int i = 0; i < expected.size(); ++i) {
            QString user;
            ASSERT_NO_FATAL_FAILURE(typePassword(accounts, user));
            asked << user;
            // The window closes, or opens again at once for the next user.
            ASSERT_TRUE(waitFor([&] {
                return m_driver->find(QStringLiteral("changePasswordWindow")) == nullptr
                       || text(QStringLiteral("changePasswordUser")) != user;
            }));
        }
        // Sorting makes the comparison independent of the order. For offfirst and offsecond on
        // token 0, being asked for offsecond first is fine. A user asked for twice leaves another
        // one out, so the two lists differ even though their lengths are equal.
        asked.sort();
        expected.sort();
        EXPECT_EQ(asked, expected) << "token " << token;
    }

    void expectNoPinAttemptSpent()
    {
        EXPECT_EQ(Token::readPinCounters(m_slot, false).remaining, m_counters.at(0));
        EXPECT_EQ(Token::readPinCounters(m_moreSlots.at(0), false).remaining, m_counters.at(1));
    }

    // OTP checking on, its settings written as the OTP screen writes them and
    // kept byte for byte; the real module runs ahead of the account's own
    // password in a service of its own, so that the token logons of the road
    // are not asked for a code. The fake server takes one code from anybody.
    void putOtpInForce()
    {
        m_otpServer = std::make_unique<FakeOtpServer>(FakeOtpServer::Options{ kOtpApiPath.toStdString(), {}, {} });
        Json::Value script;
        // The code check reports that it is available, while push and messaging answer that the
        // user is not known. That leaves the typed code as the way to log on, which is what the
        // service below is tested with.
        script["/CheckOtpAuthAvailability"] = FakeOtpServer::result(1);
        script["/CheckPushAuthAvailability"] = FakeOtpServer::result(-1, "E_USER_NOT_FOUND", "not found");
        script["/CheckMessagingAuthAvailability"] = FakeOtpServer::result(-1, "E_USER_NOT_FOUND", "not found");
        // A rule instead of a fixed answer: the server looks at the Password field of the request,
        // accepts kOtp and rejects anything else. A logon that sends the account's password as the
        // code is therefore refused.
        Json::Value authenticate;
        authenticate["when"]["Password"] = kOtp.toStdString();
        authenticate["then"] = FakeOtpServer::result(1);
        authenticate["else"] = FakeOtpServer::result(-1, "E_INVALID_OTP", "invalid");
        script["/Authenticate"] = authenticate;
        m_otpServer->script(script);

        // Derives the account from the test's name so that the tests do not share one. At most 24
        // characters are kept and three are added: StopsOnTheFirstFailed... becomes
        // "stopsonthefirstfailedpasotp", 27 characters, which is within the 32 that Linux allows.
        // Tests of this fixture must therefore differ in their first 24 letters.
        m_otpUser = QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower().left(24)
                    + QStringLiteral("otp");
        addUser(m_otpUser, kOtpAccountPassword);
        installServiceFile(QStringLiteral("qz-tf-net-auth_otp"), QStringLiteral("pam_qz_otp.so"),
                           QStringLiteral(DV_PAM_OTP_MODULE));
        // The included code check comes first and the account's password second, and the password
        // line is required, so a correct code does not replace the password. The order also
        // determines the order of the answers in expectOtpStillAsked(). The account line permits
        // everybody, leaving the result to the two checks.
        writeFileBytes(QStringLiteral("/etc/pam.d/") + kOtpService,
                       "auth include qz-tf-net-auth_otp\nauth required pam_unix.so\naccount required pam_permit.so\n");
        ConfigurationController configuration(nullptr, nullptr);
        ASSERT_TRUE(configuration.saveOtpSettings(true, QStringLiteral("127.0.0.1"), QString::number(m_otpServer->port()),
                                                  QStringLiteral("HTTP"), QStringLiteral("Drovak"),
                                                  QVariant(QStringList{ kOtpApiPath }), kOtpApiPath, false, false));
        // These bytes are the reference for the failed runs, which may not change the file at all.
        // The line below makes sure that checking is really on; otherwise a later finding that the
        // code is no longer asked for would have a cause outside the road.
        m_otpSettings = readFileBytes(ConfigurationController::otpSettingsPath());
        ASSERT_TRUE(m_otpSettings.contains("isActive=true")) << m_otpSettings.toStdString();
    }

    int codesSent(const QString& code) const
    {
        const std::string path = (kOtpApiPath + QStringLiteral("/Authenticate")).toStdString();
        int sent = 0;
        // Counts only requests to the Authenticate path that carry exactly this code. Availability
        // questions and attempts with other values stay out of the count, so the number says how
        // often the right code was sent.
        for (const OtpServerRequest& request : m_otpServer->requests())
            sent += request.path == path && request.body["Password"].asString() == code.toStdString() ? 1 : 0;
        return sent;
    }

    // The settings file as it was, and the logon asks for the code: the
    // password alone is refused, the code with it reaches the server and
    // logs on.
    void expectOtpStillAsked()
    {
        EXPECT_EQ(readFileBytes(ConfigurationController::otpSettingsPath()), m_otpSettings);
        // The refusal and the success belong together: the first shows that the password is not
        // enough, the second that the service still works when the code is given. In the second,
        // the line break separates two answers, the code for the first prompt and the password for
        // the next.
        EXPECT_FALSE(pamLogon(kOtpService, m_otpUser, kOtpAccountPassword)) << "the account's password alone";
        EXPECT_TRUE(pamLogon(kOtpService, m_otpUser, kOtp + QLatin1Char('\n') + kOtpAccountPassword)) << "code and password";
        // The server keeps its requests for as long as it lives, so exactly one is right only if
        // this helper runs once in a test. A second call would count two.
        EXPECT_EQ(codesSent(kOtp), 1) << "the code reached the server";
    }

    // Switched off with every other setting kept: the password alone logs on
    // and no code is asked for.
    void expectOtpOff()
    {
        const QSettings settings(ConfigurationController::otpSettingsPath(), QSettings::IniFormat);
        // Values read from an INI file arrive as text, so the comparison is with "false". A
        // missing key would give an empty text and fail too, which means that the setting must be
        // switched off and not removed.
        EXPECT_EQ(settings.value(QStringLiteral("isActive")).toString(), QStringLiteral("false"));
        EXPECT_EQ(settings.value(QStringLiteral("host")).toString(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(settings.value(QStringLiteral("currentPathToApiEndpoint")).toString(), kOtpApiPath);
        EXPECT_TRUE(pamLogon(kOtpService, m_otpUser, kOtpAccountPassword)) << "the account's password alone";
        // Valid only if the server has not been used earlier in the test, because the list covers
        // everything since its start. It rules out a module that still asks the server and then
        // ignores the answer.
        EXPECT_TRUE(m_otpServer->requests().empty()) << "no question went to the server";
    }

    // The PAM files by name with their contents, recorded before and after the logon was enabled.
    // Whole files are compared, so even a changed comment or blank line would count as a
    // difference.
    QMap<QString, QByteArray> m_before;
    QMap<QString, QByteArray> m_inForce;
    QList<CK_ULONG> m_counters;
    std::unique_ptr<FakeOtpServer> m_otpServer;
    QString m_otpUser;
    QByteArray m_otpSettings;
};

TEST_F(SwitchOffRoad, ReplacesEveryGeneratedPasswordTokenByTokenThenSwitchesOff)
{
    // Two users share the first token and one is on the second. This covers both kinds of step:
    // the next user of the same token, for whom no PIN may be asked again, and the change to
    // another token, which needs its own PIN.
    const QList<Account> accounts{ { QStringLiteral("offfirst"), 0, QStringLiteral("Typed-First-2024a") },
                                   { QStringLiteral("offsecond"), 0, QStringLiteral("Typed-Second-2024b") },
                                   { QStringLiteral("offthird"), 1, QStringLiteral("Typed-Third-2024c") } };
    ASSERT_NO_FATAL_FAILURE(prepare(accounts));
    ASSERT_NO_FATAL_FAILURE(confirmSwitchOff());
    ASSERT_NO_FATAL_FAILURE(replaceOnToken(accounts, 0));
    ASSERT_NO_FATAL_FAILURE(replaceOnToken(accounts, 1));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("finishScreen"))) << "now on " << m_driver->currentScreen().toStdString();
    picture(QStringLiteral("finishScreen_switched_off"));
    EXPECT_EQ(m_driver->find(QStringLiteral("notificationWindow")), nullptr) << "no error was shown";

    // The switch-off must put the PAM files back exactly as they were, including the service files
    // of the one-time password. Those remain installed; the setting checked by expectOtpOff() is
    // what turns the code off.
    expectSameFiles(pamDirectory(), m_before);
    EXPECT_FALSE(ConfigurationController(nullptr, nullptr).isSet2FAnopki());
    expectOtpOff();
    expectNoPinAttemptSpent();
    const QString host = ProfileController().getLocalHostNameWithoutDomain();
    for (const Account& a : accounts) {
        SCOPED_TRACE(a.user.toStdString());
        // With the logon switched off, the same service that took the PIN before takes the
        // account's password again. A user whose generated password had not been replaced would be
        // locked out here, since nobody knows that password.
        EXPECT_TRUE(pamLogon(kLogonService, a.user, a.typed)) << "the account has the typed password";
        Token token(pinOf(a.token), slotOf(a));
        const CK_OBJECT_HANDLE profile = token.findProfile(a.user, host);
        ASSERT_NE(profile, 0u);
        EXPECT_EQ(token.readPassword(profile), a.typed);
        EXPECT_FALSE(token.isAutoPasswordProfile(profile));
    }
}

// The second token refuses the new password: the walk stops on its user,
// says so, and leaves no-PKI logon in force with every user logging on as
// before: still in the PIN group, and the token's PIN still opens the account.
TEST_F(SwitchOffRoad, StopsOnTheFirstFailedPasswordChangeAndSwitchesNothingOff)
{
    const QList<Account> accounts{ { QStringLiteral("stopfirst"), 0, QStringLiteral("Typed-First-2024d") },
                                   { QStringLiteral("stopsecond"), 1, QStringLiteral("Typed-Second-2024e") } };
    ASSERT_NO_FATAL_FAILURE(prepare(accounts));
    // The fault is set after prepare(), because the profile on this token has to be written first.
    // It concerns one function on one slot, so the first token is processed normally and the
    // failure comes halfway through the walk.
    m_store->faultOn(m_moreSlots.at(0), QStringLiteral("QZ_DV_WritePassword"), CKR_DEVICE_ERROR);
    ASSERT_NO_FATAL_FAILURE(confirmSwitchOff());
    ASSERT_NO_FATAL_FAILURE(replaceOnToken({ accounts.at(0) }, 0));

    ASSERT_NO_FATAL_FAILURE(enterPin(1));
    // A password too short for the rules is refused with the rules named,
    // before any dialogue runs; the window stays for a better one.
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("changePasswordWindow")) != nullptr; }));
    // Seven characters with a capital, a digit and lower-case letters, so just the length is
    // wrong. In this window the button can be pressed all the same, and the rules are named in an
    // error instead of the button being inactive.
    setProperty(QStringLiteral("changePasswordPassword"), "text", QStringLiteral("Sh0rt-x"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("changePasswordYes")));
    picture(QStringLiteral("switch_off_short_password"));
    expectError(shown("ProfileController", "Пароль не удовлетворяет минимальным требованиям безопасности.\n\nПароль должен: иметь "
                                           "длину не менее 8 символов, содержать цифры, а так же строчные и заглавные символы"));
    QString user;
    // An acceptable password typed into the window that stayed open. It passes the rules this time
    // and gets as far as the token, where the prepared fault stops it. The wording of that error
    // comes from below and is therefore not compared.
    ASSERT_NO_FATAL_FAILURE(typePassword(accounts, user));
    EXPECT_EQ(user, accounts.at(1).user);
    picture(QStringLiteral("switch_off_failed_change"));
    expectError(QString());
    ASSERT_NE(m_driver->find(QStringLiteral("changePasswordWindow")), nullptr) << "the window stays on the user";
    EXPECT_EQ(text(QStringLiteral("changePasswordUser")), user);
    // Cancelling is what ends the walk; the failed change alone leaves the window open for another
    // attempt. The message afterwards is made of two separately translated sentences joined by a
    // space, and names the user at whom it stopped.
    ASSERT_TRUE(m_driver->click(QStringLiteral("changePasswordCancel")));
    picture(QStringLiteral("switch_off_stopped"));
    expectError(shown("TwoStepsSettingsScreen", "Вход в систему по электронному ключу не отключен.") + QLatin1Char(' ')
                + shown("TwoStepsSettingsScreen", "Пароль пользователя %1 не заменен.").arg(user));

    EXPECT_EQ(m_driver->currentScreen(), QStringLiteral("twoStepsSettingsScreen"));
    expectSameFiles(pamDirectory(), m_inForce);
    EXPECT_TRUE(ConfigurationController(nullptr, nullptr).isSet2FAnopki());
    expectOtpStillAsked();
    expectNoPinAttemptSpent();
    // The first user's password has already been replaced on the account and on the token, and
    // that is not undone. The PIN still works for that user because the two were changed together,
    // and for the second user because neither was changed in the end.
    for (const Account& a : accounts) {
        SCOPED_TRACE(a.user.toStdString());
        const QStringList groups = groupsOf(a.user);
        EXPECT_TRUE(groups.contains(QStringLiteral("qz_local_pin"))) << groups.join(' ').toStdString();
        EXPECT_FALSE(groups.contains(QStringLiteral("qz_local_pass"))) << "no password logon was opened";
        EXPECT_TRUE(pamLogon(kLogonService, a.user, pinOf(a.token))) << "the token's PIN";
    }
    const QString host = ProfileController().getLocalHostNameWithoutDomain();
    Token token(kSecondPin, m_moreSlots.at(0));
    const CK_OBJECT_HANDLE profile = token.findProfile(user, host);
    ASSERT_NE(profile, 0u);
    EXPECT_TRUE(token.isAutoPasswordProfile(profile)) << "the profile keeps its generated password";
    // The password typed in the window must not have reached the profile, even in part; the mark
    // above and this line together show that the token kept its earlier state.
    EXPECT_NE(token.readPassword(profile), accounts.at(1).typed);
}

// The walk is through but the token logon cannot be switched off at its end
// (the PAM files cannot be written): the error is shown, and the one-time
// password, which goes off only after the rest, is still asked for.
TEST_F(SwitchOffRoad, AFailureAtTheEndLeavesTheOneTimePasswordOn)
{
    // No generated password anywhere: the walk finds nobody on either token.
    ASSERT_NO_FATAL_FAILURE(prepare({}));
    struct ReadOnlyPamDirectory {
        // The directory is first mounted over itself, so that the read-only setting applies to
        // that mount and not to the file system beneath it. This has to come after prepare(),
        // which still writes PAM files. The destructor removes the mount when the test body is
        // left, including by a failed ASSERT, so the directory is writable again before TearDown.
        ReadOnlyPamDirectory() { shell(QStringLiteral("mount --bind /etc/pam.d /etc/pam.d && mount -o remount,bind,ro /etc/pam.d")); }
        ~ReadOnlyPamDirectory() { shell(QStringLiteral("umount /etc/pam.d")); }
    } readOnly;
    ASSERT_NO_FATAL_FAILURE(confirmSwitchOff());
    picture(QStringLiteral("switch_off_failed_at_the_end"));
    // With no generated passwords to replace, neither a PIN window nor a password window comes up,
    // and this error is the first thing after the confirmation.
    expectError(shown("QObject", "Не удалось отключить двухфакторную аутентификацию: строки подключения модулей "
                                 "остались в файлах PAM (подробности в журнале)"));
    // The wizard goes on to the finish screen although the switch-off failed, so the screen alone
    // is no evidence of success. The unchanged PAM files and the code that is still asked for show
    // the real state.
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("finishScreen"))) << "now on " << m_driver->currentScreen().toStdString();
    expectSameFiles(pamDirectory(), m_inForce);
    expectOtpStillAsked();
    expectNoPinAttemptSpent();
}
