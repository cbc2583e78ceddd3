// CA certificates into a real NSS database (certutil, modutil), SSSD's CA
// file with its undo record, the p11-kit module file loading the token
// library stand-in, permissions, stale Kerberos tickets and the download.

#include "global_vals.h"
#include "logger.h"
#include "net_fakes.h"
#include "net_undo_records.h"
#include "netinstaller.h"
#include "netutils.h"
#include "sandbox_guard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kNssDb = QStringLiteral("/etc/pki/nssdb");
const QString kCaFile = QStringLiteral("/etc/sssd/pki/sssd_auth_ca_db.pem");
const QString kModuleFile = QStringLiteral("/usr/share/p11-kit/modules/qzPKCS11.module");
// The link target used when the path the product expects for p11-kit's proxy does not exist.
const QString kHostProxy = QStringLiteral("/usr/lib/x86_64-linux-gnu/p11-kit-proxy.so");

// Gives the same certificate in different bytes, which lets the tests show that certificates are
// compared by content and not by line ends. The argument is a copy, so the caller's text stays
// unchanged.
QByteArray withCrLf(QByteArray pem)
{
    return pem.replace("\n", "\r\n");
}

// Counts by the fixed start of the nickname, so certificates stored under other names do not
// count.
int nicknameCount()
{
    return QString::fromUtf8(shell("certutil -d /etc/pki/nssdb -L")).count(QStringLiteral("Smart Card CA {"));
}

// Each test starts with a fresh, empty NSS database, no CA file and no module file. The tools
// listed in FakeTools are recorders, while certutil and modutil are the real programs unless a
// test replaces them.
class CertificatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeTools::reset();
        // The collector is shared by the whole process, so its state would otherwise carry over
        // from one test to the next.
        LogCollector::instance().setCollect(false);
        LogCollector::instance().takeText();
        // The database has no password, so later certutil and modutil calls need no prompt. The
        // directory /etc/sssd is created without its pki subdirectory, which leaves that step to
        // the installer.
        shell("rm -rf /etc/pki/nssdb /etc/sssd/pki /usr/local/etc/qzdrovak/* && mkdir -p /etc/pki/nssdb /etc/sssd "
              "&& certutil -N -d sql:/etc/pki/nssdb --empty-password");
        QFile::remove(kModuleFile);
        placeLibraries();
    }

    // The token library stand-in and p11-kit's proxy where this
    // distribution keeps them (private overlays in the sandbox).
    static void placeLibraries()
    {
        const QString library = GlobalVals::instance()->pkcs11LibraryPath();
        // QFile::link() fails when the name is already taken, so the link from the previous test
        // has to go first.
        QFile::remove(library);
        ASSERT_TRUE(QFile::link(QStringLiteral(DV_TOKEN_LIBRARY), library)) << library.toStdString();
        const QString proxy = GlobalVals::instance()->p11KitProxyPath();
        if (!QFileInfo::exists(proxy)) {
            ASSERT_TRUE(QFile::link(kHostProxy, proxy)) << proxy.toStdString();
        }
    }
};

