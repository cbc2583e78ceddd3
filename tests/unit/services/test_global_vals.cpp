/*
 * Exercises the state shared through the GlobalVals singleton, the policy and id helpers, and the
 * recognition of the operating system from files under a given root. The singleton outlives each
 * test, so the fixture clears the certificate and token maps and resets the process timeout
 * afterwards, while the plain test that stores a detection resets that itself. newTwoDigitId
 * avoids the ids in the certificate map, so its tests steer it by filling that map. Detection is
 * pointed at stored fixture trees or at temporary ones built on the spot, not at the system
 * running the tests.
 */
#include "dvexception.h"
#include "global_vals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QSet>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

// Both ends are included, so 10 to 97 gives 88 entries. The values stay empty because the tests
// using this map look only at its keys or its size.
CertificateMap certificatesWithIds(int from, int to)
{
    CertificateMap map;
    for (int id = from; id <= to; ++id)
        map.insert(QString::number(id), CertificateInfo());
    return map;
}

class GlobalValsTest : public ::testing::Test
{
protected:
    // Runs even when an ASSERT ends a test early, so a failed test does not hand its maps to the
    // next one.
    void TearDown() override
    {
        GlobalVals* g = GlobalVals::instance();
        g->setCertificates({});
        g->setTokens({});
        g->setProcessTimeoutMsecs(GlobalVals::kDefaultProcessTimeoutMsecs);
    }
};

TEST_F(GlobalValsTest, LookupOfAbsentKeyNeverInserts)
{
    GlobalVals* g = GlobalVals::instance();
    TokenInfo present;
    present.index = 0;
    present.label = QStringLiteral("T0");
    g->setTokens({ { 0, present } });

    // Index 5 is not stored, so a default TokenInfo comes back, recognisable by its index of -1.
    // The size checked below must stay 1: operator[] on a non-const Qt map would have added an
    // entry.
    const TokenInfo missing = g->token(5);
    EXPECT_EQ(missing.index, -1);
    EXPECT_EQ(missing.slotId, -1);
    EXPECT_TRUE(missing.label.isEmpty());
    EXPECT_EQ(g->token(0).label, QStringLiteral("T0"));
    EXPECT_EQ(g->tokens().size(), 1);

    EXPECT_FALSE(g->hasCertificate(QStringLiteral("42")));
    EXPECT_TRUE(g->certificate(QStringLiteral("42")).id.isEmpty());
    EXPECT_TRUE(g->certificates().isEmpty());
}

TEST_F(GlobalValsTest, MapsAreCopiesNotSharedState)
{
    GlobalVals* g = GlobalVals::instance();
    g->setCertificates(certificatesWithIds(10, 11));
    CertificateMap copy = g->certificates();
    // Qt containers share their data until one is written to. This insert detaches the copy, which
    // grows to 3 while the stored map stays at 2.
    copy.insert(QStringLiteral("12"), CertificateInfo());
    EXPECT_EQ(g->certificates().size(), 2);
}

// Threads 0 and 2 write while 1 and 3 read. A reader may see 0 entries before the first write, and
// 10 or 20 after it; any other size would mean a map caught half replaced. The readers only raise
// a flag, which is checked once all threads have been joined.
TEST_F(GlobalValsTest, ConcurrentReadersAndWritersSeeWholeMaps)
{
    GlobalVals* g = GlobalVals::instance();
    std::vector<std::thread> threads;
    std::atomic<bool> torn { false };
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the thread runs. The rest is
        // captured by reference and outlives the threads thanks to the join below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if (t % 2 == 0) {
                    // Even rounds store ids 10 to 19, which is 10 entries, and odd rounds 10 to
                    // 29, which is 20.
                    g->setCertificates(certificatesWithIds(10, 10 + (i % 2 == 0 ? 9 : 19)));
                } else {
                    const int size = g->certificates().size();
                    if (size != 0 && size != 10 && size != 20)
                        torn = true;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(torn);
}

// The timeout of 300000 ms is five minutes. TearDown does not reset the current token, profile or
// certificate, so a test that changes one of them has to put it back for these checks to hold.
TEST_F(GlobalValsTest, Defaults)
{
    GlobalVals* g = GlobalVals::instance();
    EXPECT_EQ(g->processTimeoutMsecs(), 300000);
    EXPECT_EQ(g->currentTokenIndex(), -1);
    EXPECT_EQ(currentProfileIndex(), -1);
    EXPECT_TRUE(currentCertificate().isEmpty());
    EXPECT_EQ(krb5ConfPath(), QStringLiteral("/etc/krb5.conf"));
    EXPECT_EQ(sssdConfPath(), QStringLiteral("/etc/sssd/sssd.conf"));
    EXPECT_EQ(localPolicyGroups(), (QMap<int, QString> { { 1, QStringLiteral("qz_local_pin") }, { 2, QStringLiteral("qz_local_pass") } }));
    EXPECT_EQ(networkPolicyGroups(), (QMap<int, QString> { { 1, QStringLiteral("qz_net_pin") }, { 2, QStringLiteral("qz_net_pass") } }));
}

