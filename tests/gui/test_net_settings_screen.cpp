// The network settings screen with the token stand-in holding a root, an
// intermediate and a user certificate made by the real openssl: the token
// list, the file list with its refusal, the chain verification window's two
// verdicts, the missing-choice refusals and the KDC names window completing
// names before its OK.

#include "cert_fixtures.h"
#include "kdc_host_names_model.h"
#include "settings_screens_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWindow>

#include <functional>

#include <p11-kit/pkcs11.h>

namespace {

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << tool.readAllStandardError().constData();
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

class NetSettingsScreen : public SettingsScreensTest
{
protected:
    // One token with the three certificates; the library initialised on it
    // before the screen reads the tokens.
    void SetUp() override
    {
        ASSERT_FALSE(certFixtureDir().isEmpty());
        const QString store = m_store.filePath(QStringLiteral("store"));
        runTool(QStringLiteral(DV_QZEMU_CTL), {QStringLiteral("--store"), store, QStringLiteral("init")});
        const QString slot =
            runTool(QStringLiteral(DV_QZEMU_CTL), {QStringLiteral("--store"), store, QStringLiteral("add-reader")}).trimmed();
        m_slot = QString::number(slot.toULong(nullptr, 0));
        runTool(QStringLiteral(DV_QZEMU_CTL), {QStringLiteral("--store"), store, QStringLiteral("add-token"),
                                               QStringLiteral("--slot-id"), slot});
        qputenv("QZPKCS11_EMULATOR_STORE", store.toLocal8Bit());
        int id = 1;
        for (const char* name : {"root.der", "inter.der", "user.der"})
            writeCertificate(certFixture(QLatin1String(name)), id++);
        CK_C_INITIALIZE_ARGS args = {};
        args.flags = CKF_OS_LOCKING_OK;
        ASSERT_EQ(C_Initialize(&args), CKR_OK);
        SettingsScreensTest::SetUp();
        evaluate(QStringLiteral("ConfigurationController.setNetworkDomainType(false)"));
    }

    void TearDown() override
    {
        SettingsScreensTest::TearDown();
        C_Finalize(nullptr);
        qunsetenv("QZPKCS11_EMULATOR_STORE");
    }

    // A DER certificate file onto the token under the id.
    void writeCertificate(const QString& path, int id) const
    {
        runTool(QStringLiteral("pkcs11-tool"),
                {QStringLiteral("--module"), QStringLiteral(DV_PKCS11_LIBRARY), QStringLiteral("--slot"), m_slot,
                 QStringLiteral("--login"), QStringLiteral("--pin"), QStringLiteral("12345678"), QStringLiteral("--write-object"),
                 path, QStringLiteral("--type"), QStringLiteral("cert"), QStringLiteral("--id"), QStringLiteral("0%1").arg(id)});
    }

    QString tr(const char* source) const { return shown("NetSettingsScreen", source); }
    void check(const QString& list, int row, bool on)
    {
        evaluate(QStringLiteral("%1.setData(%1.index(%2, 0), %3, 10)").arg(list).arg(row).arg(on));
    }

