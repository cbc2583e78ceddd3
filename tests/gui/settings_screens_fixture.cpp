/*
 * Drives the wizard's settings screens through a WizardDriver that lives for one test. SetUp loads
 * the wizard, and the helpers find items by object name, evaluate expressions in the window's
 * context and wait while events are processed. TearDown fails the test if any QML warning was
 * recorded on the way. The free functions at the end read files and run shell commands for the
 * tests.
 */
#include "settings_screens_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <p11-kit/pkcs11.h>

void SettingsScreensTest::SetUp()
{
    m_driver = std::make_unique<WizardDriver>(QStringLiteral(DV_SCREENSHOT_DIR "/settings_") + language());
    ASSERT_TRUE(m_driver->load());
}

void SettingsScreensTest::setUpWithTheOnlyToken()
{
    CK_C_INITIALIZE_ARGS args = {};
    args.flags = CKF_OS_LOCKING_OK;
    // PKCS#11 has to be initialised before the token list is updated; the test then insists on
    // exactly one token and selects it as row 0.
    ASSERT_EQ(C_Initialize(&args), CKR_OK);
    // The qualified name calls this class's version even if a derived fixture overrides SetUp.
    SettingsScreensTest::SetUp();
    ASSERT_EQ(evaluate(QStringLiteral("TokenTableController.updateTokenList()")).toInt(), 1);
    evaluate(QStringLiteral("TokenTableController.setCurrentIndex(0)"));
}

void SettingsScreensTest::TearDown()
{
    // The driver goes first, so warnings raised while the window is torn down are counted too. The
    // list is static and must be emptied, or the next test would fail for this one's warnings.
    m_driver.reset();
    QStringList& warnings = QmlTestEnvironment::recordedMessages();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    warnings.clear();
}

bool SettingsScreensTest::russian()
{
    return QLocale::system().name() == QLatin1String("ru_RU");
}

QString SettingsScreensTest::language()
{
    return russian() ? QStringLiteral("ru") : QStringLiteral("en");
}

bool SettingsScreensTest::waitFor(const std::function<bool()>& condition)
{
    // Returns as soon as the condition holds, processing events meanwhile; 60000 ms is only the
    // upper limit.
    return QTest::qWaitFor(condition, 60000);
}

QString SettingsScreensTest::text(const QString& objectName) const
{
    return m_driver->property(objectName, "text").toString();
}

QVariant SettingsScreensTest::evaluate(const QString& expression) const
{
    // Using the window's own context lets the expression see the same names as the QML code there,
    // such as TokenTableController.
    QQmlExpression js(qmlContext(m_driver->window()), m_driver->window(), expression);
    bool failed = false;
    const QVariant result = js.evaluate(&failed);
    EXPECT_FALSE(js.hasError()) << js.error().toString().toStdString();
    return result;
}

void SettingsScreensTest::setProperty(const QString& objectName, const char* name, const QVariant& value)
{
    QQuickItem* item = m_driver->find(objectName);
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    item->setProperty(name, value);
}

QQuickItem* SettingsScreensTest::enterScreen(const QString& file, const QString& name, const QVariantMap& properties)
{
    QQuickWindow* window = m_driver->window();
    // Created without a context of its own, the stack builds the screen in
    // main.qml's, as it does the main window's own screen components.
    auto* component = new QQmlComponent(qmlEngine(window), QUrl(QStringLiteral("qrc:/qml/screens/") + file), window);
    EXPECT_TRUE(component->isReady()) << component->errorString().toStdString();
    // Parameters of a QML function without type annotations are QVariant to the meta-object
    // system, so each argument is wrapped as one; otherwise the method would not be matched.
    QMetaObject::invokeMethod(window, "gotoNext", Q_ARG(QVariant, QVariant::fromValue<QObject*>(component)),
                              Q_ARG(QVariant, name), Q_ARG(QVariant, properties));
    EXPECT_TRUE(m_driver->waitForScreen(name)) << "now on " << m_driver->currentScreen().toStdString();
    return m_driver->find(name);
}

void SettingsScreensTest::picture(const QString& name)
{
    EXPECT_FALSE(m_driver->screenshot(name).isEmpty()) << name.toStdString();
}

void SettingsScreensTest::expectNothingCut(const QString& name)
{
    const QStringList cut = m_driver->cutTextsInSmallWindows(QStringLiteral("whole_") + name);
    EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ":\n" << cut.join(QLatin1Char('\n')).toStdString();
}

QString SettingsScreensTest::takeNotification(bool* success)
{
    // With no notification in time the caller gets a marker text, which makes a comparison fail
    // readably, and success is left untouched.
    if (!waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) != nullptr; }))
        return QStringLiteral("<no notification>");
    // Text and success flag are read before the click, because OK makes the window disappear.
    const QString message = text(QStringLiteral("notificationText"));
    if (success)
        *success = m_driver->property(QStringLiteral("notificationWindow"), "success").toBool();
    EXPECT_TRUE(m_driver->click(QStringLiteral("notificationOk")));
    EXPECT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) == nullptr; }));
    return message;
}

QString SettingsScreensTest::shown(const char* context, const char* source) const
{
    return QCoreApplication::translate(context, source);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString launcherExecLine(const QString& path)
{
    for (const QString& line : QString::fromUtf8(fileBytes(path)).split(QLatin1Char('\n'))) {
        // The first matching line wins, and the 5 characters of "Exec=" are cut off: "Exec=app %U"
        // gives "app %U". Without such a line the result is empty.
        if (line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    }
    return {};
}

int runShell(const QString& line)
{
    // Blocks until the shell ends and returns its exit code; QProcess gives a negative value when
    // sh cannot be started or crashes.
    return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), line});
}
