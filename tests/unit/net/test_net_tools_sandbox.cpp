// Package lists and installation, the domain type and the Kerberos ticket
// runner on the distribution the sandbox was made from, with recorder
// stand-ins for the domain, package and terminal tools and a real KDC.

#include "global_vals.h"
#include "net_fakes.h"
#include "netinstaller.h"
#include "netutils.h"
#include "sandbox_guard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace {

GlobalVals::OS_Types os()
{
    return osType();
}

// Every type other than RedOS and Alt counts as dpkg here, even those for which networkPackages()
// is empty. The caller therefore checks for a non-empty list before it relies on the answer.
bool usesDpkg()
{
    return os() != GlobalVals::RedOS && os() != GlobalVals::Alt;
}

class NetToolsTest : public ::testing::Test
{
protected:
    // The recorders and the GlobalVals singleton outlive a single test, so both are put back
    // before each one. The time-out is also restored in TearDown(), which runs even when an ASSERT
    // ends a test that had shortened it.
    void SetUp() override
    {
        FakeTools::reset();
        GlobalVals::instance()->setProcessTimeoutMsecs(GlobalVals::kDefaultProcessTimeoutMsecs);
    }
    void TearDown() override { GlobalVals::instance()->setProcessTimeoutMsecs(GlobalVals::kDefaultProcessTimeoutMsecs); }
};

// Lists the result files still lying in /tmp; the install tests expect none once installPackages()
// has returned.
QStringList resultFiles()
{
    return QDir(QStringLiteral("/tmp")).entryList({ QStringLiteral("dvInstallPacketsError*") }, QDir::Files);
}

// The expected text is filtered from the same networkPackages() list that the code uses, so this
// checks the filter, the order and the line feed after each name, but not the contents of the
// lists.
TEST_F(NetToolsTest, MissingPackagesAreThoseNotInstalledInListOrder)
{
    // The set mixes the names of several distributions, so one setup fits whichever the sandbox
    // runs. On Alt with AD, sssd and bind-utils drop out and
    // "sssd-tools\nsssd-client\nnss-utils\nadcli\n" remains.
    FakeTools::setInstalled({ "sssd", "dnsutils", "bind-utils", "freerdp", "libfreerdp2-2" });
    for (bool ad : { true, false }) {
        GlobalVals::instance()->setIsAD(ad);
        QString expected;
        for (const QString& package : networkPackages(os(), ad)) {
            if (package != "sssd" && package != "dnsutils" && package != "bind-utils")
                expected += package + "\n";
        }
        EXPECT_EQ(missingNetworkPackages(), expected) << "AD " << ad;
    }
    // On Astra and Ubuntu only libfreerdp2-2 is installed, which leaves
    // "libfreerdp-client2-2\nfreerdp2-x11\n". On Alt the single entry freerdp is installed and the
    // text is empty.
    QString expectedRdp;
    for (const QString& package : freeRdpPackages(os())) {
        if (package != "freerdp" && package != "libfreerdp2-2")
            expectedRdp += package + "\n";
    }
    EXPECT_EQ(missingFreeRdpPackages(), expectedRdp);

    // Each distribution asks its own package database.
    if (!networkPackages(os(), true).isEmpty()) {
        EXPECT_FALSE(FakeTools::calls(usesDpkg() ? "dpkg" : "rpm").isEmpty());
        EXPECT_TRUE(FakeTools::calls(usesDpkg() ? "rpm" : "dpkg").isEmpty());
    }
    FakeTools::setInstalled(networkPackages(os(), true) + freeRdpPackages(os()));
    // The loop above ended with AD off, while the set just installed holds the AD list. Without
    // this line the FreeIPA client packages would be reported as missing.
    GlobalVals::instance()->setIsAD(true);
    EXPECT_EQ(missingNetworkPackages(), QString());
    EXPECT_EQ(missingFreeRdpPackages(), QString());
}

struct InstallCase {
    const char* name;
    int installerExitCode;
    const char* installerError;
    // Code wanted from installPackages(); it applies only where the OS type has a terminal, the
    // others expect NoPackageInstallResult.
    int expected;
};

class PackageInstallTest : public NetToolsTest, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(PackageInstallTest, InstallerStatusComesBackThroughThePrivateResultFile)
{
    const InstallCase& c = GetParam();
    const QString installer = os() == GlobalVals::RedOS ? "yum" : "apt-get";
    FakeTools::setExitCode(installer, c.installerExitCode);
    FakeTools::setError(installer, c.installerError);

    // Two names, each ended by a line feed, have to arrive as two separate arguments of one
    // installer call.
    const int result = installPackages("sssd\nadcli\n");

