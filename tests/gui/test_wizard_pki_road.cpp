// The local PKI road through the wizard as an administrator walks it, on the
// program's own main.qml and objects, with a stand-in token of each key kind
// plugged in: welcome, agreement, logon kind, what to do, logon method
// "with PKI", token list, certificate list, the creation window (PIN, user;
// key pair and certificate made on the token), the certificate's details,
// the binding list and window (certificate and policy), finish, with a
// picture of every step. Afterwards a real PAM logon through the certificate
// module succeeds with the PIN and fails with a wrong one; the bound file is
// openssl's PEM of the token's certificate with the account's owner and
// modes, the cache holds its fingerprint, pkcs11-tool lists the key pair and
// the certificate under one id, and leaving two-factor logon gives back the
// PAM files byte for byte. Runs only inside the sandbox, under Xvfb.

#include "configuration_controller.h"
#include "controller_fixture.h"
#include "global_vals.h"
#include "net_fakes.h"
#include "sandbox_guard.h"
#include "token.h"
#include "wizard_driver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QProcess>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <sys/stat.h>

namespace {

// Names the PAM service that SetUp prepares and that the logon checks at the end of the test use;
// both must pass the same name, or the logon would not go through the prepared stack.
const QString kLogonService = QStringLiteral("dv-wizard-pki-road");

// Only the names of the pictures depend on this. The match is exact, so a locale such as ru_UA is
// filed under "en_".
bool startsInRussian()
{
    return QLocale::system().name() == QLatin1String("ru_RU");
}

// The translation is looked up at the moment of the call, so the expected text follows the
// language then in force. Context and source together are the key; translate() returns the source
// itself when no entry matches.
QString shown(const char* context, const char* source)
{
    return QCoreApplication::translate(context, source);
}

// Standard output of a program run with an argument list.
QByteArray outputOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // The arguments go to the program as a list, with no shell between, so paths need no quoting.
    process.start(program, arguments);
    // waitForFinished is false both when the program does not start and when it runs past a
    // minute. The check does not stop the caller, which then works on whatever output there is.
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// A file that is missing or cannot be read gives an empty array, so the comparison with the
// expected content fails instead of the read.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The word struct is needed in the return type because the function stat hides the type of the
// same name. lstat does not follow links, so a symbolic link at the path is reported as a link and
// not as its target.
struct stat statOf(const QString& path)
{
    struct stat info = {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

// One road per key kind of the stand-in token.
struct RoadCase {
    const char* model;
    const char* user;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it the struct would
// be shown as raw bytes, which here are pointer values.
void PrintTo(const RoadCase& c, std::ostream* os)
{
    *os << c.model;
}

// The helpers work on the one driver made in SetUp. An ASSERT inside a helper leaves only that
// helper, so a caller that must stop as well wraps the call in ASSERT_NO_FATAL_FAILURE or checks
// HasFailure() afterwards.
class PkiWizardRoad : public ControllerTest, public ::testing::WithParamInterface<RoadCase>
{
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() may already be
    // used here.
    PkiWizardRoad() : ControllerTest(QString::fromLatin1(GetParam().model)) {}

    void SetUp() override
    {
        // The skip returns before anything is set up, yet GoogleTest still calls TearDown;
        // m_driver is then null, and resetting it does nothing.
        if (osType() == GlobalVals::UnknownOS)
            GTEST_SKIP() << "no logon mode can be put in force on a system of unknown kind";
        ControllerTest::SetUp();
        prepareLogonStack(kLogonService);
        // Taken after the logon stack is prepared and before the wizard is loaded, so whatever the
        // preparation leaves there belongs to the state that must come back at the end.
        m_pamBefore = pamDirectory();
        // These values live in a shared instance that outlasts a single case. Both cases can run
        // in one process, so tokens and certificates of the first are cleared before the second
        // loads its window.
        GlobalVals::instance()->setTokens({});
        GlobalVals::instance()->setCurrentTokenIndex(-1);
        GlobalVals::instance()->setCertificates({});
        // Blanks are replaced for use in file names: "Orvane GOST 2.0" becomes "Orvane_GOST_2.0",
        // and under an English locale its pictures start with pki_road_en_Orvane_GOST_2.0.
        const QString model = QString::fromLatin1(GetParam().model).replace(QLatin1Char(' '), QLatin1Char('_'));
        m_driver = std::make_unique<WizardDriver>(QStringLiteral(DV_SCREENSHOT_DIR "/pki_road_") +
                                                  (startsInRussian() ? QStringLiteral("ru_") : QStringLiteral("en_")) +
                                                  model);
        ASSERT_TRUE(m_driver->load());
    }

