// The OTP screen: a first set-up from the defaults and the domain's DNS
// server, the refusals, a change that starts from the stored settings, and
// OTP added to a network logon already set up (the PAM stack stays).

#include "configuration_controller.h"
#include "otp_settings.h"
#include "pamcfg.h"
#include "settings_screens_fixture.h"

#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>

namespace {

// Drives the OTP settings screen through its named controls and checks what comes of it outside
// the QML: the settings file, read back by key or as raw bytes, and the logon kind that
// currentAuthType reports. SetUp gives each test a machine with neither an OTP file nor a
// two-factor logon, and enter() then sets the Config flags and opens the screen. A spy on the
// screen's next() signal tells a saved form from a refused one. The change test writes the file
// itself before entering, since the screen takes its starting values from what is stored at that
// moment.
class OtpScreen : public SettingsScreensTest
{
protected:
    // Both the file and the logon kind outlive a test, so they are cleared here, and before the
    // base set-up, which then starts with neither in place.
    void SetUp() override
    {
        // The result is ignored on purpose: remove() returns false when there is no file yet,
        // which is just the state wanted.
        QFile::remove(ConfigurationController::otpSettingsPath());
        ::disableTwoFactorAuth();
        SettingsScreensTest::SetUp();
    }

    // The flags are set before the screen is made, so that it sees them from its start. They are
    // opposites, and a bool goes through arg() as an int: enter(false) evaluates isChangePolicy =
    // 0 and isSettings = 1. The addition flag goes to the screen itself, as a property. Callers
    // check the result for null.
    QQuickItem* enter(bool change, bool addition = false)
    {
        evaluate(QStringLiteral("Config.isChangePolicy = %1; Config.isSettings = %2").arg(change).arg(!change));
        return enterScreen(QStringLiteral("OtpScreen.qml"), QStringLiteral("otpScreen"),
                           {{QStringLiteral("isNetworkAuthAlreadySet"), addition}});
    }

    // A failed read is noted with EXPECT, because a fatal assertion cannot leave a function that
    // returns a value; the caller's comparisons still run.
    static OtpSettings stored()
    {
        OtpSettings settings;
        EXPECT_TRUE(readOtpConfig(settings));
        return settings;
    }

