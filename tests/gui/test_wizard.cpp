// Walks the wizard the way an administrator does, by objectName, on the
// program's own main.qml and objects. Runs under the system locale it is
// given (ru_RU or another) and leaves screenshots in the build directory.

#include "wizard_driver.h"

#include <QImage>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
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
    void enterPressesNextOnlyWhenItMayAndEscapeLeavesAScreenAlone();
    void tabMarksTheFocusedButtonAndEnterPressesIt();
    void openingWindowPutsAwayTheToolTipAndEscapeCancelsIt();
    void layoutCheckFindsHiddenWidthAndClippedControls();

private:
    const Texts& systemTexts() const { return startsInRussian() ? kRussian : kEnglish; }
    const Texts& otherTexts() const { return startsInRussian() ? kEnglish : kRussian; }
    QString text(const QString& objectName) const { return m_driver->property(objectName, "text").toString(); }
    void scrollLicenseToEnd();
    void walkToLogonKindScreen();
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The tool tip with that text shown (the window's overlay).
    bool toolTipShown(const QString& tip) const;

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

void TestWizard::walkToLogonKindScreen()
{
    QVERIFY(m_driver->click(QStringLiteral("nextButton")));
    QVERIFY(m_driver->waitForScreen(QStringLiteral("licenseScreen")));
    scrollLicenseToEnd();
    QTRY_COMPARE_WITH_TIMEOUT(m_driver->property(QStringLiteral("licenseAccept"), "enabled").toBool(), true, 60000);
    QVERIFY(m_driver->click(QStringLiteral("licenseAcceptBox")));
    QVERIFY(m_driver->click(QStringLiteral("nextButton")));
    QVERIFY(m_driver->waitForScreen(QStringLiteral("chooseAuthScreen")));
}

void TestWizard::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_driver->window(), key, modifiers);
}

namespace {

bool shownText(QQuickItem* item, const QString& text)
{
    if (!item->isVisible() || item->opacity() == 0)
        return false;
    if (item->inherits("QQuickText") && item->property("text").toString() == text)
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(), [&](QQuickItem* child) { return shownText(child, text); });
}

} // namespace

