// The network logon installer end to end on the distribution the sandbox was
// made from: network no-PKI and certificate set-ups for an Active Directory
// and a FreeIPA domain with recorder stand-ins for the domain tools, removal
// compared file by file with the state before, a failure at each step, the
// no-PKI group edit, KDC discovery and the Kerberos wrappers on a real KDC.

#include "commondata.h"
#include "global_vals.h"
#include "logger.h"
#include "net_fakes.h"
#include "net_undo_records.h"
#include "netinstaller.h"
#include "pamcfg.h"
#include "sandbox_guard.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <functional>
#include <sys/stat.h>

namespace {

// Drives NetInstaller through installs, removals and refusals on the sandbox's real files and
// checks what is left on disk. NetInstallTest rebuilds the SSSD, Kerberos and NSS files and puts
// the PAM files back before each test, and the derived fixtures add parameters or a live KDC. Many
// tests take a Snapshot, act and compare it with a second one. The NSS database is a real one,
// while FakeTools answers for domain tools and records their calls. GlobalVals, the log collector
// and the host name are shared by the whole process, so SetUp resets them.
const QString kSssdConf = QStringLiteral("/etc/sssd/sssd.conf");
const QString kKrb5Conf = QStringLiteral("/etc/krb5.conf");
const QString kCaFile = QStringLiteral("/etc/sssd/pki/sssd_auth_ca_db.pem");
const QString kModuleFile = QStringLiteral("/usr/share/p11-kit/modules/qzPKCS11.module");
const QString kNoPkiService = QStringLiteral("/etc/pam.d/qz-tf-net-auth_nopki");
// Stands for a missing file in a snapshot, so that "not there" and "there but empty" compare as
// different.
const QByteArray kAbsent = "<absent>";
const QByteArray kSrvAnswer = "Server:\t\t127.0.0.53\nAddress:\t127.0.0.53#53\n\nNon-authoritative answer:\n"
                              "_kerberos._tcp.EXAMPLE.COM\tservice = 0 100 88 dc1.example.com.\n"
                              "_kerberos._tcp.EXAMPLE.COM\tservice = 0 100 88 dc2.example.com.\n";

QString fixturePath(const QString& name)
{
    return QStringLiteral(DV_FIXTURES_DIR) + QLatin1Char('/') + name;
}

QString pamFamily()
{
    // The family name comes from a fixture of the distribution and is trimmed because it is
    // compared with bare words such as "red", "alt" and "debian".
    return QString::fromUtf8(readFileBytes(fixturePath("distros/" + sandboxDistro() + "/family"))).trimmed();
}

bool unknownOs()
{
    return osType() == GlobalVals::UnknownOS;
}

QString sandboxLog()
{
    return QString::fromLocal8Bit(qgetenv("DV_SANDBOX_LOG"));
}

// The sandbox log only serves as a running total here: the count includes restarts of earlier
// tests, so callers compare it with a count taken before they act.
int sssdRestarts()
{
    return QString::fromUtf8(readFileBytes(sandboxLog())).count(QStringLiteral("systemctl restart sssd"));
}

// Lines that bring one of the product's services into the distribution's stack.
int productLinesInPamStack()
{
    int count = 0;
    const QDir dir(QStringLiteral("/etc/pam.d"));
    for (const QString& name : dir.entryList(QDir::Files)) {
        // The product's own service files and the backups are not part of the active stack, so an
        // include line in them must not count.
        if (name.startsWith(QLatin1String("qz-")) || name.contains(QLatin1String(".qzdrovakbak")))
            continue;
        count += QString::fromUtf8(readFileBytes(dir.filePath(name))).count(QStringLiteral("include qz-tf"));
    }
    return count;
}

// Everything a network set-up touches: the PAM directory, the SSSD and
// Kerberos files, the p11-kit module file and the NSS database's modules
// and certificates.
using Snapshot = QMap<QString, QByteArray>;

QByteArray fileOrAbsent(const QString& path)
{
    return QFileInfo::exists(path) ? readFileBytes(path) : kAbsent;
}

// Keys are full paths and backups are included, so a backup that an uninstall leaves behind shows
// up as an extra key.
Snapshot pamSnapshot()
{
    Snapshot state;
    const QDir pam(QStringLiteral("/etc/pam.d"));
    for (const QString& name : pam.entryList(QDir::Files))
        state.insert(pam.filePath(name), readFileBytes(pam.filePath(name)));
    return state;
}

Snapshot snapshot()
{
    Snapshot state = pamSnapshot();
    for (const QString& path : { kSssdConf, kKrb5Conf, kCaFile, kModuleFile })
        state.insert(path, fileOrAbsent(path));
    // Only the number of times the proxy is mentioned is kept, so other differences in modutil's
    // listing do not matter. A registration that was there before must still be counted after an
    // uninstall.
    state.insert(QStringLiteral("nss modules"), QByteArray::number(shell("modutil -dbdir sql:/etc/pki/nssdb -list").count("p11-kit-proxy")));
    // The whole listing is compared, so a lost certificate, an added one or changed trust flags
    // all show.
    state.insert(QStringLiteral("nss certificates"), shell("certutil -d /etc/pki/nssdb -L"));
    return state;
}

void expectSameState(const Snapshot& before, const Snapshot& after)
{
    // QMap keeps its keys sorted, so the lists compare regardless of the order of insertion. This
    // check is what finds added files; the loop below walks only the earlier state and would miss
    // them.
    EXPECT_EQ(before.keys(), after.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(it.value(), after.value(it.key())) << it.key().toStdString();
}

// Base fixture that gives each test a freshly prepared station in an Active Directory domain. A
// test that needs another domain kind or KDC port calls putDomainFiles again, and has to do so
// before it takes a snapshot.
class NetInstallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeTools::reset();
        QFile::remove(systemctlFake());
        LogCollector::instance().setCollect(false);
        // Drains text collected by an earlier test, after collection has been switched off.
        LogCollector::instance().takeText();
        GlobalVals::instance()->setProcessTimeoutMsecs(GlobalVals::kDefaultProcessTimeoutMsecs);
        // The commands are joined with &&, so the first failure stops the rest. Backups go before
        // the family's PAM files are copied back, as a leftover would be restored over them by an
        // uninstall. The product's service files follow with their groups unedited. The NSS
        // database is created anew without a password, so certutil and modutil have none to ask
        // for.
        shell(QStringLiteral("hostname ws-test.example.com && rm -f /etc/pam.d/*.qzdrovakbak* /etc/pam.d/*.bak && cp -a %1/. /etc/pam.d/ "
                             "&& cp %2/qz-tf-net-auth_nopki %2/qz-tf-net-auth /etc/pam.d/ && rm -rf /etc/sssd /etc/krb5.conf* /etc/pki/nssdb /usr/local/etc/qzdrovak/* "
                             "&& mkdir -p /etc/sssd /etc/pki/nssdb && certutil -N -d sql:/etc/pki/nssdb --empty-password")
                  .arg(fixturePath("pam/" + pamFamily()), QStringLiteral(DV_NET_TEST_DIR) + "/../../../pam/service-files"));
        // The module file lies outside the directories cleared above.
        QFile::remove(kModuleFile);
        putDomainFiles(true, 88);
        placeLibraries();
    }
    // A failing systemctl or a shortened time limit must not reach a test that does not use this
    // fixture.
    void TearDown() override
    {
        QFile::remove(systemctlFake());
        GlobalVals::instance()->setProcessTimeoutMsecs(GlobalVals::kDefaultProcessTimeoutMsecs);
    }