    // Takes the name without its suffix: "otpPort" sets the text of "otpPortField". The protocol
    // and endpoint boxes do not follow that pattern and are set directly.
    void setField(const QString& name, const QString& value) { setProperty(name + QStringLiteral("Field"), "text", value); }
};

TEST_F(OtpScreen, AFirstSetUpSavesWhatTheModuleReadsAndPutsOtpInForce)
{
    QQuickItem* screen = enter(false);
    ASSERT_NE(screen, nullptr);
    // The signal is declared in QML and has no C++ member to point to, hence the string form of
    // the connection.
    QSignalSpy next(screen, SIGNAL(next()));
    EXPECT_EQ(text(QStringLiteral("otpAddressField")), QStringLiteral("10.20.30.40")) << "the domain's DNS server";
    EXPECT_EQ(text(QStringLiteral("otpPortField")), QStringLiteral("8008"));
    EXPECT_EQ(text(QStringLiteral("otpSystemIdField")), QStringLiteral("Drovak"));
    EXPECT_EQ(m_driver->property(QStringLiteral("otpProtocolBox"), "currentText").toString(), QStringLiteral("HTTP"));
    EXPECT_EQ(m_driver->property(QStringLiteral("otpEndpoint"), "currentText").toString(),
              QStringLiteral("/KelvorEngine/Default/AuthenticationService/rest"));
    picture(QStringLiteral("otp_screen_defaults"));
    expectNothingCut(QStringLiteral("otpScreen"));

    setField(QStringLiteral("otpAddress"), QStringLiteral("otp.example.com"));
    setProperty(QStringLiteral("otpProtocolBox"), "currentIndex", 1);
    // A typed endpoint joins the list once; the same text again is not added twice.
    setProperty(QStringLiteral("otpEndpoint"), "editText", QStringLiteral("/custom/rest"));
    // The screen's own QML function is called by name; invokeMethod returns false if there is no
    // such function, so a rename stops the test here.
    ASSERT_TRUE(QMetaObject::invokeMethod(screen, "commitEndpoint"));
    ASSERT_TRUE(QMetaObject::invokeMethod(screen, "commitEndpoint"));
    // Two default endpoints and the typed one make 3; a second commit that added the text again
    // would make it 4.
    EXPECT_EQ(m_driver->property(QStringLiteral("otpEndpoint"), "count").toInt(), 3);
    ASSERT_TRUE(m_driver->click(QStringLiteral("otpPassIfUserNotFoundBox")));
    picture(QStringLiteral("otp_screen_filled"));

    ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    // A refused form would leave the count at 0 and end the test here, before the file is read.
    ASSERT_TRUE(waitFor([&] { return next.count() == 1; }));
    const OtpSettings read = stored();
    EXPECT_EQ(read.value("isActive"), "true");
    EXPECT_EQ(read.value("host"), "otp.example.com");
    EXPECT_EQ(read.value("port"), "8008");
    EXPECT_EQ(read.value("protocol"), "HTTPS");
    EXPECT_EQ(read.value("systemId"), "Drovak");
    EXPECT_EQ(read.value("currentPathToApiEndpoint"), "/custom/rest");
    EXPECT_EQ(read.value("passIfUserNotFound"), "true");
    EXPECT_EQ(read.value("passIfTokensNotFound"), "false");
    // The whole list is one value, joined with a comma and a blank in the order of the box, the
    // typed endpoint last.
    EXPECT_EQ(read.value("pathsToApiEndpoint"), "/KelvorEngine/Default/AuthenticationService/rest, /api/v4.1, /custom/rest");
    EXPECT_EQ(currentAuthType(), 5) << "the OTP logon is in force";
}

// Each case spoils one field and fills the other three with good values, so a refusal can come
// from that field alone. The file and the logon kind are checked once at the end, for all the
// refusals together.
TEST_F(OtpScreen, RefusalsStayOnTheScreenAndWriteNothing)
{
    QQuickItem* screen = enter(false);
    ASSERT_NE(screen, nullptr);
    QSignalSpy next(screen, SIGNAL(next()));
    struct Case {
        QString address, port, systemId, endpoint;
        QString expected; // empty: any error text
    };
    const QString endpoint = QStringLiteral("/api/v4.1");
    // The last three rows leave the expected text empty: 70000 is above the highest TCP port,
    // 65535, and the other two carry a comma and a query string. For them a failure with some text
    // is enough.
    const QList<Case> cases{
        {QString(), QStringLiteral("8008"), QStringLiteral("Drovak"), endpoint,
         shown("SystemController", "Имя сервера не может быть пустым")},
        {QStringLiteral("-otp"), QStringLiteral("8008"), QStringLiteral("Drovak"), endpoint,
         shown("SystemController", "Неверный формат имени сервера")},
        {QStringLiteral("otp.example.com"), QString(), QStringLiteral("Drovak"), endpoint,
         shown("OtpScreen", "Поле \"Порт\" не должно быть пустым!\n") + shown("OtpScreen", "Введите порт.")},
        {QStringLiteral("otp.example.com"), QStringLiteral("8008"), QString(), endpoint,
         shown("OtpScreen", "Поле \"SystemId\" не должно быть пустым!\n") + shown("OtpScreen", "Введите наименование SystemId.")},
        {QStringLiteral("otp.example.com"), QStringLiteral("70000"), QStringLiteral("Drovak"), endpoint, QString()},
        {QStringLiteral("otp.example.com"), QStringLiteral("8008"), QStringLiteral("Dro,vak"), endpoint, QString()},
        {QStringLiteral("otp.example.com"), QStringLiteral("8008"), QStringLiteral("Drovak"), QStringLiteral("/api?a=b"), QString()},
    };
    // Counts from 0, so 5 is the row with the comma in its SystemId, the one pictured.
    int index = 0;
    for (const Case& c : cases) {
        setField(QStringLiteral("otpAddress"), c.address);
        setField(QStringLiteral("otpPort"), c.port);
        setField(QStringLiteral("otpSystemId"), c.systemId);
        setProperty(QStringLiteral("otpEndpoint"), "editText", c.endpoint);
        ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
        if (index == 5) {
            picture(QStringLiteral("otp_screen_refused"));
            expectNothingCut(QStringLiteral("otpScreenRefused"));
        }
        // Starts as true, so that the check below fails unless the notification reports an error.
        bool success = true;
        const QString message = takeNotification(&success);
        EXPECT_FALSE(success) << message.toStdString();
        if (!c.expected.isEmpty())
            EXPECT_EQ(message, c.expected);
        else
            EXPECT_FALSE(message.isEmpty());
        ++index;
    }
    // Like an address but none: asked first; "no" stays.
    setField(QStringLiteral("otpAddress"), QStringLiteral("10.0.0.256"));
    // The fields are filled anew, since the last case left its refused endpoint in the box.
    setField(QStringLiteral("otpPort"), QStringLiteral("8008"));
    setField(QStringLiteral("otpSystemId"), QStringLiteral("Drovak"));
    setProperty(QStringLiteral("otpEndpoint"), "editText", endpoint);
    ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("confirmationText")),
              shown("SystemController", "Имя сервера похоже на ip-адрес, но не является им. Продолжить?"));
    picture(QStringLiteral("otp_screen_like_an_address"));
    expectNothingCut(QStringLiteral("otpScreenLikeAnAddress"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("confirmationNo")));
    // Covers the seven refusals and the declined question alike: the spy has been listening since
    // the screen opened.
    EXPECT_EQ(next.count(), 0);
    EXPECT_EQ(m_driver->currentScreen(), QStringLiteral("otpScreen"));
    EXPECT_FALSE(QFile::exists(ConfigurationController::otpSettingsPath()));
    EXPECT_EQ(currentAuthType(), 0);
}

