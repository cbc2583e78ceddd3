// The two remote-access screens on a stand-in token: by profile (a profile
// written on the token) and by certificate (the token's only certificate,
// chosen without a click). Each refuses what is missing, writes a launcher
// that desktop-file-validate accepts with the values of the profile or the
// certificate in its Exec line, and goes on to the finish screen.

#include "cert_fixtures.h"
#include "settings_screens_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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

QString execLine(const QString& path)
{
    for (const QString& line : QString::fromUtf8(fileBytes(path)).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    }
    return {};
}

class RemoteAccessScreens : public SettingsScreensTest
{
protected:
    // One token with these certificates of the fixtures on it.
    void prepareToken(const QStringList& certificates)
    {
        const QString store = m_store.filePath(QStringLiteral("store"));
        runTool(QStringLiteral(DV_QZEMU_CTL), {QStringLiteral("--store"), store, QStringLiteral("init")});
        const QString slot =
            runTool(QStringLiteral(DV_QZEMU_CTL), {QStringLiteral("--store"), store, QStringLiteral("add-reader")}).trimmed();
        runTool(QStringLiteral(DV_QZEMU_CTL), {QStringLiteral("--store"), store, QStringLiteral("add-token"),
                                               QStringLiteral("--slot-id"), slot});
        m_slot = slot.toULong(nullptr, 0);
        qputenv("QZPKCS11_EMULATOR_STORE", store.toLocal8Bit());
        int id = 1;
        for (const QString& certificate : certificates) {
            ASSERT_FALSE(certFixtureDir().isEmpty());
            runTool(QStringLiteral("pkcs11-tool"),
                    {QStringLiteral("--module"), QStringLiteral(DV_PKCS11_LIBRARY), QStringLiteral("--slot"),
                     QString::number(m_slot), QStringLiteral("--login"), QStringLiteral("--pin"),
                     QStringLiteral("12345678"), QStringLiteral("--write-object"),
                     certFixture(certificate), QStringLiteral("--type"), QStringLiteral("cert"),
                     QStringLiteral("--id"), QStringLiteral("0%1").arg(id++)});
        }
        CK_C_INITIALIZE_ARGS args = {};
        args.flags = CKF_OS_LOCKING_OK;
        ASSERT_EQ(C_Initialize(&args), CKR_OK);
        SettingsScreensTest::SetUp();
        ASSERT_EQ(evaluate(QStringLiteral("TokenTableController.updateTokenList()")).toInt(), 1);
        evaluate(QStringLiteral("TokenTableController.setCurrentIndex(0)"));
    }
    void SetUp() override {}
    void TearDown() override
    {
        SettingsScreensTest::TearDown();
        C_Finalize(nullptr);
    }

    // Fills the fields, presses next and answers the notices; the launcher
    // path typed without its ".desktop".
    QString fillAndGo(const QString& screen)
    {
        setProperty(QStringLiteral("remoteAddressField"), "text", QStringLiteral("10.20.30.40"));
        setProperty(QStringLiteral("remotePathField"), "text", m_dir.filePath(QStringLiteral("Remote")));
        picture(screen + QStringLiteral("_filled"));
        EXPECT_TRUE(m_driver->click(QStringLiteral("nextButton")));
        return takeNotification();
    }

    void expectLauncher(const QStringList& options)
    {
        const QString path = m_dir.filePath(QStringLiteral("Remote.desktop"));
        ASSERT_TRUE(QFile::exists(path));
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {path});
        ASSERT_TRUE(validate.waitForFinished(30000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().constData();
        const QString exec = execLine(path);
        for (const QString& option : options)
            EXPECT_TRUE(exec.contains(option)) << exec.toStdString() << " lacks " << option.toStdString();
    }

    QTemporaryDir m_store;
    QTemporaryDir m_dir;
    unsigned long m_slot = 0;
};

TEST_F(RemoteAccessScreens, ByProfileRefusesNoProfileThenWritesTheProfilesLauncher)
{
    ASSERT_NO_FATAL_FAILURE(prepareToken({}));
    evaluate(QStringLiteral("gotoNext(remoteAccessSettingsScreen, 'remoteAccessSettingsScreen')"));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("remoteAccessSettingsScreen")));
    picture(QStringLiteral("remote_profile_empty"));
    EXPECT_EQ(text(QStringLiteral("profilesFoundText")),
              shown("RemoteAccessSettingsScreen", "На электронном ключе не обнаружено профилей. \nСоздайте новый профиль"));
    EXPECT_EQ(fillAndGo(QStringLiteral("remote_profile")), shown("RemoteAccessSettingsScreen", "Не выбран профиль"));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("Remote.desktop"))));

    ASSERT_TRUE(evaluate(QStringLiteral("ProfileController.createNotInitializedProfile('12345678', 'ivan petrov', "
                                        "'ws-remote', 'Secret-pass1', false, false)")).toBool());
    evaluate(QStringLiteral("stackView.currentItem.refresh()"));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("profileRow0")) != nullptr; }));
    picture(QStringLiteral("remote_profile_listed"));
    const QString notice = fillAndGo(QStringLiteral("remote_profile"));
    EXPECT_TRUE(notice.startsWith(shown("RemoteAccessSettingsScreen", "Ярлык для запуска удаленной сессии создан")))
        << notice.toStdString();
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("finishScreen")));
    picture(QStringLiteral("remote_profile_finish"));
    expectLauncher({QStringLiteral("--rdp-server=10.20.30.40"), QStringLiteral("--rdp-port=3389"),
                    QStringLiteral("\"--profile-user=ivan petrov\""), QStringLiteral("--profile-host=ws-remote"),
                    QStringLiteral("--slot-id=") + QString::number(m_slot, 16)});
    EXPECT_FALSE(execLine(m_dir.filePath(QStringLiteral("Remote.desktop"))).contains(QStringLiteral("smartcard")));
}

