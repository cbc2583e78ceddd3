// Network logon with certificates through the wizard as an administrator
// walks it, on the program's own main.qml and objects, on a workstation
// joined to the real test domain, with a stand-in token that holds a CA made
// by the real openssl and a user's key pair with the certificate that CA
// issued for it. The network settings screen takes its roots from the token,
// from PEM, DER and PKCS#7 files chosen in the program's own file dialog,
// and from a FreeIPA-style server on the domain's link (over https, and over
// plain http after the administrator's confirmation); the KDC names window
// shows the domain's DNS and krb5.conf; the chain verification window gives
// both verdicts for the token's user certificate. "Далее" sets the logon up,
// which certutil, p11-kit, the written files and sssctl confirm; switching
// the logon off in the wizard gives every file back byte for byte. A file
// that is no CA is refused with its name and sets nothing up. A picture of
// every step goes to screenshots/netpki_road/. The program is a QApplication,
// so the screen's file dialog is Qt's widget dialog: the test finds it among
// the top-level widgets and types the folder and the file names into its
// name field, as a person would.

#include "configuration_controller.h"
#include "controller_fixture.h"
#include "global_vals.h"
#include "net_fakes.h"
#include "netinstaller.h"
#include "sandbox_guard.h"
#include "test_domain.h"
#include "wizard_driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QProcess>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <iostream>
#include <memory>