TEST_F(OtpScreen, ChangingStartsFromTheStoredSettingsAndAnAdditionLeavesThePamStack)
{
    ConfigurationController writer(nullptr, nullptr);
    // The two closing flags are the pass-if choices, user not found and tokens not found. They
    // differ, so the check of the two boxes below would show them swapped.
    ASSERT_TRUE(writer.saveOtpSettings(true, QStringLiteral("kelvor.example.com"), QStringLiteral("9443"),
                                       QStringLiteral("HTTPS"), QStringLiteral("WS-42"),
                                       QVariant(QStringList{QStringLiteral("/api/v4.1"), QStringLiteral("/own")}),
                                       QStringLiteral("/own"), false, true));
    // Raw bytes rather than parsed values, so that a changed order or a lost key would show as
    // well.
    const QByteArray before = fileBytes(ConfigurationController::otpSettingsPath());

    QQuickItem* screen = enter(true, true);
    ASSERT_NE(screen, nullptr);
    QSignalSpy next(screen, SIGNAL(next()));
    EXPECT_EQ(text(QStringLiteral("otpAddressField")), QStringLiteral("kelvor.example.com"));
    EXPECT_EQ(text(QStringLiteral("otpPortField")), QStringLiteral("9443"));
    EXPECT_EQ(text(QStringLiteral("otpSystemIdField")), QStringLiteral("WS-42"));
    EXPECT_EQ(m_driver->property(QStringLiteral("otpProtocolBox"), "currentText").toString(), QStringLiteral("HTTPS"));
    EXPECT_EQ(m_driver->property(QStringLiteral("otpEndpoint"), "currentText").toString(), QStringLiteral("/own"));
    EXPECT_TRUE(m_driver->property(QStringLiteral("otpPassIfTokensNotFoundBox"), "checked").toBool());
    EXPECT_FALSE(m_driver->property(QStringLiteral("otpPassIfUserNotFoundBox"), "checked").toBool());
    picture(QStringLiteral("otp_screen_stored"));

    // Next alone keeps every stored value.
    ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    ASSERT_TRUE(waitFor([&] { return next.count() == 1; }));
    EXPECT_EQ(fileBytes(ConfigurationController::otpSettingsPath()), before);
    EXPECT_EQ(currentAuthType(), 0) << "an addition to a network logon leaves the PAM stack alone";
}

} // namespace