    QTemporaryDir m_store;
    QString m_slot;
};

TEST_F(NetSettingsScreen, RootsFromTheTokenAndFilesAndTheChainVerdicts)
{
    QQuickItem* screen = enterScreen(QStringLiteral("NetSettingsScreen.qml"), QStringLiteral("netSettingsScreen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(evaluate(QStringLiteral("IssCertsListModel.rowCount()")).toInt(), 2);
    EXPECT_EQ(evaluate(QStringLiteral("UserCertsListModel.rowCount()")).toInt(), 1);
    EXPECT_NE(m_driver->find(QStringLiteral("serverField")), nullptr) << "FreeIPA offers the server source";
    picture(QStringLiteral("net_settings_screen"));
    expectNothingCut(QStringLiteral("netSettingsScreen"));

    ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    EXPECT_EQ(takeNotification(), tr("Выберите сертификат"));

    // The user certificate is issued by the intermediate: the root alone
    // does not verify it, root and intermediate do.
    check(QStringLiteral("IssCertsListModel"), 0, true);
    ASSERT_TRUE(m_driver->click(QStringLiteral("verifyChainButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("chainVerificationWindow")) != nullptr; }));
    picture(QStringLiteral("net_chain_verification_window"));
    expectNothingCut(QStringLiteral("chainVerificationWindow"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("chainVerificationOk")));
    bool success = true;
    EXPECT_EQ(takeNotification(&success), tr("Пользовательский сертификат не верифицирован"));
    EXPECT_FALSE(success);
    check(QStringLiteral("IssCertsListModel"), 1, true);
    ASSERT_TRUE(m_driver->click(QStringLiteral("verifyChainButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("chainVerificationWindow")) != nullptr; }));
    ASSERT_TRUE(m_driver->click(QStringLiteral("chainVerificationOk")));
    EXPECT_EQ(takeNotification(&success), tr("Пользовательский сертификат успешно верифицирован"));
    EXPECT_TRUE(success);

    // Files: the user certificate is refused by name, the CA file is added checked.
    evaluate(QStringLiteral("NetPkiController.addFiles([Qt.resolvedUrl('file://%1'), Qt.resolvedUrl('file://%2')])")
                 .arg(certFixture("root.pem"), certFixture("user.pem")));
    EXPECT_EQ(takeNotification(), shown("NetPkiController", "Следующие файлы не являются сертификатами центра сертификации:\n")
                                       + certFixture("user.pem"));
    EXPECT_EQ(evaluate(QStringLiteral("FilesListModel.checkedCount")).toInt(), 1);
    ASSERT_TRUE(m_driver->click(QStringLiteral("fileSourceRadio")));
    EXPECT_EQ(screen->property("source").toString(), "fileSourceRadio");
    picture(QStringLiteral("net_settings_files"));

    // Server source without a server.
    ASSERT_TRUE(m_driver->click(QStringLiteral("serverSourceRadio")));
    EXPECT_EQ(screen->property("source").toString(), "serverSourceRadio");
    ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    EXPECT_EQ(takeNotification(), tr("Укажите сервер FreeIPA"));
}

// Going to a source's list or field chooses the source, an empty list too.
TEST_F(NetSettingsScreen, GoingToASourcesListOrFieldChoosesTheSource)
{
    QQuickItem* screen = enterScreen(QStringLiteral("NetSettingsScreen.qml"), QStringLiteral("netSettingsScreen"));
    ASSERT_NE(screen, nullptr);
    const struct {
        const char* control;
        const char* source;
    } steps[] = {
        {"filesBoxField", "fileSourceRadio"},
        {"tokenCertsBoxField", "tokenSourceRadio"},
        {"serverField", "serverSourceRadio"},
        {"tokenCertsBoxField", "tokenSourceRadio"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.control);
        ASSERT_TRUE(m_driver->click(QLatin1String(step.control)));
        EXPECT_EQ(screen->property("source").toString(), QLatin1String(step.source));
    }
}

// The keys coming back to a source's list, where they were before, leave
// the source the user chose alone: after the preloader, a notice, and the
// program's window made active again (as after the file dialog or another
// program); the keys moving there from elsewhere on the screen choose it.
TEST_F(NetSettingsScreen, TheKeysComingBackToAListLeaveTheChosenSourceAlone)
{
    QQuickItem* screen = enterScreen(QStringLiteral("NetSettingsScreen.qml"), QStringLiteral("netSettingsScreen"));
    ASSERT_NE(screen, nullptr);
    QQuickWindow* const window = m_driver->window();
    window->requestActivate();
    ASSERT_TRUE(waitFor([&] { return window->isActive(); }));
    // The token's list holds the keys; the file source is then clicked.
    ASSERT_TRUE(m_driver->click(QStringLiteral("tokenCertsBoxField")));
    ASSERT_TRUE(m_driver->click(QStringLiteral("tokenCertsBoxField")));
    ASSERT_TRUE(waitFor([&] { return !m_driver->property(QStringLiteral("tokenCertsBox"), "popupVisible").toBool(); }));
    ASSERT_TRUE(m_driver->click(QStringLiteral("fileSourceRadio")));
    ASSERT_EQ(screen->property("source").toString(), "fileSourceRadio");
    ASSERT_EQ(m_driver->focusedName(), "tokenCertsBox");

    QWindow other;
    const struct {
        const char* name;
        std::function<void()> away;
        std::function<void()> back;
    } roads[] = {
        {"the preloader", [&] { evaluate(QStringLiteral("preloader.visible = true; blurAll.visible = true")); },
         [&] { evaluate(QStringLiteral("preloader.visible = false; blurAll.visible = false")); }},
        {"a notice", [&] { ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton"))); },
         [&] { EXPECT_EQ(takeNotification(), shown("NetSettingsScreen", "Выберите файл")); }},
        {"another window",
         [&] {
             other.setGeometry(0, 0, 100, 100);
             other.show();
             other.requestActivate();
             ASSERT_TRUE(waitFor([&] { return other.isActive() && m_driver->focused() == nullptr; }));
         },
         [&] {
             other.hide();
             window->requestActivate();
             ASSERT_TRUE(waitFor([&] { return window->isActive(); }));
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        road.away();
        road.back();
        EXPECT_TRUE(waitFor([&] { return m_driver->focusedName() == QStringLiteral("tokenCertsBox"); })) << m_driver->focusedName().toStdString();
        EXPECT_EQ(screen->property("source").toString(), "fileSourceRadio");
    }

    // The keys moved by Tab to the server's field, then by a click to the
    // token's list: the user went there, each chooses its source.
    const QStringList way = m_driver->tabUntil(QStringLiteral("serverField"));
    EXPECT_EQ(m_driver->focusedName(), "serverField") << way.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(screen->property("source").toString(), "serverSourceRadio");
    ASSERT_TRUE(m_driver->click(QStringLiteral("tokenCertsBoxField")));
    EXPECT_EQ(m_driver->focusedName(), "tokenCertsBox");
    EXPECT_EQ(screen->property("source").toString(), "tokenSourceRadio");
}

// The three sources are one radio group by keys as well: an arrow key moves
// the focus and the choice to the next or previous source and stops at
// either end.
TEST_F(NetSettingsScreen, ArrowKeysMoveTheSourceChoice)
{
    QQuickItem* screen = enterScreen(QStringLiteral("NetSettingsScreen.qml"), QStringLiteral("netSettingsScreen"));
    ASSERT_NE(screen, nullptr);
    QQuickItem* const first = m_driver->find(QStringLiteral("tokenSourceRadio"));
    ASSERT_NE(first, nullptr);
    first->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return m_driver->focusShownOn(QStringLiteral("tokenSourceRadio")); }));
    const struct {
        Qt::Key key;
        const char* source;
    } steps[] = {
        {Qt::Key_Down, "fileSourceRadio"},  {Qt::Key_Right, "serverSourceRadio"}, {Qt::Key_Down, "serverSourceRadio"},
        {Qt::Key_Up, "fileSourceRadio"},    {Qt::Key_Left, "tokenSourceRadio"},   {Qt::Key_Up, "tokenSourceRadio"},
        {Qt::Key_Right, "fileSourceRadio"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.source);
        m_driver->key(step.key);
        EXPECT_EQ(screen->property("source").toString().toStdString(), step.source);
        EXPECT_TRUE(m_driver->focusShownOn(QLatin1String(step.source))) << m_driver->focusedName().toStdString();
    }
}

// A certificate written to the token while the chain window is up shows
// after "Обновить", and the first certificate is chosen again.
TEST_F(NetSettingsScreen, TheChainWindowReadsTheTokensAgainOnUpdate)
{
    ASSERT_NE(enterScreen(QStringLiteral("NetSettingsScreen.qml"), QStringLiteral("netSettingsScreen")), nullptr);
    ASSERT_TRUE(m_driver->click(QStringLiteral("verifyChainButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("chainVerificationWindow")) != nullptr; }));
    EXPECT_EQ(m_driver->property(QStringLiteral("chainVerificationWindow"), "title").toString(),
              shown("ChainVerificationWindow", "Выберите пользовательский сертификат"));
    EXPECT_EQ(m_driver->property(QStringLiteral("userCertsBox"), "count").toInt(), 1);
    evaluate(QStringLiteral("chainVerificationWindow.currentIndex = -1"));

    const QString second = m_store.filePath(QStringLiteral("second-user.der"));
    runTool(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-in"), certFixture("upn_last.pem"),
                                        QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"), second});
    writeCertificate(second, 4);
    EXPECT_EQ(m_driver->property(QStringLiteral("userCertsBox"), "count").toInt(), 1) << "not read again by itself";
    ASSERT_TRUE(m_driver->click(QStringLiteral("chainVerificationUpdate")));
    EXPECT_TRUE(waitFor([&] { return m_driver->property(QStringLiteral("userCertsBox"), "count").toInt() == 2; }));
    EXPECT_EQ(m_driver->property(QStringLiteral("userCertsBox"), "currentIndex").toInt(), 0);
    EXPECT_TRUE(m_driver->property(QStringLiteral("chainVerificationUpdate"), "active").toBool()) << "usable again";
    EXPECT_EQ(evaluate(QStringLiteral("UserCertsListModel.rowCount()")).toInt(), 2);
    picture(QStringLiteral("net_chain_verification_updated"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("chainVerificationCancel")));
}

// A CA over plain http would become a logon trust anchor: the screen asks
// first, after the domain user's credentials, and "No" sets nothing up.
TEST_F(NetSettingsScreen, APlainHttpServerIsConfirmedBeforeAnythingIsSetUp)
{
    QQuickItem* screen = enterScreen(QStringLiteral("NetSettingsScreen.qml"), QStringLiteral("netSettingsScreen"));
    ASSERT_NE(screen, nullptr);
    QSignalSpy next(screen, SIGNAL(next()));
    ASSERT_TRUE(m_driver->click(QStringLiteral("serverSourceRadio")));
    setProperty(QStringLiteral("serverField"), "text", QStringLiteral("http://127.0.0.1:1"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("domainUserAuthWindow")) != nullptr; }));
    expectNothingCut(QStringLiteral("domainUserAuthWindow"));
    setProperty(QStringLiteral("domainUserName"), "text", QStringLiteral("alice"));
    setProperty(QStringLiteral("domainUserDomain"), "text", QStringLiteral("EXAMPLE.TEST"));
    setProperty(QStringLiteral("domainUserPassword"), "text", QStringLiteral("secret"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("domainUserOk")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("confirmationText")),
              tr("Сертификат будет загружен по незащищённому протоколу http и станет корневым для входа в систему. Продолжить?"));
    picture(QStringLiteral("net_plain_http_confirmation"));
    expectNothingCut(QStringLiteral("netPlainHttpConfirmation"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("confirmationNo")));
    EXPECT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) == nullptr; }));
    EXPECT_EQ(next.count(), 0);
}

// Counts the requests it gets and answers each with the same file.
class CountingServer : public QTcpServer
{
public:
    explicit CountingServer(const QByteArray& body)
    {
        connect(this, &QTcpServer::newConnection, this, [this, body] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, body] {
                socket->readAll();
                ++requests;
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                              + "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        });
        listen(QHostAddress::LocalHost, 0);
    }
    int requests = 0;
};

// The chain check fetches the roots as the set-up does, and asks the same
// question before it fetches them over plain http: "No" fetches nothing,
// "Yes" fetches and gives the verdict.
TEST_F(NetSettingsScreen, TheChainCheckAsksBeforeAPlainHttpFetch)
{
    QFile root(certFixture("root.pem"));
    ASSERT_TRUE(root.open(QIODevice::ReadOnly));
    CountingServer server(root.readAll());
    ASSERT_TRUE(server.isListening());
    ASSERT_NE(enterScreen(QStringLiteral("NetSettingsScreen.qml"), QStringLiteral("netSettingsScreen")), nullptr);
    ASSERT_TRUE(m_driver->click(QStringLiteral("serverSourceRadio")));
    setProperty(QStringLiteral("serverField"), "text", QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));

    for (const char* answer : {"confirmationNo", "confirmationYes"}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(m_driver->click(QStringLiteral("verifyChainButton")));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("chainVerificationWindow")) != nullptr; }));
        ASSERT_TRUE(m_driver->click(QStringLiteral("chainVerificationOk")));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) != nullptr; }));
        EXPECT_EQ(text(QStringLiteral("confirmationText")),
                  tr("Сертификат будет загружен по незащищённому протоколу http и станет корневым для входа в систему. Продолжить?"));
        EXPECT_EQ(server.requests, 0) << "nothing is fetched before the answer";
        ASSERT_TRUE(m_driver->click(QLatin1String(answer)));
        EXPECT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) == nullptr; }));
    }
    // The root alone does not verify the user certificate the intermediate issued.
    bool success = true;
    EXPECT_EQ(takeNotification(&success), tr("Пользовательский сертификат не верифицирован"));
    EXPECT_FALSE(success);
    EXPECT_EQ(server.requests, 1);
}