    // Switches the domain kind and its files together, so that GlobalVals and sssd.conf agree. The
    // mode is set again because the file has just been written and expectInstalled requires 0600
    // after the set-up.
    static void putDomainFiles(bool activeDirectory, int kdcPort)
    {
        GlobalVals::instance()->setIsAD(activeDirectory);
        writeFileBytes(kSssdConf, readFileBytes(fixturePath(activeDirectory ? "net/sssd.conf.ad" : "net/sssd.conf.ipa")));
        ASSERT_EQ(::chmod(QFile::encodeName(kSssdConf).constData(), 0600), 0);
        // The fixture holds a placeholder for the port: 88 is the standard Kerberos port, while
        // InstallKerberosTest passes the port of its loopback KDC.
        writeFileBytes(kKrb5Conf, readFileBytes(fixturePath("net/krb5.conf")).replace("@KDC_PORT@", QByteArray::number(kdcPort)));
    }

    // The token library stand-in and p11-kit's proxy where this
    // distribution keeps them.
    static void placeLibraries()
    {
        // The token library link is replaced each time, whereas the proxy is linked only if
        // nothing is at its path, so a distribution's own proxy stays in use.
        shell(QStringLiteral("ln -sfn %1 %2 && { [ -e %3 ] || ln -s /usr/lib/x86_64-linux-gnu/p11-kit-proxy.so %3; }")
                  .arg(QStringLiteral(DV_TOKEN_LIBRARY), GlobalVals::instance()->pkcs11LibraryPath(),
                       GlobalVals::instance()->p11KitProxyPath()));
    }

    static QString systemctlFake() { return FakeTools::binDir() + QStringLiteral("/systemctl"); }
    static void failSystemctl()
    {
        writeFileBytes(systemctlFake(), "#!/bin/sh\necho 'Failed to restart sssd.service: Unit sssd.service not found.'\nexit 5\n");
        QFile::setPermissions(systemctlFake(), QFile::permissions(systemctlFake()) | QFile::ExeOwner | QFile::ExeOther);
    }
};

