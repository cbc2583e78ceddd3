// Walks the wizard the way an administrator does, by objectName, on the
// program's own main.qml and objects. Runs under the system locale it is
// given (ru_RU or another) and leaves screenshots in the build directory.

#include "wizard_driver.h"

#include <QImage>
#include <QLocale>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

struct Texts {
    QString welcomeTitle;
    QString licenseTitle;
    QString firstStep;
    QString secondStep;
};

const Texts kRussian{QStringLiteral("Вас приветствует мастер настройки двухфакторной аутентификации"),
                     QStringLiteral("Лицензионное соглашение"), QStringLiteral("Шаг 1"),
                     QStringLiteral("Шаг 2")};
const Texts kEnglish{QStringLiteral("Welcome to the two-factor authentication setup wizard"),
                     QStringLiteral("License agreement"), QStringLiteral("Step 1"),
                     QStringLiteral("Step 2")};

bool startsInRussian()
{
    return QLocale::system().name() == QLatin1String("ru_RU");
}

QString languageTag()
{
    return startsInRussian() ? QStringLiteral("ru") : QStringLiteral("en");
}

} // namespace

class TestWizard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensOnWelcomeScreenInSystemLanguage();
    void languageButtonSwitchesVisibleTexts();
    void licenseMustBeReadToTheEndBeforeAccepting();
    void backFromLicenseReturnsToWelcome();
    void sideBarShowsVersionAndReportsControllerErrors();

private:
    const Texts& systemTexts() const { return startsInRussian() ? kRussian : kEnglish; }
    const Texts& otherTexts() const { return startsInRussian() ? kEnglish : kRussian; }
    QString text(const QString& objectName) const { return m_driver->property(objectName, "text").toString(); }
    void scrollLicenseToEnd();

    std::unique_ptr<WizardDriver> m_driver;
};

void TestWizard::init()
{
    m_driver = std::make_unique<WizardDriver>(QStringLiteral(DV_SCREENSHOT_DIR));
    QVERIFY(m_driver->load());
}

void TestWizard::cleanup()
{
    m_driver.reset();
    QStringList& warnings = QmlTestEnvironment::recordedMessages();
    const QString all = warnings.join(QLatin1Char('\n'));
    warnings.clear();
    QVERIFY2(all.isEmpty(), qPrintable(QStringLiteral("QML warnings:\n") + all));
}

void TestWizard::scrollLicenseToEnd()
{
    QQuickItem* view = m_driver->find(QStringLiteral("licenseView"));
    QVERIFY(view);
    const qreal end = view->property("contentHeight").toReal() - view->height();
    QVERIFY2(end > 0, "the licence text must be long enough to need scrolling");
    view->setProperty("contentY", end);
}

void TestWizard::opensOnWelcomeScreenInSystemLanguage()
{
    QCOMPARE(m_driver->currentScreen(), QStringLiteral("welcomeScreen"));
    QCOMPARE(text(QStringLiteral("screenTitle")), systemTexts().welcomeTitle);
    QVERIFY2(!m_driver->find(QStringLiteral("stepCaption")), "no step caption on the welcome screen");
    QVERIFY(!m_driver->find(QStringLiteral("backButton")));
    QVERIFY(!m_driver->screenshot(QStringLiteral("welcome_") + languageTag()).isEmpty());
}

void TestWizard::languageButtonSwitchesVisibleTexts()
{
    const QString description = text(QStringLiteral("welcomeDescription"));
    QVERIFY(m_driver->click(QStringLiteral("languageButton")));
    QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("screenTitle")), otherTexts().welcomeTitle, 60000);
    QVERIFY(text(QStringLiteral("welcomeDescription")) != description);
    QVERIFY(!m_driver->screenshot(QStringLiteral("welcome_switched_from_") + languageTag()).isEmpty());

    QVERIFY(m_driver->click(QStringLiteral("languageButton")));
    QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("screenTitle")), systemTexts().welcomeTitle, 60000);
    QCOMPARE(text(QStringLiteral("welcomeDescription")), description);
}

void TestWizard::licenseMustBeReadToTheEndBeforeAccepting()
{
    QVERIFY(m_driver->click(QStringLiteral("nextButton")));
    QVERIFY(m_driver->waitForScreen(QStringLiteral("licenseScreen")));
    QCOMPARE(text(QStringLiteral("screenTitle")), systemTexts().licenseTitle);
    QVERIFY(text(QStringLiteral("licenseText")).contains(QLatin1String("Drovak")));

    // Unread: the box cannot be checked and "next" does nothing.
    QCOMPARE(m_driver->property(QStringLiteral("licenseAccept"), "enabled").toBool(), false);
    QCOMPARE(m_driver->property(QStringLiteral("nextButton"), "active").toBool(), false);
    QVERIFY(!m_driver->click(QStringLiteral("licenseAcceptBox")));
    m_driver->click(QStringLiteral("nextButton"));
    QCOMPARE(m_driver->currentScreen(), QStringLiteral("licenseScreen"));
    QVERIFY(!m_driver->screenshot(QStringLiteral("license_unread_") + languageTag()).isEmpty());

    scrollLicenseToEnd();
    QTRY_COMPARE_WITH_TIMEOUT(m_driver->property(QStringLiteral("licenseAccept"), "enabled").toBool(), true, 60000);
    QVERIFY(m_driver->click(QStringLiteral("licenseAcceptBox")));
    QTRY_COMPARE_WITH_TIMEOUT(m_driver->property(QStringLiteral("nextButton"), "active").toBool(), true, 60000);
    QVERIFY(!m_driver->screenshot(QStringLiteral("license_accepted_") + languageTag()).isEmpty());

    QVERIFY(m_driver->click(QStringLiteral("nextButton")));
    QVERIFY(m_driver->waitForScreen(QStringLiteral("chooseAuthScreen")));
    QCOMPARE(text(QStringLiteral("stepCaption")), systemTexts().firstStep);
    QVERIFY(!m_driver->screenshot(QStringLiteral("choose_auth_") + languageTag()).isEmpty());

    // Accepted once, the agreement is not asked again in this run.
    QVERIFY(m_driver->click(QStringLiteral("backButton")));
    QVERIFY(m_driver->waitForScreen(QStringLiteral("welcomeScreen")));
    QVERIFY(m_driver->click(QStringLiteral("nextButton")));
    QVERIFY(m_driver->waitForScreen(QStringLiteral("chooseAuthScreen")));
}

