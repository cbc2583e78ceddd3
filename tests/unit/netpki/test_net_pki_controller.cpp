// The network PKI controller against the token stand-in, certificate files
// made by the real openssl and a FreeIPA-style server on the loopback.
#include "cert_fixtures.h"
#include "checked_list_model.h"
#include "emulated_token.h"
#include "global_vals.h"
#include "net_pki_controller.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An invalid QVariant comes back as an empty list here, so a test that must tell a failure from an
// empty selection checks isValid() on the QVariant itself.
QByteArrayList pemList(const QVariant& value)
{
    return value.value<QByteArrayList>();
}

// An unreadable file gives the same empty bytes as an empty one, so a missing fixture shows up
// only in the comparison that uses it.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class NetPkiTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no test goes on without the
    // certificate files.
    void SetUp() override { ASSERT_FALSE(certFixtureDir().isEmpty()); }

    // One spy entry is one emission, and its first argument is the message. The texts keep the
    // order of emission, and m_errors.clear() starts the list afresh.
    QStringList errors() const
    {
        QStringList texts;
        for (const QList<QVariant>& call : m_errors)
            texts << call.first().toString();
        return texts;
    }

    CheckedListModel m_issuers;
    CheckedListModel m_users;
    CheckedListModel m_files;
    // The controller is given pointers to the lists and the spy watches the controller, so the
    // three are declared in that order and destroyed in reverse.
    NetPkiController m_controller {&m_issuers, &m_users, &m_files};
    QSignalSpy m_errors {&m_controller, &NetPkiController::error};
};

// Writes a certificate file onto the token of the slot with the real pkcs11-tool.
void writeCertificate(CK_SLOT_ID slot, const QString& derPath, const QString& id)
{
    QProcess tool;
    // The PIN must be the one the test gives to addToken(), or the login fails. The id is used as
    // the label too.
    tool.start(QStringLiteral("pkcs11-tool"),
               {QStringLiteral("--module"), QStringLiteral(DV_PKCS11_LIBRARY), QStringLiteral("--slot"),
                QString::number(slot), QStringLiteral("--login"), QStringLiteral("--pin"), QStringLiteral("12345678"),
                QStringLiteral("--write-object"), derPath, QStringLiteral("--type"), QStringLiteral("cert"),
                QStringLiteral("--id"), id, QStringLiteral("--label"), id});
    // A failed ASSERT leaves only this helper: the failure is reported, but the calling test goes
    // on to its own checks.
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
}

// Adds a fault for one PKCS#11 function on one slot; because of --slot-id the other tokens keep
// answering.
void failOnSlot(CK_SLOT_ID slot, const char* function)
{
    QProcess tool;
    tool.start(QStringLiteral(DV_QZEMU_CTL),
               {QStringLiteral("add-fault"), QStringLiteral("--function"), QLatin1String(function), QStringLiteral("--rv"),
                QStringLiteral("0x30"), QStringLiteral("--slot-id"), QString::number(slot)});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
}

