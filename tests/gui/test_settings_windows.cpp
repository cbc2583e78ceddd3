// The software-update window from its icon button, the two token-removal
// windows, the diagnostic window from the side bar's information block with
// the system's name, and the finish screen in its local, network and remote
// forms with the logon theme and "Завершить" with a reboot.

#include "settings_screens_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <string>

namespace {

// Tools written here by one test are found by name until they are removed, so SetUp() and the
// tests that write them delete them again.
const QString kBin = QStringLiteral("/tmp/settings-screens-bin");

// The log is read anew at each call, so a waitFor() condition built on this sees records that were
// appended while it waits.
QByteArray sandboxRecords()
{
    return fileBytes(qEnvironmentVariable("DV_SANDBOX_LOG"));
}

// Puts a shell script under the given command name in kBin, replacing one already there. The first
// line is added here, so the body holds only commands and brings its own line ends. A failed
// ASSERT leaves just this helper; the calling test goes on.
void writeTool(const QString& name, const QByteArray& body)
{
    QFile file(kBin + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Adds a known state on disk and a few shortcuts to the screens fixture. The tests act through
// m_driver as a user would, by clicks and keys, and read the outcome back from the controller
// through evaluate(), from the files written or from the commands recorded.
class SettingsWindows : public SettingsScreensTest
{
protected:
    void SetUp() override
    {
        // Removed before the base SetUp(), so nothing started there meets files of an earlier
        // test, even one that stopped at an ASSERT ahead of its own clean-up. Later checks build
        // on this: no sssd.conf, no diagnostic folder, no greeter package and an empty record of
        // theme calls.
        runShell(QStringLiteral("rm -rf /etc/sssd /tmp/diag-gui ") + kBin + QStringLiteral("/dpkg ") + kBin
                 + QStringLiteral("/qz-greeter.py ") + kBin + QStringLiteral("/systemctl /tmp/theme-calls"));
        SettingsScreensTest::SetUp();
    }

    // The id goes into the script unquoted, as a QML name, and the same text is then looked up as
    // the object name, so the two must agree for a window opened this way. A failed wait ends this
    // helper only, not the test that called it.
    void openWindow(const QString& id)
    {
        evaluate(QStringLiteral("W.showModal(%1, rightArea)").arg(id));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(id) != nullptr; })) << id.toStdString();
    }

    // An item that is not on screen reads as unticked, so a false result alone does not tell a
    // cleared box from a missing one.
    bool checked(const QString& objectName) const
    {
        QQuickItem* item = m_driver->find(objectName);
        return item && item->property("checked").toBool();
    }

    // The call is passed with its parentheses, such as "getTokenEjectAction()". A result that is
    // no number becomes 0, which is also the stored value for doing nothing.
    int controllerInt(const QString& call) const { return evaluate(QStringLiteral("ConfigurationController.") + call).toInt(); }

    // The Config flags are set before the screen is entered, because the form it takes follows
    // from them.
    void enterFinish(const QString& configuration)
    {
        evaluate(configuration);
        ASSERT_NE(enterScreen(QStringLiteral("FinishScreen.qml"), QStringLiteral("finishScreen")), nullptr);
    }
};

// The pieces are joined into one script with nothing between them, so each piece but the last has
// to end with a semicolon. setCheckReboot is assigned like a property here, not called.
const QString kLocalSetUp = QStringLiteral(
    "Config.authIsLocal = true; Config.authIsNetwork = false; Config.authIsRemoteControl = false;"
    "Config.isSettings = true; Config.isChangePolicy = false; Config.isOtp = false; Config.isPki = false;"
    "Config.setCheckReboot = true");