    void TearDown() override
    {
        // The driver goes first, so that messages raised while the window is being taken down are
        // still counted by the check below.
        m_driver.reset();
        QStringList& warnings = QmlTestEnvironment::recordedMessages();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        // The list is held by reference, so this empties the shared record itself; otherwise the
        // messages of one case would fail the next one too.
        warnings.clear();
        ControllerTest::TearDown();
    }

    QString text(const QString& objectName) const { return m_driver->property(objectName, "text").toString(); }
    // Events are processed while waiting, so the window keeps working. When the minute runs out
    // the result is false and nothing is recorded, so the caller has to check it.
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 60000); }
    bool shows(const QString& objectName) const { return m_driver->find(objectName) != nullptr; }

    // Key presses carrying each character, sent to the focused field.
    void typeInto(const QString& objectName, const QString& typed)
    {
        QQuickItem* field = m_driver->find(objectName);
        ASSERT_NE(field, nullptr);
        // The key events below are sent to the window, which passes them to the item with active
        // focus; without this they would land in another field.
        field->forceActiveFocus();
        for (const QChar c : typed) {
            // The character travels as the event's text with an unknown key code, so Cyrillic
            // letters need no keyboard layout. Unlike setProperty, this goes through the field's
            // own handling of input.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QGuiApplication::sendEvent(m_driver->window(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QGuiApplication::sendEvent(m_driver->window(), &release);
        }
    }

    void setProperty(const QString& objectName, const char* name, const QVariant& value)
    {
        QQuickItem* item = m_driver->find(objectName);
        ASSERT_NE(item, nullptr) << objectName.toStdString();
        // Writes the value directly, past any filtering of typed keys. The name must be a declared
        // property of the item: QObject accepts an unknown name as a dynamic property, which
        // leaves the field as it was.
        item->setProperty(name, value);
    }

    void picture(const QString& name) { EXPECT_FALSE(m_driver->screenshot(name).isEmpty()) << name.toStdString(); }

    // Every text of the current screen readable whole in the smallest
    // window and in 1024x768; the window keeps the last size.
    void expectNothingCut()
    {
        const QStringList cut = m_driver->cutTextsInSmallWindows(QStringLiteral("whole_") + m_driver->currentScreen());
        EXPECT_TRUE(cut.isEmpty()) << m_driver->currentScreen().toStdString() << ":\n"
                                   << cut.join(QLatin1Char('\n')).toStdString();
    }

    // The click and the arrival are checked apart, and both messages name the screen on which the
    // wizard stands, so a Next that was refused shows where it stopped. The picture takes the name
    // of the new screen.
    void nextTo(const QString& screen)
    {
        ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton"))) << "next on " << m_driver->currentScreen().toStdString();
        ASSERT_TRUE(m_driver->waitForScreen(screen)) << "now on " << m_driver->currentScreen().toStdString();
        picture(screen);
    }

    // Tab (or Shift+Tab) until the named control holds the keys.
    void tabTo(const QString& objectName, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The controls passed on the way are kept only for the failure message; whether the goal
        // was reached is judged by the focus actually shown on it.
        const QStringList stops = m_driver->tabUntil(objectName, modifiers);
        ASSERT_TRUE(m_driver->focusShownOn(objectName)) << "Tab never reached " << objectName.toStdString() << ": "
                                                        << stops.join(QStringLiteral(", ")).toStdString();
    }

    // Reads selectedRow from the item named after the current screen, so the same helper serves
    // the certificate list and the binding list.
    int chosenRow() const { return m_driver->property(m_driver->currentScreen(), "selectedRow").toInt(); }

