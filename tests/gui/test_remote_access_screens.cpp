// The two remote-access screens on a stand-in token: by profile (a profile
// written on the token) and by certificate (the token's only certificate,
// chosen without a click). Each refuses what is missing, writes a launcher
// that desktop-file-validate accepts with the values of the profile or the
// certificate in its Exec line, and goes on to the finish screen.

#include "cert_fixtures.h"
#include "global_vals.h"
#include "settings_screens_fixture.h"

#include "token.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <p11-kit/pkcs11.h>

namespace {

// Builds an emulated token with command-line tools, opens the remote-access screens on it, works
// them by clicks, property writes or keys, and checks the notices, the token's contents and the
// launcher file. A test first calls prepareToken with the certificates it needs, as this also
// starts the base fixture and its driver; then it opens a screen and waits for its rows before
// acting. The helpers share the driver, the slot number and a temporary folder that receives the
// launcher. The last test goes beyond these screens and holds the wizard's other tables to the
// same component and Tab order.
QString runTool(const QString& program, const QStringList& arguments)
{
    // The tool inherits the test's environment, the store variable included once prepareToken has
    // set it.
    QProcess tool;
    tool.start(program, arguments);
    // waitForFinished gives false both when the program could not be started and when it runs past
    // 30 seconds; the exit code is asked for only after it has finished.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << tool.readAllStandardError().constData();
        // The failure is already noted; the empty string merely lets the caller go on to its own
        // checks.
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The token's contents differ from test to test, so the set-up is not done by SetUp but by
// prepareToken, which each test calls with its own list. The emulator's store and the launcher's
// folder are two directories, so that a test can demand that the second one stays empty.
class RemoteAccessScreens : public SettingsScreensTest
{
protected:
    // One token with these certificates of the fixtures on it.
    void prepareToken(const QStringList& certificates)
    {
        // The store lies in a directory owned by the fixture, which is removed only after TearDown
        // has finalized the library.
        const QString store = m_store.filePath(QStringLiteral("store"));
        runTool(QStringLiteral(DV_QZEMU_CTL), {QStringLiteral("--store"), store, QStringLiteral("init")});
        // add-reader prints the id of the new slot; trimmed of its line end, it goes on to
        // add-token just as it was printed.
        const QString slot =
            runTool(QStringLiteral(DV_QZEMU_CTL), {QStringLiteral("--store"), store, QStringLiteral("add-reader")}).trimmed();
        runTool(QStringLiteral(DV_QZEMU_CTL), {QStringLiteral("--store"), store, QStringLiteral("add-token"),
                                               QStringLiteral("--slot-id"), slot});
        // Base 0 takes the number in whichever form it is printed: "0x10" gives 16 and "10" gives
        // 10.
        m_slot = slot.toULong(nullptr, 0);
        // Set before the certificates are written and before the program starts, since pkcs11-tool
        // and the program must both find this store.
        qputenv("QZPKCS11_EMULATOR_STORE", store.toLocal8Bit());
        // Each certificate gets an id of its own: "01" for the first, "02" for the second. The
        // pattern puts one 0 before the number, so it gives two digits for up to nine
        // certificates.
        int id = 1;
        for (const QString& certificate : certificates) {
            // A fatal failure leaves prepareToken only, not the test; that is why the callers wrap
            // the call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_FALSE(certFixtureDir().isEmpty());
            runTool(QStringLiteral("pkcs11-tool"),
                    {QStringLiteral("--module"), QStringLiteral(DV_PKCS11_LIBRARY), QStringLiteral("--slot"),
                     QString::number(m_slot), QStringLiteral("--login"), QStringLiteral("--pin"),
                     QStringLiteral("12345678"), QStringLiteral("--write-object"),
                     certFixture(certificate), QStringLiteral("--type"), QStringLiteral("cert"),
                     QStringLiteral("--id"), QStringLiteral("0%1").arg(id++)});
        }
        // Comes last, so that the program meets the token with its certificates already on it.
        setUpWithTheOnlyToken();
    }
    // Left empty so that the base set-up does not run before the test has chosen what is on the
    // token; prepareToken does that work instead.
    void SetUp() override {}
    void TearDown() override
    {
        SettingsScreensTest::TearDown();
        // The PKCS#11 library is initialized for the whole process. It is finalized after the base
        // tear-down, so that the fixture is done with it, and the next test starts from an
        // uninitialized library.
        C_Finalize(nullptr);
    }

    // Fills the fields, presses next and answers the notices; the launcher
    // path typed without its ".desktop".
    QString fillAndGo(const QString& screen)
    {
        // Address and path are both filled, so a refusal after this is about something else, such
        // as a profile not chosen.
        setProperty(QStringLiteral("remoteAddressField"), "text", QStringLiteral("10.20.30.40"));
        setProperty(QStringLiteral("remotePathField"), "text", m_dir.filePath(QStringLiteral("Remote")));
        picture(screen + QStringLiteral("_filled"));
        EXPECT_TRUE(m_driver->click(QStringLiteral("nextButton")));
        return takeNotification();
    }

    // Looks at one fixed path, so it serves the tests that typed "Remote" or "Remote.desktop" in
    // m_dir. The options are looked for as parts of the Exec line, in any order, which lets a test
    // give "--profile-host=" alone to check that the option is there whatever its value.
    void expectLauncher(const QStringList& options)
    {
        const QString path = m_dir.filePath(QStringLiteral("Remote.desktop"));
        ASSERT_TRUE(QFile::exists(path));
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {path});
        ASSERT_TRUE(validate.waitForFinished(30000));
        // The validator's complaints are printed with the failure, as its exit code alone does not
        // tell which key is wrong.
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().constData();
        const QString exec = launcherExecLine(path);
        for (const QString& option : options)
            EXPECT_TRUE(exec.contains(option)) << exec.toStdString() << " lacks " << option.toStdString();
    }

    // The PIN window, answered with the token's PIN.
    void givePin()
    {
        // The helper returns only when the window has come and gone again, so a later search for a
        // window cannot meet this one on its way out.
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenAuthWindow")) != nullptr; }));
        setProperty(QStringLiteral("tokenAuthPin"), "text", QStringLiteral("12345678"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("tokenAuthOk")));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenAuthWindow")) == nullptr; }));
    }

    // The error shown now, closed.
    QString takeError()
    {
        // Starts as true, so that the check fails unless the notification reports an error.
        bool success = true;
        const QString message = takeNotification(&success);
        EXPECT_FALSE(success) << message.toStdString();
        return message;
    }

    // Opens the token anew with its PIN and reads the password there, so the answer does not
    // depend on what the screen lists. The host must be given as it is stored, which for the
    // windows' "corp" is "CORP".
    QString profilePassword(const QString& user, const QString& host) const
    {
        Token token(QStringLiteral("12345678"), m_slot);
        return token.readPassword(token.findProfile(user, host));
    }

    // Counts the rows by their names, "profileRow0", "profileRow1" and so on, up to the first
    // number not found; an empty list gives 0. A list view makes items only for rows in or near
    // its visible part, so this fits the short lists of these tests, three rows at most. Callers
    // poll it with waitFor while a list is being read again.
    int rows(const char* prefix) const
    {
        int count = 0;
        while (m_driver->find(QStringLiteral("%1Row%2").arg(QLatin1String(prefix)).arg(count)) != nullptr)
            ++count;
        return count;
    }

    // The keys come to the wizard's window, as they do to the program a
    // person works in.
    void activate()
    {
        // Activation is only a request to the window system; keys sent before it is granted could
        // go astray, hence the wait.
        m_driver->window()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_driver->window()));
    }

    // Goes through the driver, to whatever holds the focus at that moment, so a test settles the
    // focus first.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { m_driver->key(key, modifiers); }

    // The named control holds the keys, with its frame drawn around it.
    void expectFocus(const QString& objectName)
    {
        // Polled, because the focus may come back a little after the window that held it has
        // closed.
        EXPECT_TRUE(waitFor([&] { return m_driver->focusShownOn(objectName); }))
            << "the focus is on " << m_driver->focusedName().toStdString() << ", not on " << objectName.toStdString();
    }

    // Tab (or Shift+Tab) until the named control holds the keys; the names
    // of the controls on the way, the last one included.
    QStringList tabUntil(const QString& last, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The list ends with the control looked for, so the entry at size() - 2 is the control
        // just before it. The test of the tables' neighbours relies on this.
        const QStringList stops = m_driver->tabUntil(last, modifiers);
        EXPECT_TRUE(m_driver->focusShownOn(last))
            << "Tab never reached " << last.toStdString() << ": " << stops.join(QStringLiteral(", ")).toStdString();
        return stops;
    }

    // The row the screen has chosen.
    int chosenRow(const QString& screen) const { return m_driver->property(screen, "selectedRow").toInt(); }

    // Temporary directories of the fixture: each test gets fresh ones, and they go with it.
    QTemporaryDir m_store;
    QTemporaryDir m_dir;
    // Decimal for pkcs11-tool, hexadecimal in the launcher's options; 0 until prepareToken has
    // made the slot.
    unsigned long m_slot = 0;
};