// The window is opened by its button on a real screen rather than by openWindow(), so the button
// itself is covered. Refused input, accepted input and a cancelled edit follow in one run, and the
// last part relies on the values stored by the one before it.
TEST_F(SettingsWindows, UpdateWindowFromItsIconButtonChecksTheAddressAndStoresTheServer)
{
    ASSERT_NE(enterScreen(QStringLiteral("ChooseAuthScreen.qml"), QStringLiteral("chooseAuthScreen")), nullptr);
    picture(QStringLiteral("choose_auth_update_icon"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("updateSettingsButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("updateSettingsWindow")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("updateServerAddressField")), QString());
    expectNothingCut(QStringLiteral("updateSettingsWindow"));

    struct Case {
        QString address, port, expected;
    };
    // Each row has a single thing wrong, so the message can have only that cause: an empty address
    // with a good port, an empty port with a good address, then three bad host names with a good
    // port. Those have an underscore, a label that begins with a hyphen and an empty label between
    // two dots.
    const QList<Case> refusals{{QString(), QStringLiteral("5000"), shown("UpdateSettingsWindow", "Не задан адрес")},
                               {QStringLiteral("upd.example.com"), QString(), shown("UpdateSettingsWindow", "Не задан порт")},
                               {QStringLiteral("upd_example"), QStringLiteral("5000"), shown("UpdateSettingsWindow", "Ошибка в адресе")},
                               {QStringLiteral("-upd.example.com"), QStringLiteral("5000"), shown("UpdateSettingsWindow", "Ошибка в адресе")},
                               {QStringLiteral("upd..example.com"), QStringLiteral("5000"), shown("UpdateSettingsWindow", "Ошибка в адресе")}};
    // All rows use the same open window, so it must survive each refusal for the next row to have
    // fields to fill. Both fields are set every time, which keeps a value of the previous row from
    // leaking into the next.
    for (const Case& c : refusals) {
        setProperty(QStringLiteral("updateServerAddressField"), "text", c.address);
        setProperty(QStringLiteral("updateServerPortField"), "text", c.port);
        ASSERT_TRUE(m_driver->click(QStringLiteral("updateSettingsOk")));
        EXPECT_EQ(takeNotification(), c.expected);
        EXPECT_NE(m_driver->find(QStringLiteral("updateSettingsWindow")), nullptr);
    }

    setProperty(QStringLiteral("updateServerAddressField"), "text", QStringLiteral("10.0.0.5"));
    setProperty(QStringLiteral("updateServerPortField"), "text", QStringLiteral("5000"));
    // A single click has to end in autoupdate being stored as on, so this step counts on the box
    // starting unticked.
    ASSERT_TRUE(m_driver->click(QStringLiteral("updateAutoCheckBox")));
    picture(QStringLiteral("update_window_filled"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("updateSettingsOk")));
    // The window going away is the sign that the input was accepted, since the refusals above left
    // it open. The stored values are read only after that.
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("updateSettingsWindow")) == nullptr; }));
    EXPECT_EQ(evaluate(QStringLiteral("ConfigurationController.getUpdateServerIP()")).toString(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(evaluate(QStringLiteral("ConfigurationController.getUpdateServerPort()")).toString(), QStringLiteral("5000"));
    EXPECT_TRUE(evaluate(QStringLiteral("ConfigurationController.getUpdateEnableAutoupdate()")).toBool());

    // "Отмена" throws typed values away: the stored ones come back.
    ASSERT_TRUE(m_driver->click(QStringLiteral("updateSettingsButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("updateSettingsWindow")) != nullptr; }));
    setProperty(QStringLiteral("updateServerAddressField"), "text", QStringLiteral("other.example.com"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("updateSettingsCancel")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("updateSettingsWindow")) == nullptr; }));
    ASSERT_TRUE(m_driver->click(QStringLiteral("updateSettingsButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("updateSettingsWindow")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("updateServerAddressField")), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(text(QStringLiteral("updateServerPortField")), QStringLiteral("5000"));
}

// The keys of a window: Enter presses "OK" wherever the focus is in it (here
// on the check box just ticked, which takes no Enter of its own) and stores
// what was typed; Esc is "Отмена", typed text thrown away for the stored.
TEST_F(SettingsWindows, UpdateWindowTakesEnterAsOkAndEscapeAsCancel)
{
    // Enters text through key presses, so the field's own input handling takes part, unlike
    // setProperty(). The field is emptied first, or the letters would join the stored value, and
    // active focus is awaited because the keys go to the window and land wherever the focus is.
    // Only Latin-1 letters can be typed this way. ASSERT leaves just the lambda, hence
    // ASSERT_NO_FATAL_FAILURE around its calls.
    const auto type = [&](const QString& field, const QString& typed) {
        setProperty(field, "text", QString());
        ASSERT_TRUE(m_driver->click(field));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(field)->hasActiveFocus(); })) << field.toStdString();
        EXPECT_TRUE(m_driver->focusShownOn(field)) << field.toStdString();
        for (const QChar letter : typed)
            QTest::keyClick(m_driver->window(), letter.toLatin1());
        EXPECT_EQ(text(field), typed);
    };
    const auto key = [&](Qt::Key pressed) { QTest::keyClick(m_driver->window(), pressed); };

    openWindow(QStringLiteral("updateSettingsWindow"));
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("updateServerAddressField"), QStringLiteral("keys.example.com")));
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("updateServerPortField"), QStringLiteral("5080")));
    // The starting state is read rather than assumed, and the stored value is later compared with
    // its opposite.
    const bool autoCheck = checked(QStringLiteral("updateAutoCheckBox"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("updateAutoCheckBox")));
    ASSERT_TRUE(waitFor([&] { return checked(QStringLiteral("updateAutoCheckBox")) != autoCheck; }));
    // If the port field still had the focus, Enter would show only that a text field passes it on,
    // not that it works from the check box.
    ASSERT_FALSE(m_driver->find(QStringLiteral("updateServerPortField"))->hasActiveFocus());
    picture(QStringLiteral("update_window_before_enter"));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("updateSettingsWindow")) == nullptr; }));
    EXPECT_EQ(evaluate(QStringLiteral("ConfigurationController.getUpdateServerIP()")).toString(), QStringLiteral("keys.example.com"));
    EXPECT_EQ(evaluate(QStringLiteral("ConfigurationController.getUpdateServerPort()")).toString(), QStringLiteral("5080"));
    EXPECT_EQ(evaluate(QStringLiteral("ConfigurationController.getUpdateEnableAutoupdate()")).toBool(), !autoCheck);

    openWindow(QStringLiteral("updateSettingsWindow"));
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("updateServerAddressField"), QStringLiteral("other.example.com")));
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("updateSettingsWindow")) == nullptr; }));
    // Esc must leave the main window's counter at zero as well as remove the window.
    EXPECT_EQ(m_driver->window()->property("modalWindowCounter").toInt(), 0);
    EXPECT_EQ(evaluate(QStringLiteral("ConfigurationController.getUpdateServerIP()")).toString(), QStringLiteral("keys.example.com"));
    // Opening the window again shows that the field is filled from the stored address and not from
    // the text dropped by Esc.
    openWindow(QStringLiteral("updateSettingsWindow"));
    EXPECT_EQ(text(QStringLiteral("updateServerAddressField")), QStringLiteral("keys.example.com"));
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("updateSettingsWindow")) == nullptr; }));
}