TEST_F(NetPkiTest, TokensListTheirCaAndUserCertificatesAndABadTokenIsSkipped)
{
    EmulatedTokenStore store;
    ASSERT_TRUE(store.isReady());
    const CK_SLOT_ID first = store.addToken(QStringLiteral("Orvane Lumen"), QStringLiteral("12345678"));
    const CK_SLOT_ID second = store.addToken(QStringLiteral("Orvane Lumen"), QStringLiteral("12345678"));
    const CK_SLOT_ID broken = store.addToken(QStringLiteral("Orvane Lumen"), QStringLiteral("12345678"));
    writeCertificate(first, certFixture("root.der"), "01");
    writeCertificate(first, certFixture("user.der"), "02");
    writeCertificate(second, certFixture("root.der"), "03");
    writeCertificate(broken, certFixture("inter.der"), "04");
    // The fault comes after the write, since pkcs11-tool itself has to open a session on the slot
    // to store the certificate.
    failOnSlot(broken, "C_OpenSession");
    ASSERT_TRUE(store.initialise());

    m_controller.fillCertsModelFromTokens(NetPki::IssCerts);
    // The same root on two tokens is listed twice, unchecked; the broken
    // token's intermediate is missing.
    ASSERT_EQ(m_issuers.rowCount(), 2);
    EXPECT_EQ(m_issuers.checkedCount(), 0);
    const QString rootName = m_issuers.data(m_issuers.index(0), CheckedListModel::kNameRole).toString();
    // The name reads subject, issuer, validity. The self-signed root therefore shows its name
    // twice, while user1 below is followed by the intermediate that issued it.
    EXPECT_TRUE(rootName.startsWith("Drovak Test Root | Drovak Test Root | ")) << qPrintable(rootName);
    // exactMatch() covers the whole name: the leading .* takes the two names, and the rest must be
    // two dates such as 01.02.2030 with nothing after them.
    EXPECT_TRUE(QRegExp(".* \\| \\d\\d\\.\\d\\d\\.\\d{4} - \\d\\d\\.\\d\\d\\.\\d{4}").exactMatch(rootName));
    // The tokens were given DER, the list holds PEM: the entries must equal the PEM fixture byte
    // for byte, line breaks included.
    EXPECT_EQ(m_issuers.valueAt(0).toByteArray(), fileBytes(certFixture("root.pem")));
    EXPECT_EQ(m_issuers.valueAt(1).toByteArray(), fileBytes(certFixture("root.pem")));
    // The broken token is still counted among the tokens; only its certificate is left out.
    EXPECT_EQ(GlobalVals::instance()->tokens().size(), 3);
    EXPECT_TRUE(m_errors.isEmpty());
    EXPECT_TRUE(pemList(m_controller.getPemDataFromCheckedCerts()).isEmpty());
    m_issuers.setData(m_issuers.index(1), true, CheckedListModel::kCheckRole);
    // One row is checked, so one PEM comes back, although row 0 holds the same certificate.
    EXPECT_EQ(pemList(m_controller.getPemDataFromCheckedCerts()), QByteArrayList {fileBytes(certFixture("root.pem"))});

    m_controller.fillCertsModelFromTokens(NetPki::UserCerts);
    ASSERT_EQ(m_users.rowCount(), 1);
    EXPECT_TRUE(m_users.data(m_users.index(0), CheckedListModel::kNameRole).toString().startsWith("user1 | Drovak Test Intermediate | "));
    EXPECT_EQ(m_controller.getUserCert(0).toByteArray(), fileBytes(certFixture("user.pem")));
    // With one row in the list, 1 is just past the end and -1 just before the start.
    EXPECT_FALSE(m_controller.getUserCert(1).isValid());
    EXPECT_FALSE(m_controller.getUserCert(-1).isValid());
    // Refilling rebuilds the list.
    m_controller.fillCertsModelFromTokens(NetPki::IssCerts);
    EXPECT_EQ(m_issuers.rowCount(), 2);
    // Row 1 was checked before the refill, so a count of 0 shows that check marks do not survive
    // it.
    EXPECT_EQ(m_issuers.checkedCount(), 0);
}

// Nine URLs go in: four are listed, two are named in the error, and the folder, the missing file
// and the https address are passed over without a message.
TEST_F(NetPkiTest, AddFilesTakesCaFilesAndBundlesAndNamesTheRest)
{
    QTemporaryDir dir;
    const auto url = [](const QString& path) { return QUrl::fromLocalFile(path); };
    m_controller.addFiles({url(certFixture("root.pem")), url(certFixture("user.pem")), url(certFixture("inter.der")),
                           url(certFixture("bundle.p7b.der")), url(certFixture("bundle.p7b.pem")),
                           url(certFixture("notcert.txt")), url(dir.path()), url(dir.filePath("missing.pem")),
                           QUrl("https://example.com/root.pem")});
    // The whole batch gives one error that names both refused files, not one error for each.
    ASSERT_EQ(m_errors.count(), 1);
    EXPECT_EQ(errors().first(), "Следующие файлы не являются сертификатами центра сертификации:\n" + certFixture("user.pem") +
                                    " \n" + certFixture("notcert.txt"));
    QStringList added;
    for (int row = 0; row < m_files.rowCount(); ++row)
        added << m_files.valueAt(row).toString();
    // Rows keep the order of the URLs. The steps below rely on it: row 0 is the root, row 1 the
    // intermediate.
    EXPECT_EQ(added, QStringList({certFixture("root.pem"), certFixture("inter.der"), certFixture("bundle.p7b.der"),
                                  certFixture("bundle.p7b.pem")}));
    // Added files start out checked, unlike the certificates read from tokens.
    EXPECT_EQ(m_files.checkedCount(), 4);

    // Only files already listed, a folder and a missing file: nothing new.
    m_errors.clear();
    m_controller.addFiles({url(certFixture("root.pem")), url(dir.path()), url(dir.filePath("missing.pem"))});
    EXPECT_EQ(errors(), QStringList {"Такие файлы уже добавлены"});
    EXPECT_EQ(m_files.rowCount(), 4);

    // Root, intermediate, and the two bundles of user, intermediate and root.
    m_errors.clear();
    const QByteArrayList pems = pemList(m_controller.getPemDataFromCheckedFiles());
    // 1 + 1 + 3 + 3 = 8: repeats are kept, although the root occurs three times. A user
    // certificate inside a bundle is passed on, while the file holding it alone was refused above.
    EXPECT_EQ(pems.size(), 8);
    EXPECT_EQ(pems.first(), fileBytes(certFixture("root.pem")));
    EXPECT_TRUE(m_errors.isEmpty());

    // Row 1 is inter.der with a single certificate, so 8 falls to 7.
    m_files.setData(m_files.index(1), false, CheckedListModel::kCheckRole);
    EXPECT_EQ(pemList(m_controller.getPemDataFromCheckedFiles()).size(), 7);
}