// One visit to the screen, in two halves: with an empty token the form is refused, and after a
// profile is put on the token the same form is accepted. The refusal must leave the screen in
// place, since the second half goes on from it.
TEST_F(RemoteAccessScreens, ByProfileRefusesNoProfileThenWritesTheProfilesLauncher)
{
    ASSERT_NO_FATAL_FAILURE(prepareToken({}));
    evaluate(QStringLiteral("gotoNext(remoteAccessSettingsScreen, 'remoteAccessSettingsScreen')"));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("remoteAccessSettingsScreen")));
    picture(QStringLiteral("remote_profile_empty"));
    expectNothingCut(QStringLiteral("remoteAccessSettingsScreenEmpty"));
    EXPECT_EQ(text(QStringLiteral("profilesFoundText")),
              shown("RemoteAccessSettingsScreen", "На электронном ключе не обнаружено профилей. \nСоздайте новый профиль"));
    EXPECT_EQ(fillAndGo(QStringLiteral("remote_profile")), shown("RemoteAccessSettingsScreen", "Не выбран профиль"));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("Remote.desktop"))));

    // Written to the token past the screen, which therefore has to be told to read its list again.
    ASSERT_TRUE(evaluate(QStringLiteral("ProfileController.createNotInitializedProfile('12345678', 'ivan petrov', "
                                        "'ws-remote', 'Secret-pass1', false, false)")).toBool());
    evaluate(QStringLiteral("stackView.currentItem.refresh()"));
    // The row must be there before the form is sent again, or the refusal for want of a profile
    // would be repeated.
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("profileRow0")) != nullptr; }));
    picture(QStringLiteral("remote_profile_listed"));
    expectNothingCut(QStringLiteral("remoteAccessSettingsScreen"));
    const QString notice = fillAndGo(QStringLiteral("remote_profile"));
    EXPECT_TRUE(notice.startsWith(shown("RemoteAccessSettingsScreen", "Ярлык для запуска удаленной сессии создан")))
        << notice.toStdString();
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("finishScreen")));
    picture(QStringLiteral("remote_profile_finish"));
    // The user name holds a blank, so the whole option has to stand in quotes in the Exec line;
    // the host needs none. The slot id is written in hexadecimal: slot 16 would read
    // "--slot-id=10".
    expectLauncher({QStringLiteral("--rdp-server=10.20.30.40"), QStringLiteral("--rdp-port=3389"),
                    QStringLiteral("\"--profile-user=ivan petrov\""), QStringLiteral("--profile-host=ws-remote"),
                    QStringLiteral("--slot-id=") + QString::number(m_slot, 16)});
    // The smart-card option belongs to the launcher made by certificate; here the profile gives
    // the user and the password.
    EXPECT_FALSE(launcherExecLine(m_dir.filePath(QStringLiteral("Remote.desktop"))).contains(QStringLiteral("smartcard")));
}

TEST_F(RemoteAccessScreens, ByCertificateTakesTheOnlyCertificateWithoutAClick)
{
    ASSERT_NO_FATAL_FAILURE(prepareToken({QStringLiteral("user.der")}));
    evaluate(QStringLiteral("gotoNext(remoteAccessSettingsScreenPKI, 'remoteAccessSettingsScreenPKI')"));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("remoteAccessSettingsScreenPKI")));
    // Waits for the row without clicking it: nothing in this test picks a certificate.
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("certRow0")) != nullptr; }));
    picture(QStringLiteral("remote_cert_listed"));
    expectNothingCut(QStringLiteral("remoteAccessSettingsScreenPKI"));
    // Clears the path the screen proposes, with the address filled, so the path is the only thing
    // the form can object to.
    setProperty(QStringLiteral("remotePathField"), "text", QString());
    setProperty(QStringLiteral("remoteAddressField"), "text", QStringLiteral("10.20.30.40"));
    EXPECT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    EXPECT_EQ(takeNotification(), shown("RemoteShortcutFields", "Путь до ярлыка не задан"));

    // -1 stands for no row, so the launcher made next has to rest on the token's only certificate
    // and not on a selection.
    evaluate(QStringLiteral("stackView.currentItem.selectRow(-1)"));
    const QString notice = fillAndGo(QStringLiteral("remote_cert"));
    EXPECT_TRUE(notice.startsWith(shown("RemoteAccessSettingsScreenPKI", "Ярлык для запуска удаленной сессии создан")))
        << notice.toStdString();
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("finishScreen")));
    picture(QStringLiteral("remote_cert_finish"));
    // "--profile-host=" is given without a value, as only its presence matters here; the user is
    // compared below with the one read from the certificate.
    expectLauncher({QStringLiteral("--rdp-server=10.20.30.40"), QStringLiteral("--slot-id=") + QString::number(m_slot, 16),
                    QStringLiteral("--smartcard-rdp"), QStringLiteral("--profile-host=")});
    const QString user = evaluate(QStringLiteral("CertController.getInfo('username')")).toString();
    // Checked first, because with an empty name the next check would be satisfied by the bare
    // option.
    EXPECT_FALSE(user.isEmpty());
    EXPECT_TRUE(launcherExecLine(m_dir.filePath(QStringLiteral("Remote.desktop"))).contains(QStringLiteral("--profile-user=") + user));
}