// While a window is open the keys stay in it: Tab and Shift+Tab go round
// its own controls, never to the screen behind its blur nor, with a
// question above it, to the window under the question. Once the windows
// are closed, the screen holds the focus again.
TEST_F(SettingsWindows, TabAndShiftTabStayInTheTopmostWindow)
{
    ASSERT_NE(enterScreen(QStringLiteral("ChooseAuthScreen.qml"), QStringLiteral("chooseAuthScreen")), nullptr);
    // Climbs from the focused item through its visual parents until it meets the holder. With
    // nothing focused, or no such holder on screen, the answer is false, so a lost focus counts as
    // having left the window. The holder itself counts as inside.
    const auto inside = [&](const QString& holder) {
        const QQuickItem* const top = m_driver->find(holder);
        for (const QQuickItem* item = m_driver->focused(); item && top; item = item->parentItem()) {
            if (item == top)
                return true;
        }
        return false;
    };
    // Sends each kind of press twelve times and checks the focus after every one, so a single step
    // outside is reported with its number. Shift+Tab is tried in both shapes it can arrive in: Tab
    // with the Shift modifier, and Backtab.
    const auto tabsStayIn = [&](const QString& window) {
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } presses[] = {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Tab, Qt::ShiftModifier}, {Qt::Key_Backtab, Qt::ShiftModifier}};
        for (const auto& press : presses) {
            QSet<QString> reached;
            for (int i = 0; i < 12; ++i) {
                m_driver->key(press.key, press.modifiers);
                ASSERT_TRUE(inside(window)) << window.toStdString() << ": press " << i << " of key " << press.key
                                            << " gave the focus to " << m_driver->focusedName().toStdString();
                reached.insert(m_driver->focusedName());
            }
            // A focus stuck on one control would pass every check above, so at least two different
            // names must have been reached.
            EXPECT_GE(reached.size(), 2) << window.toStdString() << ": the keys went round its controls";
        }
    };

    openWindow(QStringLiteral("updateSettingsWindow"));
    ASSERT_NO_FATAL_FAILURE(tabsStayIn(QStringLiteral("updateSettingsWindow")));
    // The question is opened while the update window is still there, so two windows are stacked
    // and the focus has to stay in the upper one.
    evaluate(QStringLiteral("W.showConfirmation('?', rightArea, null, null)"));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(tabsStayIn(QStringLiteral("confirmationWindow")));

    // This Esc may close only the question: the Tab check that follows needs the update window
    // still open beneath it.
    m_driver->key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) == nullptr; }));
    ASSERT_NO_FATAL_FAILURE(tabsStayIn(QStringLiteral("updateSettingsWindow")));
    m_driver->key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("updateSettingsWindow")) == nullptr; }));
    // The focus need not be back at the moment the window disappears, so its return to the screen
    // is waited for.
    EXPECT_TRUE(waitFor([&] { return inside(QStringLiteral("chooseAuthScreen")); })) << m_driver->focusedName().toStdString();
}