void TestWizard::backFromLicenseReturnsToWelcome()
{
    QVERIFY(m_driver->click(QStringLiteral("nextButton")));
    QVERIFY(m_driver->waitForScreen(QStringLiteral("licenseScreen")));
    QVERIFY(m_driver->click(QStringLiteral("backButton")));
    QVERIFY(m_driver->waitForScreen(QStringLiteral("welcomeScreen")));
    QVERIFY(!m_driver->find(QStringLiteral("stepCaption")));

    // Forward again: the first real step is step 1, however the way back went.
    QVERIFY(m_driver->click(QStringLiteral("nextButton")));
    QVERIFY(m_driver->waitForScreen(QStringLiteral("licenseScreen")));
    scrollLicenseToEnd();
    QTRY_COMPARE_WITH_TIMEOUT(m_driver->property(QStringLiteral("licenseAccept"), "enabled").toBool(), true, 60000);
    QVERIFY(m_driver->click(QStringLiteral("licenseAcceptBox")));
    QVERIFY(m_driver->click(QStringLiteral("nextButton")));
    QVERIFY(m_driver->waitForScreen(QStringLiteral("chooseAuthScreen")));
    QCOMPARE(text(QStringLiteral("stepCaption")), systemTexts().firstStep);
    QVERIFY(!m_driver->screenshot(QStringLiteral("choose_auth_after_back_") + languageTag()).isEmpty());

    // The next screen is step 2, and back from it step 1 again.
    QVERIFY(m_driver->click(QStringLiteral("authLocal")));
    QVERIFY(m_driver->click(QStringLiteral("nextButton")));
    QVERIFY(m_driver->waitForScreen(QStringLiteral("twoStepsSettingsScreen")));
    QCOMPARE(text(QStringLiteral("stepCaption")), systemTexts().secondStep);
    QVERIFY(m_driver->click(QStringLiteral("backButton")));
    QVERIFY(m_driver->waitForScreen(QStringLiteral("chooseAuthScreen")));
    QCOMPARE(text(QStringLiteral("stepCaption")), systemTexts().firstStep);
}

void TestWizard::sideBarShowsVersionAndReportsControllerErrors()
{
    QVERIFY(!m_driver->find(QStringLiteral("sideBarInfo")));
    QVERIFY(m_driver->click(QStringLiteral("sideBarLogo")));
    QTRY_VERIFY_WITH_TIMEOUT(m_driver->find(QStringLiteral("sideBarInfo")), 60000);
    QVERIFY(text(QStringLiteral("versionText")).endsWith(QLatin1String("2.0.1")));
    QVERIFY(text(QStringLiteral("buildText")).endsWith(QLatin1String("81")));
    QVERIFY(m_driver->find(QStringLiteral("diagnosticButton")));
    QVERIFY2(!m_driver->find(QStringLiteral("notificationWindow")), "reading the version and system name reports nothing");

    // An error of the system controller (no administrator behind this run to
    // open a link as) is shown as an error notification while the bar is visible.
    qunsetenv("SUDO_USER");
    qunsetenv("PKEXEC_UID");
    QObject* controller = qmlContext(m_driver->window())->contextProperty(QStringLiteral("SystemController")).value<QObject*>();
    QVERIFY(controller);
    QVERIFY(QMetaObject::invokeMethod(controller, "linkActivate", Q_ARG(QString, QStringLiteral("https://example.com"))));
    QTRY_VERIFY_WITH_TIMEOUT(m_driver->find(QStringLiteral("notificationWindow")), 60000);
    QVERIFY(text(QStringLiteral("notificationText")).contains(QLatin1String("https://example.com")));
    QCOMPARE(m_driver->property(QStringLiteral("notificationWindow"), "success").toBool(), false);
    QCOMPARE(m_driver->window()->property("modalWindowCounter").toInt(), 1);
    QVERIFY(!m_driver->screenshot(QStringLiteral("side_bar_error_") + languageTag()).isEmpty());

    QVERIFY(m_driver->click(QStringLiteral("notificationOk")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_driver->find(QStringLiteral("notificationWindow")), 60000);
    QCOMPARE(m_driver->window()->property("modalWindowCounter").toInt(), 0);
}

QTEST_MAIN(TestWizard)

#include "test_wizard.moc"