// Both screens refuse a path that names no file in a folder: an empty one
// (the field's default when no desktop folder is found), a bare name, which
// would land in the program's working directory, and a folder alone, which
// would give a nameless ".desktop" there. Nothing is written anywhere.
TEST_F(RemoteAccessScreens, BothScreensRefuseAPathWithoutFolderOrName)
{
    // With a certificate and a profile on the token, both screens have something to choose, and
    // the path is left as the only cause of a refusal.
    ASSERT_NO_FATAL_FAILURE(prepareToken({QStringLiteral("user.der")}));
    ASSERT_TRUE(evaluate(QStringLiteral("ProfileController.createNotInitializedProfile('12345678', 'ivan petrov', "
                                        "'ws-remote', 'Secret-pass1', false, false)")).toBool());
    const QDir workingDir = QDir::current();
    // Hidden entries are listed too, since a file named just ".desktop" is a hidden one and would
    // go unnoticed otherwise.
    const QStringList workingBefore = workingDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QString refused = shown("RemoteShortcutFields", "Путь до ярлыка не задан");
    // "Remote.desktop" shows that the extension does not make up for the folder not given, and the
    // last path that the extension alone is no name.
    const QString paths[] = {QString(), QStringLiteral("Remote"), QStringLiteral("Remote.desktop"), m_dir.path() + '/',
                             m_dir.path() + QStringLiteral("/.desktop")};
    for (const char* screen : {"remoteAccessSettingsScreen", "remoteAccessSettingsScreenPKI"}) {
        SCOPED_TRACE(screen);
        evaluate(QStringLiteral("gotoNext(%1, '%1')").arg(QLatin1String(screen)));
        ASSERT_TRUE(m_driver->waitForScreen(QLatin1String(screen)));
        // Either row will do, as the loop serves both screens. Without the wait the form could be
        // refused for having nothing to choose instead of for its path.
        ASSERT_TRUE(waitFor([&] {
            return m_driver->find(QStringLiteral("profileRow0")) != nullptr || m_driver->find(QStringLiteral("certRow0")) != nullptr;
        }));
        for (const QString& path : paths) {
            SCOPED_TRACE(path.toStdString());
            setProperty(QStringLiteral("remoteAddressField"), "text", QStringLiteral("10.20.30.40"));
            setProperty(QStringLiteral("remotePathField"), "text", path);
            ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
            // takeError also closes the notice, which clears the way for the click of the next
            // round.
            EXPECT_EQ(takeError(), refused);
            EXPECT_EQ(m_driver->currentScreen(), QLatin1String(screen));
        }
    }
    // Compared once, after all ten refusals: two screens with five paths each.
    EXPECT_EQ(workingDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), workingBefore);
    // The last two paths lie in this folder, so a launcher written in spite of the refusal would
    // turn up here.
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(RemoteAccessScreens, ByCertificateWarnsOfSeveralAndAsksBeforeOverwriting)
{
    // Two certificates on the token, so the form brings up the warning that the test with a single
    // one does not meet.
    ASSERT_NO_FATAL_FAILURE(prepareToken({QStringLiteral("root.der"), QStringLiteral("user.der")}));
    evaluate(QStringLiteral("gotoNext(remoteAccessSettingsScreenPKI, 'remoteAccessSettingsScreenPKI')"));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("remoteAccessSettingsScreenPKI")));
    // Row 1 is the second one, so its presence means that both certificates are listed.
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("certRow1")) != nullptr; }));
    // The order of the list is not taken for granted: if row 0 names the root, the user's
    // certificate is row 1, otherwise it is row 0.
    const int userRow = text(QStringLiteral("certSubject0")).contains(QStringLiteral("Root")) ? 1 : 0;
    const QString launcher = m_dir.filePath(QStringLiteral("Remote.desktop"));
    {
        // The block closes the file, and so writes its text out, before the screen gets to look at
        // it.
        QFile old(launcher);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    ASSERT_TRUE(m_driver->click(QStringLiteral("certRow%1").arg(userRow)));
    setProperty(QStringLiteral("remoteAddressField"), "text", QStringLiteral("10.20.30.40"));
    setProperty(QStringLiteral("remotePathField"), "text", launcher);
    // An existing launcher stays as it is until the overwrite is confirmed.
    for (const char* answer : {"confirmationNo", "confirmationYes"}) {
        // "No" has to come before "Yes": only while the old text is in place can the test show
        // that a refusal keeps it. The form stays filled after "No", so the second click sends the
        // same values.
        EXPECT_TRUE(m_driver->click(QStringLiteral("nextButton")));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) != nullptr; }));
        EXPECT_EQ(text(QStringLiteral("confirmationText")),
                  shown("RemoteAccessSettingsScreenPKI", "Такой ярлык уже существует. Хотите его переписать?"));
        picture(QStringLiteral("remote_cert_overwrite"));
        // Both rounds show the same question, so its layout is checked in one of them.
        if (QLatin1String(answer) == QLatin1String("confirmationNo"))
            expectNothingCut(QStringLiteral("remoteCertOverwrite"));
        ASSERT_TRUE(m_driver->click(QLatin1String(answer)));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) == nullptr; }));
        if (QLatin1String(answer) == QLatin1String("confirmationNo")) {
            // Read only after the window has closed, when the answer has been taken.
            EXPECT_EQ(fileBytes(launcher), QByteArray("old\n"));
        }
    }
    // The warning of several certificates, then the launcher's notice.
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("notificationText")),
              shown("RemoteAccessSettingsScreenPKI",
                    "На электронном ключе Orvane больше одного сертификата! Автоматическая аутентификация не будет выполнена"));
    picture(QStringLiteral("remote_cert_several"));
    expectNothingCut(QStringLiteral("remoteCertSeveral"));
    // The launcher's notice comes in a window of the same name, so the next wait goes by the path
    // in its text and not by the window.
    ASSERT_TRUE(m_driver->click(QStringLiteral("notificationOk")));
    // The launcher's notice with its path.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("notificationText")).contains(launcher); }));
    expectNothingCut(QStringLiteral("remoteCertWritten"));
    EXPECT_TRUE(takeNotification().startsWith(shown("RemoteAccessSettingsScreenPKI", "Ярлык для запуска удаленной сессии создан")));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("finishScreen")));
    // The file must now pass the validator, which the old text could not.
    expectLauncher({QStringLiteral("--smartcard-rdp"), QStringLiteral("--rdp-server=10.20.30.40")});
}

// The profile list of a domain logon: a policy change given up in the
// domain administrator's window leaves the row showing the policy the user
// still has, not the one chosen and given up.
TEST_F(RemoteAccessScreens, DomainPolicyChangeCancelledAtTheAdministratorShowsThePolicyInForce)
{
    // No certificate is needed: the screen under test lists profiles only.
    ASSERT_NO_FATAL_FAILURE(prepareToken({}));
    GlobalVals::instance()->setIsNetwork(true);
    // The flag sits in an object shared by the whole process. The guard puts it back on each way
    // out, a failed assertion included, so that the next test does not start in network mode.
    const auto local = qScopeGuard([] { GlobalVals::instance()->setIsNetwork(false); });
    // The domain comes from the controller itself, so the profile counts as one of this domain;
    // the policy box is enabled only for such a profile, as is checked below.
    ASSERT_TRUE(evaluate(QStringLiteral("ProfileController.createNetworkProfile('12345678', 'domuser', "
                                        "ProfileController.getDomainNameWithoutLastPart(), 'Domain-pass1')"))
                    .toBool());
    ASSERT_NE(enterScreen(QStringLiteral("ChooseProfileScreen.qml"), QStringLiteral("chooseProfileScreen")), nullptr);
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("profileUser0")) == QLatin1String("domuser"); }));
    QQuickItem* box = m_driver->find(QStringLiteral("profilePolicy0"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled()) << "a profile of this domain";
    // Index and text are both kept: after the cancel the box has to show the old choice in each of
    // them.
    const int inForce = box->property("currentIndex").toInt();
    const QString shownInForce = box->property("currentText").toString();
    // Picks a policy other than the one in force, whichever that is: password only if PIN only is
    // set, PIN only in any other case.
    const int chosen = inForce == GlobalVals::PinOnlyPolicy ? GlobalVals::PasswordOnlyPolicy : GlobalVals::PinOnlyPolicy;

    // Setting the index from code does not send activated(), the signal a combo box sends when a
    // person picks an entry. The test therefore does both, in the order a real choice has.
    box->setProperty("currentIndex", chosen);
    ASSERT_TRUE(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, chosen)));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("domainAdminAuthWindow")) != nullptr; }));
    // Only the login is filled in; the window is cancelled, so no password is needed.
    setProperty(QStringLiteral("domainAdminLogin"), "text", QStringLiteral("Administrator"));
    picture(QStringLiteral("domain_policy_admin_window"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("domainAdminCancel")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("domainAdminAuthWindow")) == nullptr; }));
    // The box is looked up again by name instead of through the earlier pointer, which would not
    // do if the list had made its rows anew.
    EXPECT_TRUE(waitFor([&] {
        return m_driver->property(QStringLiteral("profilePolicy0"), "currentIndex").toInt() == inForce;
    })) << "the row still shows " << m_driver->property(QStringLiteral("profilePolicy0"), "currentText").toString().toStdString();
    EXPECT_EQ(m_driver->property(QStringLiteral("profilePolicy0"), "currentText").toString(), shownInForce);
    // Giving up is no error, so no notice may be left on the screen.
    EXPECT_EQ(m_driver->find(QStringLiteral("notificationWindow")), nullptr);
    picture(QStringLiteral("domain_policy_given_up"));
}