// Installs two CA certificates with different line ends, checks each place they have to reach, and
// then installs them again to show that a repeat adds nothing.
TEST_F(CertificatesTest, InstallPutsEveryStoreInPlace)
{
    GlobalVals::instance()->setIsAD(true);
    const QByteArray rootCa = makeTestCa("Root CA One");
    const QByteArray issuingCa = makeTestCa("Issuing CA Two");
    NetInstaller installer;
    installer.installCertificates({ rootCa, withCrLf(issuingCa) });

    // The proxy is registered, and the product says that it registered it.
    EXPECT_TRUE(NetInstaller::hasP11KitProxy());
    EXPECT_TRUE(shell("modutil -dbdir sql:/etc/pki/nssdb -list").contains("p11-kit-proxy"));
    EXPECT_TRUE(hasP11KitProxyMarker());

    // Both certificates with the CA trust flags.
    const QString listing = QString::fromUtf8(shell("certutil -d /etc/pki/nssdb -L"));
    // Each nickname carries 36 hexadecimal digits and dashes in braces. The flags CT,C,C are NSS
    // trust for TLS, e-mail and code signing in that order; a certificate stored without them
    // would be present but not trusted as a CA.
    EXPECT_EQ(listing.count(QRegularExpression("Smart Card CA \\{[0-9a-f-]{36}\\}\\s+CT,C,C")), 2) << listing.toStdString();
    const QStringList nicknames = NetInstaller::listNssdbCertificates();
    ASSERT_EQ(nicknames.size(), 2);
    for (const QString& nickname : nicknames)
        EXPECT_TRUE(nickname.startsWith(NetInstaller::kNssNicknamePrefix)) << nickname.toStdString();

    // SSSD's CA file holds each certificate once, and the record names both.
    const QByteArray caFile = readFileBytes(kCaFile);
    // The file keeps the order and the line ends of the input, so the second certificate is
    // expected with CRLF.
    EXPECT_EQ(caFile, rootCa + withCrLf(issuingCa));
    SssdCaRecord record;
    ASSERT_TRUE(loadSssdCaRecord(record));
    // SetUp() removed the file, so the record has to say that there was none before the
    // installation.
    EXPECT_FALSE(record.fileExisted);
    // The second certificate was installed with CRLF and its digest is taken here from the LF
    // text. They match only if the digest does not depend on line ends.
    EXPECT_EQ(record.digests, (QStringList { certificateDigest(rootCa), certificateDigest(issuingCa) }));

    // Readable for SSSD: the store path, the CA file, the NSS files and their group.
    struct stat st {};
    ASSERT_EQ(::stat("/etc/sssd/pki/sssd_auth_ca_db.pem", &st), 0);
    // The mask 0444 asks for read permission for owner, group and others. The directory below is
    // checked with 0555, because entering it also needs the execute bit.
    EXPECT_EQ(st.st_mode & 0444, 0444u);
    ASSERT_EQ(::stat("/etc/sssd/pki", &st), 0);
    EXPECT_EQ(st.st_mode & 0555, 0555u);
    struct stat sssdDir {};
    ASSERT_EQ(::stat("/etc/sssd/", &sssdDir), 0);
    // Each file of the database must be readable for group and others and must carry the group of
    // /etc/sssd. One file left out would be enough to fail.
    for (const QString& name : QDir(kNssDb).entryList(QDir::Files)) {
        ASSERT_EQ(::stat(QFile::encodeName(kNssDb + "/" + name).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 044, 044u) << name.toStdString();
        EXPECT_EQ(st.st_gid, sssdDir.st_gid) << name.toStdString();
    }

    // Active Directory: no ipa-certupdate.
    EXPECT_TRUE(FakeTools::calls("ipa-certupdate").isEmpty());

    // Again, with other line ends and the same certificate twice: nothing new.
    installer.installCertificates({ withCrLf(rootCa), issuingCa, issuingCa });
    EXPECT_EQ(nicknameCount(), 2);
    EXPECT_EQ(readFileBytes(kCaFile), caFile);
    ASSERT_TRUE(loadSssdCaRecord(record));
    EXPECT_EQ(record.digests.size(), 2);
}

// Sets up an emulated reader with a token, writes the module file and asks the real p11-kit
// whether it finds that token through the library.
TEST_F(CertificatesTest, ModuleFileLoadsTheTokenLibraryInP11Kit)
{
    shell(QStringLiteral("%1 init && %1 add-reader --slot-id 0x11 --name 'Net Reader' >/dev/null "
                         "&& %1 add-token --slot-id 0x11 --label DvNetToken >/dev/null")
              .arg(QStringLiteral(DV_EMULATOR_CTL)));
    NetInstaller installer;
    // Readable by every user's p11-kit even under a strict umask.
    const mode_t oldMask = ::umask(077);
    // Under the mask 077 a file created with 0644 ends up as 0600, so the installer has to set the
    // mode itself. The mask belongs to the whole process and is put back right after the call.
    installer.createP11KitModule();
    ::umask(oldMask);
    // The comparison is exact: one line with the library path and no line break at its end.
    EXPECT_EQ(readFileBytes(kModuleFile), "module: " + GlobalVals::instance()->pkcs11LibraryPath().toLocal8Bit());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(kModuleFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    const QString modules = QString::fromUtf8(shell("p11-kit list-modules 2>&1"));
    const int start = modules.indexOf("qzPKCS11: " + GlobalVals::instance()->pkcs11LibraryPath());
    ASSERT_GE(start, 0) << modules.toStdString();
    // Looks for the next line that does not start with white space, which is the heading of the
    // following module. Starting at start + 1 skips this module's own heading. For the last module
    // nothing is found, and mid() with -1 takes the rest of the text.
    const int next = modules.indexOf(QRegularExpression("^\\S", QRegularExpression::MultilineOption), start + 1);
    const QString section = modules.mid(start, next < 0 ? -1 : next - start);
    EXPECT_TRUE(section.contains("token: DvNetToken")) << section.toStdString();
}

// The file already holds one of the two certificates, with LF line ends, and the installer is
// given it with CRLF. It must be recognised, not added again and not recorded, because the record
// decides what removal takes out.
TEST_F(CertificatesTest, ForeignCertificatesInTheCaFileAreKeptAndNotRecorded)
{
    GlobalVals::instance()->setIsAD(false);
    const QByteArray foreign = makeTestCa("Foreign CA");
    const QByteArray ours = makeTestCa("Root CA One");
    QDir().mkpath("/etc/sssd/pki");
    writeFileBytes(kCaFile, foreign);
    NetInstaller installer;
    installer.installCertificates({ withCrLf(foreign), ours });

    EXPECT_EQ(readFileBytes(kCaFile), foreign + ours);
    SssdCaRecord record;
    ASSERT_TRUE(loadSssdCaRecord(record));
    EXPECT_TRUE(record.fileExisted);
    EXPECT_EQ(record.digests, QStringList { certificateDigest(ours) });
    // FreeIPA: ipa-certupdate once.
    EXPECT_EQ(FakeTools::calls("ipa-certupdate").size(), 1);
}

// A CA file whose last line has no line break: the certificate starts on a
// line of its own, and removal gives the file back byte for byte.
TEST_F(CertificatesTest, ACaFileWithoutAFinalLineBreakIsRestoredExactly)
{
    GlobalVals::instance()->setIsAD(false);
    QByteArray foreign = makeTestCa("Foreign CA");
    // Drops the final line break, so the END line of the foreign certificate is the last thing in
    // the file.
    foreign.chop(1);
    ASSERT_FALSE(foreign.endsWith('\n'));
    const QByteArray ours = makeTestCa("Root CA One");
    QDir().mkpath("/etc/sssd/pki");
    writeFileBytes(kCaFile, foreign);
    NetInstaller installer;
    installer.installCertificates({ ours });
    EXPECT_EQ(readFileBytes(kCaFile), foreign + "\n" + ours);

    // Removal has to take out the line break added in between as well. Cutting only the bytes of
    // our certificate would leave the foreign text with one "\n" too many.
    NetInstaller::removeSssdCaDb();
    EXPECT_EQ(readFileBytes(kCaFile), foreign);
}

// Without certificates the proxy, the module file and the CA file are still set up, and the undo
// record is written too.
TEST_F(CertificatesTest, AnEmptyListStillPreparesTheStores)
{
    GlobalVals::instance()->setIsAD(true);
    NetInstaller installer;
    installer.installCertificates({});
    EXPECT_TRUE(NetInstaller::hasP11KitProxy());
    EXPECT_TRUE(QFileInfo::exists(kModuleFile));
    // The existence check is needed because readFileBytes() also returns empty bytes for a missing
    // file.
    EXPECT_TRUE(QFileInfo::exists(kCaFile));
    EXPECT_EQ(readFileBytes(kCaFile), QByteArray());
    EXPECT_EQ(nicknameCount(), 0);
    SssdCaRecord record;
    ASSERT_TRUE(loadSssdCaRecord(record));
    EXPECT_FALSE(record.fileExisted);
}

// The proxy is registered with modutil before the installer runs. The marker stands for a
// registration made by the product, so it must stay absent here.
TEST_F(CertificatesTest, AProxyRegisteredByOthersGetsNoMarker)
{
    shell("modutil -dbdir sql:/etc/pki/nssdb -add p11-kit-proxy -libfile " + GlobalVals::instance()->p11KitProxyPath() +
          " -force </dev/null >/dev/null");
    NetInstaller installer;
    installer.installCertificates({});
    EXPECT_FALSE(hasP11KitProxyMarker());
}

// The error has to come before the first write: neither the module file nor the CA file may exist
// afterwards. The message must contain the database path so that the user knows what is missing.
TEST_F(CertificatesTest, MissingNssDatabaseIsNamedAndNothingChanges)
{
    shell("rm -rf /etc/pki/nssdb");
    NetInstaller installer;
    const QString message = dvErrorOf([&installer] { installer.installCertificates({ makeTestCa("Root CA One") }); });
    EXPECT_TRUE(message.contains(kNssDb)) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(kModuleFile));
    EXPECT_FALSE(QFileInfo::exists(kCaFile));
}

// The user sees what the failing tool said, collecting or not.
TEST_F(CertificatesTest, AFailingToolsOutputReachesTheUser)
{
    // The recorder takes its name from the file it runs as, so this copy of realm answers as
    // modutil and reads modutil's settings. Its directory comes first on PATH and so hides the
    // real tool.
    QFile::copy(FakeTools::binDir() + "/realm", FakeTools::binDir() + "/modutil");
    FakeTools::setExitCode("modutil", 1);
    FakeTools::setOutput("modutil", "modutil: library could not be loaded\n");
    // Runs with log collecting off and on, since the tool's output must be part of the error
    // message in both modes.
    for (bool collecting : { false, true }) {
        LogCollector::instance().setCollect(collecting);
        NetInstaller installer;
        const QString message = dvErrorOf([&installer] { installer.addP11KitProxy(); });
        EXPECT_TRUE(message.startsWith(QString::fromUtf8("Ошибка добавления прокси в модули безопасности nssdb. ")));
        EXPECT_TRUE(message.contains("library could not be loaded")) << message.toStdString();
    }
    EXPECT_FALSE(hasP11KitProxyMarker());
    // FakeTools::reset() leaves extra files in the bin directory alone. Without this removal,
    // later tests would get the recorder instead of the real modutil.
    FakeTools::remove("modutil");
}

// The cache file to create, with its owner and size, and whether it should still exist after the
// cleanup.
struct TicketCase {
    const char* name;
    const char* file;
    uid_t owner;
    int size;
    bool kept;
};

class ForeignTicketsTest : public ::testing::TestWithParam<TicketCase> {};

// Changing the owner needs root rights. The file is removed at the end because several cases use
// the same path with another owner or size.
TEST_P(ForeignTicketsTest, OnlyCachesOfTheWrongOwnerGo)
{
    const TicketCase& c = GetParam();
    const QString path = QStringLiteral("/tmp/") + c.file;
    writeFileBytes(path, QByteArray(c.size, 'x'));
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), c.owner, 0), 0);
    NetInstaller::removeForeignTickets();
    EXPECT_EQ(QFileInfo::exists(path), c.kept);
    QFile::remove(path);
}