    // Without a known terminal there is nothing to run the installer in, so no tool at all may be
    // started, and the result differs from that of a failed installer.
    const bool hasTerminal = os() == GlobalVals::Astra || os() == GlobalVals::Ubuntu || os() == GlobalVals::Alt || os() == GlobalVals::RedOS;
    if (!hasTerminal) {
        EXPECT_EQ(result, NoPackageInstallResult);
        EXPECT_TRUE(FakeTools::calls().isEmpty()) << FakeTools::calls().join("\n").toStdString();
        return;
    }
    EXPECT_EQ(result, c.expected);
    // The recorder puts each argument in its own brackets, so a list passed as one word would show
    // up as a mismatch.
    EXPECT_EQ(FakeTools::calls(installer), QStringList { installer + " [install] [-y] [sssd] [adcli]" });
    const QString terminal = os() == GlobalVals::Astra ? "fly-term" : "mate-terminal";
    // An ASSERT, because first() on the next line needs an element.
    ASSERT_EQ(FakeTools::calls(terminal).size(), 1);
    // Only the start is compared: the command after -e is one single argument whose full text is
    // not pinned here.
    EXPECT_TRUE(FakeTools::calls(terminal).first().startsWith(terminal + " [-e] ["));
    // Made with mkstemp: readable and writable by root alone.
    EXPECT_EQ(readFileBytes(FakeTools::dir() + "/result-file.mode").trimmed(), QByteArray("600 root"));
    // The result file has to be gone after success and after failure alike.
    EXPECT_TRUE(resultFiles().isEmpty()) << resultFiles().join(" ").toStdString();
}

// Exit code 0 gives PackagesInstalled and 100 gives PackageInstallerFailed, so a failing installer
// stays distinct from one that never reported.
INSTANTIATE_TEST_SUITE_P(Outcomes, PackageInstallTest,
                         ::testing::Values(InstallCase { "Installed", 0, "", PackagesInstalled },
                                           InstallCase { "Failed", 100, "E: Unable to locate package adcli\n", PackageInstallerFailed }),
                         [](const ::testing::TestParamInfo<InstallCase>& info) { return std::string(info.param.name); });

TEST_F(NetToolsTest, PackageInstallWithoutResultOrWithHostileNames)
{
    if (os() != GlobalVals::Astra && os() != GlobalVals::Ubuntu && os() != GlobalVals::Alt && os() != GlobalVals::RedOS)
        GTEST_SKIP() << "no terminal on this OS type";
    // A terminal that fails before running anything leaves no result.
    const QString terminal = os() == GlobalVals::Astra ? "fly-term" : "mate-terminal";
    // This terminal ends without running its -e command, so no installer status is ever written.
    FakeTools::setScript(terminal, "exit 1\n");
    EXPECT_EQ(installPackages("sssd\n"), NoPackageInstallResult);
    EXPECT_TRUE(resultFiles().isEmpty());

    // Names that are options or shell syntax never reach a command line.
    FakeTools::reset();
    // Each entry breaks the naming rule in its own way: a leading dash, shell characters, a quote,
    // an upper-case letter, a tab, an underscore, a colon, a carriage return. The tab shows that
    // not all white space separates names.
    for (const char* hostile : { "-o APT::Get::Whatever=1\n", "sssd; touch /tmp/pwned\n", "$(touch /tmp/pwned)\n", "a'b\n",
                                 "Sssd\n", "sssd\tadcli\n", "sssd_tools\n", "libfoo:amd64\n", "sssd\r\n" }) {
        // A refused name reports PackageInstallerFailed, not NoPackageInstallResult, although
        // nothing was run.
        EXPECT_EQ(installPackages(QString::fromUtf8(hostile)), PackageInstallerFailed) << hostile;
    }
    EXPECT_TRUE(FakeTools::calls().isEmpty()) << FakeTools::calls().join("\n").toStdString();
    // The file would exist if a shell had evaluated either of the two touch entries.
    EXPECT_FALSE(QFileInfo::exists("/tmp/pwned"));

    // Blanks separate names as line feeds do.
    FakeTools::reset();
    const QString installer = os() == GlobalVals::RedOS ? "yum" : "apt-get";
    // The double blank must not produce an empty argument, and the last name counts without a
    // closing line feed.
    EXPECT_EQ(installPackages("sssd adcli\nlibnss-sss  krb5-pkinit"), PackagesInstalled);
    EXPECT_EQ(FakeTools::calls(installer), QStringList { installer + " [install] [-y] [sssd] [adcli] [libnss-sss] [krb5-pkinit]" });

    // An empty list still opens the terminal.
    FakeTools::reset();
    // Unlike a refused name, an empty list is valid input and its result is that of the installer
    // run.
    EXPECT_EQ(installPackages(QString()), PackagesInstalled);
    EXPECT_EQ(FakeTools::calls(terminal).size(), 1);
}