// The profile buttons as the administrator uses them: each asks for the PIN
// once, then opens its window; the list follows every change, and the
// token keeps what the windows wrote.
TEST_F(RemoteAccessScreens, ByProfileCreatesEditsAndRemovesProfiles)
{
    // Wider than half the list in the smallest window.
    const QString longUser = QStringLiteral("anna.konstantinovna.rozhdestvenskaya-vasilyeva");
    // The token starts without profiles, so the row counts below begin at 0.
    ASSERT_NO_FATAL_FAILURE(prepareToken({}));
    evaluate(QStringLiteral("gotoNext(remoteAccessSettingsScreen, 'remoteAccessSettingsScreen')"));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("remoteAccessSettingsScreen")));
    const char* context = "RemoteAccessSettingsScreen";
    // Nothing to edit or remove yet.
    for (const char* button : {"editProfileButton", "removeProfileButton"}) {
        ASSERT_TRUE(m_driver->click(QLatin1String(button)));
        // The notice is closed by the same call, so the second button can be clicked in the next
        // round.
        EXPECT_EQ(takeError(), shown(context, "Профиль не выбран")) << button;
    }

    // A cancelled PIN opens nothing; the PIN given opens the window.
    ASSERT_TRUE(m_driver->click(QStringLiteral("createProfileButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenAuthWindow")) != nullptr; }));
    ASSERT_TRUE(m_driver->click(QStringLiteral("tokenAuthCancel")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenAuthWindow")) == nullptr; }));
    // Checked only after the PIN window has gone, when a window opened in spite of the cancel
    // could show.
    EXPECT_EQ(m_driver->find(QStringLiteral("createNetworkProfileWindow")), nullptr);
    ASSERT_TRUE(m_driver->click(QStringLiteral("createProfileButton")));
    ASSERT_NO_FATAL_FAILURE(givePin());
    // Waits for a button inside the window, not the window itself, as the fields are filled right
    // after.
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("networkProfileCreate")) != nullptr; }));
    setProperty(QStringLiteral("networkProfileUserName"), "text", QStringLiteral("petr"));
    setProperty(QStringLiteral("networkProfileDomain"), "text", QStringLiteral("corp"));
    setProperty(QStringLiteral("networkProfilePassword"), "text", QStringLiteral("First-pass1"));
    picture(QStringLiteral("remote_profile_create"));
    expectNothingCut(QStringLiteral("createNetworkProfileWindow"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("networkProfileCreate")));
    EXPECT_EQ(takeNotification(), shown("CreateNetworkProfileWindow", "Профиль успешно создан"));
    // No refresh is asked for here: the screen has to read its list again by itself once the
    // notice is answered.
    ASSERT_TRUE(waitFor([&] { return rows("profile") == 1; }));
    EXPECT_EQ(text(QStringLiteral("profilesFoundText")), shown(context, "Обнаружены следующие профили:"));
    // The domain was typed as "corp" and is kept in capitals, so the token is asked for "CORP".
    EXPECT_EQ(profilePassword(QStringLiteral("petr"), QStringLiteral("CORP")), QStringLiteral("First-pass1"));

    // The PIN is held now: the next windows open at once.
    ASSERT_TRUE(m_driver->click(QStringLiteral("createProfileButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("networkProfileCreate")) != nullptr; }));
    // Looked for once the next window is open, when the request for a PIN would already have come
    // before it.
    EXPECT_EQ(m_driver->find(QStringLiteral("tokenAuthWindow")), nullptr);
    setProperty(QStringLiteral("networkProfileUserName"), "text", longUser);
    setProperty(QStringLiteral("networkProfileDomain"), "text", QStringLiteral("corp"));
    setProperty(QStringLiteral("networkProfilePassword"), "text", QStringLiteral("Anna-pass1"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("networkProfileCreate")));
    EXPECT_EQ(takeNotification(), shown("CreateNetworkProfileWindow", "Профиль успешно создан"));
    ASSERT_TRUE(waitFor([&] { return rows("profile") == 2; }));
    // Repeats the layout check with the long name in the list, where a column too narrow would cut
    // it.
    expectNothingCut(QStringLiteral("remoteAccessSettingsScreenLongUser"));

    // The clicked row is the one edited, then the one removed.
    const int petrRow = m_driver->property(QStringLiteral("profileRow0"), "cells").toStringList().value(0)
                                == QLatin1String("petr") ? 0 : 1;
    // The order of the two profiles is not assumed: the first cell of a row is the user, and
    // petrRow is 0 if row 0 names petr, otherwise 1. This holds only while there are exactly two
    // rows.
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileRow%1").arg(petrRow)));
    ASSERT_TRUE(m_driver->click(QStringLiteral("editProfileButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("editNetworkProfileSave")) != nullptr; }));
    // The window has to start from the clicked row; the domain shows the form stored on the token.
    EXPECT_EQ(text(QStringLiteral("editNetworkProfileUserName")), QStringLiteral("petr"));
    EXPECT_EQ(text(QStringLiteral("editNetworkProfileDomain")), QStringLiteral("CORP"));
    setProperty(QStringLiteral("editNetworkProfilePassword"), "text", QStringLiteral("Second-pass2"));
    picture(QStringLiteral("remote_profile_edit"));
    expectNothingCut(QStringLiteral("editNetworkProfileWindow"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("editNetworkProfileSave")));
    EXPECT_EQ(takeNotification(), shown("EditNetworkProfileWindow", "Профиль успешно отредактирован"));
    EXPECT_EQ(profilePassword(QStringLiteral("petr"), QStringLiteral("CORP")), QStringLiteral("Second-pass2"));
    // The other profile must keep its password, which shows that the edit went to the clicked row
    // alone.
    EXPECT_EQ(profilePassword(longUser, QStringLiteral("CORP")), QStringLiteral("Anna-pass1"));

    // The row number found before the edit is used again. Should the order have changed, the
    // question below would name the other user and the test would fail there.
    ASSERT_TRUE(waitFor([&] { return rows("profile") == 2; }));
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileRow%1").arg(petrRow)));
    ASSERT_TRUE(m_driver->click(QStringLiteral("removeProfileButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("profileRemove")) != nullptr; }));
    EXPECT_TRUE(text(QStringLiteral("deleteProfileText")).contains(QStringLiteral("petr")));
    picture(QStringLiteral("remote_profile_remove"));
    expectNothingCut(QStringLiteral("deleteProfileWindow"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("profileRemove")));
    EXPECT_EQ(takeNotification(), shown("DeleteProfileWindow", "Профиль успешно удален"));
    ASSERT_TRUE(waitFor([&] { return rows("profile") == 1; }));
    // One row is left, and it must be the one that was not chosen.
    EXPECT_EQ(m_driver->property(QStringLiteral("profileRow0"), "cells").toStringList().value(0), longUser);

    // The remote token-removal window opens from here and keeps its choice.
    ASSERT_TRUE(m_driver->click(QStringLiteral("tokenEjectButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("ejectRemoteDoNothing")) != nullptr; }));
    ASSERT_TRUE(m_driver->click(QStringLiteral("ejectRemoteDoNothing")));
    ASSERT_TRUE(m_driver->click(QStringLiteral("ejectApply")));
    // The stored value is read only after the window has closed, when the choice has been applied;
    // 0 is the value kept for doing nothing.
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("ejectApply")) == nullptr; }));
    EXPECT_EQ(evaluate(QStringLiteral("ConfigurationController.getTokenEjectActionRemote()")).toInt(), 0);
}

// The certificate buttons: details of the selected certificate, its removal
// after the PIN, and the refusals once the token holds none.
TEST_F(RemoteAccessScreens, ByCertificateShowsAndRemovesTheCertificate)
{
    ASSERT_NO_FATAL_FAILURE(prepareToken({QStringLiteral("user.der")}));
    evaluate(QStringLiteral("gotoNext(remoteAccessSettingsScreenPKI, 'remoteAccessSettingsScreenPKI')"));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("remoteAccessSettingsScreenPKI")));
    // A single certificate needs no click to be the chosen one, so the details button can be used
    // at once.
    ASSERT_TRUE(waitFor([&] { return rows("cert") == 1; }));
    const char* context = "RemoteAccessSettingsScreenPKI";

    ASSERT_TRUE(m_driver->click(QStringLiteral("certInfoButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("certInfoWindow")) != nullptr; }));
    const QString owner = evaluate(QStringLiteral("CertController.getInfo('owner')")).toString();
    // Guards the comparison that follows, which two empty texts would pass as well.
    EXPECT_FALSE(owner.isEmpty());
    EXPECT_EQ(text(QStringLiteral("certInfo_owner")), owner);
    picture(QStringLiteral("remote_cert_info"));
    expectNothingCut(QStringLiteral("certInfoWindow"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("certInfoCancel")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("certInfoWindow")) == nullptr; }));

    ASSERT_TRUE(m_driver->click(QStringLiteral("removeCertButton")));
    // The first step here that asks for the PIN; the details were shown without it.
    ASSERT_NO_FATAL_FAILURE(givePin());
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("certRemove")) != nullptr; }));
    picture(QStringLiteral("remote_cert_remove"));
    expectNothingCut(QStringLiteral("deleteCertWindow"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("certRemove")));
    EXPECT_EQ(takeNotification(), shown("DeleteCertWindow", "Сертификат успешно удален"));
    ASSERT_TRUE(waitFor([&] { return rows("cert") == 0; }));
    EXPECT_EQ(text(QStringLiteral("certsFoundText")),
              shown(context, "На электронном ключе не обнаружено сертификатов. \nСоздайте новый сертификат"));
    {
        // Read from the token itself, with a Token that ends with the block, before the screen is
        // worked further.
        Token token(QStringLiteral("12345678"), m_slot);
        EXPECT_TRUE(token.listCertificates().isEmpty());
    }

    // With no certificate left, each of the three buttons has to refuse; the removal has a wording
    // of its own, the other two share one.
    ASSERT_TRUE(m_driver->click(QStringLiteral("certInfoButton")));
    EXPECT_EQ(takeError(), shown(context, "Не выбран сертификат!"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("removeCertButton")));
    EXPECT_EQ(takeError(), shown(context, "Сертификат не выбран"));
    // Address and path are good, so the refusal can only be about the certificate.
    setProperty(QStringLiteral("remoteAddressField"), "text", QStringLiteral("10.20.30.40"));
    setProperty(QStringLiteral("remotePathField"), "text", m_dir.filePath(QStringLiteral("Remote")));
    ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    EXPECT_EQ(takeError(), shown(context, "Не выбран сертификат!"));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("Remote.desktop"))));
}

