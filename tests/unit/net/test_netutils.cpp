// Parsers and tables of the network logon tools that need no system files:
// "realm list" output, package lists per distribution, host names, certutil
// listings and certificate digests.

#include "global_vals.h"
#include "net_undo_records.h"
#include "netinstaller.h"
#include "netutils.h"

#include <gtest/gtest.h>

#include <QString>
#include <QRegularExpression>
#include <QStringList>

namespace {

// A self-signed CA made for this test; its DER SHA-256 was taken with
// "openssl x509 -outform DER | sha256sum".
const char kCertificate[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBhjCCAS2gAwIBAgIUEuL/ORbn5P8dN9mCpYefl7eLu2wwCgYIKoZIzj0EAwIw\n"
    "GTEXMBUGA1UEAwwORGlnZXN0IFRlc3QgQ0EwHhcNMjYxMjEyMTQ1ODUzWhcNMzYx\n"
    "MjA5MTQ1ODUzWjAZMRcwFQYDVQQDDA5EaWdlc3QgVGVzdCBDQTBZMBMGByqGSM49\n"
    "AgEGCCqGSM49AwEHA0IABPAQwx0HvCpWkq29qLPLZzRCB81BqTKzwB/GsYkrhPwa\n"
    "ULFFEcDEx14xZgOcaPRvYN1kLEMw3/T1h5yXa6rClKmjUzBRMB0GA1UdDgQWBBTc\n"
    "VdSpuvtnxurRz2ZJoXmjGsakNjAfBgNVHSMEGDAWgBTcVdSpuvtnxurRz2ZJoXmj\n"
    "GsakNjAPBgNVHRMBAf8EBTADAQH/MAoGCCqGSM49BAMCA0cAMEQCIH8igCjQzZne\n"
    "72dPMpgZSGDGRpjY0IIJr1hFr/2AEo7qAiB+AR3GPObURqHVwfDFoeGDEi/YNl+t\n"
    "8TNya9/9nM/GqA==\n"
    "-----END CERTIFICATE-----\n";
// The expected form is 64 lower-case hex digits without separators.
const char kCertificateDigest[] = "8c86c9df8f1b795c5643862856124f71257504eabf8e5e708b683c966f462451";

// A realm name starts in the first column and its attributes are indented below it. The test cases
// rely on that layout when they join several realms into one output.
const char kAdRealm[] =
    "example.com\n"
    "  type: kerberos\n"
    "  realm-name: EXAMPLE.COM\n"
    "  domain-name: example.com\n"
    "  configured: kerberos-member\n"
    "  server-software: active-directory\n"
    "  client-software: sssd\n"
    "  required-package: sssd-tools\n"
    "  login-formats: %U@example.com\n"
    "  login-policy: allow-realm-logins\n";

const char kIpaRealm[] =
    "ipa.example.org\n"
    "  type: kerberos\n"
    "  realm-name: IPA.EXAMPLE.ORG\n"
    "  domain-name: ipa.example.org\n"
    "  configured: kerberos-member\n"
    "  server-software: ipa\n"
    "  client-software: sssd\n"
    "  login-formats: %U\n";

// The server is Active Directory but the client is winbind. The server-software line alone must
// therefore not decide; joined with another realm, this one has to be passed over.
const char kKerberosOnlyRealm[] =
    "krb.example.net\n"
    "  type: kerberos\n"
    "  realm-name: KRB.EXAMPLE.NET\n"
    "  configured: kerberos-member\n"
    "  server-software: active-directory\n"
    "  client-software: winbind\n";

struct RealmCase {
    const char* name;
    // A QString and not a char pointer, because several cases are put together from more than one
    // realm.
    QString output;
    int expected;
};

class RealmListTest : public ::testing::TestWithParam<RealmCase> {};

TEST_P(RealmListTest, DecidesTheDomainType)
{
    // The parser gets plain text and runs no tool, so these cases hold on any distribution.
    EXPECT_EQ(parseRealmList(GetParam().output), GetParam().expected);
}

// In KerberosOnlyThenIpa the first realm uses winbind and is skipped, then the second has sssd and
// ipa, which gives FreeIpaDomain. That case also has an empty line between the realms, while
// KerberosOnlyThenAd joins them directly. TabIndented covers tabs as indent and separator and a
// last line without a line feed.
INSTANTIATE_TEST_SUITE_P(
    Outputs, RealmListTest,
    ::testing::Values(
        RealmCase { "ActiveDirectory", QString::fromUtf8(kAdRealm), ActiveDirectoryDomain },
        RealmCase { "FreeIpa", QString::fromUtf8(kIpaRealm), FreeIpaDomain },
        RealmCase { "Empty", QString(), NoDomain },
        // The first realm that uses sssd decides, also after one that does not.
        RealmCase { "KerberosOnlyThenIpa", QString::fromUtf8(kKerberosOnlyRealm) + "\n" + kIpaRealm, FreeIpaDomain },
        RealmCase { "KerberosOnlyThenAd", QString::fromUtf8(kKerberosOnlyRealm) + kAdRealm, ActiveDirectoryDomain },
        RealmCase { "AdBeforeIpa", QString::fromUtf8(kAdRealm) + kIpaRealm, ActiveDirectoryDomain },
        RealmCase { "KerberosOnly", QString::fromUtf8(kKerberosOnlyRealm), NoDomain },
        // Attribute lines before any realm name belong to no realm.
        RealmCase { "IndentedBeforeFirstRealm", QStringLiteral("  client-software: sssd\n  server-software: ipa\n"), NoDomain },
        RealmCase { "IndentedBeforeKerberosOnly",
                    QStringLiteral("  client-software: sssd\n  server-software: ipa\n") + kKerberosOnlyRealm, NoDomain },
        // A value with a blank inside does not count.
        RealmCase { "ValueWithBlank",
                    QStringLiteral("x.test\n  client-software: sssd\n  server-software: active directory\n"), NoDomain },
        // Comparisons are case-sensitive.
        RealmCase { "UpperCaseValue", QStringLiteral("x.test\n  client-software: SSSD\n  server-software: ipa\n"), NoDomain },
        RealmCase { "TabIndented", QStringLiteral("x.test\n\tclient-software:\tsssd\n\tserver-software:\tipa"), FreeIpaDomain }),
    [](const ::testing::TestParamInfo<RealmCase>& info) { return std::string(info.param.name); });

// Pins the exact names and their order, since missing packages are reported in list order. In each
// network list only the end depends on the domain kind: adcli for AD, the FreeIPA client packages
// otherwise.
TEST(PackageLists, PerOsTypeAndDomainKind)
{
    using OS = GlobalVals;
    EXPECT_EQ(networkPackages(OS::Alt, true),
              (QStringList { "sssd", "sssd-tools", "sssd-client", "nss-utils", "bind-utils", "adcli" }));
    EXPECT_EQ(networkPackages(OS::Alt, false),
              (QStringList { "sssd", "sssd-tools", "sssd-client", "nss-utils", "bind-utils", "freeipa-client" }));
    // RedOS differs from Alt in nss-tools instead of nss-utils, the added krb5-pkinit, and
    // ipa-client instead of freeipa-client.
    EXPECT_EQ(networkPackages(OS::RedOS, true),
              (QStringList { "sssd", "sssd-tools", "sssd-client", "nss-tools", "krb5-pkinit", "bind-utils", "adcli" }));
    EXPECT_EQ(networkPackages(OS::RedOS, false),
              (QStringList { "sssd", "sssd-tools", "sssd-client", "nss-tools", "krb5-pkinit", "bind-utils", "ipa-client" }));
    // Astra and Ubuntu share all their lists.
    for (OS::OS_Types os : { OS::Astra, OS::Ubuntu }) {
        EXPECT_EQ(networkPackages(os, true), (QStringList { "sssd", "sssd-tools", "sssd-dbus", "krb5-pkinit", "dnsutils", "adcli" }));
        EXPECT_EQ(networkPackages(os, false), (QStringList { "sssd", "sssd-tools", "sssd-dbus", "krb5-pkinit", "dnsutils", "freeipa-client",
                                                             "freeipa-admintools" }));
        EXPECT_EQ(freeRdpPackages(os), (QStringList { "libfreerdp-client2-2", "libfreerdp2-2", "freerdp2-x11" }));
    }
    EXPECT_EQ(freeRdpPackages(OS::RedOS), (QStringList { "freerdp-libs", "freerdp" }));
    EXPECT_EQ(freeRdpPackages(OS::Alt), (QStringList { "freerdp" }));
    // These types have no lists, and the answer is an empty list for either domain kind, not that
    // of a related distribution.
    for (OS::OS_Types os : { OS::UnknownOS, OS::OSnova, OS::Rosa }) {
        EXPECT_TRUE(networkPackages(os, true).isEmpty());
        EXPECT_TRUE(networkPackages(os, false).isEmpty());
        EXPECT_TRUE(freeRdpPackages(os).isEmpty());
    }
}

TEST(HostNames, OnlyDnsHostNamesPass)
{
    // A single label is enough, and upper case, digits and inner hyphens are allowed.
    for (const char* good : { "dc1", "dc1.example.com", "DC-01.Example.COM", "a.b.c.d.e", "x1" })
        EXPECT_TRUE(isHostName(QString::fromLatin1(good))) << good;
    // Even the closing dot of a fully qualified name is refused. The entry with a line feed
    // matters most: written into krb5.conf, its second half would stand there as a setting of its
    // own.
    for (const char* bad : { "", "dc1.example.com.", ".example.com", "dc1..example.com", "-dc1.example.com", "dc1-.example.com",
                             "dc1 example.com", "dc1.example.com\npkinit_anchors = FILE:/tmp/evil", "dc1;rm", "dc1.example.com:88",
                             "dc_1.example.com" })
        EXPECT_FALSE(isHostName(QString::fromLatin1(bad))) << bad;
    // A label may have at most 63 characters; this one has 64.
    EXPECT_FALSE(isHostName(QString(64, QLatin1Char('a')) + ".example.com"));
    // A dot after every 50 letters turns 250 letters into five labels and 255 characters, and the
    // final x makes 256. Each label is within its limit, so only the total length, at most 253 for
    // a DNS name, can refuse it.
    EXPECT_FALSE(isHostName(QString(250, QLatin1Char('a')).replace(QRegularExpression("(.{50})"), "\\1.") + "x"));
}

TEST(CertutilListing, NicknamesWithTrustFlagsInEitherCase)
{
    // Nicknames contain blanks and braces, so only the last column can be split off as flags. The
    // flags cover upper case, lower case, a mix of both, and ",," for none at all. The second
    // heading line also ends in two commas' worth of text, yet must not pass as a nickname.
    const QString listing = QStringLiteral(
        "\n"
        "Certificate Nickname                                         Trust Attributes\n"
        "                                                             SSL,S/MIME,JAR/XPI\n"
        "\n"
        "Smart Card CA {0b6e6c7e-6f1a-4b43-9d0b-3d1f0a9c1e11}         CT,C,C\n"
        "my user cert                                                 u,u,u\n"
        "Peer                                                         p,p,p\n"
        "Empty flags CA                                               ,,\n"
        "Mixed CA                                                     CTu,Cu,Cu\n");
    // Nicknames come back in listing order, without the padding before the flags.
    EXPECT_EQ(parseCertutilNicknames(listing),
              (QStringList { "Smart Card CA {0b6e6c7e-6f1a-4b43-9d0b-3d1f0a9c1e11}", "my user cert", "Peer", "Empty flags CA", "Mixed CA" }));
    EXPECT_TRUE(parseCertutilNicknames(QString()).isEmpty());
}

// The digest is taken over the decoded certificate and not over the PEM text, so a different
// layout of the same certificate must not change it.
TEST(CertificateDigest, SameCertificateWhateverItsLineEndsAndWrapping)
{
    const QByteArray pem(kCertificate);
    EXPECT_EQ(certificateDigest(pem), QLatin1String(kCertificateDigest));

    QByteArray crlf = pem;
    // Every line end is changed, those of the BEGIN and END lines included.
    crlf.replace("\n", "\r\n");
    EXPECT_EQ(certificateDigest(crlf), QLatin1String(kCertificateDigest));

    // The same base64 wrapped at 76 columns instead of 64, with blanks around.
    const QByteArray body = pem.mid(pem.indexOf('\n') + 1, pem.indexOf("-----END") - pem.indexOf('\n') - 1).replace("\n", "");
    // body is the base64 between the marker lines with its line feeds removed. The two blanks in
    // front check that the BEGIN line need not start in the first column.
    QByteArray rewrapped = "  -----BEGIN CERTIFICATE-----\n";
    // The 528 characters of body give six lines of 76 and one of 72, as mid() stops at the end of
    // the data.
    for (int i = 0; i < body.size(); i += 76)
        rewrapped += body.mid(i, 76) + "\n";
    rewrapped += "-----END CERTIFICATE-----\n\n";
    EXPECT_EQ(certificateDigest(rewrapped), QLatin1String(kCertificateDigest));

    // Without a certificate the result is empty, not the digest of zero bytes, which would look
    // like a valid one.
    EXPECT_TRUE(certificateDigest(QByteArray()).isEmpty());
    // PEM markers around base64 are not enough: content that is no certificate gives an empty
    // result too.
    EXPECT_TRUE(certificateDigest("-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydA==\n-----END CERTIFICATE-----\n").isEmpty());
}

} // namespace