// With a user id in the name, the owner has to match it: krb5cc_1000 stays for owner 1000 and goes
// for root. Without one, only small files of root go: 600 bytes are removed and 700 are kept,
// while a file of user 1000 stays at 600 bytes.
INSTANTIATE_TEST_SUITE_P(Caches, ForeignTicketsTest,
                         ::testing::Values(TicketCase { "OwnUser", "krb5cc_1000", 1000, 100, true },
                                           TicketCase { "RootOwnsUserCache", "krb5cc_1000", 0, 100, false },
                                           TicketCase { "OtherUserOwnsIt", "krb5cc_1001", 1000, 100, false },
                                           TicketCase { "NoUidSmallRoot", "krb5cc_abc", 0, 600, false },
                                           TicketCase { "NoUidLargeRoot", "krb5cc_abc", 0, 700, true },
                                           TicketCase { "NoUidUser", "krb5cc_abc", 1000, 600, true },
                                           TicketCase { "NobodySmallRoot", "krb5cc_65534", 0, 615, false }),
                         [](const ::testing::TestParamInfo<TicketCase>& info) { return std::string(info.param.name); });

// As a plain file of root, krb5cc_2000 would go, because its name asks for another owner. As a
// link it has to stay, and so does the file it points to.
TEST(ForeignTickets, DirectoriesAndLinksAreLeftAlone)
{
    QDir().mkpath("/tmp/krb5cc_1000dir");
    ASSERT_EQ(::chown("/tmp/krb5cc_1000dir", 0, 0), 0);
    writeFileBytes("/tmp/victim", "keep me");
    ASSERT_TRUE(QFile::link("/tmp/victim", "/tmp/krb5cc_2000"));
    NetInstaller::removeForeignTickets();
    EXPECT_TRUE(QFileInfo("/tmp/krb5cc_1000dir").isDir());
    EXPECT_TRUE(QFileInfo("/tmp/krb5cc_2000").isSymLink());
    EXPECT_EQ(readFileBytes("/tmp/victim"), QByteArray("keep me"));
    QDir("/tmp/krb5cc_1000dir").removeRecursively();
    QFile::remove("/tmp/krb5cc_2000");
    QFile::remove("/tmp/victim");
}