TEST_F(NetToolsTest, PackageInstallWaitsForTheResultNotForTheTerminal)
{
    if (os() != GlobalVals::Alt && os() != GlobalVals::Ubuntu && os() != GlobalVals::RedOS)
        GTEST_SKIP() << "mate-terminal only";
    // Like a terminal that hands its command to a running instance: it ends
    // at once, the installer answers later.
    FakeTools::setScript("mate-terminal", "( sleep 2; eval \"exec $2\" ) < /dev/null > /dev/null 2>&1 &\nexit 0\n");
    FakeTools::setExitCode(os() == GlobalVals::RedOS ? "yum" : "apt-get", 0);
    EXPECT_EQ(installPackages("sssd\n"), PackagesInstalled);
}

// Differs from kIpaRealmList in the server-software line alone, so that line must decide between
// the two domain types.
const char kAdRealmList[] = "example.com\n  type: kerberos\n  realm-name: EXAMPLE.COM\n  configured: kerberos-member\n"
                            "  server-software: active-directory\n  client-software: sssd\n";
const char kIpaRealmList[] = "example.com\n  type: kerberos\n  realm-name: EXAMPLE.COM\n  configured: kerberos-member\n"
                             "  server-software: ipa\n  client-software: sssd\n";

TEST_F(NetToolsTest, DomainTypeFromRealmList)
{
    if (QFileInfo::exists("/usr/sbin/realm"))
        GTEST_SKIP() << "this machine has a real realm tool, which the net_sandbox_domain_type entry hides";
    EXPECT_EQ(findRealmTool(), FakeTools::binDir() + "/realm");

    FakeTools::setOutput("realm", kAdRealmList);
    EXPECT_EQ(detectDomainType(), ActiveDirectoryDomain);
    FakeTools::setOutput("realm", kIpaRealmList);
    EXPECT_EQ(detectDomainType(), FreeIpaDomain);
    // One call per detection shows that the answer is asked for anew each time and not remembered.
    EXPECT_EQ(FakeTools::calls("realm"), (QStringList { "realm [list]", "realm [list]" }));
    // A failed realm list says nothing about the domain.
    FakeTools::setExitCode("realm", 1);
    EXPECT_EQ(detectDomainType(), NoDomain);
}

TEST_F(NetToolsTest, DomainTypeFromTheIpaConfigurationWithoutRealm)
{
    if (QFileInfo::exists("/usr/sbin/realm"))
        GTEST_SKIP() << "this machine has a real realm tool, which the net_sandbox_domain_type entry hides";
    FakeTools::remove("realm");
    EXPECT_EQ(findRealmTool(), QString());
    // Works on the real system path, so the test starts from a known state and removes the file
    // again at the end.
    QFile::remove("/etc/ipa/default.conf");
    EXPECT_EQ(detectDomainType(), NoDomain);

    QDir().mkpath("/etc/ipa");
    writeFileBytes("/etc/ipa/default.conf", "[global]\nbasedn = dc=example,dc=com\nrealm = EXAMPLE.COM\ndomain = example.com\n");
    EXPECT_EQ(detectDomainType(), FreeIpaDomain);
    // A realm alone is not enough, and a commented-out domain does not count.
    writeFileBytes("/etc/ipa/default.conf", "[global]\nrealm = EXAMPLE.COM\n# domain = example.com\n");
    EXPECT_EQ(detectDomainType(), NoDomain);
    // An empty domain in [global] is not made good by a filled one in another section.
    writeFileBytes("/etc/ipa/default.conf", "[global]\ndomain =\n[other]\ndomain = example.com\n");
    EXPECT_EQ(detectDomainType(), NoDomain);
    QFile::remove("/etc/ipa/default.conf");
}