namespace {

const QString kUser = QStringLiteral("dvalice");
const QString kServerHost = QStringLiteral("dc1.example.test");
const QString kHttpsPort = QStringLiteral("8443");
const QString kHttpPort = QStringLiteral("8080");
const QString kScreenshots = QStringLiteral(DV_SCREENSHOT_DIR "/netpki_road");

QString shown(const char* context, const char* source)
{
    return QCoreApplication::translate(context, source);
}

// Standard output of a command line; a test failure with its output when it
// fails.
QByteArray sh(const QString& commandLine)
{
    QProcess process;
    process.start(QStringLiteral("bash"), { QStringLiteral("-c"), commandLine });
    const bool finished = process.waitForFinished(60000);
    const bool ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    EXPECT_TRUE(ok) << commandLine.toStdString() << ":\n" << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// The certificates of the road, made by the real openssl in the domain's
// state directory, which the domain controller's server reads too.
QString pkiDir()
{
    return qEnvironmentVariable("DV_DOMAIN_STATE") + QStringLiteral("/netpki");
}

// The domain controller's address on the domain's link.
QString dcAddress()
{
    const QString env = QString::fromUtf8(readFileBytes(qEnvironmentVariable("DV_DOMAIN_STATE") + QStringLiteral("/domain.env")));
    return QRegularExpression(QStringLiteral("^DV_DOMAIN_DC_IP=(\\S+)$"), QRegularExpression::MultilineOption).match(env).captured(1);
}

QString pkiFile(const QString& name)
{
    return pkiDir() + QLatin1Char('/') + name;
}

void makeCa(const QString& name, const QString& commonName)
{
    sh(QStringLiteral("cd '%1' && openssl req -x509 -newkey rsa:2048 -nodes -keyout %2.key -out %2.pem -days 2 -subj '/CN=%3' "
                      "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null")
           .arg(pkiDir(), name, commonName));
}

// A certificate for the subject's public key (PEM file), issued by the CA,
// with the extensions of the extension text.
void issue(const QString& ca, const QString& publicKey, const QString& subject, const QString& extensions, const QString& out)
{
    sh(QStringLiteral("cd '%1' && printf '%6' > %5.ext && openssl req -new -newkey rsa:2048 -nodes -keyout /dev/null -subj '%4' "
                      "-out %5.csr 2>/dev/null && openssl x509 -req -in %5.csr -CA %2.pem -CAkey %2.key -set_serial 0x$(openssl rand -hex 8) "
                      "-days 2 -force_pubkey %3 -extfile %5.ext -out %5.pem 2>/dev/null && openssl x509 -in %5.pem -outform DER -out %5.der")
           .arg(pkiDir(), ca, publicKey, subject, out, extensions));
}

// Roots: "net" (on the token, in a PEM file, published by the server),
// "other" (a DER file), "third" and "fourth" (one PKCS#7 bundle); an
// end-entity certificate of "other"; the server's TLS certificate.
void makePki()
{
    QDir(pkiDir()).removeRecursively();
    QDir().mkpath(pkiDir() + QStringLiteral("/www/ipa/config"));
    makeCa(QStringLiteral("net"), QStringLiteral("Drovak Net CA"));
    makeCa(QStringLiteral("other"), QStringLiteral("Drovak Other CA"));
    makeCa(QStringLiteral("third"), QStringLiteral("Drovak Third CA"));
    makeCa(QStringLiteral("fourth"), QStringLiteral("Drovak Fourth CA"));
    sh(QStringLiteral("cd '%1' && openssl x509 -in net.pem -outform DER -out net.der && openssl x509 -in other.pem -outform DER -out other-ca.cer"
                      " && openssl crl2pkcs7 -nocrl -certfile third.pem -certfile fourth.pem -outform DER -out bundle.p7b"
                      " && cp net.pem www/ipa/config/ca.crt"
                      " && openssl req -new -newkey rsa:2048 -nodes -keyout server.key -subj /CN=x -out /dev/null 2>/dev/null"
                      " && openssl pkey -in server.key -pubout -out server.pub")
           .arg(pkiDir()));
    issue(QStringLiteral("net"), QStringLiteral("server.pub"), QStringLiteral("/CN=") + kServerHost,
          QStringLiteral("subjectAltName=DNS:%1\\nextendedKeyUsage=serverAuth\\n").arg(kServerHost), QStringLiteral("server"));
    issue(QStringLiteral("other"), QStringLiteral("server.pub"), QStringLiteral("/CN=dvbob"),
          QStringLiteral("basicConstraints=CA:FALSE\\n"), QStringLiteral("dvbob"));
}

// The workstation trusts the server's TLS certificate as a FreeIPA client
// trusts its domain's CA.
void trustServerCa()
{
    sh(QStringLiteral("mkdir -p /etc/ssl/certs && cp '%1' /etc/ssl/certs/drovak-net-ca.pem && "
                      "ln -sf drovak-net-ca.pem /etc/ssl/certs/$(openssl x509 -hash -noout -in '%1').0")
           .arg(pkiFile(QStringLiteral("net.pem"))));
}

// The token library where this distribution keeps it, p11-kit's proxy and an
// NSS database, as the distribution's packages leave them.
void prepareSystem()
{
    EXPECT_EQ(osType(), GlobalVals::Ubuntu) << "the sandbox's distribution";
    sh(QStringLiteral("ln -sfn %1 %2 && { [ -e %3 ] || ln -s /usr/lib/x86_64-linux-gnu/p11-kit-proxy.so %3; }")
           .arg(QStringLiteral(DV_TOKEN_LIBRARY), GlobalVals::instance()->pkcs11LibraryPath(), GlobalVals::instance()->p11KitProxyPath()));
    sh(QStringLiteral("mkdir -p /etc/pki/nssdb && { [ -e /etc/pki/nssdb/cert9.db ] || certutil -N -d sql:/etc/pki/nssdb --empty-password; }"));
}

// The FreeIPA-style server in the domain controller's namespaces, ended by
// its process id.
class CaServer
{
public:
    bool start(const QString& port, bool tls)
    {
        const QString dcPid = QString::fromUtf8(readFileBytes(qEnvironmentVariable("DV_DOMAIN_STATE") + QStringLiteral("/dc.pid"))).trimmed();
        QStringList arguments { QStringLiteral("-t"), dcPid, QStringLiteral("-m"), QStringLiteral("-u"), QStringLiteral("-n"), QStringLiteral("--"),
                                QStringLiteral(DV_DOMAIN_DIR "/dv-ipa-ca-server"), pkiFile(QStringLiteral("www")), QStringLiteral("0.0.0.0"), port };
        if (tls)
            arguments << pkiFile(QStringLiteral("server.pem")) << pkiFile(QStringLiteral("server.key"));
        // nsenter without a PID namespace runs the server in its own process.
        m_process.start(QStringLiteral("nsenter"), arguments);
        if (!m_process.waitForStarted(60000))
            return false;
        return QTest::qWaitFor([&] { return m_process.readAllStandardOutput().contains("listening") || m_process.state() != QProcess::Running; },
                               120000)
            && m_process.state() == QProcess::Running;
    }
    ~CaServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};

// What network certificate logon may change: the PAM, SSSD, Kerberos and
// NSS switch files, the NSS database as certutil and modutil list it, p11-kit's
// module file and SSSD's CA file.
QMap<QString, QByteArray> systemState()
{
    QMap<QString, QByteArray> state = pamDirectory();
    for (const char* path : { NetInstaller::kSssdConfPath, NetInstaller::kKrb5ConfPath, NetInstaller::kP11KitModulePath,
                              NetInstaller::kSssdCaFilePath, "/etc/nsswitch.conf" })
        state.insert(QLatin1String(path), QFile::exists(QLatin1String(path)) ? readFileBytes(QLatin1String(path)) : QByteArray("<none>"));
    state.insert(QStringLiteral("certutil -L"), sh(QStringLiteral("certutil -d sql:/etc/pki/nssdb -L")));
    state.insert(QStringLiteral("modutil -list"), sh(QStringLiteral("modutil -dbdir sql:/etc/pki/nssdb -list")));
    return state;
}

// The subjects of the product's roots in the NSS database, read back from
// the database by certutil and openssl.
QStringList nssRootSubjects()
{
    QStringList subjects;
    const QString listing = QString::fromUtf8(sh(QStringLiteral("certutil -d sql:/etc/pki/nssdb -L")));
    const QRegularExpression ours(QStringLiteral("^(%1[^}]*\\})\\s+(\\S+)\\s*$").arg(QRegularExpression::escape(QLatin1String(NetInstaller::kNssNicknamePrefix))),
                                  QRegularExpression::MultilineOption);
    for (auto match = ours.globalMatch(listing); match.hasNext();) {
        const QRegularExpressionMatch line = match.next();
        EXPECT_EQ(line.captured(2).toUpper(), QStringLiteral("CT,C,C")) << "a trusted CA: " << line.captured(0).toStdString();
        subjects << QString::fromUtf8(sh(QStringLiteral("certutil -d sql:/etc/pki/nssdb -L -a -n '%1' | openssl x509 -noout -subject -nameopt RFC2253")
                                             .arg(line.captured(1))))
                        .section(QStringLiteral("CN="), 1)
                        .trimmed();
    }
    subjects.sort();
    return subjects;
}

class NetPkiWizard : public ControllerTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestDomain::available()) << "runs only inside dv-domain";
        ControllerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(putCertificatesOnToken());
        // The wizard reads the token list itself.
        GlobalVals::instance()->setTokens({});
        GlobalVals::instance()->setCurrentTokenIndex(-1);
        ASSERT_NO_FATAL_FAILURE(loadWizard());
    }

    void TearDown() override
    {
        m_driver.reset();
        // A road that stopped half-way leaves no logon in force for the next.
        ConfigurationController configuration(nullptr, nullptr);
        if (configuration.getCurrentAuthenticationType() != configuration.noAuth()) {
            EXPECT_TRUE(configuration.disable2FA());
        }
        if (!m_krb5.isEmpty())
            writeFileBytes(QLatin1String(NetInstaller::kKrb5ConfPath), m_krb5);
        QStringList& warnings = QmlTestEnvironment::recordedMessages();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        warnings.clear();
        ControllerTest::TearDown();
    }

    void loadWizard()
    {
        m_driver.reset();
        m_driver = std::make_unique<WizardDriver>(kScreenshots);
        ASSERT_TRUE(m_driver->load());
    }

    // The CA, and a key pair made on the token with the user's certificate
    // that the CA issued for its public key, under one id.
    void putCertificatesOnToken()
    {
        const QString tool = QStringLiteral("pkcs11-tool --module '%1' --slot %2 --login --pin %3 ")
                                 .arg(QStringLiteral(DV_TOKEN_LIBRARY))
                                 .arg(m_slot)
                                 .arg(kTokenPin);
        sh(tool + QStringLiteral("--write-object '%1' --type cert --id 0a --label 'Drovak Net CA'").arg(pkiFile(QStringLiteral("net.der"))));
        sh(tool + QStringLiteral("--keypairgen --key-type rsa:2048 --id 01 --label %1").arg(kUser));
        sh(tool + QStringLiteral("--read-object --type pubkey --id 01 -o '%1' && openssl pkey -pubin -inform DER -in '%1' -out '%2'")
                      .arg(pkiFile(QStringLiteral("token.pub.der")), pkiFile(QStringLiteral("token.pub"))));
        issue(QStringLiteral("net"), QStringLiteral("token.pub"), QStringLiteral("/CN=") + kUser,
              QStringLiteral("basicConstraints=CA:FALSE\\nkeyUsage=critical,digitalSignature\\nextendedKeyUsage=clientAuth\\n"
                             "subjectAltName=otherName:1.3.6.1.4.1.311.20.2.3;UTF8:%1@%2\\n")
                  .arg(kUser, TestDomain::realm()),
              QStringLiteral("user"));
        sh(tool + QStringLiteral("--write-object '%1' --type cert --id 01 --label %2").arg(pkiFile(QStringLiteral("user.der")), kUser));
    }

    QString text(const QString& objectName) const { return m_driver->property(objectName, "text").toString(); }
    bool visible(const QString& objectName) const { return m_driver->find(objectName) != nullptr; }
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 60000); }
    // Each road's pictures under its own prefix.
    void picture(const QString& name)
    {
        EXPECT_FALSE(m_driver->screenshot(m_road + name).isEmpty()) << name.toStdString();
    }
    void waitShown(const QString& item) { ASSERT_TRUE(waitFor([&] { return visible(item); })) << item.toStdString(); }
    void waitHidden(const QString& item) { ASSERT_TRUE(waitFor([&] { return !visible(item); })) << item.toStdString(); }

    void setProperty(const QString& objectName, const char* name, const QVariant& value)
    {
        QQuickItem* item = m_driver->find(objectName);
        ASSERT_NE(item, nullptr) << objectName.toStdString();
        item->setProperty(name, value);
    }

    void click(const QString& objectName) { ASSERT_TRUE(m_driver->click(objectName)) << objectName.toStdString() << " on " << m_driver->currentScreen().toStdString(); }

    void nextTo(const QString& screen)
    {
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("nextButton")));
        ASSERT_TRUE(waitFor([&] { return m_driver->currentScreen() == screen; })) << "now on " << m_driver->currentScreen().toStdString();
        picture(screen);
    }

    // The notification or error shown now, closed with its OK; a picture
    // first when a name is given.
    void expectNotification(const QString& expected, bool success, const QString& pictureName = QString())
    {
        ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("notificationWindow")));
        EXPECT_EQ(text(QStringLiteral("notificationText")), expected);
        EXPECT_EQ(m_driver->property(QStringLiteral("notificationWindow"), "success").toBool(), success) << expected.toStdString();
        if (!pictureName.isEmpty())
            picture(pictureName);
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("notificationOk")));
        ASSERT_NO_FATAL_FAILURE(waitHidden(QStringLiteral("notificationWindow")));
    }

    QString screenText(const char* source) const { return shown("NetSettingsScreen", source); }

    // The domain user window, pre-filled with this workstation's domain,
    // answered with the user and the password.
    void enterDomainUser(const QString& password, const QString& pictureName = QString())
    {
        ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("domainUserAuthWindow")));
        EXPECT_EQ(text(QStringLiteral("domainUserName")), QString()) << "every opening starts empty";
        EXPECT_EQ(text(QStringLiteral("domainUserDomain")), TestDomain::realm());
        ASSERT_NO_FATAL_FAILURE(setProperty(QStringLiteral("domainUserName"), "text", kUser));
        ASSERT_NO_FATAL_FAILURE(setProperty(QStringLiteral("domainUserPassword"), "text", password));
        if (!pictureName.isEmpty())
            picture(pictureName);
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("domainUserOk")));
        ASSERT_NO_FATAL_FAILURE(waitHidden(QStringLiteral("domainUserAuthWindow")));
    }

    // The texts of a drop-down's entries, sorted; each entry tall enough for
    // its whole text.
    QStringList dropDownEntries(int count) const
    {
        QStringList entries;
        for (int row = 0; row < count; ++row) {
            const QString entry = QStringLiteral("checkedEntry%1").arg(row);
            entries << text(entry);
            EXPECT_GE(m_driver->property(entry, "height").toReal(), m_driver->property(entry, "implicitHeight").toReal())
                << "a long name keeps clear of the next entry: " << text(entry).toStdString();
        }
        entries.sort();
        return entries;
    }

    // Welcome, agreement, network logon and the domain's kind (found by
    // realmd, or chosen in the domain type window when it does not answer),
    // set-up, "with PKI", up to the network settings screen.
    void walkToNetSettings(bool activeDirectory)
    {
        picture(QStringLiteral("welcomeScreen"));
        ASSERT_NO_FATAL_FAILURE(walkToTwoSteps(activeDirectory));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("actionSetUp")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("nextButton")));
        ASSERT_TRUE(waitFor([&] { return m_driver->currentScreen() == QStringLiteral("choosePkiScreen"); })) << "the domain settings agree";
        // Packages of the list that are not installed here: tests never install.
        if (visible(QStringLiteral("notificationWindow"))) {
            EXPECT_TRUE(m_driver->property(QStringLiteral("notificationWindow"), "install").toBool());
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("notificationNo")));
            ASSERT_NO_FATAL_FAILURE(waitHidden(QStringLiteral("notificationWindow")));
        }
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("methodPki")));
        ASSERT_NO_FATAL_FAILURE(nextTo(QStringLiteral("netSettingsScreen")));
        EXPECT_EQ(visible(QStringLiteral("serverField")), !activeDirectory) << "the server source only for FreeIPA";
    }

    void walkToTwoSteps(bool activeDirectory)
    {
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("nextButton")));
        ASSERT_TRUE(waitFor([&] { return m_driver->currentScreen() == QStringLiteral("licenseScreen"); }));
        QQuickItem* view = m_driver->find(QStringLiteral("licenseView"));
        ASSERT_NE(view, nullptr);
        view->setProperty("contentY", view->property("contentHeight").toReal() - view->height());
        ASSERT_TRUE(waitFor([&] { return m_driver->property(QStringLiteral("licenseAccept"), "enabled").toBool(); }));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("licenseAcceptBox")));
        ASSERT_NO_FATAL_FAILURE(nextTo(QStringLiteral("chooseAuthScreen")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("authNetwork")));
        if (activeDirectory) {
            ASSERT_NO_FATAL_FAILURE(nextTo(QStringLiteral("twoStepsSettingsScreen")));
        } else {
            // realmd does not answer: the administrator names the kind.
            sh(QStringLiteral("mount --bind /bin/false /usr/sbin/realm"));
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("nextButton")));
            ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("domainTypeWindow")));
            sh(QStringLiteral("umount /usr/sbin/realm"));
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("domainTypeFreeIpa")));
            picture(QStringLiteral("domain_type_freeipa"));
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("domainTypeOk")));
            ASSERT_TRUE(waitFor([&] { return m_driver->currentScreen() == QStringLiteral("twoStepsSettingsScreen"); }));
        }
        EXPECT_EQ(GlobalVals::instance()->isAD(), activeDirectory);
        EXPECT_TRUE(GlobalVals::instance()->isNetwork());
    }

    // The file dialog the screen opens, driven as a person does: the folder
    // typed into the name field and entered, then the files' names.
    void chooseFiles(const QStringList& names, const QString& pictureName)
    {
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("chooseFileButton")));
        QFileDialog* dialog = WizardDriver::shownFileDialog();
        ASSERT_NE(dialog, nullptr) << "the program's file dialog";
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog->nameFilters(), QStringList { shown("NetSettingsScreen", "Сертификат (*.pem *.crt *.cer *.key *.p7b)") });
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, pkiDir());
        QTest::keyClick(name, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return QDir(dialog->directory()).absolutePath() == QDir(pkiDir()).absolutePath(); }))
            << dialog->directory().absolutePath().toStdString();
        // The folder's listing is read in the background; the name field's
        // completion list comes up once it is there.
        auto* listing = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(listing, nullptr);
        ASSERT_TRUE(waitFor([&] { return listing->rowCount(listing->index(pkiDir())) > 0; })) << "the folder's listing";
        QStringList quoted;
        for (const QString& file : names)
            quoted << QLatin1Char('"') + file + QLatin1Char('"');
        const QString typed = quoted.join(QLatin1Char(' '));
        // Entering the folder empties the name field on its own time, and a
        // completion list still open takes a Return: when the dialog stays,
        // the names are typed and entered again, as a person would.
        for (int attempt = 0; attempt < 3 && dialog->isVisible(); ++attempt) {
            name->clear();
            QTest::keyClicks(name, typed);
            if (attempt == 0) {
                EXPECT_TRUE(dialog->grab().save(kScreenshots + QLatin1Char('/') + m_road + pictureName + QStringLiteral(".png")))
                    << pictureName.toStdString();
            }
            QTest::keyClick(name, Qt::Key_Return);
            if (QTest::qWaitFor([&] { return !dialog->isVisible(); }, 30000))
                break;
        }
        ASSERT_FALSE(dialog->isVisible()) << "the dialog accepted the files: " << name->text().toStdString();
    }

    // Opens or closes a checked drop-down and waits until its list has
    // rolled out or in.
    void toggleDropDown(const QString& box, bool open)
    {
        ASSERT_NO_FATAL_FAILURE(click(box + QStringLiteral("Field")));
        const qreal full = m_driver->property(box, "popupHeight").toReal() - 2;
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* list = m_driver->find(QStringLiteral("checkedList"));
            return open ? list && list->height() >= full : !list;
        })) << box.toStdString();
    }

    void checkFirstTokenRoot()
    {
        ASSERT_NO_FATAL_FAILURE(toggleDropDown(QStringLiteral("tokenCertsBox"), true));
        EXPECT_TRUE(text(QStringLiteral("checkedEntry0")).startsWith(QStringLiteral("Drovak Net CA | Drovak Net CA | ")))
            << text(QStringLiteral("checkedEntry0")).toStdString();
        EXPECT_FALSE(visible(QStringLiteral("checkedEntry1"))) << "one CA on the token";
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("checkedEntry0")));
        EXPECT_EQ(m_driver->property(QStringLiteral("tokenCertsBox"), "checkedCount").toInt(), 1);
        picture(QStringLiteral("token_roots"));
        ASSERT_NO_FATAL_FAILURE(toggleDropDown(QStringLiteral("tokenCertsBox"), false));
    }

    // The chain verification window with the token's user certificate
    // against the roots of the chosen source.
    void verifyChain(bool verified, const QString& pictureName, bool readTokensAgain = false)
    {
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("verifyChainButton")));
        ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("chainVerificationWindow")));
        EXPECT_TRUE(m_driver->property(QStringLiteral("userCertsBox"), "currentText").toString().startsWith(kUser + QStringLiteral(" | Drovak Net CA | ")))
            << m_driver->property(QStringLiteral("userCertsBox"), "currentText").toString().toStdString();
        EXPECT_EQ(m_driver->property(QStringLiteral("userCertsBox"), "count").toInt(), 1);
        if (readTokensAgain) {
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("chainVerificationUpdate")));
            ASSERT_TRUE(waitFor([&] { return m_driver->property(QStringLiteral("chainVerificationUpdate"), "active").toBool(); }));
            EXPECT_EQ(m_driver->property(QStringLiteral("userCertsBox"), "count").toInt(), 1);
            EXPECT_EQ(m_driver->property(QStringLiteral("userCertsBox"), "currentIndex").toInt(), 0);
        }
        picture(pictureName + QStringLiteral("_window"));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("chainVerificationOk")));
        ASSERT_NO_FATAL_FAILURE(expectNotification(verified ? screenText("Пользовательский сертификат успешно верифицирован")
                                                            : screenText("Пользовательский сертификат не верифицирован"),
                                                   verified, pictureName));
    }

    void declineOtpToFinish()
    {
        ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("confirmationWindow")));
        EXPECT_EQ(text(QStringLiteral("confirmationText")), shown("main", "Установить дополнительно OTP аутентификацию?"));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("confirmationNo")));
        ASSERT_TRUE(waitFor([&] { return m_driver->currentScreen() == QStringLiteral("finishScreen"); }))
            << "now on " << m_driver->currentScreen().toStdString();
        picture(QStringLiteral("finishScreen"));
        ConfigurationController configuration(nullptr, nullptr);
        EXPECT_EQ(configuration.getCurrentAuthenticationType(), configuration.networkPki());
    }

    // The wizard again, "Отключить вход в систему по электронному ключу".
    void switchOffInTheWizard(const QString& pictureName)
    {
        ASSERT_NO_FATAL_FAILURE(loadWizard());
        ASSERT_NO_FATAL_FAILURE(walkToTwoSteps(true));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("actionDisable")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("nextButton")));
        ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("confirmationWindow")));
        picture(pictureName);
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("confirmationYes")));
        ASSERT_TRUE(waitFor([&] { return m_driver->currentScreen() == QStringLiteral("finishScreen"); }))
            << "now on " << m_driver->currentScreen().toStdString();
        ConfigurationController configuration(nullptr, nullptr);
        EXPECT_EQ(configuration.getCurrentAuthenticationType(), configuration.noAuth());
    }

    // What SSSD, Kerberos and the NSS tools make of the set-up.
    void expectSetUpInForce(const QStringList& roots)
    {
        EXPECT_EQ(nssRootSubjects(), roots);
        EXPECT_TRUE(sh(QStringLiteral("modutil -dbdir sql:/etc/pki/nssdb -list")).contains(NetInstaller::kP11KitProxyName));
        const QString modules = QString::fromUtf8(sh(QStringLiteral("p11-kit list-modules")));
        const QRegularExpressionMatch ours =
            QRegularExpression(QStringLiteral("^qzPKCS11: (\\S+)\n((?:[ \t].*\n)*)"), QRegularExpression::MultilineOption).match(modules);
        ASSERT_TRUE(ours.hasMatch()) << modules.toStdString();
        EXPECT_EQ(ours.captured(1), GlobalVals::instance()->pkcs11LibraryPath());
        EXPECT_TRUE(ours.captured(2).contains(QStringLiteral("model: Orvane Lumen"))) << modules.toStdString();
        const QByteArray sssdConf = readFileBytes(QLatin1String(NetInstaller::kSssdConfPath));
        EXPECT_TRUE(sssdConf.contains("pam_cert_auth = True")) << sssdConf.toStdString();
        EXPECT_EQ(sssdConf.contains("[certmap/" + TestDomain::name().toUtf8() + "/nt_principal]"), GlobalVals::instance()->isAD())
            << sssdConf.toStdString();
        const QByteArray caFile = readFileBytes(QLatin1String(NetInstaller::kSssdCaFilePath));
        EXPECT_EQ(caFile.count("-----BEGIN CERTIFICATE-----"), roots.size()) << caFile.toStdString();
        ASSERT_TRUE(TestDomain::restartSssd()) << "SSSD starts with certificate logon";
        EXPECT_EQ(sh(QStringLiteral("sssctl config-check >&2; echo $?")).trimmed(), "0") << "sssctl finds nothing wrong";
    }

    std::unique_ptr<WizardDriver> m_driver;
    // krb5.conf as the join wrote it, when a road changes it.
    QByteArray m_krb5;
    QString m_road;
};

