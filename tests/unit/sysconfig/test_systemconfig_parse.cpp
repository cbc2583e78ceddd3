#include "ini_test_util.h"
#include "systemconfig.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Real files must come back unchanged: every byte of a file that is loaded
// and saved without edits, including tabs, "key=value" spacing, the includedir
// line before the first section, nested realm blocks and a key line directly
// followed by the next header.
class GoldenRoundTrip : public ::testing::TestWithParam<const char*>
{
};

TEST_P(GoldenRoundTrip, LoadAndSaveKeepsEveryByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray original = readBytes(iniFixture(GetParam()));
    ASSERT_FALSE(original.isEmpty());
    const QString path = dir.filePath(QLatin1String(GetParam()));
    writeBytes(path, original);

    SystemConfig config(path);
    ASSERT_TRUE(config.lastError().isEmpty()) << config.lastError().toStdString();
    EXPECT_EQ(config.toLines(), original);
    ASSERT_TRUE(config.save()) << config.lastError().toStdString();
    EXPECT_EQ(readBytes(path), original);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenRoundTrip, ::testing::Values("sssd.conf", "krb5.conf", "ipa_default.conf"));

struct OddBytesCase
{
    const char* name;
    QByteArray text;
};

void PrintTo(const OddBytesCase& c, std::ostream* os)
{
    *os << c.name;
}

class OddBytesRoundTrip : public ::testing::TestWithParam<OddBytesCase>
{
};