TEST_F(NetSettingsScreen, TheKdcWindowShowsCompletedNamesBeforeItsOk)
{
    QQuickItem* screen = enterScreen(QStringLiteral("NetSettingsScreen.qml"), QStringLiteral("netSettingsScreen"));
    ASSERT_NE(screen, nullptr);
    evaluate(QStringLiteral("kdcHostNamesWindow.reset(); kdcHostNamesWindow.visible = true; mainWindow.modalWindowCounter++"));
    QQuickItem* window = m_driver->find(QStringLiteral("kdcHostNamesWindow"));
    ASSERT_NE(window, nullptr);
    QSignalSpy ok(window, SIGNAL(ok()));
    EXPECT_FALSE(m_driver->property(QStringLiteral("windowTitle"), "truncated").toBool()) << "the whole title shows";
    const QString domain = evaluate(QStringLiteral("ConfigurationController.getLocalDomainName()")).toString().toLower();

    // Only blank rows: the list is empty.
    evaluate(QStringLiteral("for (let i = KdcHostNamesModel.rowCount() - 1; i >= 0; --i) KdcHostNamesModel.remove(i);"
                            "KdcHostNamesModel.addEmpty(); KdcHostNamesModel.setData(0, '   ')"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("kdcOk")));
    EXPECT_EQ(takeNotification(), shown("KdcHostNamesWindow", "Список KDC пуст"));

    evaluate(QStringLiteral("KdcHostNamesModel.addEmpty(); KdcHostNamesModel.setData(0, ' dc1 ');"
                            "KdcHostNamesModel.addEmpty(); KdcHostNamesModel.setData(1, 'DC1')"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("kdcOk")));
    EXPECT_EQ(takeNotification(), shown("KdcHostNamesWindow", "В некоторые имена было автоматически добавлено название домена. \nПроверьте корректность данных."));
    EXPECT_EQ(ok.count(), 0);
    EXPECT_EQ(evaluate(QStringLiteral("KdcHostNamesModel.names()")).toStringList(),
              QStringList {QStringLiteral("dc1.") + domain});
    picture(QStringLiteral("net_kdc_names_window"));
    expectNothingCut(QStringLiteral("kdcHostNamesWindow"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("kdcOk")));
    EXPECT_TRUE(waitFor([&] { return ok.count() == 1; }));
}