// Active Directory: a refused file, the token's root and the three kinds of
// file, both chain verdicts, the KDC names, the set-up and its switch-off.
TEST_F(NetPkiWizard, ActiveDirectoryRootsFromTheTokenAndFilesThroughTheKdcWindowToTheFinishAndBack)
{
    // A KDC name configured earlier, without the domain.
    m_road = QStringLiteral("ad_");
    m_krb5 = readFileBytes(QLatin1String(NetInstaller::kKrb5ConfPath));
    writeFileBytes(QLatin1String(NetInstaller::kKrb5ConfPath), m_krb5 + "    pkinit_kdc_hostname = kdc2\n");
    const QMap<QString, QByteArray> before = systemState();
    ASSERT_NO_FATAL_FAILURE(walkToNetSettings(true));

    // A user's certificate is no root: refused by name, nothing listed, and
    // "Далее" sets nothing up.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("fileSourceRadio")));
    ASSERT_NO_FATAL_FAILURE(chooseFiles({ QStringLiteral("dvbob.pem") }, QStringLiteral("file_dialog_refused")));
    ASSERT_NO_FATAL_FAILURE(expectNotification(shown("NetPkiController", "Следующие файлы не являются сертификатами центра сертификации:\n")
                                                   + pkiFile(QStringLiteral("dvbob.pem")),
                                               false, QStringLiteral("refused_file")));
    EXPECT_EQ(m_driver->property(QStringLiteral("filesBox"), "checkedCount").toInt(), 0);
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("nextButton")));
    ASSERT_NO_FATAL_FAILURE(expectNotification(screenText("Выберите файл"), false));
    EXPECT_EQ(m_driver->currentScreen(), QStringLiteral("netSettingsScreen"));
    expectSameFiles(systemState(), before);

    // "Проверка работы в домене": the domain user gets a ticket.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("checkDomainButton")));
    ASSERT_NO_FATAL_FAILURE(enterDomainUser(TestDomain::userPassword(), QStringLiteral("check_domain_user")));
    ASSERT_NO_FATAL_FAILURE(expectNotification(screenText("Настройка домена выполнена корректно"), true, QStringLiteral("check_domain_done")));
    EXPECT_EQ(QProcess::execute(QStringLiteral("klist"), { QStringLiteral("-s") }), 0) << "a ticket is held";

    // The token's root verifies the token's user certificate.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("tokenSourceRadio")));
    ASSERT_NO_FATAL_FAILURE(checkFirstTokenRoot());
    ASSERT_NO_FATAL_FAILURE(verifyChain(true, QStringLiteral("chain_verified_token_root"), true));

    // Files in DER and a PKCS#7 bundle of other roots do not; with the PEM
    // file of the token's root they do.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("fileSourceRadio")));
    ASSERT_NO_FATAL_FAILURE(chooseFiles({ QStringLiteral("other-ca.cer"), QStringLiteral("bundle.p7b") }, QStringLiteral("file_dialog_der_p7b")));
    EXPECT_EQ(m_driver->property(QStringLiteral("filesBox"), "checkedCount").toInt(), 2);
    ASSERT_NO_FATAL_FAILURE(verifyChain(false, QStringLiteral("chain_not_verified_other_roots")));

    // An entry unchecked in the list leaves it when the list closes.
    ASSERT_NO_FATAL_FAILURE(toggleDropDown(QStringLiteral("filesBox"), true));
    ASSERT_EQ(text(QStringLiteral("checkedEntry0")), pkiFile(QStringLiteral("other-ca.cer")));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("checkedEntry0")));
    EXPECT_EQ(m_driver->property(QStringLiteral("filesBox"), "checkedCount").toInt(), 1);
    ASSERT_NO_FATAL_FAILURE(toggleDropDown(QStringLiteral("filesBox"), false));
    EXPECT_EQ(m_driver->property(QStringLiteral("filesBox"), "rowCount").toInt(), 1);

    ASSERT_NO_FATAL_FAILURE(chooseFiles({ QStringLiteral("net.pem"), QStringLiteral("other-ca.cer") }, QStringLiteral("file_dialog_pem")));
    EXPECT_EQ(m_driver->property(QStringLiteral("filesBox"), "checkedCount").toInt(), 3);
    ASSERT_NO_FATAL_FAILURE(toggleDropDown(QStringLiteral("filesBox"), true));
    EXPECT_EQ(dropDownEntries(3),
              (QStringList { pkiFile(QStringLiteral("bundle.p7b")), pkiFile(QStringLiteral("net.pem")), pkiFile(QStringLiteral("other-ca.cer")) }));
    picture(QStringLiteral("root_files"));
    ASSERT_NO_FATAL_FAILURE(toggleDropDown(QStringLiteral("filesBox"), false));
    ASSERT_NO_FATAL_FAILURE(verifyChain(true, QStringLiteral("chain_verified_files")));

    // The KDC names: the domain's DNS and krb5.conf; OK completes the short
    // name and shows it, the administrator removes it and goes on.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("nextButton")));
    ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("kdcHostNamesWindow")));
    EXPECT_EQ(text(QStringLiteral("kdcName0")), kServerHost) << "the domain's DNS";
    EXPECT_EQ(text(QStringLiteral("kdcName1")), QStringLiteral("kdc2")) << "krb5.conf";
    EXPECT_FALSE(visible(QStringLiteral("kdcName2")));
    EXPECT_FALSE(m_driver->property(QStringLiteral("windowTitle"), "truncated").toBool()) << "the whole title shows";
    picture(QStringLiteral("kdc_names_window"));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("kdcOk")));
    ASSERT_NO_FATAL_FAILURE(expectNotification(
        shown("KdcHostNamesWindow", "В некоторые имена было автоматически добавлено название домена. \nПроверьте корректность данных."), true));
    EXPECT_EQ(text(QStringLiteral("kdcName1")), QStringLiteral("kdc2.") + TestDomain::name());
    picture(QStringLiteral("kdc_names_completed"));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("kdcRemove1")));
    ASSERT_NO_FATAL_FAILURE(waitHidden(QStringLiteral("kdcName1")));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("kdcOk")));
    ASSERT_NO_FATAL_FAILURE(declineOtpToFinish());

    ASSERT_NO_FATAL_FAILURE(expectSetUpInForce(
        { QStringLiteral("Drovak Fourth CA"), QStringLiteral("Drovak Net CA"), QStringLiteral("Drovak Other CA"), QStringLiteral("Drovak Third CA") }));
    const QString krb5Now = QString::fromUtf8(readFileBytes(QLatin1String(NetInstaller::kKrb5ConfPath)));
    EXPECT_TRUE(krb5Now.contains(QStringLiteral("pkinit_anchors = FILE:") + QLatin1String(NetInstaller::kSssdCaFilePath))) << krb5Now.toStdString();
    QStringList kdcLines =
        krb5Now.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^\\s*pkinit_kdc_hostname\\s*=")));
    EXPECT_EQ(kdcLines.replaceInStrings(QRegularExpression(QStringLiteral("\\s+")), QString()),
              QStringList { QStringLiteral("pkinit_kdc_hostname=") + kServerHost })
        << krb5Now.toStdString();

    ASSERT_NO_FATAL_FAILURE(switchOffInTheWizard(QStringLiteral("switch_off_question")));
    expectSameFiles(systemState(), before);
    ASSERT_TRUE(TestDomain::restartSssd());
}