// The save dialog the administrator meets: it starts in the desktop of the
// user who started the wizard, offers launchers only, and the name typed in
// it (blanks, Cyrillic letters, characters a URL escapes, no ".desktop")
// is where the launcher is written.
TEST_F(RemoteAccessScreens, SaveDialogChoosesWhereTheLauncherGoes)
{
    // A real account with a home and a desktop folder of its own, so the test needs the rights to
    // add a user.
    ASSERT_EQ(runShell(QStringLiteral("useradd -m dialoguser && install -d -o dialoguser /home/dialoguser/Desktop")), 0);
    // pkexec puts the id of the user who called it in this variable, so setting it plays a wizard
    // started that way. The id is read from the home folder's owner, because useradd picks the
    // number.
    qputenv("PKEXEC_UID", QByteArray::number(QFileInfo(QStringLiteral("/home/dialoguser")).ownerId()));
    ASSERT_NO_FATAL_FAILURE(prepareToken({}));
    ASSERT_TRUE(evaluate(QStringLiteral("ProfileController.createNetworkProfile('12345678', 'olga', 'CORP', "
                                        "'Olga-pass1')")).toBool());
    evaluate(QStringLiteral("gotoNext(remoteAccessSettingsScreen, 'remoteAccessSettingsScreen')"));
    // Unset as soon as the screen has been pushed, so that later tests do not inherit it; the path
    // proposed below must already come from it.
    qunsetenv("PKEXEC_UID");
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("remoteAccessSettingsScreen")));
    ASSERT_TRUE(waitFor([&] { return rows("profile") == 1; }));
    const QString desktop = QStringLiteral("/home/dialoguser/Desktop");
    // The name of the proposed launcher is translated, so it is taken from the same source text as
    // the screen's.
    EXPECT_EQ(text(QStringLiteral("remotePathField")),
              desktop + shown("RemoteShortcutFields", "/Удаленный доступ.desktop"));

    ASSERT_TRUE(m_driver->click(QStringLiteral("remoteBrowseButton")));
    // The dialog is a widget, not a QML item, so the driver's search by object name does not reach
    // it.
    QFileDialog* dialog = WizardDriver::shownFileDialog();
    ASSERT_NE(dialog, nullptr);
    // The canonical path resolves links and "..", so the folder is compared and not its spelling.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), desktop);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Shortcuts (*.desktop)")});
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    // This is the name of the edit line inside Qt's own file dialog. A dialog of the desktop has
    // no such child, and the assertion below would say so.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // Typed as a whole: the test's key clicks know Latin letters only.
    name->setText(QStringLiteral("Доступ #2 100%"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !dialog->isVisible(); }));
    // The suffix is added and everything else stays as typed. A path left in its URL form would
    // show "%20" for the blank, "%23" for "#" and "%25" for "%".
    const QString chosen = desktop + QStringLiteral("/Доступ #2 100%.desktop");
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("remotePathField")) == chosen; }))
        << text(QStringLiteral("remotePathField")).toStdString();

    setProperty(QStringLiteral("remoteAddressField"), "text", QStringLiteral("10.20.30.40"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    EXPECT_TRUE(takeNotification().endsWith(chosen));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("finishScreen")));
    EXPECT_TRUE(QFile::exists(chosen));
    // The launcher has to belong to the user whose desktop it lies on, not to the account the
    // wizard runs under.
    EXPECT_EQ(QFileInfo(chosen).owner(), QStringLiteral("dialoguser"));
}

// The remote-access choice on the logon-kind screen: with a client package
// missing, the administrator is told which and asked to install; yes runs
// the distribution's installer in a terminal for exactly those packages
// and reports it; either answer goes on to the logon-method screen.
TEST_F(RemoteAccessScreens, RemoteAccessChoiceOffersToInstallTheMissingClient)
{
    ASSERT_NO_FATAL_FAILURE(prepareToken({}));
    // A package database without the client's libraries, the distribution's
    // terminal and an installer that records what it was asked.
    const QString bin = m_dir.filePath(QStringLiteral("bin"));
    // Lies in the folder that the fixture removes, outside the directory put on the PATH.
    const QString record = m_dir.filePath(QStringLiteral("apt-get.args"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const auto script = [&](const QString& name, const QString& body) {
        QFile file(bin + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\n" + body).toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    // Answers the one query expected, "-l" with a package, and ends with 2 for anything else. The
    // two client libraries end with 1, as for unknown packages; any other name gets a line
    // beginning with "ii", dpkg's mark for an installed package.
    script(QStringLiteral("dpkg"), QStringLiteral("[ \"$1\" = -l ] || exit 2\n"
                                                  "case \"$2\" in libfreerdp2-2|freerdp2-x11) exit 1 ;; esac\n"
                                                  "echo \"ii  $2  1.0  amd64  package\"\n"));
    // Drops the "-e" and runs the rest in place of itself, so the installer's command is carried
    // out without a terminal window.
    script(QStringLiteral("fly-term"), QStringLiteral("[ \"$1\" = -e ] && shift\nexec \"$@\"\n"));
    // Appends, so that a second run would leave a second line and the exact comparison below would
    // fail.
    script(QStringLiteral("apt-get"), QStringLiteral("echo \"$*\" >> '%1'\n").arg(record));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);

    const char* context = "ChooseAuthScreen";
    // The packages stand one to a line between the heading and the question, in the order expected
    // of the installer's command as well.
    const QString missing = shown(context, "Для корректной настройки удаленного доступа необходимо установить следующие пакеты:\n")
                            + QStringLiteral("libfreerdp2-2\nfreerdp2-x11\n") + shown(context, "\nУстановить пакеты сейчас?");
    // "No" goes first, while the record does not exist yet; after "Yes" its absence could no
    // longer be shown.
    for (const char* answer : {"notificationNo", "notificationYes"}) {
        evaluate(QStringLiteral("gotoNext(chooseAuthScreen, 'chooseAuthScreen')"));
        ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("chooseAuthScreen")));
        ASSERT_TRUE(m_driver->click(QStringLiteral("authRemote")));
        ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationYes")) != nullptr; })) << answer;
        EXPECT_EQ(text(QStringLiteral("notificationText")), missing);
        // The next screen is already there while the question is still open over it: the step does
        // not wait for the answer.
        EXPECT_TRUE(m_driver->waitForScreen(QStringLiteral("choosePkiScreen")));
        EXPECT_TRUE(evaluate(QStringLiteral("Config.authIsRemoteControl")).toBool());
        picture(QStringLiteral("remote_choice_install_") + QLatin1String(answer));
        ASSERT_TRUE(m_driver->click(QLatin1String(answer)));
        if (QLatin1String(answer) == QLatin1String("notificationNo")) {
            // The window has to be gone before the record is looked for, so that the answer has
            // been taken.
            ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) == nullptr; }));
            EXPECT_FALSE(QFile::exists(record));
        }
    }
    // Only the second round, "Yes", leaves this report behind, so it is taken after the loop.
    EXPECT_EQ(takeNotification(), shown("NotificationWindow", "Пакеты:\n") + QStringLiteral("libfreerdp2-2\nfreerdp2-x11\n")
                                      + shown("NotificationWindow", "Успешно установлены!"));
    // One run for both packages, with -y so that the installer asks nothing in its turn.
    EXPECT_EQ(QString::fromUtf8(fileBytes(record)), QStringLiteral("install -y libfreerdp2-2 freerdp2-x11\n"));
    EXPECT_EQ(m_driver->currentScreen(), QStringLiteral("choosePkiScreen"));

    // Nothing missing: no question, straight on.
    script(QStringLiteral("dpkg"), QStringLiteral("echo \"ii  $2  1.0  amd64  package\"\n"));
    evaluate(QStringLiteral("gotoNext(chooseAuthScreen, 'chooseAuthScreen')"));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("chooseAuthScreen")));
    ASSERT_TRUE(m_driver->click(QStringLiteral("authRemote")));
    ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    EXPECT_TRUE(m_driver->waitForScreen(QStringLiteral("choosePkiScreen")));
    // In the rounds above the question stood over this very screen, so this is the place to look
    // for one.
    EXPECT_EQ(m_driver->find(QStringLiteral("notificationWindow")), nullptr);
    qputenv("PATH", path);
}