// The KDC names checked against the machine's domain with no regard to
// letter case: a name in this domain in other letters is kept as it is; a
// name in another domain, with the domain only at its start, or without a
// domain gets this domain added.
TEST_F(NetSettingsScreen, KdcNamesAreMatchedToTheDomainWhateverTheirCase)
{
    const QString domain = evaluate(QStringLiteral("ConfigurationController.getLocalDomainName()")).toString().toLower();
    ASSERT_FALSE(domain.isEmpty());
    const QString upper = domain.toUpper();
    const struct {
        const char* name;
        QStringList before;
        QStringList after;
        bool changed;
    } cases[] = {
        { "SameDomainInCapitals", { QStringLiteral("DC1.") + upper, QStringLiteral("dc2.") + domain }, {}, false },
        { "MixedCase", { QStringLiteral("Dc3.") + upper.left(1) + domain.mid(1) }, {}, false },
        { "OtherDomain", { QStringLiteral("dc4.other.test"), QStringLiteral("DC5.") + upper },
          { QStringLiteral("dc4.other.test.") + domain, QStringLiteral("DC5.") + upper }, true },
        { "DomainOnlyAsAPrefix", { upper + QStringLiteral(".dc6") }, { upper + QStringLiteral(".dc6.") + domain }, true },
        { "NoDomain", { QStringLiteral("DC7") }, { QStringLiteral("DC7.") + domain }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KdcHostNamesModel model(c.before);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        EXPECT_EQ(model.addMissingDomain(), c.changed);
        EXPECT_EQ(model.names(), c.changed ? c.after : c.before);
        EXPECT_EQ(changed.isEmpty(), !c.changed);
    }

    // The window's Ok takes a name typed in capitals as complete: no notice
    // about added domains, and the name goes on as typed.
    ASSERT_NE(enterScreen(QStringLiteral("NetSettingsScreen.qml"), QStringLiteral("netSettingsScreen")), nullptr);
    evaluate(QStringLiteral("kdcHostNamesWindow.reset(); kdcHostNamesWindow.visible = true; mainWindow.modalWindowCounter++"));
    QQuickItem* window = m_driver->find(QStringLiteral("kdcHostNamesWindow"));
    ASSERT_NE(window, nullptr);
    QSignalSpy ok(window, SIGNAL(ok()));
    const QString typed = QStringLiteral("DC9.") + upper;
    evaluate(QStringLiteral("for (let i = KdcHostNamesModel.rowCount() - 1; i >= 0; --i) KdcHostNamesModel.remove(i);"
                            "KdcHostNamesModel.addEmpty(); KdcHostNamesModel.setData(0, '%1')").arg(typed));
    ASSERT_TRUE(m_driver->click(QStringLiteral("kdcOk")));
    EXPECT_TRUE(waitFor([&] { return ok.count() == 1 || m_driver->find(QStringLiteral("notificationWindow")) != nullptr; }));
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(m_driver->find(QStringLiteral("notificationWindow")), nullptr);
    EXPECT_EQ(evaluate(QStringLiteral("KdcHostNamesModel.names()")).toStringList(), QStringList { typed });
}

} // namespace