// One set-up road: no-PKI through installWithDefaults, or certificates
// through reinstallNetworkPki.
struct RoadCase {
    const char* name;
    bool activeDirectory;
    bool noPki;
    bool kdcsGiven;        // else from the DNS stand-in
    bool foreignCaFile;    // SSSD's CA file already holds someone's certificate
    bool foreignProxy;     // p11-kit's proxy already registered by someone else
};

// The road taken and the results expected are both derived from the same RoadCase, so a new case
// needs only a new row in the table.
class InstallRoadTest : public NetInstallTest, public ::testing::WithParamInterface<RoadCase>
{
protected:
    void runRoad()
    {
        const RoadCase& c = GetParam();
        if (c.noPki) {
            NetInstaller installer;
            installer.installWithDefaults();
        } else {
            // Two CA certificates are installed, which is where the count of two in
            // expectInstalled comes from. An empty KDC list makes the installer look for
            // controllers itself.
            NetInstaller::reinstallNetworkPki({ makeTestCa("Root CA"), makeTestCa("Issuing CA") },
                                              c.kdcsGiven ? QStringList { "dc7.example.com" } : QStringList());
        }
    }

    // Checks one finished set-up. It relies on FakeTools having been reset just before the
    // install, because the call counts are exact.
    void expectInstalled()
    {
        const RoadCase& c = GetParam();
        // The values used in these tests are 4 for a no-PKI set-up, 3 for one with certificates
        // and 0 when nothing is installed.
        EXPECT_EQ(currentAuthType(), c.noPki ? 4 : 3);
        const QByteArray sssd = readFileBytes(kSssdConf);
        EXPECT_EQ(sssd.contains("pam_cert_auth = True"), !c.noPki);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(kSssdConf).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        const QByteArray krb5 = readFileBytes(kKrb5Conf);
        // krb5.conf gains the PKINIT settings only for Active Directory with certificates; on the
        // other roads the text must not appear.
        const bool krb5Written = c.activeDirectory && !c.noPki;
        EXPECT_EQ(krb5.contains("pkinit_anchors"), krb5Written);
        if (krb5Written) {
            // Given KDCs are used as they are; otherwise DNS and the old
            // krb5.conf values, each once.
            const QByteArray expected = c.kdcsGiven ? "dc7.example.com" : "dc1.example.com";
            EXPECT_TRUE(krb5.contains("pkinit_kdc_hostname = " + expected)) << krb5.toStdString();
            EXPECT_EQ(krb5.contains("old-dc.example.com"), !c.kdcsGiven);
            // dc2 is in the answer to both queries, so a count of one proves that duplicates are
            // dropped.
            EXPECT_EQ(krb5.count("dc2.example.com"), c.kdcsGiven ? 0 : 1);
        }
        // Discovery sends one query for TCP and one for UDP; with given KDCs, or where krb5.conf
        // is not written, DNS is not asked.
        EXPECT_EQ(FakeTools::calls("nslookup").size(), (krb5Written && !c.kdcsGiven) ? 2 : 0);
        EXPECT_EQ(FakeTools::calls("ipa-certupdate").size(), (!c.activeDirectory && !c.noPki) ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(kModuleFile), !c.noPki);
        EXPECT_EQ(QString::fromUtf8(shell("certutil -d /etc/pki/nssdb -L")).count("Smart Card CA {"), c.noPki ? 0 : 2);
        // The certificate service file tests the domain's policy groups,
        // not the host's groups of the same names.
        const QByteArray service = readFileBytes(QLatin1String(NetInstaller::kNetPkiServicePath));
        const QByteArray domain = getDomainName().toUtf8();
        for (const char* group : { "qz_net_pin", "qz_net_pass" }) {
            EXPECT_EQ(service.contains("ingroup " + QByteArray(group) + "@" + domain + "\n"), !c.noPki) << service.toStdString();
            EXPECT_EQ(service.contains("ingroup " + QByteArray(group) + "\n"), c.noPki) << service.toStdString();
        }
    }
};