bool TestWizard::toolTipShown(const QString& tip) const
{
    // Tips are drawn in the window's overlay, above every item of main.qml.
    const QList<QQuickItem*> layers = m_driver->window()->contentItem()->childItems();
    return std::any_of(layers.begin(), layers.end(), [&](QQuickItem* layer) {
        return layer->inherits("QQuickOverlay") && shownText(layer, tip);
    });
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
    walkToLogonKindScreen();
    if (QTest::currentTestFailed())
        return;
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

// Enter is "next" wherever next may be pressed, keypad Enter as well; Esc on
// a screen (no window open) does nothing at all.
void TestWizard::enterPressesNextOnlyWhenItMayAndEscapeLeavesAScreenAlone()
{
    key(Qt::Key_Escape);
    QCOMPARE(m_driver->currentScreen(), QStringLiteral("welcomeScreen"));
    QCOMPARE(m_driver->window()->property("modalWindowCounter").toInt(), 0);
    key(Qt::Key_Return);
    QVERIFY(m_driver->waitForScreen(QStringLiteral("licenseScreen")));

    // Unread agreement: next is greyed and Enter leaves the screen where it is.
    key(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(m_driver->currentScreen(), QStringLiteral("licenseScreen"));
    scrollLicenseToEnd();
    QTRY_COMPARE_WITH_TIMEOUT(m_driver->property(QStringLiteral("licenseAccept"), "enabled").toBool(), true, 60000);
    QVERIFY(m_driver->click(QStringLiteral("licenseAcceptBox")));
    QTRY_COMPARE_WITH_TIMEOUT(m_driver->property(QStringLiteral("nextButton"), "active").toBool(), true, 60000);
    key(Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(m_driver->waitForScreen(QStringLiteral("chooseAuthScreen")));
    key(Qt::Key_Escape);
    QCOMPARE(m_driver->currentScreen(), QStringLiteral("chooseAuthScreen"));
}

// The chosen kind holds the focus as the screen opens; Tab gives a button
// the keyboard focus and draws its frame; Enter presses that button; no
// frame is drawn while nothing on the screen has the focus.
void TestWizard::tabMarksTheFocusedButtonAndEnterPressesIt()
{
    walkToLogonKindScreen();
    if (QTest::currentTestFailed())
        return;
    QQuickItem* network = m_driver->find(QStringLiteral("authNetwork"));
    QVERIFY(network);
    QQuickItem* chosen = network->property("checked").toBool() ? network : m_driver->find(QStringLiteral("authLocal"));
    QVERIFY(chosen && chosen->property("checked").toBool());
    QVERIFY2(chosen->hasActiveFocus(), "the chosen kind holds the focus");
    QQuickItem* chosenFrame = m_driver->find(QStringLiteral("focusFrame"));
    QVERIFY(chosenFrame);
    QCOMPARE(chosenFrame->parentItem(), chosen);
    QQuickItem* back = m_driver->find(QStringLiteral("backButton"));
    QVERIFY(back);
    // The buttons of the screen one after another, back among them.
    for (int tab = 0; tab < 10 && !back->hasActiveFocus(); ++tab)
        key(Qt::Key_Tab);
    QVERIFY2(back->hasActiveFocus(), "Tab reaches the back button");
    QQuickItem* frame = m_driver->find(QStringLiteral("focusFrame"));
    QVERIFY(frame);
    QCOMPARE(frame->parentItem(), back);
    QVERIFY(frame->width() > back->width() && frame->height() > back->height());
    QVERIFY(!m_driver->screenshot(QStringLiteral("focus_frame_") + languageTag()).isEmpty());

    // Enter presses the focused button, here back rather than next.
    key(Qt::Key_Return);
    QVERIFY(m_driver->waitForScreen(QStringLiteral("welcomeScreen")));
    // The frame went with the screen left behind: the one shown now is the
    // welcome screen's own, around its default "next".
    QQuickItem* welcomeFrame = m_driver->find(QStringLiteral("focusFrame"));
    QVERIFY(welcomeFrame);
    QCOMPARE(welcomeFrame->parentItem(), m_driver->find(QStringLiteral("nextButton")));
    key(Qt::Key_Return);
    QVERIFY(m_driver->waitForScreen(QStringLiteral("chooseAuthScreen")));
}

// The tip of the update icon, hovered when its click opens the update
// window, does not stay drawn above that window. Esc closes the window as
// its cancel does: the typed address is thrown away for the stored one.
void TestWizard::openingWindowPutsAwayTheToolTipAndEscapeCancelsIt()
{
    walkToLogonKindScreen();
    if (QTest::currentTestFailed())
        return;
    QQuickItem* icon = m_driver->find(QStringLiteral("updateSettingsButton"));
    QVERIFY(icon);
    const QString tip = startsInRussian() ? QStringLiteral("Настройка обновления ПО") : QStringLiteral("Software update settings");
    const QPoint centre = icon->mapToScene(QPointF(icon->width() / 2, icon->height() / 2)).toPoint();
    QTest::mouseMove(m_driver->window(), centre);
    QTRY_VERIFY_WITH_TIMEOUT(toolTipShown(tip), 60000);
    QTest::mouseClick(m_driver->window(), Qt::LeftButton, Qt::NoModifier, centre);
    QTRY_VERIFY_WITH_TIMEOUT(m_driver->find(QStringLiteral("updateSettingsWindow")), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!toolTipShown(tip), 60000);
    QVERIFY(!m_driver->screenshot(QStringLiteral("update_window_over_tip_") + languageTag()).isEmpty());

    const QString stored = m_driver->property(QStringLiteral("updateServerAddressField"), "text").toString();
    QVERIFY(m_driver->click(QStringLiteral("updateServerAddressField")));
    QTRY_VERIFY_WITH_TIMEOUT(m_driver->find(QStringLiteral("updateServerAddressField"))->hasActiveFocus(), 60000);
    for (const char letter : QByteArrayLiteral("typed.example.com"))
        QTest::keyClick(m_driver->window(), letter);
    QCOMPARE(m_driver->property(QStringLiteral("updateServerAddressField"), "text").toString(),
             stored + QStringLiteral("typed.example.com"));
    key(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!m_driver->find(QStringLiteral("updateSettingsWindow")), 60000);
    QCOMPARE(m_driver->window()->property("modalWindowCounter").toInt(), 0);
    QCOMPARE(m_driver->currentScreen(), QStringLiteral("chooseAuthScreen"));

    QVERIFY(m_driver->click(QStringLiteral("updateSettingsButton")));
    QTRY_VERIFY_WITH_TIMEOUT(m_driver->find(QStringLiteral("updateSettingsWindow")), 60000);
    QCOMPARE(m_driver->property(QStringLiteral("updateServerAddressField"), "text").toString(), stored);
    // Esc with the focus on the window itself (no field of it clicked).
    key(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!m_driver->find(QStringLiteral("updateSettingsWindow")), 60000);
    // The keys are the screen's again.
    QVERIFY(m_driver->click(QStringLiteral("authLocal")));
    key(Qt::Key_Return);
    QVERIFY(m_driver->waitForScreen(QStringLiteral("twoStepsSettingsScreen")));
}

// The layout check itself, on items put over the welcome screen: a view that
// holds more than its width with no scroll bar drawn at rest, and a combo box
// its box cuts at the edge, are both reported; once the bar is drawn and the
// box lies inside, neither is.
void TestWizard::layoutCheckFindsHiddenWidthAndClippedControls()
{
    QQuickItem* root = m_driver->window()->contentItem();
    QQmlComponent component(qmlEngine(m_driver->find(QStringLiteral("stackView"))));
    component.setData("import QtQuick 2.15\n"
                      "import QtQuick.Controls 2.15\n"
                      "Item {\n"
                      "    property alias boxX: box.x\n"
                      "    property alias barPolicy: bar.policy\n"
                      "    x: 300; y: 100; width: 300; height: 300; z: 1000\n"
                      "    Item { width: 200; height: 60; clip: true\n"
                      "        ComboBox { id: box; objectName: 'probeBox'; x: 150; width: 120; model: ['a'] } }\n"
                      "    ListView { objectName: 'probeView'; y: 100; width: 200; height: 100; clip: true\n"
                      "        contentWidth: 400; model: 3; delegate: Item { width: 400; height: 20 }\n"
                      "        ScrollBar.horizontal: ScrollBar { id: bar } }\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> probe(component.create());
    QVERIFY2(probe, qPrintable(component.errorString()));
    auto* item = qobject_cast<QQuickItem*>(probe.get());
    item->setParentItem(root);
    const auto reported = [this](const char* name) {
        const QStringList cut = m_driver->cutTexts();
        return std::any_of(cut.cbegin(), cut.cend(), [name](const QString& line) { return line.contains(QLatin1String(name)); });
    };
    QVERIFY(reported("probeBox"));
    QVERIFY(reported("probeView"));
    item->setProperty("boxX", 10);
    item->setProperty("barPolicy", 2); // ScrollBar.AlwaysOn
    QVERIFY(!reported("probeBox"));
    QVERIFY(!reported("probeView"));
}

QTEST_MAIN(TestWizard)

#include "test_wizard.moc"