// Latin text typed key by key into the window's focused item.
void typeInto(QQuickWindow* window, const char* text)
{
    // One press and release for each character up to the closing null; an empty text types
    // nothing.
    for (const char* key = text; *key != '\0'; ++key)
        QTest::keyClick(window, *key);
}

// The keyboard on the profile screen: the port takes digits only, and Enter
// in the address field makes the launcher once a path is there.
TEST_F(RemoteAccessScreens, ByProfileEnterInTheAddressFieldMakesTheLauncher)
{
    // The profile is put on the token before the screen opens, so the first reading of the list
    // already finds it.
    ASSERT_NO_FATAL_FAILURE(prepareToken({}));
    ASSERT_TRUE(evaluate(QStringLiteral("ProfileController.createNetworkProfile('12345678', 'olga', 'CORP', "
                                        "'Olga-pass1')")).toBool());
    evaluate(QStringLiteral("gotoNext(remoteAccessSettingsScreen, 'remoteAccessSettingsScreen')"));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("remoteAccessSettingsScreen")));
    ASSERT_TRUE(waitFor([&] { return rows("profile") == 1; }));
    QQuickWindow* window = m_driver->window();

    // The click gives the field the focus, without which the keys would go elsewhere.
    ASSERT_TRUE(m_driver->click(QStringLiteral("remotePortField")));
    // Of the six characters the letter and the minus are dropped, which leaves 3, 3, 8 and 9.
    typeInto(window, "33a8-9");
    EXPECT_EQ(text(QStringLiteral("remotePortField")), QStringLiteral("3389"));
    // The 1 still fits and makes 33891; the 2 would make a sixth digit and is refused.
    typeInto(window, "12");
    EXPECT_EQ(text(QStringLiteral("remotePortField")), QStringLiteral("33891"));

    // No path yet: Enter in the address field does nothing.
    setProperty(QStringLiteral("remotePathField"), "text", QString());
    ASSERT_TRUE(m_driver->click(QStringLiteral("remoteAddressField")));
    typeInto(window, "10.20.30.40");
    QTest::keyClick(window, Qt::Key_Return);
    // The key is handled while it is delivered; whatever it may have posted
    // (a window opened later) is run here before looking.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // That a window stays away cannot be waited for, so it is looked for once the pending events
    // have run.
    EXPECT_EQ(m_driver->find(QStringLiteral("notificationWindow")), nullptr);
    EXPECT_EQ(m_driver->currentScreen(), QStringLiteral("remoteAccessSettingsScreen"));

    setProperty(QStringLiteral("remotePathField"), "text", m_dir.filePath(QStringLiteral("Remote")));
    ASSERT_TRUE(m_driver->click(QStringLiteral("remoteAddressField")));
    // The address is the one typed before; between the two presses of Enter only the path has
    // changed, so it is what decides.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(takeNotification().startsWith(shown("RemoteAccessSettingsScreen", "Ярлык для запуска удаленной сессии создан")));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("finishScreen")));
    // The port typed at the start has to reach the launcher as well.
    expectLauncher({QStringLiteral("--rdp-server=10.20.30.40"), QStringLiteral("--rdp-port=33891"),
                    QStringLiteral("--profile-user=olga")});
}

// A double click on a certificate chooses it and makes the launcher; the
// remote token-removal window opens from this screen too.
TEST_F(RemoteAccessScreens, ByCertificateDoubleClickMakesTheLauncher)
{
    ASSERT_NO_FATAL_FAILURE(prepareToken({QStringLiteral("user.der")}));
    evaluate(QStringLiteral("gotoNext(remoteAccessSettingsScreenPKI, 'remoteAccessSettingsScreenPKI')"));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("remoteAccessSettingsScreenPKI")));
    ASSERT_TRUE(waitFor([&] { return rows("cert") == 1; }));

    ASSERT_TRUE(m_driver->click(QStringLiteral("tokenEjectButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("ejectRemoteClose")) != nullptr; }));
    picture(QStringLiteral("remote_cert_eject"));
    // Cancelled, as the point is only that the window opens from here.
    ASSERT_TRUE(m_driver->click(QStringLiteral("ejectCancel")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("ejectCancel")) == nullptr; }));

    // Both fields have to be filled beforehand, since the double click goes straight on to the
    // launcher.
    setProperty(QStringLiteral("remoteAddressField"), "text", QStringLiteral("10.20.30.40"));
    setProperty(QStringLiteral("remotePathField"), "text", m_dir.filePath(QStringLiteral("Remote")));
    QQuickItem* row = m_driver->find(QStringLiteral("certRow0"));
    ASSERT_NE(row, nullptr);
    // The mouse event takes a position in the window, so the middle of the row is turned from the
    // row's own coordinates into the scene's.
    const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    QTest::mouseDClick(m_driver->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    EXPECT_TRUE(takeNotification().startsWith(shown("RemoteAccessSettingsScreenPKI", "Ярлык для запуска удаленной сессии создан")));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("finishScreen")));
    // The smart-card option shows that the launcher was made for a certificate.
    expectLauncher({QStringLiteral("--smartcard-rdp"), QStringLiteral("--rdp-server=10.20.30.40")});
}