// A one-shot HTTP server on loopback, served by this thread's event loop
// while the download blocks a thread of its own.
class HttpServer : public QTcpServer
{
public:
    // The system chooses the port, and url() reads it back from the listening socket. The request
    // is not parsed, so the path in the URL has no influence on the answer.
    explicit HttpServer(QByteArray response) : m_response(std::move(response))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (m_response.isEmpty())
                    return;  // never answers
                socket->write(m_response);
                // Closes only after the pending bytes have been written, so the response is not
                // cut off.
                socket->disconnectFromHost();
            });
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path)); }

private:
    QByteArray m_response;
};

// The server needs this thread's event loop to accept and answer, so a blocking download on the
// same thread would wait for a server that cannot run. The worker takes the download, and its
// result is read once the thread has ended.
DownloadResult downloadServed(const QUrl& url, const QString& path, const DownloadLimits& limits = {})
{
    DownloadResult result;
    const std::unique_ptr<QThread> worker(QThread::create([&] { result = downloadToFile(url, path, limits); }));
    QEventLoop loop;
    // The loop belongs to this thread while finished is emitted by the worker, so the quit call is
    // queued. It is connected before start(), so even a download that ends before exec() begins
    // still stops the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // The thread object must not be destroyed while its thread is still running, and waiting also
    // makes the write to result complete before it is returned.
    worker->wait();
    return result;
}