// Pins names and numbers alike: keyToValue gives -1 for a name it does not know, so a renamed
// enumerator fails here just as a renumbered one does.
TEST_F(GlobalValsTest, EnumsAreRegisteredWithTheirNames)
{
    const QMetaEnum os = QMetaEnum::fromType<GlobalVals::OS_Types>();
    EXPECT_STREQ(os.valueToKey(GlobalVals::Rosa), "Rosa");
    EXPECT_STREQ(os.valueToKey(GlobalVals::UnknownOS), "UnknownOS");
    const QMetaEnum policy = QMetaEnum::fromType<GlobalVals::TypeAuthPolicy>();
    EXPECT_EQ(policy.keyToValue("NoPolicy"), 3);
    EXPECT_EQ(policy.keyToValue("POLICY_COUNT_NO_TOKEN"), 4);
}

// The two directions are not inverse. Only 0, 1 and 2 survive a round trip; 3 has a name of its
// own, but that name reads back as 2, as do the empty name given for 4 and -1 and a text that
// names no policy.
TEST(PolicyNames, BothDirections)
{
    struct Case { int policy; const char* name; int back; };
    const Case cases[] = {
        { 0, "По паролю или PIN-коду", 0 },
        { 1, "Только по PIN-коду", 1 },
        { 2, "Только по паролю", 2 },
        { 3, "Не настроена", 2 },
        { 4, "", 2 },
        { -1, "", 2 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(policyName(c.policy), QString::fromUtf8(c.name)) << c.policy;
        EXPECT_EQ(policyFromName(QString::fromUtf8(c.name)), c.back) << c.policy;
    }
    EXPECT_EQ(policyFromName(QStringLiteral("something else")), 2);
}

TEST_F(GlobalValsTest, NewTwoDigitIdIsFreeAndInRange)
{
    GlobalVals* g = GlobalVals::instance();
    g->setCertificates(certificatesWithIds(10, 97));
    QSet<QString> seen;
    // Only 98 and 99 are free, and both must turn up, so always returning the first free id would
    // fail. Drawing 200 times from two ids works because newTwoDigitId does not reserve what it
    // returns; an id counts as taken once it is in the certificate map.
    for (int i = 0; i < 200; ++i)
        seen.insert(newTwoDigitId());
    EXPECT_EQ(seen, (QSet<QString> { QStringLiteral("98"), QStringLiteral("99") }));

    // With nothing taken only the range is checked. Repeats are expected, as 500 draws cannot all
    // differ among 90 ids.
    g->setCertificates({});
    for (int i = 0; i < 500; ++i) {
        const int id = newTwoDigitId().toInt();
        ASSERT_GE(id, 10);
        ASSERT_LE(id, 99);
    }
}

// All 90 ids from 10 to 99 are in use, so the call has to throw rather than search on or hand out
// a taken id.
TEST_F(GlobalValsTest, NewTwoDigitIdThrowsWhenAllTaken)
{
    GlobalVals::instance()->setCertificates(certificatesWithIds(10, 99));
    EXPECT_THROW(newTwoDigitId(), DVException);
}

// Every distribution fixture, and a few made-up release sets.
struct OsCase {
    // Names the fixture's directory under distros/ and, without its dashes, the test instance.
    const char* name;
    GlobalVals::OS_Types type;
    const char* pkcs11;
    const char* proxy;
};

class DetectOsFixture : public ::testing::TestWithParam<OsCase> {};

// The root only tells where to look for the release files. The paths in the result are expected
// without it, as they would be on the running system.
TEST_P(DetectOsFixture, TypeAndPaths)
{
    const OsCase c = GetParam();
    const OsDetection d = detectOsIn(QStringLiteral(DV_FIXTURES_DIR "/distros/") + QLatin1String(c.name));
    EXPECT_EQ(d.type, c.type);
    EXPECT_EQ(d.pkcs11LibraryPath, QLatin1String(c.pkcs11));
    EXPECT_EQ(d.p11KitProxyPath, QLatin1String(c.proxy));
}

// An unrecognised system still gets default paths, not empty ones. The lambda at the end strips
// dashes because gtest accepts only letters, digits and underscores in these names: "astra-orel"
// becomes "astraorel".
INSTANTIATE_TEST_SUITE_P(Distros, DetectOsFixture,
    ::testing::Values(
        OsCase { "astra", GlobalVals::Astra, "/usr/lib/libqzPKCS11-2.so", "/usr/lib/x86_64-linux-gnu/p11-kit-proxy.so" },
        OsCase { "astra-orel", GlobalVals::Astra, "/usr/lib/libqzPKCS11-2.so", "/usr/lib/x86_64-linux-gnu/p11-kit-proxy.so" },
        OsCase { "redos72", GlobalVals::RedOS, "/lib64/libqzPKCS11-2.so", "/lib64/p11-kit-proxy.so" },
        OsCase { "redos73", GlobalVals::RedOS, "/lib64/libqzPKCS11-2.so", "/lib64/p11-kit-proxy.so" },
        OsCase { "rosa", GlobalVals::Rosa, "/lib64/libqzPKCS11-2.so", "/lib64/p11-kit-proxy.so" },
        OsCase { "alt", GlobalVals::Alt, "/usr/lib64/libqzPKCS11-2.so", "/usr/lib64/p11-kit-proxy.so" },
        OsCase { "osnova", GlobalVals::OSnova, "/usr/lib/libqzPKCS11-2.so", "/usr/lib64/p11-kit-proxy.so" },
        OsCase { "ubuntu", GlobalVals::Ubuntu, "/usr/lib/libqzPKCS11-2.so", "/lib/x86_64-linux-gnu/p11-kit-proxy.so" },
        OsCase { "unknown", GlobalVals::UnknownOS, "/usr/lib/libqzPKCS11-2.so", "/usr/lib64/p11-kit-proxy.so" }),
    [](const ::testing::TestParamInfo<OsCase>& info) { return QString::fromLatin1(info.param.name).remove(QLatin1Char('-')).toStdString(); });

// Creates missing parent directories and replaces a file that exists. ASSERT_TRUE leaves only this
// function, so after a failed open the calling test goes on with the failure recorded.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(DetectOs, ReleaseFileBeatsOsReleaseAndOnlyUbuntu2004Counts)
{
    QTemporaryDir root;
    writeFile(root.path() + "/etc/os-release", "NAME=x\nPRETTY_NAME=\"Ubuntu 20.04.6 LTS\"\n");
    EXPECT_EQ(detectOsIn(root.path()).type, GlobalVals::Ubuntu);
    // An empty file is enough, since its presence decides, even though os-release in the same tree
    // still names Ubuntu 20.04.
    writeFile(root.path() + "/etc/astra_version", "");
    EXPECT_EQ(detectOsIn(root.path()).type, GlobalVals::Astra);

    QTemporaryDir jammy;
    writeFile(jammy.path() + "/etc/os-release", "PRETTY_NAME=\"Ubuntu 22.04.3 LTS\"\n");
    EXPECT_EQ(detectOsIn(jammy.path()).type, GlobalVals::UnknownOS);
    // A NUL ends the text that is searched.
    QTemporaryDir nul;
    // The NUL is joined on as a single character because a QByteArray made from a plain literal
    // would stop at it. What counts is the text before it, "ID=x", which names no known system.
    writeFile(nul.path() + "/etc/os-release", QByteArray("ID=x\n") + '\0' + QByteArray("PRETTY_NAME=\"Ubuntu 20.04\"\n"));
    EXPECT_EQ(detectOsIn(nul.path()).type, GlobalVals::UnknownOS);
    QTemporaryDir empty;
    EXPECT_EQ(detectOsIn(empty.path()).type, GlobalVals::UnknownOS);
}

// Both paths follow the type stored by setOsDetection. Astra and RedOS get absolute paths, while
// Alt and UnknownOS get the bare program names.
TEST(DetectOs, ShellAndOpensslPathsFollowStoredType)
{
    GlobalVals* g = GlobalVals::instance();
    struct Case { GlobalVals::OS_Types type; const char* bash; const char* openssl; };
    for (const Case& c : { Case { GlobalVals::Astra, "/bin/bash", "/usr/bin/openssl" }, Case { GlobalVals::RedOS, "/usr/bin/bash", "/usr/bin/openssl" },
             Case { GlobalVals::Alt, "bash", "openssl" }, Case { GlobalVals::UnknownOS, "bash", "openssl" } }) {
        OsDetection d;
        d.type = c.type;
        g->setOsDetection(d);
        EXPECT_EQ(bashPath(), QLatin1String(c.bash)) << c.type;
        EXPECT_EQ(opensslPath(), QLatin1String(c.openssl)) << c.type;
    }
    // This is a plain TEST without the fixture's TearDown, so the default detection is stored
    // again by hand.
    g->setOsDetection(OsDetection());
}

} // namespace