TEST_P(InstallRoadTest, InstallThenUninstallGivesBackEveryFileAndASecondInstallWorks)
{
    const RoadCase& c = GetParam();
    // Replaces the Active Directory files from SetUp when the case asks for FreeIPA.
    putDomainFiles(c.activeDirectory, 88);
    if (c.foreignCaFile) {
        QDir().mkpath("/etc/sssd/pki");
        // The foreign certificate and the foreign proxy are placed before the snapshot, so they
        // belong to the state that an uninstall has to give back. Removing them along with the
        // product's own entries would fail the comparison.
        writeFileBytes(kCaFile, "# the site's own CA\n" + makeTestCa("Site CA"));
    }
    if (c.foreignProxy)
        shell(QStringLiteral("modutil -dbdir sql:/etc/pki/nssdb -force -add p11-kit-proxy -libfile %1 >/dev/null")
                  .arg(GlobalVals::instance()->p11KitProxyPath()));
    FakeTools::setOutput("nslookup", kSrvAnswer);
    const Snapshot before = snapshot();
    const int restarts = sssdRestarts();

    // An unknown OS refuses every road, while Rosa refuses only the certificate ones. A refusal
    // has to come before the first change, so the files and the number of restarts must both be as
    // before.
    const bool refused = unknownOs() || (osType() == GlobalVals::Rosa && !c.noPki);
    if (refused) {
        EXPECT_EQ(dvErrorOf([this] { runRoad(); }), QString::fromUtf8("Неизвестная операционная система"));
        expectSameState(before, snapshot());
        EXPECT_EQ(sssdRestarts(), restarts);
        return;
    }

    // The second round starts from what the first uninstall left, so a remaining record or backup
    // that hinders a new install shows up there.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first install" : "install after uninstall");
        // Clears the calls recorded in the previous round; otherwise the second round would count
        // four nslookup calls instead of two. The DNS answer is set again after the reset.
        FakeTools::reset();
        FakeTools::setOutput("nslookup", kSrvAnswer);
        ASSERT_EQ(dvErrorOf([this] { runRoad(); }), QString());
        expectInstalled();
        EXPECT_GT(sssdRestarts(), restarts);

        NetInstaller::uninstall();
        expectSameState(before, snapshot());
        EXPECT_EQ(currentAuthType(), 0);
        // Once the uninstall is done, the notes on what the product added to the CA file and the
        // NSS database must be gone too, or a later uninstall would act on them.
        EXPECT_FALSE(QFileInfo::exists(sssdCaRecordPath()));
        EXPECT_FALSE(hasP11KitProxyMarker());
    }
}