    // A notification with the text (empty: any text) of the kind; closed again.
    void acknowledge(const QString& expected, bool success)
    {
        ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("notificationWindow")); }));
        EXPECT_EQ(m_driver->property(QStringLiteral("notificationWindow"), "success").toBool(), success);
        if (!expected.isEmpty()) {
            EXPECT_EQ(text(QStringLiteral("notificationText")), expected);
        }
        ASSERT_TRUE(m_driver->click(QStringLiteral("notificationOk")));
        // The wait for the window to go matters when another notification follows: the next call
        // would otherwise find this one still open and check its text instead.
        ASSERT_TRUE(waitFor([&] { return !shows(QStringLiteral("notificationWindow")); }));
    }

    void walkToCertificateList()
    {
        picture(QStringLiteral("welcome"));
        nextTo(QStringLiteral("licenseScreen"));
        QQuickItem* view = m_driver->find(QStringLiteral("licenseView"));
        ASSERT_NE(view, nullptr);
        // The end of the text is at content height less view height: 2000 of content in a view of
        // 400 is scrolled to 1600. The acceptance control is then waited for, since it must be
        // enabled before the box is clicked.
        view->setProperty("contentY", view->property("contentHeight").toReal() - view->height());
        ASSERT_TRUE(waitFor([&] { return m_driver->property(QStringLiteral("licenseAccept"), "enabled").toBool(); }));
        ASSERT_TRUE(m_driver->click(QStringLiteral("licenseAcceptBox")));
        nextTo(QStringLiteral("chooseAuthScreen"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("authLocal")));
        nextTo(QStringLiteral("twoStepsSettingsScreen"));
        nextTo(QStringLiteral("choosePkiScreen"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("methodPki")));
        picture(QStringLiteral("choosePkiScreen_pki"));
        nextTo(QStringLiteral("chooseTokenScreen"));
        // The screen can be current before its list is filled. Next is pressed later with no row
        // clicked, so the road relies on a token being chosen already.
        ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("tokenRow_0")); }));
        expectNothingCut();
        nextTo(QStringLiteral("chooseCertScreen"));
    }

    // A second certificate made and removed again through the windows; the
    // PIN is held by now.
    void createAndRemoveASpareCertificate(const QString& user, const QString& kept)
    {
        ASSERT_TRUE(m_driver->click(QStringLiteral("createCertButton")));
        ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("createCertWindow")); }));
        // The spare certificate gets the same user as the kept one, so only the ids can tell the
        // two apart from here on.
        setProperty(QStringLiteral("certUserName"), "editText", user);
        ASSERT_TRUE(m_driver->click(QStringLiteral("certCreate")));
        acknowledge(shown("CreateCertWindow", "Сертификат успешно создан"), true);
        ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("certRow1")); }));
        ASSERT_NO_FATAL_FAILURE(chooseSecondCertificateByKeys());
        // The list is in id order: the spare one may come first.
        const int spareRow = text(QStringLiteral("certId0")) == kept ? 1 : 0;
        // The step by keys left row 1 chosen, and that may be the certificate to keep. If the kept
        // id is in row 0 the spare is row 1, otherwise it is row 0, so it is clicked explicitly.
        ASSERT_TRUE(m_driver->click(QStringLiteral("certRow%1").arg(spareRow)));
        const QString spare = text(QStringLiteral("certId%1").arg(spareRow));
        // Stops before the removal if the row turns out to hold the kept certificate, which the
        // rest of the road needs.
        ASSERT_NE(spare, kept);
        ASSERT_TRUE(m_driver->click(QStringLiteral("removeCertButton")));
        ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("deleteCertWindow")); }));
        picture(QStringLiteral("delete_cert_window"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("certRemove")));
        acknowledge(shown("DeleteCertWindow", "Сертификат успешно удален"), true);
        ASSERT_TRUE(waitFor([&] { return !shows(QStringLiteral("certRow1")); }));
        EXPECT_EQ(text(QStringLiteral("certId0")), kept);
        // The token is read again through an object of its own, so the removal is proved on the
        // token and not only in the list on the screen.
        Token token(m_slot);
        EXPECT_FALSE(token.listCertificates().contains(spare));
    }

    // By keys: Tab to the list, Down to the second certificate; its
    // details, opened by keys as well, are the second one's.
    void chooseSecondCertificateByKeys()
    {
        // The single Down below counts from the chosen row, so row 0 has to be chosen before the
        // keys start; from no choice at all it would not lead to row 1.
        ASSERT_TRUE(waitFor([&] { return chosenRow() == 0; }));
        const QString second = text(QStringLiteral("certId1"));
        ASSERT_NE(second, text(QStringLiteral("certId0")));
        ASSERT_NO_FATAL_FAILURE(tabTo(QStringLiteral("certTable")));
        m_driver->key(Qt::Key_Down);
        EXPECT_EQ(chosenRow(), 1) << "Down chooses the second certificate";
        picture(QStringLiteral("chooseCertScreen_second"));
        // Moving the focus from the table to the button must leave row 1 chosen; the id in the
        // details window shows whether it did.
        ASSERT_NO_FATAL_FAILURE(tabTo(QStringLiteral("certInfoButton"), Qt::ShiftModifier));
        m_driver->key(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("certInfoWindow")); }));
        EXPECT_EQ(text(QStringLiteral("certInfo_id")), second);
        ASSERT_TRUE(m_driver->click(QStringLiteral("certInfoCancel")));
        ASSERT_TRUE(waitFor([&] { return !shows(QStringLiteral("certInfoWindow")); }));
    }

    // By keys: Tab to the accounts, the arrows down to the row, Tab on to
    // the row's bind button (which keeps the row chosen), Enter.
    void openBindingByKeys(int row)
    {
        ASSERT_TRUE(waitFor([&] { return chosenRow() == 0; }));
        ASSERT_NO_FATAL_FAILURE(tabTo(QStringLiteral("bindUserTable")));
        // One press per row, counted from row 0 as awaited above: row 1 takes one Down, row 0
        // none.
        for (int i = 0; i < row; ++i)
            m_driver->key(Qt::Key_Down);
        EXPECT_EQ(chosenRow(), row) << "the arrows choose the account";
        ASSERT_NO_FATAL_FAILURE(tabTo(QStringLiteral("bindButton%1").arg(row)));
        EXPECT_EQ(chosenRow(), row) << "the row's button holds the keys";
        m_driver->key(Qt::Key_Return);
    }

    // The creation window at its size, 650x490: in both languages every
    // caption is whole and the fields end above the buttons, in the
    // smallest main window.
    void expectCreateCertWindowWhole()
    {
        QQuickItem* window = m_driver->find(QStringLiteral("createCertWindow"));
        ASSERT_NE(window, nullptr);
        // The translator is taken from the window's own QML context, so the language is switched
        // by the same object that the interface uses.
        QObject* translator = qmlContext(window)->contextProperty(QStringLiteral("Translator")).value<QObject*>();
        ASSERT_NE(translator, nullptr);
        QQuickWindow* main = m_driver->window();
        const QSize smallest = main->minimumSize();
        main->resize(smallest);
        // The content item takes over the new size separately from the window, so both are
        // awaited; measuring earlier could still see the old layout.
        ASSERT_TRUE(waitFor([&] { return main->size() == smallest && main->contentItem()->size() == smallest; }));
        QStringList titles;
        // Each pass ends with a language switch: pass 0 checks the starting language, pass 1 the
        // other one, and the second switch brings back the first. The title comparison after the
        // loop confirms that return.
        for (int language = 0; language < 2; ++language) {
            SCOPED_TRACE(language == 0 ? "as started" : "language switched");
            titles << m_driver->property(QStringLiteral("createCertWindow"), "title").toString();
            EXPECT_EQ(window->width(), 650);
            EXPECT_EQ(window->height(), 490);
            const QStringList cut = m_driver->cutTexts();
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
            QQuickItem* fields = m_driver->find(QStringLiteral("certFields"));
            QQuickItem* buttons = m_driver->find(QStringLiteral("certButtons"));
            ASSERT_NE(fields, nullptr);
            ASSERT_NE(buttons, nullptr);
            // Qt Quick places the children of layouts in the polish step, so after a language
            // switch their positions can be out of date until it has run.
            ASSERT_TRUE(QQuickTest::qWaitForItemPolished(fields));
            // The extent of the children is used because rows may reach beyond their container's
            // own height. Both rectangles are mapped into the creation window, so that their edges
            // can be compared.
            const QRectF fieldsRect = fields->mapRectToItem(window, fields->childrenRect());
            const QRectF buttonsRect = buttons->mapRectToItem(window, QRectF(0, 0, buttons->width(), buttons->height()));
            EXPECT_LE(fieldsRect.bottom(), buttonsRect.top()) << "the last row of fields runs under the buttons";
            EXPECT_LE(buttonsRect.bottom(), window->height());
            // Half a pixel is allowed for fractional widths: in a column 300 wide, a field ending
            // at 300.4 passes and one ending at 300.6 fails.
            for (QQuickItem* field : fields->childItems()) {
                EXPECT_LE(field->x() + field->width(), fields->width() + 0.5)
                    << field->objectName().toStdString() << " leaves its column";
            }
            picture(QStringLiteral("create_cert_window_whole_%1").arg(language));
            // The method is called by name through the meta-object, so the translator's type is
            // not needed here; the call returns false if there is no such invokable method.
            ASSERT_TRUE(QMetaObject::invokeMethod(translator, "changeLanguage"));
        }
        EXPECT_NE(titles.at(0), titles.at(1)) << "the language was switched";
        EXPECT_EQ(m_driver->property(QStringLiteral("createCertWindow"), "title").toString(), titles.at(0));
    }

    // The creation window: the PIN first, then the user; the new
    // certificate's container id.
    QString createCertificateInWindow(const QString& user)
    {
        // ASSERT macros need a function returning void, so this one, which returns the id, uses
        // EXPECT and runs on after a failure. The caller must check HasFailure() before it uses
        // the id.
        EXPECT_TRUE(m_driver->click(QStringLiteral("createCertButton")));
        EXPECT_TRUE(waitFor([&] { return shows(QStringLiteral("tokenAuthWindow")); }));
        setProperty(QStringLiteral("tokenAuthPin"), "text", kTokenPin);
        EXPECT_TRUE(m_driver->click(QStringLiteral("tokenAuthOk")));
        EXPECT_TRUE(waitFor([&] { return shows(QStringLiteral("createCertWindow")); }));
        expectCreateCertWindowWhole();
        // The id is read while the window is open, as the window is gone after a successful
        // creation. The certificate list, the token and pkcs11-tool are all checked against it
        // later.
        const QString id = text(QStringLiteral("certId"));
        EXPECT_EQ(id.size(), 2);
        EXPECT_EQ(text(QStringLiteral("certCountry")), QStringLiteral("RU"));
        // "Orvane GOST 2.0" contains "GOST" and must show the GOST algorithm; "Orvane Lumen" does
        // not and must show RSA 2048.
        EXPECT_EQ(text(QStringLiteral("certPubKey")),
                  QString::fromLatin1(GetParam().model).contains(QLatin1String("GOST"))
                      ? QStringLiteral("ГОСТ Р 34.11/34.10-2001 (OID 1.2.643.2.2.3)")
                      : QStringLiteral("RSA 2048"));

        // An empty user is refused before the token is asked.
        setProperty(QStringLiteral("certUserName"), "editText", QString());
        EXPECT_TRUE(m_driver->click(QStringLiteral("certCreate")));
        acknowledge(shown("CreateCertWindow", "Имя пользователя не может быть пустым"), false);

        setProperty(QStringLiteral("certUserName"), "editText", user);
        // Typed as a person types: Cyrillic letters are refused, Latin ones
        // and blanks go in.
        typeInto(QStringLiteral("certOrganization"), QStringLiteral("Дро"));
        // The field has to be empty here also for the next step: the Latin text is typed after
        // whatever is in it and is then compared whole.
        EXPECT_EQ(text(QStringLiteral("certOrganization")), QString());
        typeInto(QStringLiteral("certOrganization"), QStringLiteral("Drovak Road"));
        EXPECT_EQ(text(QStringLiteral("certOrganization")), QStringLiteral("Drovak Road"));
        // Nothing was typed into the owner field, so it must have taken over the user name set
        // above.
        EXPECT_EQ(text(QStringLiteral("certOwner")), user);
        picture(QStringLiteral("create_cert_window"));
        EXPECT_TRUE(m_driver->click(QStringLiteral("certCreate")));
        acknowledge(shown("CreateCertWindow", "Сертификат успешно создан"), true);
        EXPECT_FALSE(shows(QStringLiteral("createCertWindow")));
        return id;
    }

    // The row of the binding list that shows the account.
    int bindingRowOf(const QString& user)
    {
        int found = -1;
        // The rows are read from 0 up to the first missing one, and the whole pass is repeated
        // until the account turns up. The result of the wait is not needed: after a timeout found
        // is still -1, which the caller rejects.
        waitFor([&] {
            for (int row = 0; shows(QStringLiteral("bindUser%1").arg(row)); ++row) {
                if (text(QStringLiteral("bindUser%1").arg(row)) == user)
                    found = row;
            }
            return found >= 0;
        });
        return found;
    }

    void expectBoundFileIsTheTokensCertificate(const QString& user, const QString& id)
    {
        CertificateInfo onToken;
        {
            // The inner block ends the Token object as soon as the certificate has been copied,
            // before other programs are run.
            Token token(m_slot);
            // An id that is not on the token gives a default-constructed entry, which the check
            // for empty raw data below catches.
            onToken = token.listCertificates().value(id);
        }
        ASSERT_FALSE(onToken.raw.isEmpty());
        QTemporaryDir dir;
        const QString der = dir.filePath(QStringLiteral("token.der"));
        {
            // The block closes the file, and so flushes it, before openssl opens it by name.
            QFile file(der);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(onToken.raw);
        }
        const QString home = QStringLiteral("/home/") + user;
        const QString bound = home + QStringLiteral("/.eid/authorized_certificates");
        // The comparison is byte for byte, so the header lines, the line length and the final line
        // break must be those openssl writes, and nothing else may stand in the file.
        EXPECT_EQ(readAll(bound), outputOf(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-inform"),
                                                                     QStringLiteral("der"), QStringLiteral("-in"), der,
                                                                     QStringLiteral("-outform"), QStringLiteral("pem")}));
        // The home directory gives the expected owner and group, so files left to the process that
        // wrote them are noticed whenever it runs as somebody else.
        const struct stat account = statOf(home);
        const struct stat eid = statOf(home + QStringLiteral("/.eid"));
        const struct stat file = statOf(bound);
        // The mask drops the file type and keeps the permissions with the setuid, setgid and
        // sticky bits: a regular file's 0100644 becomes 0644.
        EXPECT_EQ(eid.st_mode & 07777, 0755u);
        EXPECT_EQ(file.st_mode & 07777, 0644u);
        EXPECT_TRUE(S_ISREG(file.st_mode));
        for (const struct stat& owned : {eid, file}) {
            EXPECT_EQ(owned.st_uid, account.st_uid);
            EXPECT_EQ(owned.st_gid, account.st_gid);
        }

        // openssl prints a label, "=" and 20 bytes as hex pairs joined by colons. The part after
        // "=" has 59 characters, and 40 remain without the 19 colons; the case of the letters is
        // kept and must match the cache.
        const QString fingerprint = QString::fromLatin1(
            outputOf(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-in"), bound,
                                                 QStringLiteral("-noout"), QStringLiteral("-fingerprint"),
                                                 QStringLiteral("-sha1")}))
                                        .trimmed()
                                        .section(QLatin1Char('='), 1)
                                        .remove(QLatin1Char(':'));
        // Without this an empty fingerprint would equal the empty value read for an account
        // missing from the cache.
        ASSERT_EQ(fingerprint.size(), 40);
        QSettings cache(authLocalCachePath(), QSettings::IniFormat);
        EXPECT_EQ(cache.value(user).toString(), fingerprint);
    }

    void expectPkcs11ToolListsOneIdentity(const QString& id)
    {
        // The login is needed because a token shows private objects, the private key among them,
        // only to a session that has logged in.
        const QString listing = QString::fromUtf8(outputOf(
            QStringLiteral("pkcs11-tool"), {QStringLiteral("--module"), QStringLiteral(DV_PKCS11_LIBRARY),
                                            QStringLiteral("--slot"), QString::number(m_slot), QStringLiteral("--login"),
                                            QStringLiteral("--pin"), kTokenPin, QStringLiteral("-O")}));
        // The tool prints ids as hex of their bytes, so the two characters of an id become four
        // digits: "01" would be listed as 3031. The blanks after "ID:" belong to the text searched
        // for.
        const QString idLine = QStringLiteral("ID:         ") + QString::fromLatin1(id.toUtf8().toHex());
        for (const char* kind : {"Private Key Object", "Public Key Object", "Certificate Object"}) {
            const int at = listing.indexOf(QLatin1String(kind));
            ASSERT_GE(at, 0) << kind << "\n" << listing.toStdString();
            // The search starts behind this heading so as not to find it again. The part up to the
            // next heading, or to the end for the last object, is this object's own, so an id
            // listed under another object does not count.
            const int next = listing.indexOf(QStringLiteral(" Object"), at + int(strlen(kind)));
            EXPECT_TRUE(listing.mid(at, next < 0 ? -1 : next - at).contains(idLine)) << kind << "\n" << listing.toStdString();
        }
        // Three objects in all also means that removing the spare certificate left no key of its
        // pair behind.
        EXPECT_EQ(listing.count(QStringLiteral(" Object;")), 3) << listing.toStdString();
    }

    // Made in SetUp once the shared values are cleared, and dropped in TearDown before the base
    // fixture takes down what the window works on.
    std::unique_ptr<WizardDriver> m_driver;
    QMap<QString, QByteArray> m_pamBefore;
};