// Layout that a rewrite by rules would change; unchanged lines keep it.
TEST_P(OddBytesRoundTrip, KeptUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.conf"));
    writeBytes(path, GetParam().text);
    SystemConfig config(path);
    EXPECT_EQ(config.toLines(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddBytesRoundTrip,
    ::testing::Values(OddBytesCase{"empty", QByteArray()},
                      OddBytesCase{"crlf", QByteArray("[a]\r\nx = 1\r\n\r\n# c\r\n")},
                      OddBytesCase{"no_final_newline", QByteArray("[a]\nx = 1")},
                      OddBytesCase{"header_trailer", QByteArray("[a] comment\nx=1\n[b]\n")},
                      OddBytesCase{"comment_forms", QByteArray("#text\n#\n   # text\n# text\n")},
                      OddBytesCase{"tabs_and_spaces", QByteArray("\tx = 1 \t\n  y=2\n")},
                      OddBytesCase{"bare_and_empty_keys", QByteArray("[a]\nkey=\nflag\n=v\n")},
                      OddBytesCase{"nul_byte", QByteArray("[a]\nx = 1\0tail\n", 15)},
                      OddBytesCase{"eight_bit", QByteArray("# \xcf\xf0\xe8\nx = \xd2\xe5\n")}),
    [](const ::testing::TestParamInfo<OddBytesCase>& info) { return std::string(info.param.name); });

struct ReadCase
{
    const char* file;
    const char* section;
    const char* key;
    int index;
    int filter;
    const char* expected;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.file << " [" << c.section << "] " << c.key << " " << c.index << "/" << c.filter;
}

class FixtureValues : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(FixtureValues, ReadAsSssdOrKerberosWould)
{
    const ReadCase& c = GetParam();
    const SystemConfig config(iniFixture(c.file));
    ASSERT_TRUE(config.hasSection(QString::fromUtf8(c.section)));
    EXPECT_EQ(config.section(QString::fromUtf8(c.section)).value(QString::fromUtf8(c.key), c.index, c.filter),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureValues,
    ::testing::Values(
        ReadCase{"krb5.conf", "libdefaults", "default_realm", 0, 0, "EXAMPLE.COM"},
        ReadCase{"krb5.conf", "libdefaults", "default_ccache_name", 0, 0, "KEYRING:persistent:%{uid}"},
        ReadCase{"krb5.conf", "libdefaults", "pkinit_anchors", 0, 1, "FILE:/etc/pki/tls/certs/ca-bundle.crt"},
        ReadCase{"krb5.conf", "libdefaults", "pkinit_anchors", 0, 0, ""},
        ReadCase{"krb5.conf", "libdefaults", "pkinit_anchors", 0, 2, "FILE:/etc/pki/tls/certs/ca-bundle.crt"},
        ReadCase{"krb5.conf", "libdefaults", "pkinit_anchors", 0, 3, ""},
        ReadCase{"krb5.conf", "libdefaults", "rdns", -1, 0, ""},
        ReadCase{"krb5.conf", "realms", "EXAMPLE.COM", 0, 0, "{"},
        ReadCase{"krb5.conf", "realms", "kdc", 1, 0, "dc2.example.com"},
        ReadCase{"krb5.conf", "realms", "kdc", 2, 0, ""},
        ReadCase{"krb5.conf", "realms", "auth_to_local", 0, 0, "RULE:[1:$1@$0](^.*@EXAMPLE\\.COM$)s/@EXAMPLE\\.COM$//"},
        ReadCase{"krb5.conf", "domain_realm", ".example.com", 0, 0, "EXAMPLE.COM"},
        ReadCase{"sssd.conf", "domain/example.com", "ldap_search_base", 0, 0, "dc=example,dc=com"},
        ReadCase{"sssd.conf", "domain/example.com", "realmd_tags", 0, 0, "manages-system joined-with-adcli"},
        ReadCase{"sssd.conf", "domain/example.com", "ldap_user_search_base", 0, 0,
                 "ou=Staff,dc=example,dc=com?subtree?(objectClass=user)"},
        ReadCase{"sssd.conf", "domain/example.com", "ad_gpo_access_control", 0, 1, "enforcing"},
        ReadCase{"sssd.conf", "pam", "p11_uri", 0, 1, "PKCS11:model=Other"},
        ReadCase{"sssd.conf", "pam", "pam_verbosity", 0, 0, "2"},
        ReadCase{"sssd.conf", "sssd", "services", 0, 0, "nss, pam"},
        ReadCase{"ipa_default.conf", "global", "realm", 0, 0, "IPA.EXAMPLE.COM"},
        ReadCase{"ipa_default.conf", "global", "xmlrpc_uri", 0, 0, "https://ipa1.ipa.example.com/ipa/xml"}));

struct StructureCase
{
    const char* file;
    QStringList sections;
};

void PrintTo(const StructureCase& c, std::ostream* os)
{
    *os << c.file;
}

class FixtureStructure : public ::testing::TestWithParam<StructureCase>
{
};

TEST_P(FixtureStructure, SectionsInFileOrder)
{
    const SystemConfig config(iniFixture(GetParam().file));
    EXPECT_EQ(config.sectionNames(), GetParam().sections);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureStructure,
    ::testing::Values(
        StructureCase{"krb5.conf", {"", "logging", "libdefaults", "realms", "domain_realm"}},
        StructureCase{"sssd.conf", {"", "sssd", "domain/example.com", "pam", "nss"}},
        StructureCase{"ipa_default.conf", {"", "global"}}));

TEST(SystemConfigParse, IndentationIsTheMedianOfActiveKeyLines)
{
    const SystemConfig config(iniFixture("krb5.conf"));
    EXPECT_EQ(config.section(QStringLiteral("logging")).indent(), 4);
    EXPECT_EQ(config.section(QStringLiteral("libdefaults")).indent(), 4); // tabs count four
    EXPECT_EQ(config.section(QStringLiteral("realms")).indent(), 8);      // 4 8 8 8 8 8
    EXPECT_EQ(config.section(QString()).indent(), 0);                     // no key lines
}

TEST(SystemConfigParse, KeysListTheLinesThatPassTheFilter)
{
    const SystemConfig config(iniFixture("sssd.conf"));
    const SystemConfigSection pam = config.section(QStringLiteral("pam"));
    EXPECT_EQ(pam.keys(ActiveValues), (QStringList{"pam_cert_auth", "pam_verbosity", ""}));
    EXPECT_EQ(pam.keys(CommentedValues), QStringList{"p11_uri"});
    EXPECT_TRUE(pam.hasKey(QStringLiteral("p11_uri"), true));
    EXPECT_FALSE(pam.hasKey(QStringLiteral("p11_uri"), false));
    EXPECT_EQ(config.section(QStringLiteral("realms")).count(QStringLiteral("kdc")), 0);
}

TEST(SystemConfigParse, MissingFileLeavesAnEmptyModelAndTheText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("absent.conf"));
    SystemConfig config(path);
    EXPECT_EQ(config.lastError(), QStringLiteral("Файл %1 не существует").arg(path));
    EXPECT_TRUE(config.sectionNames().isEmpty());
    EXPECT_EQ(config.path(), path);
    // A later save creates the file.
    config.addSection(QStringLiteral("a")).setValue(QStringLiteral("x"), QStringLiteral("1"));
    ASSERT_TRUE(config.save()) << config.lastError().toStdString();
    EXPECT_EQ(readBytes(path), QByteArray("[a]\nx = 1\n"));
}

TEST(SystemConfigParse, UnreadableFileReportsTheOpenError)
{
    QTemporaryDir dir;
    SystemConfig config(dir.path()); // a directory cannot be read as a file
    EXPECT_TRUE(config.lastError().startsWith(QStringLiteral("Не удалось открыть файл %1 для чтения. ").arg(dir.path())))
        << config.lastError().toStdString();
    EXPECT_TRUE(config.sectionNames().isEmpty());
}

} // namespace