// One of two checked files disappears between adding and reading. The readable one must not come
// back alone, since a shorter list would look like success.
TEST_F(NetPkiTest, AFileThatCannotBeReadAnyMoreGivesNoRootsAtAll)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath("root.pem");
    ASSERT_TRUE(QFile::copy(certFixture("root.pem"), copy));
    m_controller.addFiles({QUrl::fromLocalFile(certFixture("inter.pem")), QUrl::fromLocalFile(copy)});
    ASSERT_EQ(m_files.checkedCount(), 2);
    ASSERT_TRUE(QFile::remove(copy));
    const QVariant roots = m_controller.getPemDataFromCheckedFiles();
    EXPECT_FALSE(roots.isValid());
    ASSERT_EQ(m_errors.count(), 1);
    EXPECT_TRUE(errors().first().contains(copy)) << qPrintable(errors().first());
}

// Answers every request with one prepared response (or never, when empty).
class HttpServer : public QTcpServer
{
public:
    explicit HttpServer(QByteArray response) : m_response(std::move(response))
    {
        // The server lives on the test's own thread, so these handlers run only while the download
        // call under test processes events.
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // One readyRead is logged as one request, which holds while the short GET arrives
                // in one piece. The tests count requests by the size of this list.
                m_requests << socket->readAll();
                // The path is the second word of the request line: "GET /ipa/config/ca.crt
                // HTTP/1.1" gives /ipa/config/ca.crt. A path without an entry of its own gets the
                // common response.
                const QByteArray path = m_requests.last().split(' ').value(1);
                const QByteArray response = m_byPath.value(path, m_response);
                // Returning without a disconnect keeps the connection open, so the client sees
                // silence, not a closed connection, and has to end the wait itself.
                if (response.isEmpty())
                    return;
                socket->write(response);
                // disconnectFromHost() closes only after the pending bytes are written, so a large
                // body is not cut short here.
                socket->disconnectFromHost();
            });
        });
        // Port 0 lets the system choose a free port, so several of these servers can run in one
        // test.
        listen(QHostAddress::LocalHost, 0);
    }
    // The address carries no path: the controller adds /ipa/config/ca.crt, as the first request in
    // the download test shows.
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    QByteArrayList m_requests;
    // Responses for particular paths, before the common one.
    QMap<QByteArray, QByteArray> m_byPath;

private:
    QByteArray m_response;
};