// The order matters: the logons and the checks of the file, the cache and the token need the
// binding in force, so two-factor logon is left only after all of them.
TEST_P(PkiWizardRoad, FromWelcomeToACertificateLogonWithThePin)
{
    const QString user = QString::fromLatin1(GetParam().user);
    // An account listed before the road's own: the binding list does not
    // start on the road's account.
    addUser(user + QStringLiteral("n"), QStringLiteral("Before-Pki-Road-1"));
    addUser(user, QStringLiteral("Before-Pki-Road-1"));
    ASSERT_NO_FATAL_FAILURE(walkToCertificateList());
    // The whole source text, with the blank before its line break, is the translation key and has
    // to match the screen's source exactly.
    EXPECT_EQ(text(QStringLiteral("certsFoundText")),
              shown("ChooseCertScreen", "На электронном ключе не обнаружено сертификатов. \nСоздайте новый сертификат"));
    // A plain click and not nextTo, because with no certificate chosen the wizard must stay on
    // this screen and show a refusal.
    ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    acknowledge(shown("ChooseCertScreen", "Не выбран сертификат!"), false);

    const QString id = createCertificateInWindow(user);
    // HasFailure() also counts failed EXPECTs, which is what the creation helper records; a check
    // for fatal failures alone would let the road go on with a useless id.
    ASSERT_FALSE(HasFailure());
    // Subject and issuer are both the user, as the certificate made on the token is issued by its
    // own holder.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("certSubject0")) == user; }));
    EXPECT_EQ(text(QStringLiteral("certIssuer0")), user);
    EXPECT_EQ(text(QStringLiteral("certId0")), id);
    picture(QStringLiteral("chooseCertScreen_created"));
    expectNothingCut();
    // The removal-action window over the certificates: the screen behind
    // it is blurred once, in place.
    ASSERT_TRUE(m_driver->click(QStringLiteral("tokenEjectButton")));
    ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("tokenEjectActionWindow")); }));
    EXPECT_TRUE(m_driver->blurCoversItsSource(QStringLiteral("blurRightArea")));
    picture(QStringLiteral("removal_action_window_over_certificates"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("ejectCancel")));
    ASSERT_TRUE(waitFor([&] { return !shows(QStringLiteral("tokenEjectActionWindow")); }));
    ASSERT_NO_FATAL_FAILURE(createAndRemoveASpareCertificate(user, id));
    // The list has changed since the last choice, so the kept certificate, now the only row, is
    // chosen explicitly before its details and the binding.
    ASSERT_TRUE(m_driver->click(QStringLiteral("certRow0")));

    ASSERT_TRUE(m_driver->click(QStringLiteral("certInfoButton")));
    ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("certInfoWindow")); }));
    EXPECT_EQ(text(QStringLiteral("certInfo_id")), id);
    EXPECT_EQ(text(QStringLiteral("certInfo_owner")), user);
    EXPECT_EQ(text(QStringLiteral("certInfo_organization")), QStringLiteral("Drovak Road"));
    picture(QStringLiteral("cert_info_window"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("certInfoCancel")));
    ASSERT_TRUE(waitFor([&] { return !shows(QStringLiteral("certInfoWindow")); }));

    nextTo(QStringLiteral("bindCertScreen"));
    const int row = bindingRowOf(user);
    // This rejects -1, the account not found, and also 0: in the first row the arrow keys would
    // not be pressed at all and the choice by keys would go untested.
    ASSERT_GE(row, 1);
    const QString bindState = QStringLiteral("bindState%1").arg(row);
    EXPECT_EQ(text(bindState), shown("BindCertTableModel", "Не привязан"));
    ASSERT_NO_FATAL_FAILURE(openBindingByKeys(row));
    ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("bindCertWindow")); }));
    // The one unbound certificate is chosen at once.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("bindCertId0")) == id; }));
    EXPECT_FALSE(shows(QStringLiteral("bindCertRow1")));
    ASSERT_TRUE(m_driver->click(QStringLiteral("bindPolicyPin")));
    picture(QStringLiteral("bind_cert_window"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("bindCertApply")));
    ASSERT_TRUE(waitFor([&] { return !shows(QStringLiteral("bindCertWindow")); }));
    // The window closing and the row changing its state are awaited one after the other, since the
    // list may be refreshed only after the window has gone.
    ASSERT_TRUE(waitFor([&] { return text(bindState) == shown("BindCertTableModel", "Привязан"); }));
    EXPECT_EQ(m_driver->property(QStringLiteral("bindPolicy%1").arg(row), "currentText").toString(),
              shown("GlobalVals", "Только по PIN-коду"));
    EXPECT_FALSE(text(QStringLiteral("bindDate%1").arg(row)).isEmpty());
    picture(QStringLiteral("bindCertScreen_bound"));
    expectNothingCut();
    const QStringList groups = groupsOf(user);
    // The PIN-only policy shows in the account's groups: it must be in the PIN group and must not
    // be in the password group as well.
    EXPECT_TRUE(groups.contains(QStringLiteral("qz_local_pin")));
    EXPECT_FALSE(groups.contains(QStringLiteral("qz_local_pass")));

    nextTo(QStringLiteral("finishScreen"));
    expectNothingCut();

    EXPECT_TRUE(pamLogon(kLogonService, user, kTokenPin)) << "the token's PIN";
    EXPECT_FALSE(pamLogon(kLogonService, user, QStringLiteral("00000000"))) << "a wrong PIN";
    expectBoundFileIsTheTokensCertificate(user, id);
    expectPkcs11ToolListsOneIdentity(id);

    // This controller is made apart from the one behind the window. It comes last, since the
    // comparison after it expects the PAM files as they were before the wizard started.
    ConfigurationController configuration(nullptr, nullptr);
    ASSERT_TRUE(configuration.disable2FA());
    expectSameFiles(pamDirectory(), m_pamBefore);
}

// Each key kind has an account of its own, so the second case does not meet the home directory,
// the bound file or the cache entry of the first.
INSTANTIATE_TEST_SUITE_P(KeyKinds, PkiWizardRoad,
                         ::testing::Values(RoadCase{"Orvane Lumen", "pkiroadrsa"},
                                           RoadCase{"Orvane GOST 2.0", "pkiroadgost"}));

} // namespace