TEST_F(NetToolsTest, KinitGetsThePasswordOnItsInputOnly)
{
    // Recorders in place of the real Kerberos tools for this test only.
    QFile::copy(FakeTools::binDir() + "/realm", FakeTools::binDir() + "/kinit");
    // The realm recorder logs under the name it is started by, so copies of it serve as kinit and
    // kdestroy.
    QFile::copy(FakeTools::binDir() + "/realm", FakeTools::binDir() + "/kdestroy");
    const CommandResult result = runKinit("alice@EXAMPLE.COM", QString::fromUtf8("Пароль 'with' $(spaces)"));
    EXPECT_EQ(result.exitCode, 0);
    // runKinit() clears all ticket caches itself; the test makes no kdestroy call of its own.
    EXPECT_EQ(FakeTools::calls("kdestroy"), QStringList { "kdestroy [-A]" });
    EXPECT_EQ(FakeTools::calls("kinit"), QStringList { "kinit [alice@EXAMPLE.COM]" });
    // Non-ASCII letters, quotes and shell syntax must arrive unchanged as UTF-8, followed by one
    // line feed.
    EXPECT_EQ(FakeTools::input("kinit"), QString::fromUtf8("Пароль 'with' $(spaces)\n").toUtf8());

    // A user name that kinit would take for an option never reaches it.
    const CommandResult refused = runKinit("-c/tmp/stolen", "secret");
    EXPECT_EQ(refused.exitCode, NetToolCode::Refused);
    // Still the one call made for alice above.
    EXPECT_EQ(FakeTools::calls("kinit").size(), 1);

    // A kinit that outlives the time-out is stopped, and that is not an
    // expired password.
    FakeTools::setScript("kinit", "sleep 30\n");
    // Half a second against a sleep of 30 makes the time-out certain and the test short.
    GlobalVals::instance()->setProcessTimeoutMsecs(500);
    EXPECT_EQ(runKinit("alice", "secret").exitCode, CommandResult::TimedOut);

    // KerberosTest below needs the real tools, so no recorder may stay behind under their names.
    FakeTools::remove("kinit");
    FakeTools::remove("kdestroy");
}

TEST_F(NetToolsTest, ToolsThatCannotStartNeverLookLikeAnExpiredPassword)
{
    const QByteArray path = qgetenv("PATH");
    // PATH belongs to the whole process. The checks below are EXPECTs, so the restoring line at
    // the end is reached even when one fails.
    qputenv("PATH", FakeTools::dir().toLocal8Bit() + "/nothing-here");
    EXPECT_EQ(runKinit("alice", "secret").exitCode, NetToolCode::NotStarted);
    EXPECT_EQ(runKdestroy().exitCode, NetToolCode::NotStarted);
    EXPECT_EQ(runCertutil({ "-L" }).exitCode, NetToolCode::NotStarted);
    EXPECT_EQ(runModutil({ "-list" }).exitCode, NetToolCode::NotStarted);
    qputenv("PATH", path);
}

TEST_F(NetToolsTest, IpaCertupdateRunsOnceFromPath)
{
    EXPECT_TRUE(runIpaCertupdate().succeeded());
    EXPECT_EQ(FakeTools::calls("ipa-certupdate"), QStringList { "ipa-certupdate" });
}

// A real KDC on loopback and the krb5.conf the installer writes.
class KerberosTest : public NetToolsTest
{
protected:
    // One KDC serves the whole suite; it has to be running before krb5Conf() asks for its port.
    static void SetUpTestSuite() { s_kdc.start(QStringLiteral("/tmp/kdc")); }
    static void TearDownTestSuite() { s_kdc.stop(); }
    static QByteArray krb5Conf()
    {
        return readFileBytes(QStringLiteral(DV_FIXTURES_DIR) + "/net/krb5.conf").replace("@KDC_PORT@", QByteArray::number(s_kdc.port()));
    }

    static inline LocalKdc s_kdc;
};

TEST_F(KerberosTest, RealKinitReadsTheWrittenConfiguration)
{
    // Stops here if the KDC did not start, since each later failure would then be misleading.
    ASSERT_GT(s_kdc.pid(), 0);
    writeFileBytes("/etc/krb5.conf", krb5Conf());
    QFile::remove("/etc/krb5.conf.qzdrovakbak");
    NetInstaller installer;
    // The installer is given the file just put in place, so the logons below test its result and
    // not the bare fixture.
    ASSERT_TRUE(installer.writeKrb5Config({ "dc1.example.com", "dc2.example.com" }));

    const CommandResult right = runKinit("alice", "Right-Pass1");
    EXPECT_EQ(right.exitCode, 0) << right.output.toStdString();
    // The ticket cache lands where the written configuration says.
    EXPECT_TRUE(QFileInfo::exists("/tmp/krb5cc_0"));
    EXPECT_TRUE(runKdestroy().succeeded());
    EXPECT_FALSE(QFileInfo::exists("/tmp/krb5cc_0"));

    // kinit fails for a wrong and for an expired password alike, so runKinit() has to tell them
    // apart: only bob's case may give PasswordExpired.
    const CommandResult wrong = runKinit("alice", "Wrong-Pass1");
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_NE(wrong.exitCode, NetToolCode::PasswordExpired);

    const CommandResult expired = runKinit("bob", "Old-Pass1");
    EXPECT_EQ(expired.exitCode, NetToolCode::PasswordExpired) << expired.output.toStdString();
    EXPECT_TRUE(expired.output.contains("Password expired"));
}

} // namespace