// Goes through both removal windows and then a failing restart. The steps depend on each other:
// the first opening stores 1, the second changes it to 2, and the failing one changes it to 0, so
// each check sees a value that its own step has put there.
TEST_F(SettingsWindows, TokenRemovalWindowsStoreTheChoiceAndRestartTheDaemon)
{
    // Nothing stored: showing the local window stores "block the session" at once.
    openWindow(QStringLiteral("tokenEjectActionWindow"));
    EXPECT_TRUE(checked(QStringLiteral("ejectBlockSession")));
    EXPECT_EQ(controllerInt(QStringLiteral("getTokenEjectAction()")), 1);
    picture(QStringLiteral("token_eject_window"));
    expectNothingCut(QStringLiteral("tokenEjectActionWindow"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("ejectCancel")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenEjectActionWindow")) == nullptr; }));
    EXPECT_EQ(controllerInt(QStringLiteral("getTokenEjectAction()")), 1) << "kept although cancelled";

    openWindow(QStringLiteral("tokenEjectActionWindow"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("ejectPoweroff")));
    EXPECT_TRUE(checked(QStringLiteral("ejectPoweroff")));
    ASSERT_TRUE(m_driver->click(QStringLiteral("ejectApply")));
    // Starts as the opposite of the expected result, so the check fails if takeNotification() does
    // not write to it.
    bool success = false;
    EXPECT_EQ(takeNotification(&success), shown("EjectActionWindow", "Настройки успешно сохранены."));
    EXPECT_TRUE(success);
    EXPECT_EQ(m_driver->find(QStringLiteral("tokenEjectActionWindow")), nullptr);
    EXPECT_EQ(controllerInt(QStringLiteral("getTokenEjectAction()")), 2);
    // The choice is stored by the controller, but the window must also have asked for the daemon's
    // restart, which shows only in the sandbox's log.
    EXPECT_TRUE(sandboxRecords().contains("systemctl restart qzdrovakd")) << sandboxRecords().toStdString();

    // The remote window shows the stored remote action and changes it.
    openWindow(QStringLiteral("tokenEjectActionRemoteWindow"));
    // The remote action has no fixed starting value here, so the test reads it and picks the other
    // choice. With 1 stored, "ejectRemoteClose" is ticked, "ejectRemoteDoNothing" is clicked and 0
    // is expected; with 0 stored it goes the other way.
    const int stored = controllerInt(QStringLiteral("getTokenEjectActionRemote()"));
    EXPECT_TRUE(checked(stored == 0 ? QStringLiteral("ejectRemoteDoNothing") : QStringLiteral("ejectRemoteClose")));
    picture(QStringLiteral("token_eject_remote_window"));
    expectNothingCut(QStringLiteral("tokenEjectActionRemoteWindow"));
    const QString other = stored == 0 ? QStringLiteral("ejectRemoteClose") : QStringLiteral("ejectRemoteDoNothing");
    ASSERT_TRUE(m_driver->click(other));
    ASSERT_TRUE(m_driver->click(QStringLiteral("ejectApply")));
    EXPECT_EQ(takeNotification(), shown("EjectActionWindow", "Настройки успешно сохранены."));
    EXPECT_EQ(controllerInt(QStringLiteral("getTokenEjectActionRemote()")), stored == 0 ? 1 : 0);

    // A daemon that does not restart: the controller's reason is on screen
    // (not the general message), the window stays, the choice is kept.
    writeTool(QStringLiteral("systemctl"), "echo 'Unit qzdrovakd.service not found.' >&2\nexit 5\n");
    openWindow(QStringLiteral("tokenEjectActionWindow"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("ejectDoNothing")));
    ASSERT_TRUE(m_driver->click(QStringLiteral("ejectApply")));
    // Receives the same success flag as the variable above, so false after the call means that the
    // notification reported an error.
    bool failed = true;
    const QString message = takeNotification(&failed);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(message.startsWith(shown("ConfigurationController", "Ошибка при перезапуске демона: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("not found"))) << message.toStdString();
    // The first message has been taken already, so a second one, such as the general text, would
    // be found here.
    EXPECT_EQ(m_driver->find(QStringLiteral("notificationWindow")), nullptr) << "one message only";
    EXPECT_NE(m_driver->find(QStringLiteral("tokenEjectActionWindow")), nullptr);
    EXPECT_EQ(controllerInt(QStringLiteral("getTokenEjectAction()")), 0);
    QFile::remove(kBin + QStringLiteral("/systemctl"));
}

// Each removal window opens with the keys on the stored choice, never on
// its first one: Space there changes nothing, and Esc closes it.
TEST_F(SettingsWindows, TokenRemovalWindowsOpenWithTheFocusOnTheStoredChoice)
{
    // One stored action and the control that stands for it. The numbers overlap between the
    // windows: 0 is doing nothing in both, while 1 blocks the session in the local one and closes
    // it in the remote one.
    struct Case {
        const char* window;
        const char* store;
        int action;
        const char* choice;
    };
    const Case cases[] = {
        { "tokenEjectActionWindow", "setTokenEjectAction", 0, "ejectDoNothing" },
        { "tokenEjectActionWindow", "setTokenEjectAction", 1, "ejectBlockSession" },
        { "tokenEjectActionWindow", "setTokenEjectAction", 2, "ejectPoweroff" },
        { "tokenEjectActionRemoteWindow", "setTokenEjectActionRemote", 0, "ejectRemoteDoNothing" },
        { "tokenEjectActionRemoteWindow", "setTokenEjectActionRemote", 1, "ejectRemoteClose" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.choice);
        const QString window = QLatin1String(c.window);
        const QString choice = QLatin1String(c.choice);
        // The action is stored before the window opens, so the window has to pick it up on
        // opening. The third row, for example, runs ConfigurationController.setTokenEjectAction(2)
        // and then expects "ejectPoweroff" to be ticked and focused.
        evaluate(QStringLiteral("ConfigurationController.%1(%2)").arg(QLatin1String(c.store)).arg(c.action));
        openWindow(window);
        EXPECT_TRUE(checked(choice));
        EXPECT_TRUE(waitFor([&] { return m_driver->focusShownOn(choice); }))
            << "the focus is on " << m_driver->focusedName().toStdString();
        // Space acts on the focused control, so a focus resting on another choice would move the
        // tick and fail the next check.
        m_driver->key(Qt::Key_Space);
        EXPECT_TRUE(checked(choice)) << "Space on the stored choice keeps it";
        m_driver->key(Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return m_driver->find(window) == nullptr; }));
    }
}

// One pass through the diagnostic window, in which each part prepares the next: the switch fails
// without sssd.conf and works once the file exists, then collecting fails without the folder and
// works once that exists.
TEST_F(SettingsWindows, SideBarNamesTheSystemAndItsDiagnosticWindowSwitchesSssdLogsAndCollects)
{
    ASSERT_TRUE(m_driver->click(QStringLiteral("sideBarLogo")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("sideBarInfo")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("osText")), QStringLiteral("Astra SE 1.6 (smolensk)"));
    picture(QStringLiteral("side_bar_information"));
    expectNothingCut(QStringLiteral("sideBarInformation"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("diagnosticButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("diagnosticWindow")) != nullptr; }));
    // No administrator called: root's own home, not the world-writable /tmp.
    EXPECT_EQ(text(QStringLiteral("diagnosticFolderField")), QStringLiteral("/root"));
    EXPECT_FALSE(checked(QStringLiteral("diagnosticSssdBox")));
    picture(QStringLiteral("diagnostic_window"));
    expectNothingCut(QStringLiteral("diagnosticWindow"));

    // No sssd.conf: the switch fails, says so and the box reads the file again.
    ASSERT_TRUE(m_driver->click(QStringLiteral("diagnosticSssdBox")));
    // The window puts its sentence together from two texts, so both are looked up separately and
    // the word is set in at %1.
    EXPECT_EQ(takeNotification(), shown("DiagnosticWindow", "Произошла ошибка в процессе %1 расширенных логов служб SSSD")
                                      .arg(shown("DiagnosticWindow", "включения")));
    EXPECT_FALSE(checked(QStringLiteral("diagnosticSssdBox")));
    // The failed switch must not have created a configuration file of its own.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/etc/sssd/sssd.conf")));

    QDir().mkpath(QStringLiteral("/etc/sssd"));
    QFile conf(QStringLiteral("/etc/sssd/sssd.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    // Three sections, [sssd], [pam] and [domain/example.com], none with a debug_level yet.
    // Switching the logs on has to add the line to each, which gives the count of 3 checked below.
    conf.write("[sssd]\ndomains = example.com\n[pam]\n[domain/example.com]\nid_provider = ad\n");
    conf.close();
    ASSERT_TRUE(m_driver->click(QStringLiteral("diagnosticSssdBox")));
    bool success = false;
    // Only the beginning is compared, so the notification may go on after this text. The long runs
    // of spaces are part of the text that is looked up; reflowing the literal would change it.
    EXPECT_TRUE(takeNotification(&success).startsWith(shown("DiagnosticWindow", "Расширенные логи служб SSSD успешно включены.                    Перед сбором логов повторите вход в систему с использованием электронного ключа Orvane                    для более глубокой диагностики.")));
    EXPECT_TRUE(success);
    EXPECT_TRUE(checked(QStringLiteral("diagnosticSssdBox")));
    EXPECT_EQ(fileBytes(QStringLiteral("/etc/sssd/sssd.conf")).count("debug_level = 10"), 3);

    // A folder that is none: the reason is shown and the window stays.
    setProperty(QStringLiteral("diagnosticFolderField"), "text", QStringLiteral("/tmp/diag-gui"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("diagnosticCollect")));
    EXPECT_FALSE(takeNotification(&success).isEmpty());
    // The flag was still true from the previous notification, so false here was written by this
    // one.
    EXPECT_FALSE(success);
    EXPECT_NE(m_driver->find(QStringLiteral("diagnosticWindow")), nullptr);

    // Only the folder is created; the field keeps its path, and the same button now has to
    // succeed.
    QDir().mkpath(QStringLiteral("/tmp/diag-gui"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("diagnosticCollect")));
    const QString notice = takeNotification(&success);
    EXPECT_TRUE(success) << notice.toStdString();
    // The changing part of the archive's name is matched by a wildcard. Exactly one archive may be
    // there, and its full path must be the one named in the notification.
    const QStringList archives = QDir(QStringLiteral("/tmp/diag-gui")).entryList({QStringLiteral("DV_LOGS_*.tgz")});
    ASSERT_EQ(archives.size(), 1);
    EXPECT_EQ(notice, shown("DiagnosticWindow", "Логи успешно собраны и находятся в архиве: %1")
                          .arg(QStringLiteral("/tmp/diag-gui/") + archives.first()));
    EXPECT_EQ(m_driver->find(QStringLiteral("diagnosticWindow")), nullptr);
}

// On this screen the removal action is stored as soon as it is shown or clicked, with no button to
// apply it: 1 after entering, 2 after the click on "ejectPoweroff"'s counterpart, both before
// "nextButton" is pressed.
TEST_F(SettingsWindows, FinishScreenLocalSetUpStoresTheRemovalActionAndRebootsOnFinish)
{
    enterFinish(kLocalSetUp);
    EXPECT_NE(m_driver->find(QStringLiteral("finishEjectActions")), nullptr);
    EXPECT_TRUE(checked(QStringLiteral("finishEjectBlock"))) << "no stored action: block the session";
    EXPECT_EQ(controllerInt(QStringLiteral("getTokenEjectAction()")), 1);
    EXPECT_EQ(m_driver->find(QStringLiteral("finishEjectRemoteClose")), nullptr);
    EXPECT_TRUE(checked(QStringLiteral("finishRebootBox")));
    // No dpkg tool is written in this test and SetUp() removed any earlier one, so the greeter
    // package is not reported as installed.
    EXPECT_FALSE(m_driver->property(QStringLiteral("finishTheme"), "enabled").toBool()) << "no greeter package";
    EXPECT_TRUE(m_driver->property(QStringLiteral("finishTheme"), "text").toString().contains(
        shown("FinishScreen", "Использовать тему входа Drovak (необходимо установить окно входа Drovak)")));
    EXPECT_TRUE(m_driver->property(QStringLiteral("backButton"), "active").toBool());
    picture(QStringLiteral("finish_local"));

    ASSERT_TRUE(m_driver->click(QStringLiteral("finishEjectPoweroff")));
    EXPECT_EQ(controllerInt(QStringLiteral("getTokenEjectAction()")), 2);
    ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    // The space and line end after the word tie the match to a record that stops there, so a
    // reboot given arguments would not count. The command is recorded by another process, hence
    // the wait.
    ASSERT_TRUE(waitFor([] { return sandboxRecords().contains("reboot \n"); })) << sandboxRecords().toStdString();
}

// "Завершить" with the reboot ticked while the daemon's settings cannot be
// written: the error is shown, the wizard stays and nothing reboots into a
// daemon with the old settings. Once the file can be written again, the
// same button reboots, once.
TEST_F(SettingsWindows, FinishScreenDoesNotRebootWhenTheDaemonSettingsAreNotSaved)
{
    const QString daemonConfig = m_driver->environment().daemonConfigPath();
    enterFinish(kLocalSetUp);
    ASSERT_TRUE(checked(QStringLiteral("finishRebootBox")));
    // A directory where the file goes: no file can be put in its place.
    QFile::remove(daemonConfig);
    ASSERT_TRUE(QDir().mkpath(daemonConfig));
    // Counted rather than taken as zero, since only the records added from here on matter.
    const int rebootsBefore = sandboxRecords().count("reboot \n");

    ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    bool success = true;
    // The expected text is built in two steps: the reason for the failed write is set into the %1
    // of the general message about the daemon's file.
    EXPECT_EQ(takeNotification(&success),
              shown("ConfigurationController", "Ошибка сохранения конфигурации в конфигурационный файл демона: %1")
                  .arg(shown("ConfigurationController", "Ошибка в процессе записи данных в конфигурационный файл")));
    EXPECT_FALSE(success);
    EXPECT_EQ(m_driver->currentScreen(), QStringLiteral("finishScreen")) << "the wizard stays";
    picture(QStringLiteral("finish_not_saved"));
    // A reboot asked for is running as the sandbox's recorder by the time
    // the button's handler returns; once none runs, every record is written.
    ASSERT_TRUE(waitFor([] { return runShell(QStringLiteral("pgrep -x reboot > /dev/null")) == 1; }));
    EXPECT_EQ(sandboxRecords().count("reboot \n"), rebootsBefore) << "a reboot was asked for after the failed save";

    // The directory has to go first, or the second press would fail just as the first did.
    ASSERT_TRUE(QDir(daemonConfig).removeRecursively());
    ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    ASSERT_TRUE(waitFor([&] { return sandboxRecords().count("reboot \n") > rebootsBefore; })) << sandboxRecords().toStdString();
    // A regular file at the path shows that the settings were really written this time, besides
    // the reboot being asked for.
    EXPECT_TRUE(QFileInfo(daemonConfig).isFile());
}

// Two forms of the same screen are compared in one test: network logon with rich text and the
// removal actions, then remote access with plain text and only the remote actions.
TEST_F(SettingsWindows, FinishScreenNetworkAndRemoteForms)
{
    enterFinish(QStringLiteral("Config.authIsLocal = false; Config.authIsNetwork = true; Config.authIsRemoteControl = false;"
                               "Config.isSettings = true; Config.isChangePolicy = false; Config.isOtp = false;"
                               "Config.isPki = true; Config.setCheckReboot = true"));
    EXPECT_EQ(m_driver->property(QStringLiteral("finishText"), "textFormat").toInt(), Qt::RichText);
    EXPECT_TRUE(text(QStringLiteral("finishText")).contains(QStringLiteral("<b>")));
    EXPECT_NE(m_driver->find(QStringLiteral("finishEjectActions")), nullptr);
    picture(QStringLiteral("finish_network_pki"));
    expectNothingCut(QStringLiteral("finishScreenNetworkPki"));
    // Leaves the screen so that the next enterFinish() enters it afresh with the other flags.
    evaluate(QStringLiteral("mainWindow.goBack()"));

    // Remote access: only the remote actions, no theme, no way back, no reboot asked.
    enterFinish(QStringLiteral("Config.authIsLocal = false; Config.authIsNetwork = false; Config.authIsRemoteControl = true;"
                               "Config.isSettings = false; Config.isChangePolicy = false; Config.isOtp = false;"
                               "Config.isPki = true; Config.setCheckReboot = false"));
    EXPECT_EQ(m_driver->property(QStringLiteral("finishText"), "textFormat").toInt(), Qt::PlainText);
    EXPECT_NE(m_driver->find(QStringLiteral("finishEjectRemoteClose")), nullptr);
    EXPECT_EQ(m_driver->find(QStringLiteral("finishEjectBlock")), nullptr);
    EXPECT_EQ(m_driver->find(QStringLiteral("finishTheme")), nullptr);
    EXPECT_FALSE(checked(QStringLiteral("finishRebootBox")));
    EXPECT_FALSE(m_driver->property(QStringLiteral("backButton"), "active").toBool());
    picture(QStringLiteral("finish_remote_access"));
    expectNothingCut(QStringLiteral("finishScreenRemoteAccess"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("finishEjectRemoteNothing")));
    // The click alone stores the remote action; "nextButton" is not pressed in this test.
    EXPECT_EQ(controllerInt(QStringLiteral("getTokenEjectActionRemote()")), 0);
}

// Two scripts play the package and the theme tool, and /tmp/theme-rc sets how the latter ends. The
// test switches the theme on by entering the screen, lets a switch fail, and at last has the theme
// switched off by entering the screen with isSettings false.
TEST_F(SettingsWindows, FinishScreenSwitchesTheLogonThemeAndTurnsTheBoxBackWhenTheToolFails)
{
    // The greeter package as dpkg reports it, and a recording theme tool
    // whose exit code the test sets.
    writeTool(QStringLiteral("dpkg"), "case \"$*\" in *qz_lightdm_greeter*) echo 'ii  qz_lightdm_greeter 1.0 all greeter';; "
                                      "*) exec /usr/bin/dpkg \"$@\";; esac\n");
    // Adds its arguments as one line per call and then exits with the number in /tmp/theme-rc, or
    // with 0 if that file is missing.
    writeTool(QStringLiteral("qz-greeter.py"), "echo \"$*\" >> /tmp/theme-calls\nexit $(cat /tmp/theme-rc 2>/dev/null || echo 0)\n");
    // SetUp() does not remove this file, so a failing code left by an interrupted run would
    // otherwise still be in force.
    runShell(QStringLiteral("echo 0 > /tmp/theme-rc"));

    enterFinish(kLocalSetUp);
    EXPECT_TRUE(m_driver->property(QStringLiteral("finishTheme"), "enabled").toBool());
    EXPECT_TRUE(checked(QStringLiteral("finishThemeBox")));
    // Entering the screen alone has called the tool. The whole record is compared, so a second
    // call would fail the check.
    EXPECT_EQ(fileBytes(QStringLiteral("/tmp/theme-calls")), QByteArray("-s on\n"));
    picture(QStringLiteral("finish_theme"));

    // Any code but zero stands for failure here. The box is ticked, so the click asks for the
    // theme to go off; the tool refuses, and the tick must come back.
    runShell(QStringLiteral("echo 4 > /tmp/theme-rc"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("finishThemeBox")));
    bool success = true;
    EXPECT_EQ(takeNotification(&success), shown("FinishScreen", "Не удалось изменить тему входа Drovak"));
    EXPECT_FALSE(success);
    EXPECT_TRUE(checked(QStringLiteral("finishThemeBox"))) << "back to its former state";
    evaluate(QStringLiteral("mainWindow.goBack()"));

    // Switching two-factor logon off: the theme goes off once.
    runShell(QStringLiteral("echo 0 > /tmp/theme-rc; rm -f /tmp/theme-calls"));
    enterFinish(QStringLiteral("Config.authIsLocal = true; Config.authIsNetwork = false; Config.authIsRemoteControl = false;"
                               "Config.isSettings = false; Config.isChangePolicy = false; Config.isOtp = false"));
    EXPECT_FALSE(checked(QStringLiteral("finishThemeBox")));
    EXPECT_EQ(m_driver->find(QStringLiteral("finishEjectActions")), nullptr);
    EXPECT_EQ(fileBytes(QStringLiteral("/tmp/theme-calls")), QByteArray("-s off\n"));
    // Both scripts are removed so that later commands do not find them in kBin; SetUp() does the
    // same if the test stops before this point.
    runShell(QStringLiteral("rm -f ") + kBin + QStringLiteral("/dpkg ") + kBin + QStringLiteral("/qz-greeter.py"));
}

} // namespace