// Content-Length is the real body size: the oversized answer announces 2 * 1024 * 1024 = 2097152
// bytes, twice the 1024 KiB limit named in its error.
QByteArray okResponse(const QByteArray& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Points the temporary directory at a private one for a test's life: other
// tests, run beside this one, download into the shared /tmp too.
class PrivateTempDir
{
public:
    PrivateTempDir() : m_previous(qgetenv("TMPDIR")), m_hadPrevious(qEnvironmentVariableIsSet("TMPDIR"))
    {
        // m_dir exists before this line runs, so it was created under the previous temporary
        // directory.
        qputenv("TMPDIR", m_dir.path().toLocal8Bit());
    }
    ~PrivateTempDir()
    {
        // A variable that was not set is removed again; putting back empty bytes would leave it
        // set but empty.
        if (m_hadPrevious)
            qputenv("TMPDIR", m_previous);
        else
            qunsetenv("TMPDIR");
    }
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;
    bool isEmpty() const { return QDir(m_dir.path()).isEmpty(); }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
    const QByteArray m_previous;
    const bool m_hadPrevious;
};

TEST_F(NetPkiTest, ServerDownloadGivesTheCaOrAnErrorAndNothing)
{
    // Made before the first download and kept to the end of the test, where its emptiness is
    // checked.
    const PrivateTempDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray root = fileBytes(certFixture("root.pem"));
    HttpServer ok(okResponse(root));
    EXPECT_EQ(pemList(m_controller.getPemDataFromServer(ok.address())), QByteArrayList {root});
    ASSERT_EQ(ok.m_requests.size(), 1);
    EXPECT_TRUE(ok.m_requests.first().startsWith("GET /ipa/config/ca.crt HTTP/1.1")) << ok.m_requests.first().constData();
    EXPECT_TRUE(m_errors.isEmpty());
    // A trailing slash is kept; the server still answers.
    EXPECT_TRUE(m_controller.getPemDataFromServer(ok.address() + "/").isValid());
    // Exactly one more request: the second call goes to the server again and does not retry.
    EXPECT_EQ(ok.m_requests.size(), 2);

    const QString downloadFailed = QStringLiteral("Ошибка в процессе загрузки файла с сервера.");
    HttpServer missing("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    HttpServer oversized(okResponse(QByteArray(2 * 1024 * 1024, 'A')));
    HttpServer elsewhere(QByteArray("HTTP/1.1 302 Found\r\nLocation: http://localhost:1/ipa/config/ca.crt\r\n"
                                    "Content-Length: 0\r\nConnection: close\r\n\r\n"));
    // The braces make this an object; with parentheses the line would declare a function.
    HttpServer silent {QByteArray()};
    // The deadline keeps the silent case short and shows in its message: 1000 ms reads as 1
    // second.
    m_controller.setDownloadDeadlineMsecs(1000);
    const struct {
        const HttpServer* server;
        QString reason;
    } failures[] = {
        {&missing, "Сервер ответил кодом HTTP 404"},
        {&oversized, "Ответ сервера больше 1024 КиБ"},
        {&elsewhere, "Перенаправление на другой сервер отклонено: http://localhost:1/ipa/config/ca.crt"},
        {&silent, "Сервер не ответил полностью за 1 с"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.server->serverPort());
        m_errors.clear();
        EXPECT_FALSE(m_controller.getPemDataFromServer(failure.server->address()).isValid());
        // Comparing the whole list also checks that a failure gives exactly one message.
        EXPECT_EQ(errors(), QStringList {downloadFailed + "\n\n" + failure.reason});
    }

    // Something that is no certificate.
    HttpServer page(okResponse("<html>login</html>"));
    m_errors.clear();
    // The answer is a proper 200 within the size limit, so the refusal has to come from its
    // content.
    EXPECT_FALSE(m_controller.getPemDataFromServer(page.address()).isValid());
    EXPECT_EQ(m_errors.count(), 1);
    // No temporary file is left behind.
    EXPECT_TRUE(temp.isEmpty()) << qPrintable(QDir(QDir::tempPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(' '));
}

TEST_F(NetPkiTest, ARedirectWithinTheServerIsFollowed)
{
    const QByteArray root = fileBytes(certFixture("root.pem"));
    // The Location names no host, so it resolves to this same server, unlike the localhost:1
    // target refused above. m_byPath then answers the second path, so one server plays both parts.
    HttpServer server("HTTP/1.1 301 Moved\r\nLocation: /ipa/config/ca2.crt\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    server.m_byPath.insert("/ipa/config/ca2.crt", okResponse(root));
    EXPECT_EQ(pemList(m_controller.getPemDataFromServer(server.address())), QByteArrayList {root});
    EXPECT_EQ(server.m_requests.size(), 2);
    EXPECT_TRUE(m_errors.isEmpty());
}

TEST_F(NetPkiTest, PlainHttpIsRecognised)
{
    struct Case {
        const char* server;
        bool plain;
    };
    // Upper case in the scheme makes no difference, and an address without a scheme does not count
    // as plain HTTP.
    for (const Case c : {Case {"http://ipa.example.com", true}, Case {"HTTP://ipa.example.com", true},
                         Case {"https://ipa.example.com", false}, Case {"ipa.example.com", false}}) {
        EXPECT_EQ(m_controller.isPlainHttp(QString::fromLatin1(c.server)), c.plain) << c.server;
    }
}

} // namespace