// FreeIPA: the CA the server publishes, over https for the chain check and
// over plain http, confirmed, for the set-up.
TEST_F(NetPkiWizard, FreeIpaRootFromTheServerOverHttpsAndConfirmedHttpToTheFinishAndBack)
{
    m_road = QStringLiteral("freeipa_");
    CaServer https;
    CaServer http;
    ASSERT_TRUE(https.start(kHttpsPort, true));
    ASSERT_TRUE(http.start(kHttpPort, false));
    const QMap<QString, QByteArray> before = systemState();
    ASSERT_NO_FATAL_FAILURE(walkToNetSettings(false));

    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("serverSourceRadio")));
    // https to the controller's address, which the server's certificate
    // does not name: the download is refused.
    ASSERT_NO_FATAL_FAILURE(setProperty(QStringLiteral("serverField"), "text", QStringLiteral("https://%1:%2").arg(dcAddress(), kHttpsPort)));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("verifyChainButton")));
    ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("chainVerificationWindow")));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("chainVerificationOk")));
    ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("notificationWindow")));
    const QString refusal = text(QStringLiteral("notificationText"));
    const QString failed = shown("NetPkiController", "Ошибка в процессе загрузки файла с сервера.") + "\n\n";
    EXPECT_TRUE(refusal.startsWith(failed)) << refusal.toStdString();
    EXPECT_GT(refusal.size(), failed.size()) << "the reason follows";
    ASSERT_NO_FATAL_FAILURE(
        expectNotification(refusal, false, QStringLiteral("server_name_refused")));
    EXPECT_FALSE(visible(QStringLiteral("notificationWindow"))) << "no verdict without roots";

    ASSERT_NO_FATAL_FAILURE(setProperty(QStringLiteral("serverField"), "text", QStringLiteral("https://%1:%2").arg(kServerHost, kHttpsPort)));
    picture(QStringLiteral("server_https"));
    ASSERT_NO_FATAL_FAILURE(verifyChain(true, QStringLiteral("chain_verified_server_https")));

    // Plain http: the domain user first, then the question. A wrong
    // password is refused by the domain's KDC after "Yes" and forgotten.
    ASSERT_NO_FATAL_FAILURE(setProperty(QStringLiteral("serverField"), "text", QStringLiteral("http://%1:%2").arg(kServerHost, kHttpPort)));
    const QString question = screenText("Сертификат будет загружен по незащищённому протоколу http и станет корневым для входа в систему. Продолжить?");
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("nextButton")));
    ASSERT_NO_FATAL_FAILURE(enterDomainUser(QStringLiteral("Wrong-Pass-2024")));
    ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("confirmationWindow")));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("confirmationYes")));
    ASSERT_NO_FATAL_FAILURE(expectNotification(
        shown("NetInstaller", "Не удалось получить билет kerberos, проверьте доступность контроллера домена."), false, QStringLiteral("wrong_password")));
    EXPECT_EQ(m_driver->currentScreen(), QStringLiteral("netSettingsScreen"));
    expectSameFiles(systemState(), before);

    // Asked again for the user; "No" to the question sets nothing up.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("nextButton")));
    ASSERT_NO_FATAL_FAILURE(enterDomainUser(TestDomain::userPassword(), QStringLiteral("domain_user_window")));
    ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("confirmationWindow")));
    EXPECT_EQ(text(QStringLiteral("confirmationText")), question);
    picture(QStringLiteral("plain_http_question"));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("confirmationNo")));
    ASSERT_NO_FATAL_FAILURE(waitHidden(QStringLiteral("confirmationWindow")));
    EXPECT_EQ(m_driver->currentScreen(), QStringLiteral("netSettingsScreen"));
    expectSameFiles(systemState(), before);

    // Asked again, "Yes": kinit as the domain user, the download, the set-up.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("nextButton")));
    ASSERT_NO_FATAL_FAILURE(waitShown(QStringLiteral("confirmationWindow")));
    EXPECT_EQ(text(QStringLiteral("confirmationText")), question);
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("confirmationYes")));
    ASSERT_NO_FATAL_FAILURE(declineOtpToFinish());
    EXPECT_FALSE(QProcess::execute(QStringLiteral("klist"), { QStringLiteral("-s") }) == 0) << "the domain user's ticket is gone";

    ASSERT_NO_FATAL_FAILURE(expectSetUpInForce({ QStringLiteral("Drovak Net CA") }));
    ASSERT_NO_FATAL_FAILURE(switchOffInTheWizard(QStringLiteral("switch_off_question")));
    expectSameFiles(systemState(), before);
    ASSERT_TRUE(TestDomain::restartSssd());
}

} // namespace

int main(int argc, char** argv)
{
    requireSandbox();
    // The program's own kind of application: its file dialog is the widget one.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!TestDomain::available() || !TestDomain::joinWorkstation({})) {
        std::cerr << "the workstation could not join the test domain" << std::endl;
        return 1;
    }
    makePki();
    trustServerCa();
    prepareSystem();
    if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) {
        std::cerr << "the certificates or the system could not be prepared" << std::endl;
        TestDomain::stopWorkstation();
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    TestDomain::stopWorkstation();
    return result;
}