// One server per outcome: a full body, an HTTP error, no answer at all and a target that cannot be
// written. Code 0 stands for success, and the failures are returned, not thrown.
TEST(Download, BodyLandsInTheFileAndFailuresComeBackAsCodes)
{
    const QByteArray body = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
    HttpServer ok("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    const DownloadResult fetched = downloadServed(ok.url("/ipa/config/ca.crt"), "/tmp/ca.crt");
    EXPECT_EQ(fetched.code, 0) << fetched.message.toStdString();
    EXPECT_EQ(readFileBytes("/tmp/ca.crt"), body);

    HttpServer missing("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    const DownloadResult notFound = downloadServed(missing.url("/nothing"), "/tmp/nothing.crt");
    EXPECT_NE(notFound.code, 0);
    EXPECT_FALSE(notFound.message.isEmpty());

    HttpServer silent { QByteArray() };
    DownloadLimits shortDeadline;
    // The server accepts the connection and stays silent, so only the limit of 500 milliseconds
    // ends this download. The code expected for that is 110.
    shortDeadline.deadlineMsecs = 500;
    EXPECT_EQ(downloadServed(silent.url("/slow"), "/tmp/slow.crt", shortDeadline).code, 110);

    HttpServer again("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    // The server answers correctly here, so the missing target directory is what makes the
    // download fail.
    const DownloadResult unwritable = downloadServed(again.url("/x"), "/nonexistent-dir/x.crt");
    EXPECT_NE(unwritable.code, 0);
    EXPECT_FALSE(unwritable.message.isEmpty());
}

} // namespace