// The profile table by keys, as a person without a mouse works it: Tab stops
// at the table after the profile buttons, Down chooses the second profile,
// and edit, removal and the launcher act on that one; the choice survives
// the refresh after a new profile. Each window closed by keys (the PIN
// window by Esc, "profile created" by OK, the removal actions by Enter)
// gives the keys back to the button that opened it.
TEST_F(RemoteAccessScreens, ByProfileKeysChooseTheProfileTheButtonsAndTheLauncherActOn)
{
    ASSERT_NO_FATAL_FAILURE(prepareToken({}));
    // Two profiles, so that Down has a second row to go to and each later step can show which of
    // them it acts on.
    for (const char* user : {"olga", "petr"}) {
        ASSERT_TRUE(evaluate(QStringLiteral("ProfileController.createNetworkProfile('12345678', '%1', 'CORP', "
                                            "'Pass-word1')").arg(QLatin1String(user))).toBool());
    }
    // The window is active before the screen opens, so that the field holding the focus on entry
    // can be checked.
    ASSERT_NO_FATAL_FAILURE(activate());
    const QString screen = QStringLiteral("remoteAccessSettingsScreen");
    evaluate(QStringLiteral("gotoNext(remoteAccessSettingsScreen, 'remoteAccessSettingsScreen')"));
    ASSERT_TRUE(m_driver->waitForScreen(screen));
    ASSERT_TRUE(waitFor([&] { return rows("profile") == 2; }));
    expectFocus(QStringLiteral("remoteAddressField"));
    // The stops end with the table itself, so the last but one is the control before it; value()
    // gives an empty text if there is no such entry.
    const QStringList stops = tabUntil(QStringLiteral("profileTable"));
    // The table holds the keys on its chosen row, right after the buttons.
    EXPECT_EQ(stops.value(stops.size() - 2), QStringLiteral("tokenEjectButton")) << stops.join(QStringLiteral(", ")).toStdString();
    // The first row is chosen on entry, so a single Down leads to row 1.
    ASSERT_EQ(chosenRow(screen), 0);
    key(Qt::Key_Down);
    ASSERT_EQ(chosenRow(screen), 1) << "Down chooses the second profile";
    // The names are read from the rows, because the order in which the token lists them is not
    // assumed.
    const QString second = m_driver->property(QStringLiteral("profileRow1"), "cells").toStringList().value(0);
    const QString first = m_driver->property(QStringLiteral("profileRow0"), "cells").toStringList().value(0);
    ASSERT_NE(second, first);
    picture(QStringLiteral("remote_profile_second_by_keys"));

    // ✎: the PIN window given up by Esc, then given; the edit is of the second.
    tabUntil(QStringLiteral("editProfileButton"), Qt::ShiftModifier);
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenAuthWindow")) != nullptr; }));
    // The focus must have reached the PIN field before the keys are sent, or Esc and the digits
    // would go to the button.
    expectFocus(QStringLiteral("tokenAuthPin"));
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenAuthWindow")) == nullptr; }));
    expectFocus(QStringLiteral("editProfileButton"));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenAuthWindow")) != nullptr; }));
    expectFocus(QStringLiteral("tokenAuthPin"));
    // Typed into whatever holds the focus, which has just been checked to be the PIN field.
    m_driver->type(QStringLiteral("12345678"));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("editNetworkProfileWindow")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("editNetworkProfileUserName")), second);
    // Leaves the profile as it is. The PIN stays held, so the removal below opens its question at
    // once.
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("editNetworkProfileWindow")) == nullptr; }));
    expectFocus(QStringLiteral("editProfileButton"));

    // −: the question names the second; Esc keeps it.
    tabUntil(QStringLiteral("removeProfileButton"));
    // Waiting for the question right after the key also shows that no PIN is asked for again.
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("deleteProfileWindow")) != nullptr; }));
    EXPECT_TRUE(text(QStringLiteral("deleteProfileText")).contains(second)) << text(QStringLiteral("deleteProfileText")).toStdString();
    // The second name alone is not enough: a question naming both would not tell which profile
    // goes.
    EXPECT_FALSE(text(QStringLiteral("deleteProfileText")).contains(first));
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("deleteProfileWindow")) == nullptr; }));
    expectFocus(QStringLiteral("removeProfileButton"));

    // ⏏ applied by Enter, its notice answered by Enter.
    tabUntil(QStringLiteral("tokenEjectButton"));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenEjectActionRemoteWindow")) != nullptr; }));
    // No action is picked first: Enter applies the one the window came with.
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenEjectActionRemoteWindow")) == nullptr; }));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) != nullptr; }));
    // The next Enter has to answer the notice, so the focus must be on its button by then.
    expectFocus(QStringLiteral("notificationOk"));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) == nullptr; }));
    expectFocus(QStringLiteral("tokenEjectButton"));

    // +: a profile listed before the chosen one; "profile created" by OK.
    tabUntil(QStringLiteral("createProfileButton"), Qt::ShiftModifier);
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("networkProfileCreate")) != nullptr; }));
    // A name that differs from both others; the new row can move the chosen profile to another
    // number.
    setProperty(QStringLiteral("networkProfileUserName"), "text", QStringLiteral("anna"));
    setProperty(QStringLiteral("networkProfileDomain"), "text", QStringLiteral("corp"));
    setProperty(QStringLiteral("networkProfilePassword"), "text", QStringLiteral("Anna-pass1"));
    tabUntil(QStringLiteral("networkProfileCreate"));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("notificationText")), shown("CreateNetworkProfileWindow", "Профиль успешно создан"));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) == nullptr; }));
    // The focus is checked before the rows are counted; the refresh that follows must not cost the
    // table its choice.
    expectFocus(QStringLiteral("createProfileButton"));
    ASSERT_TRUE(waitFor([&] { return rows("profile") == 3; }));
    // The number may have changed with the new row, so the choice is judged by the user's name in
    // it.
    const int chosen = chosenRow(screen);
    EXPECT_EQ(m_driver->property(QStringLiteral("profileRow%1").arg(chosen), "cells").toStringList().value(0), second)
        << "the refresh kept the chosen profile";

    // "Далее" by keys makes the launcher for the chosen profile.
    setProperty(QStringLiteral("remoteAddressField"), "text", QStringLiteral("10.20.30.40"));
    setProperty(QStringLiteral("remotePathField"), "text", m_dir.filePath(QStringLiteral("Remote")));
    tabUntil(QStringLiteral("nextButton"));
    key(Qt::Key_Return);
    EXPECT_TRUE(takeNotification().startsWith(shown("RemoteAccessSettingsScreen", "Ярлык для запуска удаленной сессии создан")));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("finishScreen")));
    // The launcher must name the second profile's user, after an edit given up, a removal given up
    // and a refresh.
    expectLauncher({QStringLiteral("--profile-user=") + second, QStringLiteral("--rdp-server=10.20.30.40")});
}

// The certificate table by keys: Tab stops at it after the buttons, Down
// chooses the second certificate, which a refresh keeps, details show it,
// and "Далее" makes the launcher for its user.
TEST_F(RemoteAccessScreens, ByCertificateKeysChooseTheCertificateTheLauncherIsFor)
{
    // Two certificates give Down a row to go to, and they also bring up the warning answered near
    // the end.
    ASSERT_NO_FATAL_FAILURE(prepareToken({QStringLiteral("root.der"), QStringLiteral("user.der")}));
    ASSERT_NO_FATAL_FAILURE(activate());
    const QString screen = QStringLiteral("remoteAccessSettingsScreenPKI");
    evaluate(QStringLiteral("gotoNext(remoteAccessSettingsScreenPKI, 'remoteAccessSettingsScreenPKI')"));
    ASSERT_TRUE(m_driver->waitForScreen(screen));
    ASSERT_TRUE(waitFor([&] { return rows("cert") == 2; }));
    // Used three times below: as the text of row 1, as the owner in the details and as the user in
    // the launcher, so the three have to agree.
    const QString second = text(QStringLiteral("certSubject1"));
    ASSERT_NE(second, text(QStringLiteral("certSubject0")));
    expectFocus(QStringLiteral("remoteAddressField"));
    // The stops end with the table itself, so the last but one is the control that comes before
    // it.
    const QStringList stops = tabUntil(QStringLiteral("certTable"));
    // The table holds the keys on its chosen row, right after the buttons.
    EXPECT_EQ(stops.value(stops.size() - 2), QStringLiteral("tokenEjectButton")) << stops.join(QStringLiteral(", ")).toStdString();
    ASSERT_EQ(chosenRow(screen), 0);
    key(Qt::Key_Down);
    ASSERT_EQ(chosenRow(screen), 1) << "Down chooses the second certificate";
    picture(QStringLiteral("remote_cert_second_by_keys"));
    // As after an error shown here: the list read again keeps the choice.
    evaluate(QStringLiteral("stackView.currentItem.refresh()"));
    ASSERT_TRUE(waitFor([&] { return rows("cert") == 2; }));
    EXPECT_EQ(chosenRow(screen), 1) << "the refresh kept the chosen certificate";

    // Details of the chosen one; closed by Esc, the keys back on "i".
    tabUntil(QStringLiteral("certInfoButton"), Qt::ShiftModifier);
    // Opens the details without a PIN, like the click in the test of these buttons.
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("certInfoWindow")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("certInfo_owner")), second);
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("certInfoWindow")) == nullptr; }));
    expectFocus(QStringLiteral("certInfoButton"));
    // Opening and closing the details must not move the choice, which the launcher below depends
    // on.
    EXPECT_EQ(chosenRow(screen), 1);

    // Written as properties, so the focus stays where it is and the way by Tab to the next button
    // starts from there.
    setProperty(QStringLiteral("remoteAddressField"), "text", QStringLiteral("10.20.30.40"));
    setProperty(QStringLiteral("remotePathField"), "text", m_dir.filePath(QStringLiteral("Remote")));
    tabUntil(QStringLiteral("nextButton"));
    key(Qt::Key_Return);
    // The warning of several certificates, answered by Enter, then the
    // launcher's notice in the same window.
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("notificationText")),
              shown("RemoteAccessSettingsScreenPKI",
                    "На электронном ключе Orvane больше одного сертификата! Автоматическая аутентификация не будет выполнена"));
    key(Qt::Key_Return);
    // Both notices share one window, so the path in the text is what tells the second from the
    // first.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("notificationText")).contains(m_dir.filePath(QStringLiteral("Remote"))); }));
    EXPECT_TRUE(takeNotification().startsWith(shown("RemoteAccessSettingsScreenPKI", "Ярлык для запуска удаленной сессии создан")));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("finishScreen")));
    expectLauncher({QStringLiteral("--profile-user=") + second, QStringLiteral("--smartcard-rdp")});
}