TEST_F(RemoteAccessScreens, ByCertificateTakesTheOnlyCertificateWithoutAClick)
{
    ASSERT_NO_FATAL_FAILURE(prepareToken({QStringLiteral("user.der")}));
    evaluate(QStringLiteral("gotoNext(remoteAccessSettingsScreenPKI, 'remoteAccessSettingsScreenPKI')"));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("remoteAccessSettingsScreenPKI")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("certRow0")) != nullptr; }));
    picture(QStringLiteral("remote_cert_listed"));
    setProperty(QStringLiteral("remotePathField"), "text", QString());
    setProperty(QStringLiteral("remoteAddressField"), "text", QStringLiteral("10.20.30.40"));
    EXPECT_TRUE(m_driver->click(QStringLiteral("nextButton")));
    EXPECT_EQ(takeNotification(), shown("RemoteAccessSettingsScreenPKI", "Путь до ярлыка не задан"));

    evaluate(QStringLiteral("stackView.currentItem.selectRow(-1)"));
    const QString notice = fillAndGo(QStringLiteral("remote_cert"));
    EXPECT_TRUE(notice.startsWith(shown("RemoteAccessSettingsScreenPKI", "Ярлык для запуска удаленной сессии создан")))
        << notice.toStdString();
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("finishScreen")));
    picture(QStringLiteral("remote_cert_finish"));
    expectLauncher({QStringLiteral("--rdp-server=10.20.30.40"), QStringLiteral("--slot-id=") + QString::number(m_slot, 16),
                    QStringLiteral("--smartcard-rdp"), QStringLiteral("--profile-host=")});
    const QString user = evaluate(QStringLiteral("CertController.getInfo('username')")).toString();
    EXPECT_FALSE(user.isEmpty());
    EXPECT_TRUE(execLine(m_dir.filePath(QStringLiteral("Remote.desktop"))).contains(QStringLiteral("--profile-user=") + user));
}

TEST_F(RemoteAccessScreens, ByCertificateWarnsOfSeveralAndAsksBeforeOverwriting)
{
    ASSERT_NO_FATAL_FAILURE(prepareToken({QStringLiteral("root.der"), QStringLiteral("user.der")}));
    evaluate(QStringLiteral("gotoNext(remoteAccessSettingsScreenPKI, 'remoteAccessSettingsScreenPKI')"));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("remoteAccessSettingsScreenPKI")));
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("certRow1")) != nullptr; }));
    const int userRow = text(QStringLiteral("certSubject0")).contains(QStringLiteral("Root")) ? 1 : 0;
    const QString launcher = m_dir.filePath(QStringLiteral("Remote.desktop"));
    {
        QFile old(launcher);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    ASSERT_TRUE(m_driver->click(QStringLiteral("certRow%1").arg(userRow)));
    setProperty(QStringLiteral("remoteAddressField"), "text", QStringLiteral("10.20.30.40"));
    setProperty(QStringLiteral("remotePathField"), "text", launcher);
    // An existing launcher stays as it is until the overwrite is confirmed.
    for (const char* answer : {"confirmationNo", "confirmationYes"}) {
        EXPECT_TRUE(m_driver->click(QStringLiteral("nextButton")));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) != nullptr; }));
        EXPECT_EQ(text(QStringLiteral("confirmationText")),
                  shown("RemoteAccessSettingsScreenPKI", "Такой ярлык уже существует. Хотите его переписать?"));
        picture(QStringLiteral("remote_cert_overwrite"));
        ASSERT_TRUE(m_driver->click(QLatin1String(answer)));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("confirmationWindow")) == nullptr; }));
        if (QLatin1String(answer) == QLatin1String("confirmationNo")) {
            EXPECT_EQ(fileBytes(launcher), QByteArray("old\n"));
        }
    }
    // The warning of several certificates, then the launcher's notice.
    ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("notificationWindow")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("notificationText")),
              shown("RemoteAccessSettingsScreenPKI",
                    "На электронном ключе Orvane больше одного сертификата! Автоматическая аутентификация не будет выполнена"));
    picture(QStringLiteral("remote_cert_several"));
    ASSERT_TRUE(m_driver->click(QStringLiteral("notificationOk")));
    EXPECT_TRUE(takeNotification().startsWith(shown("RemoteAccessSettingsScreenPKI", "Ярлык для запуска удаленной сессии создан")));
    ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("finishScreen")));
    expectLauncher({QStringLiteral("--smartcard-rdp"), QStringLiteral("--rdp-server=10.20.30.40")});
}

} // namespace