// After the name the flags read: Active Directory, no PKI, KDCs given, foreign CA file, foreign
// proxy. For example, "FreeIpaPkiSharedStores" is false, false, false, true, true: FreeIPA with
// certificates, no KDC passed, and both stores already holding someone else's entry.
INSTANTIATE_TEST_SUITE_P(
    Roads, InstallRoadTest,
    ::testing::Values(RoadCase { "ActiveDirectoryNoPki", true, true, false, false, false },
                      RoadCase { "FreeIpaNoPki", false, true, false, false, false },
                      RoadCase { "ActiveDirectoryPkiKdcsFromDns", true, false, false, false, false },
                      RoadCase { "ActiveDirectoryPkiGivenKdcsSharedStores", true, false, true, true, true },
                      RoadCase { "FreeIpaPki", false, false, false, false, false },
                      RoadCase { "FreeIpaPkiSharedStores", false, false, false, true, true }),
    [](const ::testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

// A step that fails: the exception, and the distribution's PAM stack as it
// was (a failure before the PAM step) or without any product line.
struct FailureCase {
    const char* name;
    bool noPki;
    const char* kdc;  // nullptr: none given
    // Runs after the PAM snapshot and just before the install, so it may damage the station
    // without changing the reference.
    std::function<void()> inject;
    const char* message;  // nullptr: any exception
};

// Adds no helpers of its own: the fixture's SetUp repairs whatever the previous case's injection
// removed.
class InstallFailureTest : public NetInstallTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(InstallFailureTest, LeavesNoHalfConfiguredPamStack)
{
    if (unknownOs())
        GTEST_SKIP() << "refused before any step on an unknown OS";
    const FailureCase& c = GetParam();
    // Replaces the fixture's krb5.conf, whose old KDC entry would otherwise give discovery a
    // controller to find. With this file the case without a KDC has none from any source.
    writeFileBytes(kKrb5Conf, "[libdefaults]\n\tdefault_realm = EXAMPLE.COM\n");
    // Taken before the injection, because that may itself delete a PAM file.
    const Snapshot pamBefore = pamSnapshot();
    c.inject();
    NetInstaller installer;
    const QStringList kdcs = c.kdc ? QStringList { QString::fromLatin1(c.kdc) } : QStringList();
    const QString error = dvErrorOf([&] { installer.install({ makeTestCa("Root CA") }, kdcs, true, c.noPki); });
    if (c.message)
        EXPECT_EQ(error, QString::fromUtf8(c.message));
    else
        EXPECT_FALSE(error.isEmpty());
    // Holds for failures before the PAM step and in the middle of it: files already edited have to
    // be put back before the exception leaves the installer.
    EXPECT_EQ(productLinesInPamStack(), 0);
    EXPECT_EQ(currentAuthType(), 0);
    // Every PAM file that is still there is as it was.
    const Snapshot after = pamSnapshot();
    for (auto it = pamBefore.cbegin(); it != pamBefore.cend(); ++it) {
        // A file that the injection deleted has no entry in the later snapshot, and value() would
        // give an empty array for it, so it is passed over.
        if (after.contains(it.key())) {
            EXPECT_EQ(it.value(), after.value(it.key())) << it.key().toStdString();
        }
    }
}

// Deletes one file of the family's authentication stack, so the PAM step meets a missing file. The
// assertions make sure that the file was there, as deleting nothing would let the install succeed
// for the wrong reason.
void removeLastPamFile()
{
    const QStringList files = QDir(QStringLiteral("/etc/pam.d")).entryList(QDir::Files, QDir::Name);
    const QString family = pamFamily();
    const QString last = family == "red" ? "smartcard-auth" : family == "alt" ? "system-auth" : "common-auth";
    ASSERT_TRUE(files.contains(last));
    ASSERT_TRUE(QFile::remove("/etc/pam.d/" + last));
}

// The certificate rows that aim at another step name a KDC, because without one the install would
// end with the message of the first row. The no-PKI rows need no KDC and pass nullptr. Rows with a
// message also prove which step failed, not only that something did.
INSTANTIATE_TEST_SUITE_P(
    Steps, InstallFailureTest,
    ::testing::Values(
        FailureCase { "NoKdcAnywhere", false, nullptr, [] {}, "Контроллер домена не в сети" },
        FailureCase { "NoNssDatabase", false, "dc1.example.com", [] { shell("rm -rf /etc/pki/nssdb"); },
                      "Не найдена база данных NSS /etc/pki/nssdb" },
        FailureCase { "NoSssdConf", true, nullptr, [] { QFile::remove(kSssdConf); }, "Обновление файла конфигурации sssd: [Неудача]" },
        FailureCase { "NoKrb5Conf", false, "dc1.example.com", [] { QFile::remove(kKrb5Conf); },
                      "Обновление файла конфигурации krb5: [Неудача]" },
        FailureCase { "PamFileMissing", true, nullptr, removeLastPamFile, nullptr },
        // The certificate service file the stack would include is gone.
        FailureCase { "CertificateServiceFileMissing", false, "dc1.example.com",
                      [] { QFile::remove(QLatin1String(NetInstaller::kNetPkiServicePath)); },
                      "Не удалось отредактировать файл конфигурации" }),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A set-up whose SSSD does not restart is not finished: the failure carries
// the service's output, and the files stay written for the next restart.
TEST_F(NetInstallTest, FailedSssdRestartFailsInstallAndUninstall)
{
    if (unknownOs())
        GTEST_SKIP() << "nothing is installed on an unknown OS";
    // From here until TearDown each restart fails, so both the install and the uninstall below run
    // into it.
    failSystemctl();
    NetInstaller installer;
    const QString error = dvErrorOf([&] { installer.installWithDefaults(); });
    // The installer's own text has to come first and the output of systemctl is looked for
    // separately, so the wording between the two stays free.
    EXPECT_TRUE(error.startsWith(QString::fromUtf8("Перезапуск службы sssd: [Неудача]. Файлы настройки записаны; перезапустите службу sssd.")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Failed to restart sssd.service: Unit sssd.service not found."))) << error.toStdString();
    // The failed restart does not roll the set-up back: the no-PKI type is already in effect.
    EXPECT_EQ(currentAuthType(), 4);
    EXPECT_EQ(dvErrorOf(NetInstaller::uninstall), QString::fromUtf8("Ошибка перезапуска службы sssd"));
    // The files were put back before the restart.
    EXPECT_EQ(currentAuthType(), 0);
    // The restore uses up the backup, so its absence shows that the files were handled although
    // the uninstall reported an error.
    EXPECT_FALSE(QFileInfo::exists(kSssdConf + ".qzdrovakbak"));
}

TEST_F(NetInstallTest, UninstallWithoutInstallOrRecordsLeavesEverythingInPlace)
{
    // A set-up older than the records: a proxy and a CA file of unknown
    // origin; and someone's old copy of the auth file.
    const QString family = pamFamily();
    // The name follows the family's main authentication file. Such a .bak file is not the
    // product's backup, so the uninstall must neither restore nor delete it.
    writeFileBytes(family == "debian" ? "/etc/pam.d/common-auth.bak" : "/etc/pam.d/system-auth.bak", "# an old copy\n");
    QDir().mkpath("/etc/sssd/pki");
    writeFileBytes(kCaFile, makeTestCa("Root CA"));
    shell(QStringLiteral("modutil -dbdir sql:/etc/pki/nssdb -force -add p11-kit-proxy -libfile %1 >/dev/null")
              .arg(GlobalVals::instance()->p11KitProxyPath()));
    // Taken after the old copy, the CA file and the proxy are in place. With no record that the
    // product added them, all three have to survive.
    const Snapshot before = snapshot();
    const int restarts = sssdRestarts();
    EXPECT_EQ(dvErrorOf(NetInstaller::uninstall), QString());
    expectSameState(before, snapshot());
    // The service is restarted exactly once, even though there was nothing to undo.
    EXPECT_EQ(sssdRestarts(), restarts + 1);
}

TEST_F(NetInstallTest, EnableNetworkPkiAnswersWithTheErrorText)
{
    const Snapshot before = snapshot();
    QString error;
    // An empty certificate list is refused before any file or store is touched, as the full
    // snapshot below confirms.
    EXPECT_FALSE(NetInstaller::enableNetworkPki({}, {}, error));
    EXPECT_EQ(error, QString::fromUtf8("Список сертификатов пуст"));
    expectSameState(before, snapshot());

    // An AD domain whose KDCs nobody knows.
    writeFileBytes(kKrb5Conf, "[libdefaults]\n\tdefault_realm = EXAMPLE.COM\n");
    const Snapshot pamBefore = pamSnapshot();
    EXPECT_FALSE(NetInstaller::enableNetworkPki({ makeTestCa("Root CA") }, {}, error));
    // Where network certificate logon is refused, the OS check comes before the search for a
    // controller, so the same call reports another cause.
    const QString cause = (unknownOs() || osType() == GlobalVals::Rosa) ? QString::fromUtf8("Неизвестная операционная система")
                                                                        : QString::fromUtf8("Контроллер домена не в сети");
    // The fixed prefix names the operation and the domain kind, and the cause is the text of the
    // exception that stopped it.
    EXPECT_EQ(error, QString::fromUtf8("Ошибка в процессе настройки сетевой аутентификации с использованием PKI для AD. ") + cause);
    expectSameState(pamBefore, pamSnapshot());
    // The certificate was passed in, but none may remain in the database after the failure.
    EXPECT_EQ(QString::fromUtf8(shell("certutil -d /etc/pki/nssdb -L")).count("Smart Card CA {"), 0);
}

TEST_F(NetInstallTest, ReinstallStartsFromTheDistributionsFiles)
{
    if (unknownOs() || osType() == GlobalVals::Rosa)
        GTEST_SKIP() << "network certificate logon is refused here";
    const Snapshot before = snapshot();
    QString error;
    ASSERT_TRUE(NetInstaller::enableNetworkPki({ makeTestCa("Root CA") }, { "dc7.example.com" }, error)) << error.toStdString();
    // Runs over the first set-up without an uninstall in between, with another KDC and one more
    // certificate, so that leftovers of the first can be told apart.
    ASSERT_TRUE(NetInstaller::enableNetworkPki({ makeTestCa("Root CA"), makeTestCa("Issuing CA") }, { "dc8.example.com" }, error))
        << error.toStdString();
    EXPECT_EQ(currentAuthType(), 3);
    // The second set-up edits the distribution's file, not the first set-up's.
    const QByteArray krb5 = readFileBytes(kKrb5Conf);
    EXPECT_TRUE(krb5.contains("pkinit_kdc_hostname = dc8.example.com"));
    EXPECT_FALSE(krb5.contains("dc7.example.com"));
    // The backups still hold the distribution's content. Had the second run backed up the first
    // run's result, an uninstall could no longer return to the start.
    EXPECT_EQ(readFileBytes(kKrb5Conf + ".qzdrovakbak"), before.value(kKrb5Conf));
    EXPECT_EQ(readFileBytes(kSssdConf + ".qzdrovakbak"), before.value(kSssdConf));
    // Two direct runs of writeSssdConfig append the service list twice, so a single entry shows
    // that the file was restored before it was edited again.
    EXPECT_EQ(readFileBytes(kSssdConf).count("+lightdm"), 1);
    // Two and not three: the certificate from the first set-up was removed before the new pair was
    // added.
    EXPECT_EQ(QString::fromUtf8(shell("certutil -d /etc/pki/nssdb -L")).count("Smart Card CA {"), 2);

    NetInstaller::uninstall();
    expectSameState(before, snapshot());
}

TEST_F(NetInstallTest, OnlyTheProductsNicknamesLeaveTheNssDatabase)
{
    const QString file = QStringLiteral("/tmp/Site_CA.pem");
    // Called for the PEM file it leaves at the path above; the returned content is not needed
    // here.
    makeTestCa("Site CA");
    shell("certutil -d /etc/pki/nssdb -A -i " + file + " -n 'Smart Card CA site' -t CT,C,C");
    // Differs from the nickname above by the brace after "Smart Card CA". That is the form the
    // installer uses, so only this entry may be removed.
    shell("certutil -d /etc/pki/nssdb -A -i " + file + " -n 'Smart Card CA {1234}' -t CT,C,C");
    NetInstaller::removeNssdbCaCertificates();
    EXPECT_EQ(NetInstaller::listNssdbCertificates(), QStringList { "Smart Card CA site" });
}

TEST_F(NetInstallTest, FailedDownloadIsAnError)
{
    // Nothing is expected to listen on port 1 of the loopback address, so the connection is
    // refused at once and the test needs no network. The result carries the errno value and a
    // text.
    const DownloadResult result = NetInstaller::downloadCertificate("http://127.0.0.1:1/ca.cer", "/tmp/ca.cer");
    EXPECT_EQ(result.code, ECONNREFUSED);
    EXPECT_FALSE(result.message.isEmpty());
}

TEST_F(NetInstallTest, NoPkiGroupsNameTheLastDomainAndRefuseHostileNames)
{
    const QByteArray original = readFileBytes(kNoPkiService);
    ASSERT_TRUE(original.contains("ingroup qz_net_pin\n"));
    // A mode of its own for the file, so that the check further down notices if the edit replaces
    // the file without carrying the mode over.
    ASSERT_EQ(::chmod(QFile::encodeName(kNoPkiService).constData(), 0640), 0);

    ASSERT_TRUE(NetInstaller::setNoPkiGroups("example.com"));
    ASSERT_TRUE(NetInstaller::setNoPkiGroups("corp.other-domain.test"));
    // Built from the original text, so the comparison also proves that nothing but the two group
    // names changed.
    QByteArray expected = original;
    expected.replace("ingroup qz_net_pin", "ingroup qz_net_pin@corp.other-domain.test");
    expected.replace("ingroup qz_net_pass", "ingroup qz_net_pass@corp.other-domain.test");
    EXPECT_EQ(readFileBytes(kNoPkiService), expected);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(kNoPkiService).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Back-references, blanks and line breaks never reach the rule.
    for (const char* hostile : { "a\\1b.test", "evil.test\nauth sufficient pam_permit.so", "two words.test", "" }) {
        EXPECT_FALSE(NetInstaller::setNoPkiGroups(QString::fromLatin1(hostile))) << hostile;
        // A refused name leaves the last accepted domain in place instead of going back to the
        // bare groups.
        EXPECT_EQ(readFileBytes(kNoPkiService), expected);
    }
    QFile::remove(kNoPkiService);
    // With no file to edit the call reports false and does not create one.
    EXPECT_FALSE(NetInstaller::setNoPkiGroups("example.com"));
    EXPECT_FALSE(QFileInfo::exists(kNoPkiService));
}

TEST_F(NetInstallTest, DomainControllersFromSrvRecords)
{
    // dc1 is listed a second time within the same answer. Together with the repeated answer for
    // UDP this covers duplicates inside one reply and across replies, and the order of first
    // appearance is kept.
    FakeTools::setOutput("nslookup", kSrvAnswer + "_kerberos._tcp.EXAMPLE.COM\tservice = 0 100 88 dc1.example.com.\n");
    EXPECT_EQ(NetInstaller::findDomainControllers(), (QStringList { "dc1.example.com", "dc2.example.com" }));
    // The recorder puts each argument in brackets. The domain is in upper case, and TCP is asked
    // before UDP.
    EXPECT_EQ(FakeTools::calls("nslookup"), (QStringList { "nslookup [-type=srv] [_kerberos._tcp.EXAMPLE.COM]",
                                                           "nslookup [-type=srv] [_kerberos._udp.EXAMPLE.COM]" }));

    // DNS out of reach on the first query: the second is not tried.
    FakeTools::reset();
    FakeTools::setOutput("nslookup", ";; connection timed out; no servers could be reached\n");
    FakeTools::setExitCode("nslookup", 1);
    EXPECT_TRUE(NetInstaller::findDomainControllers().isEmpty());
    EXPECT_EQ(FakeTools::calls("nslookup").size(), 1);

    // A query that hangs is stopped and the next one still runs.
    FakeTools::reset();
    // The second argument is the record name, so only the TCP query sleeps for 30 seconds and the
    // UDP query answers at once.
    FakeTools::setScript("nslookup", "[[ $2 == *_tcp.* ]] && sleep 30\n");
    FakeTools::setOutput("nslookup", kSrvAnswer);
    GlobalVals::instance()->setProcessTimeoutMsecs(3000);
    // Both names come from the UDP answer alone, which shows that a timeout is handled differently
    // from an unreachable DNS server.
    EXPECT_EQ(NetInstaller::findDomainControllers(), (QStringList { "dc1.example.com", "dc2.example.com" }));
    EXPECT_EQ(FakeTools::calls("nslookup").size(), 2);

    // Outside a domain nothing is asked.
    FakeTools::reset();
    shell("hostname lonely-ws");
    EXPECT_TRUE(NetInstaller::findDomainControllers().isEmpty());
    EXPECT_TRUE(FakeTools::calls("nslookup").isEmpty());
    shell("hostname ws-test.example.com");
}

TEST_F(NetInstallTest, ConfigurationFileRestore)
{
    const QString path = QStringLiteral("/etc/qz-restore-test.conf");
    // The three paths are the live file, its one-time backup and the name the live file is moved
    // to while the backup takes its place.
    const QString backup = path + ".qzdrovakbak";
    const QString aside = backup + ".2";
    shell("rm -rf /etc/qz-restore-test.conf*");

    // No backup: the file stays.
    writeFileBytes(path, "current\n");
    NetInstaller::restoreBackups(path);
    EXPECT_EQ(readFileBytes(path), QByteArray("current\n"));

    // A stale aside file from an earlier failed restore goes first.
    writeFileBytes(backup, "original\n");
    writeFileBytes(aside, "stale\n");
    NetInstaller::restoreBackups(path);
    EXPECT_EQ(readFileBytes(path), QByteArray("original\n"));
    EXPECT_FALSE(QFileInfo::exists(backup));
    // The aside file is temporary: neither the stale one nor the one used by this restore may
    // remain.
    EXPECT_FALSE(QFileInfo::exists(aside));
    // The file it replaced differed: it stays as a time-stamped copy.
    QStringList copies = QDir("/etc").entryList({ "qz-restore-test.conf.qzbackup_*" }, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readFileBytes("/etc/" + copies.first()), QByteArray("current\n"));
    // Clears the copy so that the next step can require that none is made.
    shell("rm -f /etc/qz-restore-test.conf.qzbackup_*");

    // A live file equal to its backup needs no copy.
    writeFileBytes(backup, "original\n");
    NetInstaller::restoreBackups(path);
    EXPECT_EQ(readFileBytes(path), QByteArray("original\n"));
    EXPECT_TRUE(QDir("/etc").entryList({ "qz-restore-test.conf.qzbackup_*" }, QDir::Files).isEmpty());

    // The current file cannot be moved aside (the name is taken by a
    // directory): nothing is overwritten and a manual restore is asked for.
    writeFileBytes(backup, "original\n");
    writeFileBytes(path, "current\n");
    // The directory is given a content, so it cannot be removed like a stale file or an empty
    // directory and the move has to fail.
    QDir().mkpath(aside + "/keep");
    EXPECT_EQ(dvErrorOf([&] { NetInstaller::restoreBackups(path); }),
              QString::fromUtf8("Ошибка восстановления резервной копии %1. Восстановите резервную копию вручную.").arg(path));
    EXPECT_EQ(readFileBytes(path), QByteArray("current\n"));
    // Both versions survive the failed restore, which is what makes the manual restore asked for
    // in the message possible.
    EXPECT_EQ(readFileBytes(backup), QByteArray("original\n"));
    shell("rm -rf /etc/qz-restore-test.conf*");
}

// The ticket wrappers against a KDC on loopback, through the krb5.conf an
// Active Directory certificate set-up leaves.
class InstallKerberosTest : public NetInstallTest
{
protected:
    static void SetUpTestSuite() { s_kdc.start(QStringLiteral("/tmp/kdc-install")); }
    static void TearDownTestSuite() { s_kdc.stop(); }

    // One KDC serves the whole suite, hence static. Being inline, the member needs no separate
    // definition outside the class.
    static inline LocalKdc s_kdc;
};

TEST_F(InstallKerberosTest, TicketsAfterTheSetUp)
{
    ASSERT_GT(s_kdc.pid(), 0);
    // Replaces port 88 from SetUp with the KDC's real port. This has to come before the set-up,
    // which edits the krb5.conf it finds.
    putDomainFiles(true, s_kdc.port());
    // Where certificate logon is refused the test goes on with the plain fixture file, so the
    // ticket wrappers are tried there as well.
    if (!unknownOs() && osType() != GlobalVals::Rosa)
        NetInstaller::reinstallNetworkPki({ makeTestCa("Root CA") }, { "dc1.example.com" });

    EXPECT_EQ(dvErrorOf([] { NetInstaller::getKerberosTicket("alice", "Right-Pass1"); }), QString());
    // The default ticket cache of user id 0. Its presence and later absence show the effect of the
    // wrappers, not only that they did not throw.
    EXPECT_TRUE(QFileInfo::exists("/tmp/krb5cc_0"));
    EXPECT_EQ(dvErrorOf(NetInstaller::destroyKerberosTickets), QString());
    EXPECT_FALSE(QFileInfo::exists("/tmp/krb5cc_0"));
    // A password that has to be changed gets its own message, unlike the other failures below.
    EXPECT_EQ(dvErrorOf([] { NetInstaller::getKerberosTicket("bob", "Old-Pass1"); }),
              QString::fromUtf8("Требуется смена пароля пользователя"));
    const QString unreachable = QString::fromUtf8("Не удалось получить билет kerberos, проверьте доступность контроллера домена.");
    EXPECT_EQ(dvErrorOf([] { NetInstaller::getKerberosTicket("alice", "Wrong-Pass1"); }), unreachable);
    // The leading dash could be taken for an option of the Kerberos tool; such a name has to end
    // in the ordinary failure, even with a valid password.
    EXPECT_EQ(dvErrorOf([] { NetInstaller::getKerberosTicket("-calice", "Right-Pass1"); }), unreachable);

    QFile::copy(FakeTools::binDir() + "/realm", FakeTools::binDir() + "/kdestroy");
    FakeTools::setExitCode("kdestroy", 1);
    EXPECT_EQ(dvErrorOf(NetInstaller::destroyKerberosTickets), QString::fromUtf8("Не удалось выполнить kdestroy."));
    // Removed again, so that later calls reach the real kdestroy.
    FakeTools::remove("kdestroy");
}

} // namespace