// Views of rows that are no table a row is chosen in: they may stay plain
// list views. Each file with the reason.
const std::pair<const char*, const char*> kPlainLists[] = {
    {"components/CustomCheckedComboBox.qml", "a drop-down's check boxes, each a Tab stop of its own"},
    {"components/SelectableListView.qml", "the table component itself"},
    {"windows/KdcHostNamesWindow.qml", "a list of name fields, each a Tab stop of its own"},
};

// Every list or table view the program's QML declares: file (below qml/)
// and the view's type.
QStringList declaredViews()
{
    QStringList views;
    // The type must stand at the start of the text or after a character that is neither a letter,
    // digit, underscore nor dot. "ListView {" on an indented line matches, while
    // "SelectableListView {" does not, as a letter comes before it. Group 2 is the type alone.
    const QRegularExpression declaration(QStringLiteral("(^|[^\\w.])(ListView|TableView|GridView|PathView)\\s*\\{"));
    // Goes through the resources built into the program, so it judges the QML that is really run.
    QDirIterator files(QStringLiteral(":/qml"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        // Each hit becomes a line such as "windows/KdcHostNamesWindow.qml ListView". The caller
        // cuts it at the first blank, so the file names must hold none.
        const QString path = files.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        auto found = declaration.globalMatch(QString::fromUtf8(file.readAll()));
        while (found.hasNext())
            views << path.mid(QStringLiteral(":/qml/").size()) + QLatin1Char(' ') + found.next().captured(2);
    }
    return views;
}

// An item counts as inside itself, so a table that holds the focus is inside the table too; a null
// item is inside nothing.
bool inside(const QQuickItem* item, const QQuickItem* ancestor)
{
    for (; item != nullptr; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

// Goes depth first through the visual children and skips a hidden item with all below it, so views
// of pages not shown are not counted. The type is asked for by name, as Qt keeps the class out of
// its public headers; components built on a list view are found as well.
void collectListViews(QQuickItem* item, QList<QQuickItem*>& views)
{
    if (!item->isVisible())
        return;
    if (item->inherits("QQuickListView"))
        views << item;
    for (QQuickItem* child : item->childItems())
        collectListViews(child, views);
}

// Every table of the wizard is the one table component, so that each takes
// the keys alike: the program's QML declares no plain list view but the few
// lists of their own controls, every list view of the screens with tables
// is the component, and each of those tables is a Tab stop from the control
// before it (Tab) and from the control after it (Shift+Tab, through the
// chosen row's controls, if any).
TEST_F(RemoteAccessScreens, EveryTableIsTheOneTableComponentReachedByTabFromBothSides)
{
    QStringList allowed;
    for (const auto& list : kPlainLists)
        allowed << QLatin1String(list.first);
    QStringList plain;
    for (const QString& view : declaredViews()) {
        // The permission goes by file: the part before the first blank is compared with the list
        // above.
        if (!allowed.contains(view.section(QLatin1Char(' '), 0, 0)))
            plain << view;
    }
    EXPECT_TRUE(plain.isEmpty()) << "plain views, not the table component: " << plain.join(QStringLiteral(", ")).toStdString();

    // One certificate and one profile, so that the tables of both kinds have a row to show.
    ASSERT_NO_FATAL_FAILURE(prepareToken({QStringLiteral("user.der")}));
    ASSERT_TRUE(evaluate(QStringLiteral("ProfileController.createNetworkProfile('12345678', 'olga', 'CORP', "
                                        "'Olga-pass1')")).toBool());
    ASSERT_NO_FATAL_FAILURE(activate());
    struct ScreenTable
    {
        // The QML file to load, the name by which the screen is recognized and the name of its
        // table.
        const char* file;
        const char* screen;
        const char* table;
    };
    const ScreenTable tables[] = {
        {"ChooseTokenScreen.qml", "chooseTokenScreen", "tokenTable"},
        {"ChooseCertScreen.qml", "chooseCertScreen", "certTable"},
        {"BindCertScreen.qml", "bindCertScreen", "bindUserTable"},
        {"ChooseProfileScreen.qml", "chooseProfileScreen", "profileTable"},
        {"ChooseChangePolicyNoToken.qml", "chooseChangePolicyNoToken", "noTokenTable"},
        {"RemoteAccessSettingsScreen.qml", "remoteAccessSettingsScreen", "profileTable"},
        {"RemoteAccessSettingsScreenPKI.qml", "remoteAccessSettingsScreenPKI", "certTable"},
    };
    for (const ScreenTable& each : tables) {
        const QString screenName = QLatin1String(each.screen);
        const QString tableName = QLatin1String(each.table);
        SCOPED_TRACE(screenName.toStdString());
        QQuickItem* screen = enterScreen(QLatin1String(each.file), screenName);
        ASSERT_NE(screen, nullptr);
        QQuickItem* table = m_driver->find(tableName);
        ASSERT_NE(table, nullptr);
        // Two of the table names occur on two screens each, so finding the name is not enough: the
        // table must belong to the screen just entered.
        ASSERT_TRUE(inside(table, screen));
        QList<QQuickItem*> views;
        collectListViews(screen, views);
        // Without this the loop below would pass with nothing to look at.
        EXPECT_FALSE(views.isEmpty());
        for (const QQuickItem* view : views) {
            // The class of an item made from a QML component carries the component's name with a
            // generated ending, hence the comparison of the start only.
            EXPECT_TRUE(QString::fromLatin1(view->metaObject()->className()).startsWith(QLatin1String("SelectableListView")))
                << view->objectName().toStdString() << " is a " << view->metaObject()->className();
        }

        tabUntil(tableName);
        // From the table's own stop back to the control before it; the Tab that follows is then
        // the first of the two ways in.
        key(Qt::Key_Tab, Qt::ShiftModifier);
        QQuickItem* before = m_driver->focused();
        ASSERT_NE(before, nullptr);
        EXPECT_FALSE(inside(before, table)) << "Shift+Tab left the table for " << m_driver->focusedName().toStdString();
        key(Qt::Key_Tab);
        expectFocus(tableName);
        // On past the chosen row's controls to the control after the table.
        for (int i = 0; i < 10 && inside(m_driver->focused(), table); ++i)
            key(Qt::Key_Tab);
        // The loop above gives up after ten presses, so a table that holds on to the keys ends
        // here and not in an endless run.
        ASSERT_FALSE(inside(m_driver->focused(), table)) << "Tab never left " << tableName.toStdString();
        const QString after = m_driver->focusedName();
        // Collects the stops on the way back. With one control in the chosen row it would hold two
        // names, that control and then the table.
        QStringList back;
        for (int i = 0; i < 10 && !m_driver->focusShownOn(tableName); ++i) {
            key(Qt::Key_Tab, Qt::ShiftModifier);
            back << m_driver->focusedName();
            // Each stop has to lie inside the table until the table itself holds the keys; the
            // first one outside means that it was passed over.
            ASSERT_TRUE(inside(m_driver->focused(), table))
                << "Shift+Tab from " << after.toStdString() << " passed the table: " << back.join(QStringLiteral(", ")).toStdString();
        }
        // Catches the case where ten presses stayed among the row's controls without reaching the
        // table's own stop.
        EXPECT_TRUE(m_driver->focusShownOn(tableName)) << "from " << after.toStdString() << ": " << back.join(QStringLiteral(", ")).toStdString();
        picture(QStringLiteral("table_by_keys_") + screenName);
    }
}

} // namespace

